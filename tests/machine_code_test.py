"""The program executes no floating-point instruction: reads the machine code
of the program's own objects (or of a linked WebAssembly module) and fails,
naming each instruction found, if any of it uses a floating-point unit.

Usage:
  machine_code_test.py x86 OBJDUMP [-M i8086] OBJECT...
  machine_code_test.py aarch64 OBJDUMP OBJECT...
  machine_code_test.py arm OBJDUMP OBJECT...
  machine_code_test.py wasm WASM-DIS MODULE...

x86: any x87 instruction (each x87 mnemonic starts with f; wait too), and any
SSE or AVX instruction that computes with floating-point values: arithmetic,
roots, minimum and maximum, compares, conversions, rounding, and the access
to their control register. Copies and bit operations on the vector registers
(which compilers use to move and clear memory) compute nothing and pass.
aarch64: any instruction of the floating-point unit (f..., scvtf, ucvtf).
arm: any instruction of the VFP or NEON unit (each starts with v), and any call
of the run-time library's floating-point helpers, which is what a float
operation becomes when the unit is switched off (__aeabi_fadd, __aeabi_d2iz,
__addsf3, sqrtf, ...).
wasm: any f32. or f64. instruction, and any conversion from or to them."""

import re
import subprocess
import sys

LINE = re.compile(r"^\s*[0-9a-f]+:\s+(\S+)\s*(.*)$")
X86_PREFIXES = {"rep", "repz", "repnz", "repe", "repne", "lock", "data16", "data32", "addr16", "addr32",
                "cs", "ds", "es", "ss", "fs", "gs", "notrack", "bnd"}
X86_SSE_FLOAT = re.compile(
    r"^v?(?:(?:add|sub|mul|div|sqrt|min|max|rcp\d*|rsqrt\d*|round|rndscale|hadd|hsub|addsub|dp|cmp[a-z]*|"
    r"getexp|getmant|scalef|range|reduce|fixupimm)(?:ss|sd|ps|pd|sh|ph)|u?comis[sdh]|cvt[a-z0-9]*|"
    r"f[a-z0-9]*|ldmxcsr|stmxcsr)$")
WASM = re.compile(r"\b(?:f32|f64)\.[a-z_0-9]+|\b[if](?:32|64)\.[a-z_0-9]*_f(?:32|64)\b[a-z_0-9]*")


def x86_float(mnemonic, operands):
    words = [mnemonic] + operands.split()
    while words and words[0] in X86_PREFIXES:
        words.pop(0)
    if not words:
        return False
    name = words[0]
    return name.startswith("f") or name == "wait" or X86_SSE_FLOAT.match(name) is not None


def aarch64_float(mnemonic, operands):
    return mnemonic.startswith("f") or mnemonic in ("scvtf", "ucvtf")


def arm_float(mnemonic, operands):
    return mnemonic.startswith("v")


# The soft-float helpers of the ARM run-time ABI and of libgcc, and the C
# library's functions of float values that the compiler calls in their place.
ARM_SOFT_FLOAT = re.compile(
    r"\b(?:__aeabi_(?:[fd](?:add|sub|rsub|mul|div|neg|cmp[a-z]*|2[a-z0-9]+)|[iul]+2[fd]|l2[fd]|f2d|d2f)|"
    r"__[a-z]+[sdt]f[0-9]?|sqrtf?|fmaf?|floorf?|ceilf?|roundf?|truncf?|ldexpf?|frexpf?)\b")


def arm_helper_calls(tool, path):
    """The relocations of the object that name a floating-point helper."""
    done = subprocess.run([tool, "-r", path], capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit(f"{tool} -r failed on {path}: {done.stderr}")
    return [f"call of {line.split()[-1]}" for line in done.stdout.splitlines()
            if len(line.split()) >= 3 and ARM_SOFT_FLOAT.fullmatch(line.split()[-1])]


def instructions(tool, arguments, path):
    """(mnemonic, operands, line) for each instruction objdump shows."""
    done = subprocess.run([tool, "-d", "--no-show-raw-insn", *arguments, path], capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit(f"{tool} failed on {path}: {done.stderr}")
    for line in done.stdout.splitlines():
        match = LINE.match(line)
        if match and not match.group(1).startswith("..."):
            yield match.group(1), match.group(2), line.strip()


def main(argv):
    if len(argv) < 4:
        raise SystemExit(__doc__)
    kind, tool, rest = argv[1], argv[2], argv[3:]
    arguments = []
    if rest[:1] == ["-M"]:
        arguments, rest = rest[:2], rest[2:]
    found = {}
    examined = 0
    for path in rest:
        if kind == "wasm":
            text = subprocess.run([tool, path], capture_output=True, text=True, check=True).stdout
            hits = [line.strip() for line in text.splitlines() if WASM.search(line)]
            examined += len(text.splitlines())
        else:
            test = {"x86": x86_float, "aarch64": aarch64_float, "arm": arm_float}[kind]
            hits = arm_helper_calls(tool, path) if kind == "arm" else []
            for mnemonic, operands, line in instructions(tool, arguments, path):
                examined += 1
                if test(mnemonic, operands):
                    hits.append(line)
        if hits:
            found[path] = hits
    if examined == 0:
        raise SystemExit("no machine code read: the decoding or the file list is wrong")
    for path, hits in found.items():
        print(f"{path}: {len(hits)} floating-point instructions")
        for line in hits[:8]:
            print(f"  {line}")
    total = sum(len(hits) for hits in found.values())
    what = "lines" if kind == "wasm" else "instructions"
    print(f"{len(rest)} files, {examined} {what} read, {total} floating-point instructions")
    return 1 if total else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
