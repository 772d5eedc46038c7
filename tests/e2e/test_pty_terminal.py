"""The real binary in a pseudo-terminal of the test's own, which plays the
terminal: it answers the keyboard protocol question late or never, and sees the
program's bytes exactly as written, with no tmux in between.
"""
import os
import re
import shutil
import signal
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from pty_terminal import PtyTerminal  # noqa: E402

VEMO = os.environ.get("VEMO_BIN", "")
QUERY = b"\x1b[?u"
PUSH = b"\x1b[>1u"
POP = b"\x1b[<u"
TITLE = b"Press any key"
MAIN = b"Things to do"


class VemoTestCase(unittest.TestCase):
    """vemo in an 80 x 25 pty, in a directory of its own with thirteen
    empty entries; the test writes the terminal's answers."""

    def setUp(self):
        self.term = self.start()

    def start(self):
        if not VEMO or not os.access(VEMO, os.X_OK):
            self.fail("VEMO_BIN does not name the vemo binary: %r" % VEMO)
        directory = tempfile.mkdtemp(prefix="vemo-kitty-")
        self.addCleanup(shutil.rmtree, directory, True)
        with open(os.path.join(directory, "VEMO.DAT"), "wb") as f:
            f.write(b"\r\n" * 13)
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8",
                   LSAN_OPTIONS="suppressions=" + os.path.join(HERE, "lsan.supp"))
        env.pop("ESCDELAY", None)
        term = PtyTerminal([VEMO], cwd=directory, env=env)
        self.addCleanup(term.close)
        return term


class KeyboardProtocol(VemoTestCase):
    def test_a_late_answer_turns_the_protocol_on_when_it_comes(self):
        t = self.term
        t.read_until(QUERY)
        shown = t.read_until(TITLE)  # drawn, the question unanswered
        self.assertNotIn(PUSH, t.output)
        t.send(b"\x1b[?1u\x1b[?62;22c")
        pushed = t.read_until(PUSH, shown)
        t.send(b"\r")
        t.read_until(MAIN, pushed)
        t.send(b"\x1b[27u")  # Escape, as the protocol sends it
        self.assertEqual(t.wait_exit(), 0)
        self.assertIn(POP, t.output[pushed:])

    def test_the_question_goes_out_after_the_first_frame(self):
        t = self.term
        t.read_until(QUERY)
        asked = t.output.find(QUERY)
        # The title screen's blue background is drawn before the question,
        # which nothing waits for.
        self.assertNotEqual(t.output.find(b"\x1b[44m", 0, asked), -1, t.output[:asked])
        t.read_until(TITLE)
        t.send(b"\r")
        t.read_until(MAIN)
        t.send(b"\x1b")
        self.assertEqual(t.wait_exit(), 0)

    def test_a_terminal_that_never_answers_is_asked_once(self):
        t = self.term
        shown = t.read_until(TITLE)
        # A stop and a continue: the screen is set up afresh, without a
        # second query.
        os.kill(t.pid, signal.SIGTSTP)
        os.kill(t.pid, signal.SIGCONT)
        t.read_until(TITLE, shown + len(TITLE))
        t.send(b"\r")
        t.read_until(MAIN)
        self.assertEqual(t.output.count(QUERY), 1)
        self.assertNotIn(PUSH, t.output)
        t.send(b"\x1b")
        self.assertEqual(t.wait_exit(), 0)


class LeavingTheScreen(VemoTestCase):
    """The alternate screen is left with the cursor on row 1: xterm and st
    lose the shell's top lines after a resize when it is left from the last
    line."""

    LEAVE = b"\x1b[?1049l"

    def assert_left_from_row_1(self, output):
        self.assertEqual(output.count(self.LEAVE), 1, output[-200:])
        before = output[:output.index(self.LEAVE)]
        moves = re.findall(rb"\x1b\[(\d*)(?:;\d*)?H", before)
        self.assertTrue(moves)
        self.assertIn(moves[-1], (b"", b"1"), output[-200:])

    def test_escape_leaves_from_row_1(self):
        t = self.term
        t.read_until(TITLE)
        t.send(b"\r")
        start = t.read_until(MAIN)
        t.send(b"\x1b")
        self.assertEqual(t.wait_exit(), 0)
        self.assert_left_from_row_1(t.output[start:])

    def test_a_crash_leaves_from_row_1(self):
        t = self.term
        start = t.read_until(TITLE)
        os.kill(t.pid, signal.SIGQUIT)
        t.wait_exit()
        self.assert_left_from_row_1(t.output[start:])


class MetaSendsEscape(VemoTestCase):
    """Meta as Escape (mode 1036) is on while vemo has the screen: the
    terminal's own setting is saved just before, and put back on each way
    out, a stop and a crash included."""

    ON = b"\x1b[?1036s\x1b[?1036h"
    BACK = b"\x1b[?1036r"

    def test_every_way_out_puts_the_terminals_setting_back(self):
        ways_out = (("Escape", None), ("a stop signal", signal.SIGTERM),
                    ("a crash", signal.SIGSEGV), ("a suspend", signal.SIGTSTP))
        for i, (way_out, sig) in enumerate(ways_out):
            with self.subTest(way_out=way_out):
                t = self.term if i == 0 else self.start()
                t.read_until(TITLE)
                self.assertEqual(t.output.count(self.ON), 1)
                self.assertNotIn(self.BACK, t.output)
                if sig is None:
                    t.send(b"\r")
                    t.read_until(MAIN)
                    t.send(b"\x1b")
                else:
                    os.kill(t.pid, sig)
                if sig == signal.SIGTSTP:
                    back = t.read_until(self.BACK)
                    os.kill(t.pid, signal.SIGCONT)
                    t.read_until(self.ON, back)  # the screen is ours again
                    os.kill(t.pid, signal.SIGTERM)
                t.wait_exit()
                last_on = t.output.rindex(self.ON)
                self.assertIn(self.BACK, t.output[last_on:], t.output[-200:])


if __name__ == "__main__":
    unittest.main()
