// The page's terminal: xterm.js with a line discipline of its own, as a
// terminal in line mode gives one (echo, backspace, a whole line on Enter,
// Ctrl-C to interrupt, Ctrl-D to end the input), and the key wait that
// takes one keystroke without echo. Keys come as key presses, or on a
// phone's on-screen keyboard as text input events; what the terminal shows
// is also written, line by line, into a live region for screen readers.
import { compare, exactNumber, numberLine, within } from "./picture.js";
import { explainer, Interrupted, interruptedStatus, run } from "./runtime.js";

const encoder = new TextEncoder();
// The most of a line kept, in bytes, with room for its line feed in the
// program's 4,096-byte reads (Linux's line discipline keeps as many).
const longestLine = 4095;
const decoder = new TextDecoder();
const widest = 80;
// A short screen (a phone's) keeps 10 rows, room for the dialogue and more,
// so that a run's end and Run again show below it without scrolling; a
// shorter one (a window zoomed to 200 %) 8. The cursor blinks unless the
// reader asks for less motion.
const term = new Terminal({ convertEol: true,
                            cursorBlink: !matchMedia("(prefers-reduced-motion: reduce)").matches,
                            rows: window.innerHeight < 500 ? 8 : window.innerHeight < 720 ? 10 : 16,
                            cols: widest });
const screen = document.getElementById("terminal");
term.open(screen);
const statusText = document.getElementById("status");
const again = document.getElementById("again");
const copy = document.getElementById("copy");
const copyLink = document.getElementById("copy-link");
const noLink = document.getElementById("no-link");
const linkNote = document.getElementById("link-note");
const steps = document.getElementById("steps");
const stepList = document.getElementById("step-lines");

// What has been typed: the line being edited (with the columns each of its
// characters took, so that Backspace over a tab goes back as far as the tab
// went), and whole lines (or an end of input, an empty entry) not yet read.
let line = "";
// Whether the line being typed began at the start of a row of the screen:
// after a line end, not after the prompt or a line that Ctrl-D handed over.
let lineBeganAtStart = true;
let widths = [];
let lines = [];
// Esc while the numbers are read: the next Tab or Shift-Tab leaves the
// terminal instead of typing a blank there.
let escaped = false;
let reader = null; // { size, resolve, reject } while the program reads
let keyWaiter = null; // { resolve, reject } while the program waits for a key
let interrupted = false;
// Every byte the program's reads took in, for the panel to read again.
let taken = [];
// What a link typed (its values and Enter), until the program first reads;
// and whether this run is a link's, whose panel opens at the key wait.
let typedByLink = null;
let linkRun = false;
// The values of the last run, as the program read them, for its link.
let readValues = null;

// As many columns as the screen has room for, up to 80: the terminal never
// makes the page scroll sideways. A cell's width is measured in the
// terminal's own font.
function fit() {
  const probe = document.createElement("span");
  probe.style.font = `${term.options.fontSize}px ${term.options.fontFamily}`;
  probe.style.position = "absolute";
  probe.style.visibility = "hidden";
  probe.textContent = "0".repeat(40);
  document.body.append(probe);
  const cell = probe.getBoundingClientRect().width / 40;
  probe.remove();
  const style = getComputedStyle(screen);
  const room = screen.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  const cols = Math.max(20, Math.min(widest, Math.floor(room / cell) - 1));
  if (cols !== term.cols) term.resize(cols, term.rows);
}
fit();
new ResizeObserver(fit).observe(screen);

// The live region: each line once, when it is whole, as a line of its own:
// the prompt once the program waits for the line, each typed line once it
// is entered (not at each key), and each result with its name. The names
// are the results' place: the program writes t1, t2 and t, in that order,
// after its first read, and nothing else on the page.
const spoken = document.getElementById("spoken");
const resultNames = ["t1", "t2", "t"];
let spokenPart = ""; // the program's text of a line not yet said
let readsGiven = 0; // reads the program was given, in this run
let resultsSaid = 0;
function say(text) {
  if (text === "") return;
  const item = document.createElement("div");
  item.textContent = text;
  spoken.append(item);
}
function speakOutput(text) {
  const parts = (spokenPart + text.replaceAll("\r", "")).split("\n");
  spokenPart = parts.pop();
  for (const part of parts) {
    const named = part !== "" && readsGiven > 0 && resultsSaid < resultNames.length;
    say(named ? `${resultNames[resultsSaid++]} ${part}` : part);
  }
}
// What the program wrote of a line it has not ended (the prompt): said
// once it waits, or ends.
function sayTheRest() {
  say(spokenPart);
  spokenPart = "";
}

