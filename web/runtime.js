// Runs abceval.wasm: gives it the imports its console layer calls, and the
// few WASI calls its C library makes (its arguments and its exit). The
// program pauses at a read or a key wait through Asyncify: the import starts
// an unwind and returns; once the host's promise settles, the program is
// wound back into the same call, which then returns the value.
//
// host = {
//   outputIsDevice: true when output shows as it is written (a terminal),
//   write(fd, bytes): 0, or an error number,
//   read(size): a promise of at most `size` bytes, empty at the end,
//   waitKey(): a promise settled once a key is taken (or the input ends),
//   midLine(): true when the terminal's cursor does not stand at the start
//     of a line (keys typed ahead echoed, an input ended inside a line), so
//     that the results go on a line of their own (optional),
// }
// A promise that rejects with Interrupted ends the run as an interrupt does.

export class Interrupted extends Error {}

// The status a shell reports for a program ended by an interrupt (SIGINT).
export const interruptedStatus = 130;

class Exit {
  constructor(status) {
    this.status = status;
  }
}

export async function run(wasm, host, args = ["abceval"]) {
  const module = wasm instanceof WebAssembly.Module ? wasm : await WebAssembly.compile(wasm);
  let exports = null;
  let bufferAddress = 0;
  let pending = null; // the promise that a paused import waits for
  let resumed; // its value, for the import to return when wound back

  const bytes = () => new Uint8Array(exports.memory.buffer);
  const words = () => new DataView(exports.memory.buffer);

  // An import that pauses: the first call starts the unwind; the call made
  // while winding back returns what the promise gave.
  const pausing = (start) => (...callArgs) => {
    if (exports.asyncify_get_state() === 2) {
      exports.asyncify_stop_rewind();
      return resumed(...callArgs);
    }
    pending = start(...callArgs);
    exports.asyncify_start_unwind(bufferAddress);
    return 0;
  };

  const imports = {
    abceval: {
      write(fd, address, size) {
        return host.write(fd, bytes().slice(address, address + size));
      },
      output_is_device() {
        return host.outputIsDevice ? 1 : 0;
      },
      read: pausing((address, size) =>
        host.read(size).then((data) => () => {
          bytes().set(data, address);
          return data.length;
        })
      ),
      wait_key: pausing(() => host.waitKey().then(() => () => 0)),
      mid_line() {
        return host.midLine?.() ? 1 : 0;
      },
    },
    wasi_snapshot_preview1: {
      args_sizes_get(countAddress, sizeAddress) {
        const encoded = args.map((a) => new TextEncoder().encode(a + "\0"));
        words().setUint32(countAddress, encoded.length, true);
        words().setUint32(sizeAddress, encoded.reduce((n, e) => n + e.length, 0), true);
        return 0;
      },
      args_get(argvAddress, textAddress) {
        for (const [i, a] of args.entries()) {
          const encoded = new TextEncoder().encode(a + "\0");
          words().setUint32(argvAddress + 4 * i, textAddress, true);
          bytes().set(encoded, textAddress);
          textAddress += encoded.length;
        }
        return 0;
      },
      proc_exit(status) {
        throw new Exit(status);
      },
    },
  };

  const instance = await WebAssembly.instantiate(module, imports);
  exports = instance.exports;
  bufferAddress = exports.abceval_async_buffer();
  try {
    for (;;) {
      exports._start();
      if (exports.asyncify_get_state() !== 1) return 0;
      // Paused: stop unwinding, wait for the host, wind back in.
      exports.asyncify_stop_unwind();
      resumed = await pending;
      exports.asyncify_start_rewind(bufferAddress);
    }
  } catch (e) {
    if (e instanceof Exit) return e.status;
    if (e instanceof Interrupted) return interruptedStatus;
    throw e;
  }
}

// The program's steps, for showing how a run's values were reached: an
// instance of its own that never runs the dialogue, whose reads are served
// at once from the bytes given.
//
// explainer(wasm) gives {
//   steps(bytes): the steps of the evaluation of the values read from the
//     bytes, as the program explains them (see explain_export.cpp): each
//     { text, rounded, kind, numbers }, with `rounded` the words of the
//     rounding the step shows, or null; `kind` what it is about (one of
//     stepKinds); and `numbers` each number its text names, in order, as
//     data: { slot, negative, m, e, decimals, cut } for m * 2^e /
//     10^decimals exactly (m a BigInt), written with "..." after it where
//     `cut`, as its digits stop there and it goes on,
//   of(bytes): { steps, values }, the same steps and beside them the values
//     read from the bytes, as the program read them and as numbers, never
//     from its words: each { negative, saturated, magnitude } (the magnitude
//     below 2^32; `saturated` where it reached that), one for each value
//     read; one reading of the bytes for both,
//   quote(bytes): the bytes as the program shows a word of its command line
//     in an error, { text, cut }: what could play tricks on the screen
//     written as \xNN, at most 20 characters, and whether it went on,
// }
// What each step is about, in the order the steps come (the program's
// StepKind).
export const stepKinds = ["read", "t1", "radicand", "rounded_radicand", "root", "difference", "shortcut_double",
  "shortcut_sum", "decimals", "bits"];

export async function explainer(wasm) {
  const module = wasm instanceof WebAssembly.Module ? wasm : await WebAssembly.compile(wasm);
  let input = new Uint8Array(0);
  let exports = null;
  const unused = () => {
    throw new Error("not used by the steps");
  };
  const imports = {
    abceval: {
      write: unused,
      output_is_device: unused,
      wait_key: unused,
      mid_line: unused,
      read(address, size) {
        const chunk = input.subarray(0, size);
        input = input.subarray(chunk.length);
        new Uint8Array(exports.memory.buffer).set(chunk, address);
        return chunk.length;
      },
    },
    wasi_snapshot_preview1: { args_sizes_get: unused, args_get: unused, proc_exit: unused },
  };
  exports = (await WebAssembly.instantiate(module, imports)).exports;
  // The steps of the bytes, and the values read, from one reading of them.
  const explain = (bytes) => {
    input = bytes;
    const address = exports.abceval_explain();
    const text = new TextDecoder().decode(
      new Uint8Array(exports.memory.buffer, address, exports.abceval_explain_size()));
    const steps = text.split("\n").slice(0, -1).map((line) => {
      const [words, rounded, kind, ...numbers] = line.split("\t");
      return {
        text: words,
        rounded: rounded || null,
        kind: stepKinds[Number(kind)],
        numbers: numbers.map((number) => {
          const [slot, negative, m, e, decimals, cut] = number.split(",");
          return { slot: Number(slot), negative: negative === "1", m: BigInt(m), e: Number(e),
                   decimals: Number(decimals), cut: cut === "1" };
        }),
      };
    });
    const words = new Uint32Array(exports.memory.buffer, exports.abceval_read_values(), 10);
    const values = Array.from({ length: words[0] }, (_, i) => ({
      negative: words[1 + 3 * i] === 1,
      saturated: words[2 + 3 * i] === 1,
      magnitude: words[3 + 3 * i],
    }));
    return { steps, values };
  };
  return {
    steps: (bytes) => explain(bytes).steps,
    of: explain,
    quote(bytes) {
      input = bytes;
      const address = exports.abceval_quote();
      const text = new TextDecoder().decode(new Uint8Array(exports.memory.buffer, address, exports.abceval_quote_size()));
      return { text, cut: exports.abceval_quote_cut() === 1 };
    },
  };
}
