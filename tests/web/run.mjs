// Runs abceval.wasm outside the browser, in Node, with standard input and
// output as a program has them: through the same runtime as the page, so
// that the bits can be checked apart from the page. Input is read whole
// first; a read gets at most one line of it, as from a terminal in line
// mode, and the key wait takes one more byte, as from a pipe.
// Usage: node run.mjs path/to/abceval.wasm [arguments...] < input
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const { run } = await import(pathToFileURL(path.join(here, "../../web/runtime.js")));

const wasm = fs.readFileSync(process.argv[2]);
const input = fs.readFileSync(0);
let at = 0;

const host = {
  outputIsDevice: fs.fstatSync(1).isCharacterDevice(),
  write(fd, bytes) {
    try {
      for (let done = 0; done < bytes.length; ) done += fs.writeSync(fd, bytes, done);
      return 0;
    } catch (e) {
      // The error number as WASI numbers it, which the program's C library
      // names: a broken pipe, a full disk, a bad descriptor, or else EIO.
      return { EPIPE: 64, ENOSPC: 51, EBADF: 8, EACCES: 2 }[e.code] ?? 29;
    }
  },
  read(size) {
    const end = Math.min(input.length, at + size);
    const chunk = input.subarray(at, end);
    at = end;
    return Promise.resolve(chunk);
  },
  waitKey() {
    if (at < input.length) at += 1;
    return Promise.resolve();
  },
};

process.exitCode = await run(wasm, host, ["abceval", ...process.argv.slice(3)]);