// Everything the terminal shows goes through here.
function show(text) {
  term.write(text);
}

// The next chunk for a read of at most `size` bytes: at most one line.
function take(size) {
  const bytes = lines[0];
  if (bytes.length <= size) {
    lines.shift();
    return bytes;
  }
  lines[0] = bytes.subarray(size);
  return bytes.subarray(0, size);
}

function wake() {
  if (reader && lines.length) {
    const { size, resolve } = reader;
    reader = null;
    const chunk = take(size);
    taken.push(chunk);
    readsGiven += 1;
    resolve(chunk);
  }
}

function interrupt() {
  interrupted = true;
  for (const waiter of [reader, keyWaiter]) if (waiter) waiter.reject(new Interrupted());
  reader = keyWaiter = null;
}

const host = {
  outputIsDevice: true,
  write(fd, bytes) {
    if (window.abceval.firstOutput === null) window.abceval.firstOutput = performance.now();
    const text = decoder.decode(bytes, { stream: true });
    show(text);
    speakOutput(text);
    if (line === "" && text !== "") lineBeganAtStart = text.endsWith("\n");
    return 0;
  },
  read(size) {
    if (interrupted) return Promise.reject(new Interrupted());
    sayTheRest();
    return new Promise((resolve, reject) => {
      reader = { size, resolve, reject };
      wake();
      // A link's values are typed at the prompt, as a person types them.
      if (typedByLink !== null) receive(typedByLink);
      typedByLink = null;
    });
  },
  waitKey() {
    // A key typed ahead counts: the first character not yet read.
    if (lines.length && lines[0].length) {
      take(1);
      return Promise.resolve();
    }
    if (line.length) {
      line = line.slice(Array.from(line)[0].length);
      widths.shift();
      return Promise.resolve();
    }
    statusText.textContent = "waiting for a key";
    if (linkRun) {
      showSteps();
      steps.open = true;
    }
    return new Promise((resolve, reject) => (keyWaiter = { resolve, reject }));
  },
  // Keys that came with the line that completed the values (a paste of
  // "1 2 3", a line end and "k") are echoed as they come, as a terminal in
  // line mode echoes them; and Ctrl-D hands over a line without ending it
  // on the screen. The results then go on a line of their own.
  midLine() {
    return line.length > 0 || !lineBeganAtStart;
  },
};

// Resolves once the terminal has drawn all it was written: it draws in a
// task of its own, later.
function drawn() {
  return new Promise((done) => term.write("", done));
}

// Keys are taken in the order they come, each once those before it are
// taken, and a tab is measured as the terminal moved it (from where the
// keys before it left the cursor, and no further than the last column), so
// that Backspace goes back as far. A fault in taking one key is shown on
// the console, and the keys after it are still taken.
let typing = Promise.resolve();
function receive(data) {
  typing = typing.then(() => typed(data)).catch((e) => console.error(e));
}

async function typed(data) {
  // Once the run has ended, the terminal takes no typing until Run again:
  // nothing is echoed, and Enter runs nothing.
  if (window.abceval && window.abceval.status !== null) return;
  if (keyWaiter) {
    // One keystroke, whatever it is: a letter, Ctrl-C, Esc, an arrow's sequence.
    const { resolve } = keyWaiter;
    keyWaiter = null;
    statusText.textContent = "running";
    resolve();
    return;
  }
  if (data.startsWith("\x1b")) return; // an arrow or a function key: no line editing here
  for (const ch of data) {
    // A key pasted after the Enter that led to the wait, once a tab's
    // measuring has let the program run on to it.
    if (keyWaiter) return typed(ch);
    if (ch === "\r") {
      show("\r\n");
      say(line);
      lines.push(encoder.encode(line + "\n"));
      line = "";
      lineBeganAtStart = true;
      widths = [];
      wake();
    } else if (ch === "\x7f" || ch === "\b") {
      if (line.length) {
        const chars = Array.from(line);
        const last = chars.pop();
        line = chars.join("");
        // A tab is passed back over, as a terminal does; a character is erased.
        const width = widths.pop();
        show(last === "\t" ? "\b".repeat(width) : "\b \b");
      }
    } else if (ch === "\x03") {
      show("^C\r\n");
      say(`${line}^C`);
      line = "";
      lineBeganAtStart = true;
      widths = [];
      interrupt();
    } else if (ch === "\x04") {
      // The end of the input on an empty line; otherwise the line so far,
      // whose echo stays on its row.
      lines.push(encoder.encode(line));
      say(line);
      if (line !== "") lineBeganAtStart = false;
      line = "";
      widths = [];
      wake();
    } else if (encoder.encode(line + ch).length > longestLine) {
      // A full line takes no more, as a terminal's line discipline keeps
      // no more of it: the program takes in all of a line with its last
      // number, and none of it can answer the key wait.
    } else if (ch === "\t") {
      // A blank to the reading, shown as a terminal shows it: to the next
      // column of every eighth.
      await drawn();
      const from = term.buffer.active.cursorX;
      line += ch;
      show(ch);
      await drawn();
      widths.push(term.buffer.active.cursorX - from);
    } else if (ch >= " ") {
      line += ch;
      widths.push(1);
      show(ch);
    }
  }
}

