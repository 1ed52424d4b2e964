"""abceval.com in DOSBox through files and devices, as a batch file runs it:
the shared table of dialogues byte for byte with CR LF line ends and the
ERRORLEVEL, input from a file and from NUL ending the key wait at once,
output to NUL, and output that DOS refuses to write; input that DOS
refuses to read, and input that ends at an end-of-file mark; where a file of
input is left; the same triples as arguments in the command tail, and all
of them at once through --batch, with the word that stops one quoted."""

import os
import pathlib
import unittest

import dosbox


def load_dialogues():
    """The cases of tests/dialogues.txt: (input, output after the prompt, status)."""
    def unescape(text):
        out, i = [], 0
        while i < len(text):
            if text[i] == "\\" and i + 1 < len(text):
                i += 1
                out.append({"n": "\n", "r": "\r", "t": "\t", "v": "\v", "f": "\f"}.get(text[i], text[i]))
            else:
                out.append(text[i])
            i += 1
        return "".join(out)

    rows = []
    with open(os.path.join(dosbox.TESTS, "dialogues.txt"), encoding="ascii") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            given, output, status = line.split("\t")
            rows.append((unescape(given), unescape(output), int(status)))
    if not rows:
        raise AssertionError("no dialogue cases")
    return rows


# Command tails that ask for nothing the program knows: each is a usage
# error, decided by the 16-bit code's own comparison of the words.
USAGE_ERRORS = (
    "-x",
    "--help\tmore",  # one request too many, after a tab
    "--helpme",
    "--versions",
    "/??",
    "--hel",
    "--ver",
    "1x 2 3",  # not a whole number
    "1 2",
    "--batch 1 2 3",
)


def whole_triple(given):
    """The three words of an input that holds three whole numbers and blanks alone, or None."""
    words = given.split()
    numbers = [w for w in words if w.lstrip("+-").isdigit() and len(w.lstrip("+-")) >= len(w) - 1]
    return words if len(words) == 3 and numbers == words else None


def value16(word):
    """A whole number's 16-bit value, by the typed rules."""
    digits = word.lstrip("+-")
    m = int(digits)
    if m >= 2 ** 32:
        return 0 if word.startswith("-") else -1
    low = (-m if word.startswith("-") else m) % 65536
    return low - 65536 if low >= 32768 else low


def as_row(words, output):
    """The dialogue's three lines for the words as a batch writes them: the
    values as read, then the results, with tabs."""
    return "".join(f"{value16(w)}\t" for w in words) + output[:-1].replace("\n", "\t") + "\n"


class ThroughFiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = dosbox.Folder()
        cls.rows = load_dialogues()
        batch = []
        for k, (given, _, _) in enumerate(cls.rows):
            cls.folder.write(f"IN{k}.TXT", given.encode("latin-1"))
            batch += dosbox.status_lines(k, f"abceval < IN{k}.TXT > OUT{k}.TXT")
        cls.folder.write("ONE.TXT", b"1 2 3\r\n")
        # Standard output to the NUL device; standard input from it.
        batch += dosbox.status_lines("nul", "abceval < ONE.TXT > NUL")
        batch += dosbox.status_lines("nin", "abceval < NUL > NULIN.TXT")
        # Standard output on a file open for reading only: every write fails.
        cls.folder.write("RO.TXT", b"untouched")
        batch += dosbox.status_lines("ro", "rorun < ONE.TXT")
        batch += ["copy ERR.TXT ROERR.TXT > NUL"]
        # The command line: DOS hands it over as one tail, split by the
        # start-up.
        batch += dosbox.status_lines("help", "abceval /? > HELP.TXT")
        batch += dosbox.status_lines("h", "abceval -h > H.TXT")
        batch += dosbox.status_lines("ver", "abceval  --version > VER.TXT")
        for k, arguments in enumerate(USAGE_ERRORS):
            batch += dosbox.status_lines(f"u{k}", f"abceval {arguments} > U{k}.TXT")
        # The table's triples as arguments, and all at once through a batch.
        cls.triples = [(k, whole_triple(given), output) for k, (given, output, status) in enumerate(cls.rows)
                       if status == 0 and whole_triple(given)]
        for k, words, _ in cls.triples:
            batch += dosbox.status_lines(f"a{k}", f"abceval {' '.join(words)} > A{k}.TXT")
        cls.folder.write("TRIPLES.TXT", "".join(cls.rows[k][0] + "\n" for k, _, _ in cls.triples).encode("latin-1"))
        batch += dosbox.status_lines("batch", "abceval --batch < TRIPLES.TXT > ROWS.TXT")
        # The same, started with the direction flag set, which the program's
        # string moves must not depend on.
        batch += dosbox.status_lines("back", "rorun d --batch < TRIPLES.TXT > BACKROWS.TXT")
        batch += dosbox.status_lines("expl", "abceval --explain -30011 -28730 1281 > EXPL.TXT")
        cls.folder.write("BAD.TXT", b"1 2 3\r\n4 5 x\r\n")
        batch += dosbox.status_lines("bad", "abceval --batch < BAD.TXT > BADROWS.TXT")
        # The end-of-file mark ends a redirected input, and is left unread.
        cls.folder.write("MARK.TXT", b"1 2 3\r\n\x1a4 5 6\r\n")
        batch += dosbox.status_lines("mark", "abceval --batch < MARK.TXT > MARKROWS.TXT")
        cls.folder.write("MARKS.TXT", b"1 2\x1a3\r\n")
        batch += dosbox.status_lines("marks", "rorun p < MARKS.TXT > MARKOUT.TXT")
        batch += ["copy POS.TXT MARKPOS.TXT > NUL"]
        # Redirected, Ctrl-C's code is a byte like any other: the reading
        # stops at it, as at any byte that is not a number's.
        cls.folder.write("CTRLC.TXT", b"1 2\x03 3\r\n")
        batch += dosbox.status_lines("ctrlc", "abceval < CTRLC.TXT > CTRLCOUT.TXT")
        # Where a file is left: just past the byte the key wait took.
        cls.folder.write("REST.TXT", b"1 2 3 " + b"r" * 5000)
        batch += dosbox.status_lines("rest", "rorun p < REST.TXT > NUL")
        batch += ["copy POS.TXT RESTPOS.TXT > NUL"]
        # The quoted word in code page 437: bytes 80h..FFh stand as themselves,
        # controls and DEL are escaped.
        cls.folder.write("WORD.TXT", b"1 2 \x9b2J\x7f\x01\r\n")
        batch += dosbox.status_lines("word", "rorun - --batch < WORD.TXT > NUL")
        batch += ["copy ERR.TXT WORDERR.TXT > NUL"]
        # A word of the command line reaches the error line escaped, as a
        # batch's words do: an escape sequence and a control.
        batch += dosbox.status_lines("esc", "rorun - \x1b[2J\x7f")
        batch += ["copy ERR.TXT ESCERR.TXT > NUL"]
        # A lone CR ends a line as CR LF does: for the line said, and for
        # going on at the next line.
        cls.folder.write("CR.TXT", b"1 2 3\r1 x 3\r4 5 6\r\n7 8 9\r")
        batch += dosbox.status_lines("cr", "rorun - --batch --keep-going < CR.TXT > CRROWS.TXT")
        batch += ["copy ERR.TXT CRERR.TXT > NUL"]
        # A read that fails: standard input on a file open for writing only.
        cls.folder.write("WO.TXT", b"1 2 3\r\n")
        batch += dosbox.status_lines("wo", "rorun w > WOOUT.TXT")
        batch += ["copy ERR.TXT WOERR.TXT > NUL"]
        batch += dosbox.status_lines("wob", "rorun w --batch > WOBOUT.TXT")
        batch += ["copy ERR.TXT WOBERR.TXT > NUL"]
        cls.log = dosbox.run_headless(cls.folder, batch)

    @classmethod
    def tearDownClass(cls):
        cls.folder.remove()

    def test_dialogues_print_byte_for_byte_with_their_status(self):
        for k, (given, output, status) in enumerate(self.rows):
            with self.subTest(input=given):
                self.assertEqual(self.folder.read(f"OUT{k}.TXT").decode("latin-1"),
                                 dosbox.crlf(dosbox.PROMPT + output))
                self.assertEqual(self.folder.status(k), str(status))

    def test_output_to_nul_ends_normally(self):
        self.assertEqual(self.folder.status("nul"), "0")

    def test_input_from_nul_is_empty_and_ends_the_key_wait(self):
        self.assertEqual(self.folder.read("NULIN.TXT").decode(),
                         dosbox.crlf(dosbox.PROMPT + "0.000000\n0.000000\n0.000000\n"))
        self.assertEqual(self.folder.status("nin"), "1")

    def test_failed_write_exits_with_two_and_says_why(self):
        self.assertEqual(self.folder.status("ro"), "2")
        self.assertEqual(self.folder.read("ROERR.TXT"), b"abceval: cannot write standard output: Permission denied\r\n")
        self.assertEqual(self.folder.read("RO.TXT"), b"untouched")

    def test_slash_question_mark_is_the_help(self):
        lines = self.folder.read("HELP.TXT").decode("ascii").split("\r\n")
        self.assertEqual(lines[0], "usage: abceval [-h | --help | /? | --version]")
        self.assertIn("then waits for a key. A batch typed ends with Ctrl-Z and Enter at the console.", lines)
        # One screen of 25 rows holds it with the command line that asked.
        self.assertLessEqual(len(lines) - 1, 24)
        self.assertIn("  /?            the same", lines)
        self.assertIn("  64  a usage error", lines)
        self.assertEqual(lines[-2:], ["The manual: DOC\\ABCEVAL\\ABCEVAL.TXT", ""])
        self.assertNotIn("\n", "".join(lines), "a line end without its carriage return")
        self.assertEqual(self.folder.status("help"), "0")

    def test_dash_h_is_the_help_too(self):
        self.assertEqual(self.folder.read("H.TXT"), self.folder.read("HELP.TXT"))
        self.assertEqual(self.folder.status("h"), "0")

    def test_version_names_the_release(self):
        self.assertEqual(self.folder.read("VER.TXT"), f"abceval {dosbox.VERSION}\r\n".encode())
        self.assertEqual(self.folder.status("ver"), "0")

    def test_anything_else_is_a_usage_error_without_the_dialogue(self):
        for k, arguments in enumerate(USAGE_ERRORS):
            with self.subTest(arguments):
                self.assertEqual(self.folder.read(f"U{k}.TXT"), b"")
                self.assertEqual(self.folder.status(f"u{k}"), "64")


    def test_three_numbers_in_the_tail_print_the_dialogues_lines(self):
        self.assertGreaterEqual(len(self.triples), 14)
        for k, words, output in self.triples:
            with self.subTest(words):
                self.assertEqual(self.folder.read(f"A{k}.TXT").decode("latin-1"), dosbox.crlf(output))
                self.assertEqual(self.folder.status(f"a{k}"), "0")

    def test_the_explanation_is_the_same_text_as_on_every_platform(self):
        # tests/explained.txt, which the program's tests hold the other builds to.
        want = (pathlib.Path(__file__).parent.parent / "explained.txt").read_text(encoding="ascii")
        self.assertEqual(self.folder.read("EXPL.TXT").decode("ascii"), dosbox.crlf(want))
        self.assertEqual(self.folder.status("expl"), "0")

    def test_a_batch_writes_one_row_per_triple(self):
        self.assertEqual(self.folder.read("ROWS.TXT").decode("latin-1"),
                         dosbox.crlf("".join(as_row(words, output) for _, words, output in self.triples)))
        self.assertEqual(self.folder.status("batch"), "0")

    def test_a_batch_started_with_the_direction_flag_set_writes_the_same_rows(self):
        self.assertEqual(self.folder.read("BACKROWS.TXT"), self.folder.read("ROWS.TXT"))
        self.assertEqual(self.folder.status("back"), "0")

    def test_a_batch_stops_at_bad_input_with_what_came_before(self):
        self.assertEqual(self.folder.read("BADROWS.TXT"), b"1\t2\t3\t22.000000\t7.937254\t14.062746\r\n")
        self.assertEqual(self.folder.status("bad"), "1")

    def test_an_end_of_file_mark_ends_redirected_input(self):
        self.assertEqual(self.folder.read("MARKROWS.TXT"), b"1\t2\t3\t22.000000\t7.937254\t14.062746\r\n")
        self.assertEqual(self.folder.status("mark"), "0")
        self.assertEqual(self.folder.read("MARKOUT.TXT").decode(),
                         dosbox.crlf(dosbox.PROMPT + "4.000000\n3.000000\n1.000000\n"))
        self.assertEqual(self.folder.status("marks"), "1")
        # The mark is not taken: the file is left at it.
        self.assertEqual(self.folder.read("MARKPOS.TXT"), b"3")

    def test_ctrl_c_in_redirected_input_is_a_byte(self):
        self.assertEqual(self.folder.read("CTRLCOUT.TXT").decode(),
                         dosbox.crlf(dosbox.PROMPT + "4.000000\n3.000000\n1.000000\n"))
        self.assertEqual(self.folder.status("ctrlc"), "1")

    def test_a_file_is_left_just_past_the_byte_the_key_wait_took(self):
        self.assertEqual(self.folder.read("RESTPOS.TXT"), b"6")
        self.assertEqual(self.folder.status("rest"), "0")

    def test_the_quoted_word_keeps_the_code_pages_characters(self):
        self.assertEqual(self.folder.read("WORDERR.TXT"), b"abceval: line 1: '\x9b2J\\x7f\\x01' is not a number\r\n")
        self.assertEqual(self.folder.status("word"), "1")

    def test_a_word_of_the_command_line_is_escaped(self):
        self.assertEqual(self.folder.read("ESCERR.TXT"),
                         b"abceval: unknown argument '\\x1b[2J\\x7f' (abceval --help tells the usage)\r\n")
        self.assertEqual(self.folder.status("esc"), "64")

    def test_a_lone_cr_ends_a_line(self):
        self.assertEqual(self.folder.read("CRROWS.TXT"),
                         b"1\t2\t3\t22.000000\t7.937254\t14.062746\r\n"
                         b"4\t5\t6\t148.000000\t44.192760\t103.807236\r\n"
                         b"7\t8\t9\t382.000000\t111.727348\t270.272644\r\n")
        self.assertEqual(self.folder.read("CRERR.TXT"), b"abceval: line 2: 'x' is not a number\r\n")
        self.assertEqual(self.folder.status("cr"), "1")

    def test_a_read_that_fails_exits_with_two_and_says_why(self):
        for tag, out in (("wo", dosbox.PROMPT.encode()), ("wob", b"")):
            with self.subTest(tag):
                self.assertEqual(self.folder.read(f"{tag.upper()}ERR.TXT"),
                                 b"abceval: cannot read standard input: Permission denied\r\n")
                self.assertEqual(self.folder.read(f"{tag.upper()}OUT.TXT"), out)
                self.assertEqual(self.folder.status(tag), "2")


if __name__ == "__main__":
    unittest.main()
