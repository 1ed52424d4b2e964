// The page's terminal: xterm.js with a line discipline of its own, as a
// terminal in line mode gives one (echo, backspace, a whole line on Enter,
// Ctrl-C to interrupt, Ctrl-D to end the input), and the key wait that
// takes one keystroke without echo.
import { explainer, Interrupted, interruptedStatus, run } from "./runtime.js";
import { lines as stepLines, shortcuts } from "./explain.js";

const encoder = new TextEncoder();
const term = new Terminal({ convertEol: true, cursorBlink: true, rows: 16, cols: 80 });
term.open(document.getElementById("terminal"));
const statusText = document.getElementById("status");
const again = document.getElementById("again");
const steps = document.getElementById("steps");
const stepList = document.getElementById("step-lines");

// What has been typed: the line being edited, and whole lines (or an end of
// input, an empty entry) not yet read.
let line = "";
let lines = [];
let reader = null; // { size, resolve, reject } while the program reads
let keyWaiter = null; // { resolve, reject } while the program waits for a key
let interrupted = false;
// Every byte the program's reads took in, for the panel to read again.
let taken = [];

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
    term.write(bytes);
    return 0;
  },
  read(size) {
    if (interrupted) return Promise.reject(new Interrupted());
    return new Promise((resolve, reject) => {
      reader = { size, resolve, reject };
      wake();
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
      return Promise.resolve();
    }
    return new Promise((resolve, reject) => (keyWaiter = { resolve, reject }));
  },
};

term.onData((data) => {
  if (keyWaiter) {
    // One keystroke, whatever it is: a letter, Ctrl-C, an arrow's sequence.
    const { resolve } = keyWaiter;
    keyWaiter = null;
    resolve();
    return;
  }
  if (data.startsWith("\x1b")) return; // an arrow or a function key: no line editing here
  for (const ch of data) {
    if (ch === "\r") {
      term.write("\r\n");
      lines.push(encoder.encode(line + "\n"));
      line = "";
      wake();
    } else if (ch === "\x7f" || ch === "\b") {
      if (line.length) {
        const chars = Array.from(line);
        chars.pop();
        line = chars.join("");
        term.write("\b \b");
      }
    } else if (ch === "\x03") {
      term.write("^C\r\n");
      line = "";
      interrupt();
    } else if (ch === "\x04") {
      // The end of the input on an empty line; otherwise the line so far.
      lines.push(encoder.encode(line));
      line = "";
      wake();
    } else if (ch >= " ") {
      line += ch;
      term.write(ch);
    }
  }
});

let module = null;
let explain = null; // the program's steps, from an instance of its own

// The panel, after a run that printed its results: its values read again
// from the bytes the run took in.
function showSteps() {
  const input = new Uint8Array(taken.reduce((n, chunk) => n + chunk.length, 0));
  let at = 0;
  for (const chunk of taken) {
    input.set(chunk, at);
    at += chunk.length;
  }
  const values = explain.trace(input);
  stepList.replaceChildren();
  for (const { text, rounded } of stepLines(values, shortcuts(values, explain.roundedRoot))) {
    const item = document.createElement("li");
    item.textContent = text;
    if (rounded) {
      const mark = document.createElement("span");
      mark.className = "rounded";
      mark.textContent = rounded;
      item.append(" ", mark);
    }
    stepList.append(item);
  }
  steps.hidden = false;
}

async function start() {
  line = "";
  lines = [];
  reader = keyWaiter = null;
  interrupted = false;
  taken = [];
  again.hidden = true;
  steps.hidden = true;
  term.reset();
  term.focus();
  statusText.textContent = "running";
  window.abceval.status = null;
  const status = await run(module, host);
  statusText.textContent = `abceval ended with exit status ${status}`;
  if (status !== interruptedStatus) showSteps();
  window.abceval.status = status;
  window.abceval.runs += 1;
  again.hidden = false;
}

// What the tests read: the terminal, and the last run's status.
window.abceval = { term, status: null, runs: 0 };
again.addEventListener("click", start);
try {
  // Compiled from its bytes: any static file server will do, whatever type
  // it gives a .wasm file.
  const response = await fetch("abceval.wasm");
  if (!response.ok) throw new Error(`abceval.wasm: ${response.status}`);
  module = await WebAssembly.compile(await response.arrayBuffer());
  explain = await explainer(module);
  await start();
} catch (e) {
  statusText.textContent = `abceval could not start: ${e}`;
  throw e;
}
