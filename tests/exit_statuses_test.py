"""The exit statuses' words, in src/cli/statuses.hpp, are those that the
README's table, each manual's list and the page's status line give for each
status: a status told anywhere with other words, or left out, fails here."""
import pathlib
import re
import unittest

root = pathlib.Path(__file__).resolve().parent.parent


def statuses():
    text = (root / "src/cli/statuses.hpp").read_text()
    table = text[text.index("exit_statuses[]"):]
    table = table[:table.index("};")]
    found = {int(code): (words, more) for code, words, more in re.findall(r'\{(\d+), "([^"]*)", "([^"]*)"\}', table)}
    assert found, "no statuses in src/cli/statuses.hpp"
    return found


def with_arguments(code):
    """The words where there is a command line: the README's, the help's."""
    words, more = statuses()[code]
    return words + more


def told_as(told, words):
    """True when `told` starts with the words, its first letter in either case."""
    return told[:1].lower() == words[:1].lower() and told[1:].startswith(words[1:])


class ExitStatusWords(unittest.TestCase):
    def test_the_readme_table_has_every_status_in_its_words(self):
        readme = (root / "README.md").read_text()
        rows = dict(re.findall(r"^\| (\d+) \| (.*) \|$", readme, re.M))
        for code in statuses():
            with self.subTest(status=code):
                self.assertIn(str(code), rows, "the README's table leaves it out")
                self.assertTrue(told_as(rows[str(code)], with_arguments(code)), rows[str(code)])

    def test_each_manual_lists_every_status_of_its_platforms_in_its_words(self):
        manual = (root / "man/abceval.1.in").read_text()
        section = manual[manual.index('.SH "EXIT STATUS"'):]
        section = section[:section.index("\n.SH ")]
        # The list for the platforms with a command line, and the page's.
        # The page has no command line: its words stop short of what that adds.
        for platforms, codes, told in (("posix windows dos", statuses().keys(), with_arguments),
                                       ("page", (0, 1), lambda code: statuses()[code][0])):
            part = section[section.index(".platforms " + platforms + "\n"):]
            part = part[:part.index("\n.platforms ", 1)]
            entries = dict(re.findall(r"^\.B (\d+)\n(.*)$", part, re.M))
            for code in codes:
                with self.subTest(platforms=platforms, status=code):
                    self.assertIn(str(code), entries, "the manual leaves it out")
                    self.assertTrue(told_as(entries[str(code)], told(code)), entries[str(code)])

    def test_the_page_tells_its_statuses_in_their_words(self):
        page = (root / "web/page.js").read_text()
        ended = page[page.index("function ended("):]
        ended = ended[:ended.index("\n}\n")]
        told = dict(re.findall(r'^\s+(\d+): "([^"]*)"', ended, re.M))
        # The page's program ends by 0 or 1: it has no usage and no failed write.
        for code in (0, 1):
            with self.subTest(status=code):
                self.assertIn(str(code), told)
                self.assertTrue(told_as(told[str(code)], statuses()[code][0]), told[str(code)])


if __name__ == "__main__":
    unittest.main()