// The keyboard leaves the terminal as it leaves a code editor on the web.
// While the numbers are read, Tab is a blank there, and Esc then Tab (or
// Shift-Tab) goes on to the rest of the page; at the key wait Esc is the key,
// as any key is; once the run has ended, Tab alone leaves. A key that xterm.js
// is told not to take goes to the browser, which moves the focus.
function leaves(event) {
  if (event.type !== "keydown") return false;
  if (event.key === "Tab") {
    const out = escaped || window.abceval.status !== null;
    escaped = false;
    return out;
  }
  // Shift and the other modifiers alone leave Esc's hold as it was.
  if (!["Shift", "Control", "Alt", "Meta"].includes(event.key)) escaped = event.key === "Escape" && keyWaiter === null;
  return false;
}
// A terminal's keys for the clipboard. Ctrl+V, Cmd+V and Ctrl+Shift+V are
// left to the browser, which pastes, and the pasted text is typed. Ctrl+C,
// Cmd+C and Ctrl+Shift+C with text selected copy it and leave the run alone,
// at the key wait too; with nothing selected Ctrl+C is the program's Ctrl-C,
// and the other two do nothing. True where the terminal is not to take the key.
function clipboardKey(event) {
  if (event.type !== "keydown" && event.type !== "keypress") return false;
  const key = event.key.toLowerCase();
  if (!(event.ctrlKey || event.metaKey) || event.altKey || (key !== "c" && key !== "v")) return false;
  if (key === "v") return true;
  if (!term.hasSelection()) return event.metaKey || event.shiftKey;
  if (event.type === "keydown") toClipboard(term.getSelection());
  return true;
}
term.attachCustomKeyEventHandler((event) => !leaves(event) && !clipboardKey(event));
term.textarea.setAttribute("aria-describedby", "keys");

term.onData(receive);
// An on-screen keyboard types through input events: xterm.js takes the text
// that is inserted (and gives it to receive), but not Enter or Backspace,
// which arrive as a line break inserted and a character deleted. A key
// press of either is taken by xterm.js first and makes no such event.
term.textarea.addEventListener("input", (event) => {
  if (event.inputType === "insertLineBreak" || event.inputType === "insertParagraph") receive("\r");
  else if (event.inputType === "deleteContentBackward") receive("\x7f");
  else return;
  term.textarea.value = "";
});
// A tap on the terminal opens the on-screen keyboard.
screen.addEventListener("click", () => term.focus());

let module = null;
let explain = null; // the program's steps, from an instance of its own

// The bytes the run took in, in one array.
function takenBytes() {
  const input = new Uint8Array(taken.reduce((n, chunk) => n + chunk.length, 0));
  let at = 0;
  for (const chunk of taken) {
    input.set(chunk, at);
    at += chunk.length;
  }
  return input;
}

// The words of a link that runs the same values again, from the values as
// the program read them (numbers, never its sentences): each sign and
// magnitude as written, leading zeros and a "+" left out, and 2^32 for a
// magnitude that reached it, which reads as any such one does. null unless
// three values were read.
function linkWords(values) {
  if (values.length !== 3) return null;
  return values.map(({ negative, saturated, magnitude }) =>
    `${negative ? "-" : ""}${saturated ? "4294967296" : String(magnitude)}`);
}

