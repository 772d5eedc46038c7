"""The screen's bytes, write by write, whichever way the locale's character set
is learnt: from a name that says UTF-8, the first frame (the cleared blank
screen) goes out before the locale is loaded; from any other name the locale
is loaded first. Either way every write is the same, and a name that says
UTF-8 of a locale that is not there costs only the place of one reset of the
line-drawing set.

The locales are made by localedef from the C library's sources, in a
directory of the test's own (LOCPATH); a machine without them skips.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import pty_runner  # noqa: E402
from pty_terminal import PtyTerminal  # noqa: E402

VEMO = os.environ.get("VEMO_BIN", "")
SHIM = os.environ.get("VEMO_SCREEN_WRITES_SHIM", "")
TITLE = b"Press any key"
MAIN = b"Things to do"
# xterm-256color's rmacs: the line-drawing set's reset.
RESET = b"\x1b(B"
# Entries with glyphs beyond ASCII: an accent, a line piece, a shade.
ENTRIES = [b"caf\x82 au lait", b"\xc4\xc4 line \xb3", b"shade \xb0\xb1\xb2"]


def make_locales(root):
    """en_US in UTF-8 under a name that says nothing of its codeset, the
    same under one that does, and en_US in Latin-1; False when localedef
    cannot make them."""
    if not shutil.which("localedef"):
        return False
    for charmap, name in (("UTF-8", "en_US"), ("ISO-8859-1", "en_US.ISO-8859-1")):
        # localedef says 1 for its warnings about the sources, which still
        # make the locale: whether it loads is what counts.
        subprocess.run(["localedef", "-i", "en_US", "-f", charmap, os.path.join(root, name)],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not os.path.exists(os.path.join(root, name, "LC_CTYPE")):
            return False
    os.symlink("en_US", os.path.join(root, "en_US.UTF-8"))
    return True


class LocaleFrames(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.locales = tempfile.mkdtemp(prefix="vemo-e2e-locales-")
        cls.made = make_locales(cls.locales)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.locales, True)

    def setUp(self):
        for name, value in (("VEMO_BIN", VEMO), ("VEMO_SCREEN_WRITES_SHIM", SHIM)):
            if not value or not os.path.exists(value):
                self.fail("%s does not name a file: %r" % (name, value))
        if not self.made:
            self.skipTest("localedef could not make en_US (the locales package's sources)")

    def writes(self, lang):
        """Every write of a run with LANG=lang, from the start through the
        title screen and the main screen to Escape."""
        directory = tempfile.mkdtemp(prefix="vemo-e2e-locale-")
        self.addCleanup(shutil.rmtree, directory, True)
        with open(os.path.join(directory, "VEMO.DAT"), "wb") as f:
            f.write(b"".join(entry + b"\r\n" for entry in ENTRIES) + b"\r\n" * 10)
        log = os.path.join(directory, "writes.log")
        env = pty_runner.base_environment(LANG=lang, LOCPATH=self.locales, LD_PRELOAD=SHIM,
                                          VEMO_SCREEN_WRITES=log,
                                          ASAN_OPTIONS="verify_asan_link_order=0")
        del env["LC_ALL"]
        with PtyTerminal([VEMO], cwd=directory, env=env) as term:
            term.read_until(TITLE)
            term.read_burst(quiet_s=0.2, first_within_s=0.2)
            term.send(b"\r")
            term.read_until(MAIN)
            term.read_burst(quiet_s=0.2, first_within_s=0.2)
            term.send(b"\x1b")
            self.assertEqual(term.wait_exit(), 0)
            output = bytes(term.output)
        with open(log, "rb") as f:
            recorded = f.read()
        writes = []
        while recorded:
            length, _, rest = recorded.partition(b"\n")
            writes.append(rest[:int(length)])
            recorded = rest[int(length):]
        self.assertEqual(b"".join(writes), output, "a write the shim did not see")
        self.assertGreater(len(writes), 3, lang)
        return writes

    def test_a_utf8_locale_draws_the_same_writes_whether_its_name_says_so_or_not(self):
        named = self.writes("en_US.UTF-8")
        unnamed = self.writes("en_US")
        self.assertEqual(named[0], unnamed[0], "the first write")
        self.assertEqual(named, unnamed)
        self.assertIn("é".encode(), b"".join(named), "the entries in UTF-8")

    def test_a_name_that_says_utf8_of_a_locale_not_there_moves_only_the_reset(self):
        # Both come out in the plain set: the missing locale leaves C's.
        missing = self.writes("xx_NOWHERE.UTF-8")
        latin1 = self.writes("en_US.ISO-8859-1")
        self.assertEqual(latin1[0].count(RESET), 1, latin1[0])
        self.assertEqual(missing[0], latin1[0].replace(RESET, b"", 1), "the first write")
        self.assertEqual(missing[1].replace(RESET, b"", 1), latin1[1], "the second write")
        self.assertEqual(missing[2:], latin1[2:])
        self.assertNotIn("é".encode(), b"".join(missing), "no UTF-8 without a UTF-8 locale")


if __name__ == "__main__":
    unittest.main()
