"""The pure parts' tables of cases, checked inside DOS by CORECHK.COM, and
its sampled results compared with the host's run of the same checker."""

import os
import subprocess
import unittest

import dosbox


class CoreInsideDos(unittest.TestCase):
    def test_tables_hold_and_sample_matches_the_host(self):
        folder = dosbox.Folder()
        try:
            dosbox.run_headless(folder, dosbox.status_lines("c", "corechk > CORE.TXT"))
            inside = folder.read("CORE.TXT").decode()
            status = folder.status("c")
        finally:
            folder.remove()
        print(inside.splitlines()[-1])
        self.assertNotIn("FAIL", inside)
        self.assertEqual(status, "0", inside)
        host = os.environ.get("ABCEVAL_HOST_CORE_CHECK")
        if not host:
            self.skipTest("no host build of the checker to compare with (ABCEVAL_HOST_CORE_CHECK)")
        on_host = subprocess.run([host], stdout=subprocess.PIPE, check=True, timeout=60).stdout.decode()
        self.assertEqual(inside, dosbox.crlf(on_host))


if __name__ == "__main__":
    unittest.main()