// A step's numbers by the slot they were written from, as exact numbers.
function bySlot(step) {
  return Object.fromEntries(step.numbers.map((number) => [number.slot, exactNumber(number)]));
}

// The picture of a step that rounds between two neighbours, from the
// steps' numbers: D's rounding (the doubles around S, their midpoint, S)
// and t2's (the singles around sqrt(D), their midpoint, sqrt(D) and, where
// it is another number, the root in double). null for any other step.
function pictureOf(step, list, described) {
  if (!step.rounded) return null;
  const of = (kind) => bySlot(list.find((s) => s.kind === kind));
  if (step.kind === "rounded_radicand") {
    const n = of("rounded_radicand");
    const s = of("radicand")[0];
    return numberLine({
      name: `Where S lies between the doubles ${n[0].text} and ${n[1].text}`, described,
      low: { key: "below", name: "double below", value: n[0] },
      high: { key: "above", name: "double above", value: n[1] },
      midpoint: { key: "midpoint", name: "midpoint", value: n[2] },
      marks: [{ key: "value", name: "S", value: s, dot: true }],
    });
  }
  if (step.kind === "root") {
    const n = of("root");
    const inDouble = of("shortcut_double")[6];
    // sqrt(D) cut after its decimals lies within a unit of the last of them
    // above them; it is drawn at the root in double where that lies there
    // too (half a double's step from sqrt(D)), else at that unit's nearer end.
    const marks = [{ key: "value", name: "√D", value: n[4], dot: true,
                     at: n[4].cut && inDouble ? within(n[4], inDouble) : n[4] }];
    if (inDouble && compare(inDouble, n[4]) !== 0) {
      marks.push({ key: "double", name: "√D in double", value: inDouble, dot: true });
    }
    return numberLine({
      name: `Where √D lies between the single-precision values ${n[0].text} and ${n[1].text}`, described,
      low: { key: "below", name: "single below", value: n[0] },
      high: { key: "above", name: "single above", value: n[1] },
      // At a tie, sqrt(D) is the midpoint, which the step names once.
      midpoint: { key: "midpoint", name: "midpoint", value: n[2] ?? n[4] },
      marks,
    });
  }
  return null;
}

// The panel, after a run that printed its results: its values read again
// from the bytes the run took in.
function showSteps() {
  stepList.replaceChildren();
  const { steps: list, values } = explain.of(takenBytes());
  readValues = linkWords(values);
  list.forEach((step, i) => {
    const item = document.createElement("li");
    item.dataset.kind = step.kind;
    const text = document.createElement("span");
    text.id = `step-${i}`;
    text.textContent = step.text;
    item.append(text);
    if (step.rounded) {
      const mark = document.createElement("span");
      mark.className = "rounded";
      mark.textContent = step.rounded;
      item.append(" ", mark);
    }
    const picture = pictureOf(step, list, text.id);
    if (picture) item.append(picture);
    stepList.append(item);
  });
  steps.hidden = false;
}

// The values a link carries, the three whole numbers after its "#" with
// commas between them ("#-8122,1103,9225"): { values } for such a link,
// { wrong } with what it carries for any other, null where there is none.
function linkValues(hash) {
  if (hash === "" || hash === "#") return null;
  let text = hash.slice(1);
  try {
    text = decodeURIComponent(text);
  } catch {
    return { wrong: text };
  }
  const found = /^([+-]?[0-9]+),([+-]?[0-9]+),([+-]?[0-9]+)$/.exec(text);
  // Typed with Enter, the values must fit in a line.
  if (!found || encoder.encode(text).length >= longestLine) return { wrong: text };
  return { values: found.slice(1) };
}

// The address that opens this page with these values typed.
function linkTo(values) {
  return `${location.href.split("#")[0]}#${values.join(",")}`;
}

