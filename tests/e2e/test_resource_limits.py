"""The real binary under resource limits (prlimit): too few file descriptors
or too little address space at start-up is reported as what it is, and a
huge resize asks for no memory that could run out.

The address-space limits need the release build: a sanitizer build reserves
far more address space than any limit here allows."""
import os
import shutil
import signal
import sys
import tempfile
import unittest

import pty_runner

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from pty_terminal import PtyTerminal  # noqa: E402

VEMO = os.environ.get("VEMO_BIN", "")
RELEASE = os.environ.get("VEMO_RELEASE_BIN", "")
PRLIMIT = shutil.which("prlimit")
ENTER_SCREEN = b"\x1b[?1049h"
LEAVE_SCREEN = b"\x1b[?1049l"
TITLE = b"Press any key"
MAIN = b"Things to do"
ENTRIES = [b"alpha", b"beta", b"gamma"]
MISLEADING = b"cannot use this terminal"
LOADER_FAILED = 127  # the dynamic loader could not map the program


def data_dir(test):
    directory = tempfile.mkdtemp(prefix="vemo-limits-")
    test.addCleanup(shutil.rmtree, directory, True)
    with open(os.path.join(directory, "VEMO.DAT"), "wb") as f:
        f.write(b"".join(e + b"\r\n" for e in ENTRIES) + b"\r\n" * 10)
    return directory


def limited(binary, limit):
    return [PRLIMIT, limit, binary] if limit else [binary]


class StartUnderLimits(unittest.TestCase):
    """Limits from too small for the program to load up to enough for the
    list: each run that fails ends with status 1, the terminal modes as they
    were, and a report that names what ran out. Which step runs out first
    differs from limit to limit, so every one in the range is tried."""

    def setUp(self):
        if not PRLIMIT:
            self.skipTest("no prlimit")
        if not RELEASE or not os.access(RELEASE, os.X_OK):
            self.skipTest("no release build at %r (make test builds it)" % RELEASE)

    def sweep(self, limits, causes):
        reached_the_list = False
        for limit in limits:
            seen = {"main": False}

            def step(screen, pid, seen=seen):
                if not seen["main"] and MAIN in screen:
                    seen["main"] = True
                    os.kill(pid, signal.SIGKILL)  # past start-up: enough

            r = pty_runner.run(limited(RELEASE, limit), data_dir(self),
                               pty_runner.base_environment(), keys=b"\x1b", step=step)
            if seen["main"] or r.status == 0:
                reached_the_list = True
                continue
            if r.status == LOADER_FAILED:
                continue
            with self.subTest(limit=limit):
                self.assertEqual(r.status, 1, r.stderr)
                self.assertNotIn(MISLEADING, r.stderr)
                self.assertTrue(any(cause in r.stderr for cause in causes), r.stderr)
                self.assertEqual(r.modes_before, r.modes_after)
                if ENTER_SCREEN in r.screen:
                    self.assertGreater(r.screen.rfind(LEAVE_SCREEN), r.screen.rfind(ENTER_SCREEN))
        self.assertTrue(reached_the_list, "no limit in the sweep let the list come up")

    def test_too_few_file_descriptors(self):
        self.sweep(["--nofile=%d" % n for n in range(4, 13)], [b"Too many open files"])

    def test_too_little_address_space(self):
        # Where memory is too short even for the exception that would report
        # it, the C++ runtime ends the program through std::terminate, and
        # the report says that.
        self.sweep(["--as=%d" % (kb * 1024) for kb in range(2048, 8192, 256)],
                   [b"out of memory", b"Cannot allocate memory", b"ended by std::terminate"])


class HugeResize(unittest.TestCase):
    """The largest size a tty can report, then back: the screen is laid out
    for it and for the normal size again, and Escape saves as ever."""

    def run_resize(self, binary, limit):
        directory = data_dir(self)
        env = pty_runner.base_environment()
        with PtyTerminal(limited(binary, limit), cwd=directory, env=env, stderr_pipe=True) as t:
            t.read_until(TITLE)
            t.send(b" ")
            t.read_until(MAIN)
            t.resize(65535, 65535)
            t.read_burst(0.3, timeout_s=5)
            mark = len(t.output)
            t.resize(25, 80)
            t.read_until(MAIN, mark)
            t.send(b"\x1b[B")  # Down: a key still acts
            t.send(b"\x1b")
            status = t.wait_exit()
            stderr = bytes(t.stderr)
        with open(os.path.join(directory, "VEMO.DAT"), "rb") as f:
            saved = f.read()
        return status, stderr, saved

    def test_the_largest_size_and_back(self):
        binaries = [("this build", VEMO, None)]
        if PRLIMIT and RELEASE and os.access(RELEASE, os.X_OK):
            binaries.append(("release, 16 MB of address space", RELEASE, "--as=%d" % (16 << 20)))
        for name, binary, limit in binaries:
            with self.subTest(name):
                status, stderr, saved = self.run_resize(binary, limit)
                self.assertEqual(status, 0, stderr)
                self.assertEqual(stderr, b"")
                self.assertTrue(saved.startswith(b"alpha\r\nbeta\r\ngamma\r\n"), saved)


if __name__ == "__main__":
    unittest.main()
