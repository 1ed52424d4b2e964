// One browser, Chromium or Firefox, driven by puppeteer-core for the page's
// tests (page_test.py): Chromium over its own protocol, Firefox over
// WebDriver BiDi. It reads one request a line on standard input, a JSON
// array [op, ...args], and answers each on standard output, in order, with
// {"value": ...} or {"error": "..."}; it ends with its input.
//
// Usage: node browser.mjs chromium|firefox WIDTH HEIGHT
// The browser comes from the PATH (ABCEVAL_CHROMIUM or ABCEVAL_FIREFOX name
// another); a phone's size (narrower than 600) is given touch and, where the
// engine has it, a phone's screen.
import { createInterface } from "node:readline";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import puppeteer from "puppeteer-core";

const [engine, width, height] = [process.argv[2], Number(process.argv[3]), Number(process.argv[4])];
const find = (names) => {
  for (const name of names) {
    try {
      return execFileSync("sh", ["-c", 'command -v "$1"', "sh", name], { encoding: "utf8" }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error(`no ${names.join(" or ")} on the PATH`);
};
const chromium = engine === "chromium";
const executablePath = chromium ? process.env.ABCEVAL_CHROMIUM || find(["chromium", "chromium-browser"])
                                : process.env.ABCEVAL_FIREFOX || find(["firefox-esr", "firefox"]);
const phone = width < 600;
const viewport = { width, height, hasTouch: phone, isMobile: phone && chromium, deviceScaleFactor: phone ? 2 : 1 };
// Chromium run as root needs --no-sandbox, and the closed network here
// wants no background connections.
const args = chromium
  ? ["--disable-gpu", "--disable-dev-shm-usage", "--disable-background-networking", "--disable-component-update",
     "--no-first-run", ...(process.getuid?.() === 0 ? ["--no-sandbox"] : [])]
  : [];
const browser = await puppeteer.launch({
  browser: chromium ? "chrome" : "firefox", executablePath, headless: true, args,
  defaultViewport: chromium ? viewport : null, protocol: chromium ? "cdp" : "webDriverBiDi",
});
const page = (await browser.pages())[0] || (await browser.newPage());
// Firefox's viewport by BiDi's own command: puppeteer's setViewport also
// sets the screen's orientation, a command that older Firefox releases
// (Debian 12's point release) do not know.
if (chromium) await page.setViewport(viewport);
else await page.mainFrame().browsingContext.setViewport({ viewport: { width, height }, devicePixelRatio: phone ? 2 : null });
const cdp = chromium ? await page.createCDPSession() : null;

// What the page's console said as an error, and what it threw, since the
// last page was opened.
let errors = [];
page.on("console", (message) => {
  if (message.type() === "error") errors.push(message.text());
});
page.on("pageerror", (error) => errors.push(String(error)));

// axe-core's script, for the accessibility audit, read from its package.
const axeSource = () => readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

// A function body run in the page with its arguments, as `arguments`; an
// async one is given a last argument, `done`, to call with its value.
const call = (body, list) => `(function () { ${body} }).apply(null, ${JSON.stringify(list)})`;
const callAsync = (body, list) =>
  `new Promise((done) => (function () { ${body} }).apply(null, [...${JSON.stringify(list)}, done]))`;

// Text typed key by key: each character's key down and key up, in order.
// Firefox's BiDi takes the whole text as one list of actions. Chromium's
// protocol takes an event a command: puppeteer's own typing waits for each
// event to be handled before it sends the next, which costs some 3 ms of
// processor time a key (a line of 5,000 keys took some 25 s); here each event
// is sent as soon as the one before it is, in the same order and with the
// same fields (puppeteer's down and up send theirs before they first
// wait), and the text is typed once every one has been handled. The page
// takes its keys in the order they come, whatever their pace.
async function type(text) {
  if (!chromium) return page.keyboard.type(text);
  const sent = [];
  for (const ch of text) {
    if (page.keyboard.charIsKey(ch)) sent.push(page.keyboard.down(ch), page.keyboard.up(ch));
    else sent.push(page.keyboard.sendCharacter(ch));
  }
  await Promise.all(sent);
}

const ops = {
  version: () => browser.version(),
  async open(url) {
    errors = [];
    await page.goto(url);
    return page.url();
  },
  script: (body, ...list) => page.evaluate(call(body, list)),
  asyncScript: (body, ...list) => page.evaluate(callAsync(body, list)),
  // Keys as a person types them: [["text", s] | ["press", key] | ["down", key] | ["up", key]].
  async keys(actions) {
    for (const [kind, what] of actions) {
      if (kind === "text") await type(what);
      else await page.keyboard[kind](what);
    }
    return null;
  },
  async click(selector) {
    await page.click(selector);
    return null;
  },
  async tap(selector) {
    const box = await (await page.$(selector)).boundingBox();
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    return null;
  },
  // Text as an on-screen keyboard inserts it, with no key pressed: Chromium
  // inserts it as an input method does; Firefox, whose BiDi has no such
  // command, through the editing command that makes the same input event.
  async insert(text) {
    if (cdp) await cdp.send("Input.insertText", { text });
    else await page.evaluate(call("document.execCommand('insertText', false, arguments[0]);", [text]));
    return null;
  },
  consoleErrors: () => errors,
  async screenshot(path) {
    await page.screenshot({ path });
    return null;
  },
  async offline(on) {
    if (cdp) await page.setOfflineMode(on);
    return !!cdp;
  },
  // The accessible names of the elements an assistive technology finds
  // by that name, each as its tag and id.
  async named(name) {
    const found = await page.$$(`::-p-aria(${JSON.stringify(name)})`);
    return Promise.all(found.map((handle) => handle.evaluate((e) => [e.tagName.toLowerCase(), e.id || ""])));
  },
  // Chromium's accessibility tree: the names of all its nodes.
  async treeNames() {
    if (!cdp) return null;
    const { nodes } = await cdp.send("Accessibility.getFullAXTree");
    return nodes.map((node) => node.name?.value || "");
  },
  // The reader's wishes as media features ([{ name, value }]: a dark
  // colour scheme, less motion), for the pages opened after: Chromium's
  // protocol has them; false where the engine cannot.
  async emulate(features) {
    if (!cdp) return false;
    await page.emulateMediaFeatures(features);
    return true;
  },
  // The window's size in CSS pixels and its pixels to each, for the pages
  // opened after: a window of 1280 by 900 zoomed to 200 % is one of 640 by
  // 450 at a scale of 2.
  async viewport(w, h, scale) {
    if (chromium) await page.setViewport({ ...viewport, width: w, height: h, deviceScaleFactor: scale });
    else await page.mainFrame().browsingContext.setViewport({ viewport: { width: w, height: h }, devicePixelRatio: scale });
    return null;
  },
  // axe-core's audit of WCAG 2.1 A and AA and of its best practices: each
  // violation, its rule and the elements it names.
  async audit() {
    await page.evaluate(axeSource());
    return page.evaluate(`axe.run(document, { runOnly: { type: "tag",
        values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "best-practice"] } })
      .then((r) => r.violations.map((v) => ({ id: v.id, help: v.help, nodes: v.nodes.map((n) => n.html) })))`);
  },
};

const lines = createInterface({ input: process.stdin });
for await (const line of lines) {
  const [op, ...list] = JSON.parse(line);
  let answer;
  try {
    answer = { value: (await ops[op](...list)) ?? null };
  } catch (e) {
    answer = { error: String(e && e.stack ? e.stack : e) };
  }
  process.stdout.write(JSON.stringify(answer) + "\n");
}
await browser.close();