// A run; with values, those values typed at the prompt as if by hand.
async function start(values = null) {
  typedByLink = values ? `${values.join(" ")}\r` : null;
  linkRun = values !== null;
  readValues = null;
  copyLink.hidden = true;
  noLink.hidden = true;
  copyLink.textContent = "Copy link";
  line = "";
  lineBeganAtStart = true;
  widths = [];
  escaped = false;
  lines = [];
  reader = keyWaiter = null;
  interrupted = false;
  taken = [];
  again.hidden = true;
  copy.hidden = true;
  copy.textContent = "Copy results";
  steps.hidden = true;
  term.reset();
  // Backspace at the start of a row that a long line wrapped onto goes back
  // to the end of the row before, as the line is edited across rows.
  term.write("\x1b[?45h");
  spoken.replaceChildren();
  spokenPart = "";
  readsGiven = 0;
  resultsSaid = 0;
  term.focus();
  statusText.textContent = "running";
  window.abceval.status = null;
  const status = await run(module, host);
  sayTheRest();
  // The terminal draws what it is written in a task of its own, later: the
  // run is over for the reader (and for Copy results) once the screen shows
  // all of it.
  await drawn();
  statusText.textContent = ended(status);
  if (status !== interruptedStatus) showSteps();
  window.abceval.status = status;
  window.abceval.runs += 1;
  again.hidden = false;
  copy.hidden = status === interruptedStatus;
  copyLink.hidden = status === interruptedStatus || readValues === null;
  // Where there is no link, why.
  noLink.textContent = status === interruptedStatus ? "No link: the run was interrupted."
    : readValues === null ? "No link: fewer than three values were read." : "";
  noLink.hidden = !copyLink.hidden;
}

// What the terminal shows of the run, as it shows it: the prompt line with
// what was typed, and the three results.
function shownText() {
  const buffer = term.buffer.active;
  const rows = [];
  for (let i = 0; i < buffer.length; i++) rows.push(buffer.getLine(i).translateToString(true));
  while (rows.length && !rows[rows.length - 1]) rows.pop();
  return rows.join("\n") + "\n";
}

// Puts the text on the clipboard.
async function toClipboard(text) {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    // Where the clipboard's interface is refused (some browsers, from a
    // file), the older way: a selection copied.
    const area = document.createElement("textarea");
    area.value = text;
    document.body.append(area);
    area.select();
    document.execCommand("copy");
    area.remove();
  }
}

copy.addEventListener("click", async () => {
  await toClipboard(shownText());
  copy.textContent = "Copied";
});

copyLink.addEventListener("click", async () => {
  await toClipboard(linkTo(readValues));
  copyLink.textContent = "Link copied";
});

// The end of a run in words, with the status beside them.
function ended(status) {
  const words = {
    0: "the values were read and all output was written",
    1: "fewer than three values were read; the missing ones count as 0",
    [interruptedStatus]: "interrupted",
  }[status];
  return words ? `abceval ended: ${words} (exit status ${status})` : `abceval ended with exit status ${status}`;
}

// What the tests read: the terminal, the last run's status, when the
// program first wrote (the prompt), in milliseconds from the page's start,
// and (once the program is ready) the panel's steps for a given input.
window.abceval = { term, status: null, runs: 0, firstOutput: null };
again.addEventListener("click", () => {
  linkNote.hidden = true;
  start();
});
// A link followed, or typed, while the page is open: the page as it opens
// with that link.
window.addEventListener("hashchange", () => location.reload());
try {
  // The program is in the page, in base64: nothing is fetched, so the page
  // runs from a file as it does from a server.
  const program = atob(document.getElementById("program").textContent.trim());
  module = await WebAssembly.compile(Uint8Array.from(program, (ch) => ch.charCodeAt(0)));
  explain = await explainer(module);
  // The panel's steps for any input, as the panel would show them.
  // (Each number's m as its decimal digits, which a test's JSON can carry.)
  window.abceval.steps = (text) => explain.steps(new TextEncoder().encode(text)).map((step) =>
    ({ ...step, numbers: step.numbers.map((n) => ({ ...n, m: String(n.m) })) }));
  const link = linkValues(location.hash);
  if (link?.wrong !== undefined) {
    // Said, and never run: what the link carries is shown as text, made
    // safe by the program's own rule for a word it names (its controls and
    // the characters that turn text around escaped, cut after 20
    // characters), and isolated from the sentence around it.
    const carried = document.createElement("bdi");
    const { text, cut } = explain.quote(encoder.encode(`#${link.wrong}`));
    carried.textContent = `'${text}'${cut ? "..." : ""}`;
    linkNote.replaceChildren("This address carries ", carried, ", which is not three whole numbers with commas " +
      "between them (as in #-8122,1103,9225), so nothing was typed: type the values in the terminal above.");
    linkNote.hidden = false;
  }
  await start(link?.values ?? null);
} catch (e) {
  statusText.textContent = `abceval could not start: ${e}`;
  throw e;
}
