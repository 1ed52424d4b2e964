"""The keystroke table (tests/keystrokes.txt) as a console's tests read it:
each case's keys as names for the console to map to its own input, the
screen as rows of words, and what differs at that console applied. The
Windows, DOS and web tests import this; the POSIX terminal's read the same
table through keystrokes.hpp."""

import os
import re

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "keystrokes.txt")
PROMPT = "enter the values for a,b,c:"
NAMES = {"ENTER", "TAB", "BACKSPACE", "ESC", "UP", "F1", "CTRL-C", "END"}


class Case:
    def __init__(self, name, keys, screen, status, skip=None):
        self.name, self.keys, self.screen, self.status, self.skip = name, keys, screen, status, skip

    def __repr__(self):
        return self.name

    def results(self):
        """The last row of the screen: the program waits once it shows."""
        return self.screen[-1]


def parse_keys(text):
    """[("text", s) | ("key", NAME) | ("wait",)] of a keys column."""
    keys = []
    for token in re.finditer(r'"([^"]*)"(?:\*(\d+))?|(\S+)', text):
        if token.group(1) is not None:
            keys.append(("text", token.group(1) * int(token.group(2) or 1)))
        elif token.group(3) == "|":
            keys.append(("wait",))
        elif token.group(3) in NAMES:
            keys.append(("key", token.group(3)))
        else:
            raise AssertionError(f"{TABLE}: a key without a name here: {token.group(3)}")
    return keys


def parse_screen(text):
    return [words(row.replace("{P}", PROMPT)) for row in text.split("\\n")]


def words(row):
    return " ".join(row.split())


def screen_rows(rows):
    """Rows as the table compares them: words, with no empty rows at the end."""
    rows = [words(row) for row in rows]
    while rows and not rows[-1]:
        rows.pop()
    return rows


def same_screen(want, shown):
    if want and want[0] == "...":
        return len(shown) >= len(want) - 1 and shown[len(shown) - len(want) + 1:] == want[1:]
    return shown == want


def load(console):
    """The table's cases for the named console (windows, dos, page)."""
    cases = []
    with open(TABLE, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            name, keys, screen, status, *differs = line.split("\t")
            case = Case(name, parse_keys(keys), parse_screen(screen), status)
            for column in differs:
                found = re.fullmatch(r"(\w+): (skip|screen=(.*?)|keys=(.*?)) \((.+)\)", column)
                if not found:
                    raise AssertionError(f"{TABLE}: not what a console differs by: {column}")
                if found.group(1) != console:
                    continue
                if found.group(2) == "skip":
                    case.skip = found.group(5)
                elif found.group(3) is not None:
                    case.screen = parse_screen(found.group(3))
                else:
                    case.keys = parse_keys(found.group(4))
            cases.append(case)
    if not cases:
        raise AssertionError(f"{TABLE}: no cases")
    return cases
