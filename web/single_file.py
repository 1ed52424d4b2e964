"""Makes the page one file: the template (web/index.html) with xterm.js and
its stylesheet, the program (abceval.wasm, in base64), the page's modules
joined into one, the manual and the notices all inside it, and a
Content-Security-Policy that lets nothing be fetched and no script run but
the file's own two, named by their hashes. The same inputs give the same
bytes.

Usage: python3 single_file.py --out FILE --version V --template index.html
         --xterm-js xterm.js --xterm-css xterm.css --program abceval.wasm
         --manual abceval.txt --narrow-manual abceval-narrow.txt
         --notice NAME=FILE... MODULE.js...
The modules are joined in the order given, each after those it imports."""

import argparse
import base64
import hashlib
import html
import pathlib
import re
import sys


def fail(message):
    sys.exit(f"single_file.py: {message}")


def read(path):
    return pathlib.Path(path).read_text(encoding="utf-8")


def inline_safe(name, text):
    """Text that can stand inside a <script> or <style> element as it is."""
    for bad in ("</script", "</style", "<!--"):
        if bad in text.lower():
            fail(f"{name} holds {bad!r}, which would end or change the element it goes in")
    return text


def joined_modules(paths):
    """The modules as one: each one's imports of the others dropped, and the
    word export taken off its declarations; nothing else may import or
    export. A name declared twice is a syntax error the page test finds."""
    parts = []
    for path in paths:
        name = pathlib.Path(path).name
        lines = []
        for line in read(path).splitlines():
            if re.fullmatch(r'import \{[^}]*\} from "\./[a-z]+\.js";', line):
                if " as " in line:
                    fail(f"{name}: an import that renames cannot be joined: {line}")
                continue
            if line.startswith("export "):
                line = line[len("export "):]
            if re.match(r"\s*(import|export)\b", line):
                fail(f"{name}: an import or export that cannot be joined: {line}")
            lines.append(line)
        parts.append(f"// {name}\n" + "\n".join(lines) + "\n")
    return "\n".join(parts)


def script_hash(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode() + "'"


def main():
    parser = argparse.ArgumentParser()
    for option in ("out", "version", "template", "xterm-js", "xterm-css", "program", "manual", "narrow-manual"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--notice", action="append", default=[], help="NAME=FILE")
    parser.add_argument("modules", nargs="+")
    args = parser.parse_args()

    xterm_js = inline_safe("xterm.js", read(args.xterm_js))
    page = inline_safe("the page's modules", joined_modules(args.modules))
    notices = []
    for notice in args.notice:
        name, _, path = notice.partition("=")
        notices.append(f"{name}\n\n{read(path).strip()}\n")
    fields = {
        "VERSION": html.escape(args.version),
        "XTERM_CSS": inline_safe("xterm.css", read(args.xterm_css)),
        "XTERM_JS": xterm_js,
        "PAGE": page,
        "PROGRAM": base64.b64encode(pathlib.Path(args.program).read_bytes()).decode(),
        "MANUAL": html.escape(read(args.manual)),
        "NARROW_MANUAL": html.escape(read(args.narrow_manual)),
        "NOTICES": html.escape("\n\n".join(notices)),
        # Nothing from outside: no fetch, no frame, no form. The two scripts
        # by their hashes; WebAssembly may compile, JavaScript may not eval.
        # xterm.js sets its own style elements as it measures the screen, so
        # styles are allowed inline (no style can run code).
        "POLICY": "; ".join([
            "default-src 'none'",
            f"script-src {script_hash(xterm_js)} {script_hash(page)} 'wasm-unsafe-eval'",
            "style-src 'unsafe-inline'",
            "img-src data:",
            "base-uri 'none'",
            "form-action 'none'",
        ]),
    }
    template = read(args.template)
    # The template's own comment, which says how the file is made, stays out.
    template = re.sub(r"<!-- The page's template:.*?-->\n", "", template, flags=re.S)
    unknown = set(re.findall(r"@([A-Z_]+)@", template)) - fields.keys()
    if unknown:
        fail(f"the template names fields that are not made: {sorted(unknown)}")
    # One pass over the template alone: nothing put in is read again.
    text = re.sub(r"@([A-Z_]+)@", lambda m: fields[m.group(1)], template)
    pathlib.Path(args.out).write_text(text, encoding="utf-8", newline="\n")


if __name__ == "__main__":
    main()
