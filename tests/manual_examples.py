"""The examples of a manual, as a user reads them: in its EXAMPLES section,
each line that starts with the prompt (C:\\> for Windows and DOS, $ for
POSIX) is a command, and the lines after it, up to the next command, are
what it prints. The runners beside the platforms' tests run every one in
order, each command's output caught in a file of its own, and compare."""

import os
import re
import subprocess

PROMPT = "C:\\>"


def rendered(page, out):
    """The text manual made of a platform's manual page (abceval-windows.1,
    abceval-dos.1) as its download makes it, written to `out` and returned
    as it is, CR LF and all. ABCEVAL_CMAKE and ABCEVAL_GROFF name the tools."""
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmake", "dos_text.cmake")
    subprocess.run([os.environ["ABCEVAL_CMAKE"], f"-DIN={page}", f"-DOUT={out}",
                    f"-DGROFF={os.environ['ABCEVAL_GROFF']}", "-DPLAIN=ON", f"-DTITLE=abceval {version()}", "-P",
                    script], check=True)
    with open(out, newline="") as f:
        return f.read()


def version():
    """The project's version, from CMakeLists.txt."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "CMakeLists.txt")) as f:
        return re.search(r"^project\(abceval VERSION ([0-9.]+)", f.read(), re.M).group(1)


def check_plain_text(test, text):
    """A text manual of its own, as Windows and DOS readers expect: it
    begins with the program and its version, then its first section, ends
    with its last line of prose, and breaks no word at a line end."""
    lines = text.split("\r\n")
    test.assertEqual(lines[:3], [f"abceval {version()}", "", "NAME"], "the text does not begin with its title")
    test.assertNotIn("User Commands", text)
    test.assertFalse(any("ABCEVAL(1)" in line for line in lines), "the manual page's header or footer is left")
    broken = [line for line in lines if re.search(r"[A-Za-z]-$", line)]
    test.assertEqual(broken, [], "a word broken at a line end")


def examples(text, prompt=PROMPT):
    """[(command, [lines it prints])] of the manual's EXAMPLES section: the
    example lines are those indented past the section's prose."""
    lines = text.replace("\r\n", "\n").expandtabs().split("\n")
    try:
        start = lines.index("EXAMPLES")
    except ValueError:
        raise AssertionError("the manual has no EXAMPLES section")
    found = []
    for line in lines[start + 1:]:
        if line and not line[0].isspace():
            break  # the next section
        shown = line.strip()
        if not shown or len(line) - len(line.lstrip()) <= 7:
            continue  # a blank line, or the prose around the examples
        if shown.startswith(prompt):
            found.append((shown[len(prompt):], []))
        elif found:
            found[-1][1].append(shown)
        else:
            raise AssertionError(f"an example line before any command: {shown!r}")
    if not found:
        raise AssertionError("the manual's EXAMPLES section shows no command")
    return found


def caught(command, name):
    """The command with what it prints on the screen sent to the named file,
    unless it sends its output somewhere itself."""
    return command if ">" in command else f"{command} > {name}"


def compare(test, runs, printed):
    """Checks each command's caught output (a list of lines, trailing blanks
    aside, None where nothing was written) against what the manual shows."""
    for k, (command, shown) in enumerate(runs):
        with test.subTest(command):
            # As the screen shows them: a tab to the next of every eighth column.
            got = [line.rstrip() for line in (printed[k] or "").replace("\r\n", "\n").expandtabs().split("\n")]
            while got and not got[-1]:
                got.pop()
            test.assertEqual(got, shown)
