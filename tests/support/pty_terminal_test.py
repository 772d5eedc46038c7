"""The pseudo-terminal harness with small shell programs: what the program
sees of its terminal, what the caller reads back, and that nothing is left
behind however the run ends."""
import os
import shutil
import sys
import tempfile
import termios
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_terminal import PtyTerminal  # noqa: E402

SH = shutil.which("sh")
PYTHON = sys.executable


def sh(script, **options):
    return PtyTerminal([SH, "-c", script], **options)


def open_descriptors():
    return sorted(os.listdir("/proc/self/fd"))


class WhatTheProgramSees(unittest.TestCase):
    def test_its_size_working_directory_and_environment(self):
        work = tempfile.mkdtemp(prefix="pty-terminal-")
        self.addCleanup(shutil.rmtree, work, True)
        env = {"PATH": os.environ["PATH"], "MARK": "here"}
        cwd = os.getcwd()
        with sh('stty size; pwd; echo "$MARK"', cwd=work, env=env, rows=30, cols=100) as t:
            self.assertEqual(t.wait_exit(), 0)
            self.assertEqual(bytes(t.output).split(b"\r\n")[:3],
                             [b"30 100", os.path.realpath(work).encode(), b"here"])
        self.assertEqual(os.getcwd(), cwd)

    def test_the_terminal_is_its_controlling_terminal(self):
        # A resize reaches the program as SIGWINCH only on its controlling
        # terminal, in its foreground process group.
        with sh('trap "stty size" WINCH; echo ready; while :; do sleep 0.05; done') as t:
            t.read_until(b"ready")
            t.resize(31, 97)
            t.read_until(b"31 97")

    def test_typed_bytes_arrive_and_answers_go_back(self):
        # The program asks (ESC [ c) and reads one line: the answer function
        # replies; the typed line comes after.
        def answer(chunk):
            return b"yes\n" if b"\x1b[c" in chunk else None

        with sh('printf "\\033[c"; read -r a; read -r b; echo "got $a and $b"', answer=answer) as t:
            t.read_until(b"yes")
            t.send(b"typed\n")
            t.read_until(b"got yes and typed")
            self.assertEqual(t.wait_exit(), 0)

    def test_raw_mode_and_the_modes_after(self):
        with sh("stty echo", raw=True) as t:
            self.assertEqual(t.wait_exit(), 0)
            self.assertFalse(t.modes_at_start[3] & (termios.ICANON | termios.ECHO))
            self.assertTrue(t.modes()[3] & termios.ECHO)


class WhatTheCallerReads(unittest.TestCase):
    def test_standard_error_apart_or_on_the_terminal(self):
        script = "printf out; printf err >&2"
        for piped, output, stderr in ((True, b"out", b"err"), (False, b"outerr", b"")):
            with self.subTest(stderr_pipe=piped), sh(script, stderr_pipe=piped) as t:
                self.assertEqual(t.wait_exit(), 0)
                self.assertEqual((bytes(t.output), bytes(t.stderr)), (output, stderr))

    def test_exit_status_and_the_programs_own_rusage(self):
        cases = (("exit 0", 0), ("exit 3", 3), ("kill -TERM $$", -15), ("kill -KILL $$", -9))
        for script, status in cases:
            with self.subTest(script=script), sh(script) as t:
                self.assertEqual(t.wait_exit(), status)
                self.assertEqual(t.poll(), status)
                self.assertIsNotNone(t.rusage)
        # 64 MB touched by the program shows in its rusage, not in ours.
        with PtyTerminal([PYTHON, "-c", "x = b'x' * (64 << 20)"]) as t:
            self.assertEqual(t.wait_exit(), 0)
            self.assertGreaterEqual(t.rusage.ru_maxrss, 64 << 10)

    def test_a_marker_that_never_comes_fails(self):
        with sh("echo something else; exec sleep 30") as t:
            with self.assertRaisesRegex(AssertionError, "no b'marker'"):
                t.read_until(b"marker", timeout=0.5)
        with sh("echo something else") as t:
            with self.assertRaisesRegex(AssertionError, "output ended before b'marker'"):
                t.read_until(b"marker")

    def test_read_until_looks_after_the_offset_given(self):
        with sh("echo one; read -r x; echo one") as t:
            first = t.read_until(b"one")
            t.send(b"\n")
            self.assertGreater(t.read_until(b"one", first + 1), first)

    def test_a_burst_ends_when_output_stops(self):
        with sh("echo painted; read -r x") as t:
            burst = t.read_burst(quiet_s=0.2, timeout_s=15)
            self.assertIn(b"painted", burst.data)
            self.assertLessEqual(t.started_at, burst.first_at)
            self.assertLessEqual(burst.first_at, burst.last_at)
            silent = t.read_burst(quiet_s=0.2, first_within_s=0.2)
            self.assertEqual(silent, (b"", None, None))


class NothingLeftBehind(unittest.TestCase):
    def test_every_way_a_run_ends(self):
        ways = {
            "exits": lambda t: t.wait_exit(),
            "killed while running": lambda t: t.read_until(b"ready"),
            "never read": lambda t: None,
        }
        for name, run in ways.items():
            for piped in (False, True):
                with self.subTest(name, stderr_pipe=piped):
                    before = open_descriptors()
                    t = sh("echo ready; exec sleep 30" if name != "exits" else "echo ready",
                           stderr_pipe=piped)
                    run(t)
                    t.close()
                    t.close()
                    self.assertEqual(open_descriptors(), before)
                    with self.assertRaises(ChildProcessError):
                        os.waitpid(t.pid, os.WNOHANG)

    def test_a_program_that_cannot_start(self):
        before, cwd = open_descriptors(), os.getcwd()
        with self.assertRaises(FileNotFoundError):
            PtyTerminal(["/nonexistent/program"], cwd=tempfile.gettempdir())
        self.assertEqual((open_descriptors(), os.getcwd()), (before, cwd))


if __name__ == "__main__":
    unittest.main()
