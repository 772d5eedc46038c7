"""The real binary in a pseudo-terminal of the test's own, which plays the
terminal: it answers the start-up query late or never, and sees the
program's bytes exactly as written, with no tmux in between.
"""
import fcntl
import os
import re
import select
import shutil
import signal
import struct
import tempfile
import termios
import time
import unittest

VEMO = os.environ.get("VEMO_BIN", "")
QUERY = b"\x1b[?u"
PUSH = b"\x1b[>1u"
POP = b"\x1b[<u"
TITLE = b"Press any key"
MAIN = b"Things to do"


class Terminal:
    """vemo in a pty of 80 x 25; the test writes the terminal's answers."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="vemo-kitty-")
        with open(os.path.join(self.dir, "VEMO.DAT"), "wb") as f:
            f.write(b"\r\n" * 13)
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        env.pop("ESCDELAY", None)
        here = os.path.dirname(os.path.abspath(__file__))
        env["LSAN_OPTIONS"] = "suppressions=" + os.path.join(here, "lsan.supp")
        name = os.ttyname(slave)
        actions = [(os.POSIX_SPAWN_CLOSE, 0), (os.POSIX_SPAWN_OPEN, 0, name, os.O_RDWR, 0),
                   (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2),
                   (os.POSIX_SPAWN_CLOSE, master), (os.POSIX_SPAWN_CLOSE, slave)]
        cwd = os.getcwd()
        os.chdir(self.dir)
        try:
            self.pid = os.posix_spawn(VEMO, [VEMO], env, file_actions=actions, setsid=True)
        finally:
            os.chdir(cwd)
        os.close(slave)
        self.master = master
        self.output = b""
        self.status = None

    def read_until(self, needle, start=0, timeout=15.0):
        """Reads until needle shows in the output after offset start."""
        deadline = time.monotonic() + timeout
        while needle not in self.output[start:]:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("no %r in the output: %r" % (needle, self.output[-400:]))
            ready, _, _ = select.select([self.master], [], [], left)
            if ready:
                try:
                    chunk = os.read(self.master, 65536)
                except OSError:
                    chunk = b""
                if not chunk:
                    raise AssertionError("output ended before %r" % needle)
                self.output += chunk
        return self.output.index(needle, start)

    def send(self, data):
        os.write(self.master, data)

    def wait_exit(self, timeout=15.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)
                break
            self._read_some(0.05)
        # What the program wrote last may still wait in the pty: read it all.
        while self.status is not None and self._read_some(0.2):
            pass
        return self.status

    def _read_some(self, timeout):
        """Reads what arrives within timeout; False when nothing did."""
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return False
        try:
            chunk = os.read(self.master, 65536)
        except OSError:
            return False
        self.output += chunk
        return bool(chunk)

    def close(self):
        if self.status is None:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        os.close(self.master)
        shutil.rmtree(self.dir, ignore_errors=True)


class KeyboardProtocol(unittest.TestCase):
    def setUp(self):
        if not VEMO or not os.access(VEMO, os.X_OK):
            self.fail("VEMO_BIN does not name the vemo binary: %r" % VEMO)
        self.term = Terminal()
        self.addCleanup(self.term.close)

    def test_a_late_answer_turns_the_protocol_on_when_it_comes(self):
        t = self.term
        t.read_until(QUERY)
        shown = t.read_until(TITLE)  # the wait is over, unanswered
        self.assertNotIn(PUSH, t.output)
        t.send(b"\x1b[?1u\x1b[?62;22c")
        pushed = t.read_until(PUSH, shown)
        t.send(b"\r")
        t.read_until(MAIN, pushed)
        t.send(b"\x1b[27u")  # Escape, as the protocol sends it
        self.assertEqual(t.wait_exit(), 0)
        self.assertIn(POP, t.output[pushed:])

    def test_a_terminal_that_never_answers_is_asked_once(self):
        t = self.term
        shown = t.read_until(TITLE)
        # A stop and a continue: the screen is set up afresh, without a
        # second query and its wait.
        os.kill(t.pid, signal.SIGTSTP)
        os.kill(t.pid, signal.SIGCONT)
        t.read_until(TITLE, shown + len(TITLE))
        t.send(b"\r")
        t.read_until(MAIN)
        self.assertEqual(t.output.count(QUERY), 1)
        self.assertNotIn(PUSH, t.output)
        t.send(b"\x1b")
        self.assertEqual(t.wait_exit(), 0)


class LeavingTheScreen(unittest.TestCase):
    """The alternate screen is left with the cursor on row 1: xterm and st
    lose the shell's top lines after a resize when it is left from the last
    line."""

    LEAVE = b"\x1b[?1049l"

    def setUp(self):
        if not VEMO or not os.access(VEMO, os.X_OK):
            self.fail("VEMO_BIN does not name the vemo binary: %r" % VEMO)
        self.term = Terminal()
        self.addCleanup(self.term.close)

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


if __name__ == "__main__":
    unittest.main()
