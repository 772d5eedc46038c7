"""kill -9 during the in-place save of a file with two names, round after
round: the next start finds the file old or new, never cut, and no copy of
the save is left beside it.

The slow-save shim makes every fsync and ftruncate of the real binary wait,
so that a kill sent at a random moment of the save falls between its steps:
about one round in two lands while the new bytes are written but the old
length is not yet cut, which leaves the file new with old bytes after it
unless the next start puts it right. Ten rounds miss that state with a
chance of about 1 in 1000 (measured: 11 of 20 rounds found the file cut)."""
import glob
import os
import random
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import pty_runner
from pty_terminal import PtyTerminal
from tmux_harness import VEMO, data_file

SHIM = os.environ.get("VEMO_SLOW_SAVE_SHIM", "")
STEP_MS = 40
ROUNDS = 10
OLD = data_file([b"task %d: something to do" % n for n in range(1, 14)])
NEW = data_file([b"task %d: something to do" % n for n in range(2, 14)])  # F4 on entry 1
F4 = b"\x1bOS"


class KilledSave(unittest.TestCase):
    def setUp(self):
        for name, value in (("VEMO_BIN", VEMO), ("VEMO_SLOW_SAVE_SHIM", SHIM)):
            if not value or not os.path.exists(value):
                self.fail("%s does not name a file: %r" % (name, value))
        self.dir = tempfile.mkdtemp(prefix="vemo-e2e-killed-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.path = os.path.join(self.dir, "VEMO.DAT")

    def read(self):
        with open(self.path, "rb") as f:
            return f.read()

    def copies(self):
        return glob.glob(os.path.join(self.dir, "VEMO.DAT.vemo-copy-*"))

    def kill_during_the_save(self, delay):
        """Clears entry 1, presses Escape and sends SIGKILL delay seconds
        after the save's copy appears."""
        env = pty_runner.base_environment(LD_PRELOAD=SHIM, VEMO_SLOW_SAVE_MS=str(STEP_MS),
                                          ASAN_OPTIONS="verify_asan_link_order=0")
        with PtyTerminal([VEMO], cwd=self.dir, env=env) as term:
            term.read_until(b"Press any key")
            term.send(b"\r")
            term.read_until(b"task 13")
            term.send(F4)
            term.read_burst(quiet_s=0.2, first_within_s=5)
            term.send(b"\x1b")
            deadline = time.monotonic() + 10
            while not self.copies() and term.poll() is None:
                self.assertLess(time.monotonic(), deadline, "the save did not start")
                time.sleep(0.001)
            time.sleep(delay)
            term.kill()

    def start_and_quit(self):
        """A start without the shim; what it said on stderr."""
        r = pty_runner.run([VEMO], self.dir, pty_runner.base_environment(), keys=b"\x1b")
        self.assertEqual(r.status, 0, r.stderr)
        return r.stderr

    def test_a_killed_in_place_save_leaves_the_file_old_or_new(self):
        cut_rounds = 0
        for n in range(ROUNDS):
            with open(self.path, "wb") as f:
                f.write(OLD)
            second = os.path.join(self.dir, "second name")
            if not os.path.exists(second):
                os.link(self.path, second)  # two names: the save writes in place
            self.kill_during_the_save(random.uniform(0, 4 * STEP_MS / 1000))
            left = self.read()
            cut = left not in (OLD, NEW)
            cut_rounds += cut
            stderr = self.start_and_quit()
            with self.subTest(round=n, cut=cut):
                self.assertIn(self.read(), (OLD, NEW))
                self.assertEqual(self.copies(), [])
                if cut and self.read() == OLD:  # put back, not only made new
                    self.assertIn(b"was cut short by a save that did not finish", stderr)
        print("%d of %d rounds found the file cut" % (cut_rounds, ROUNDS))

    def test_a_start_leaves_the_copy_of_a_save_still_under_way(self):
        """A one-shot --add stopped in its in-place save holds the write
        guard; a vemo started meanwhile waits for it, gives up, and must not
        take the running save's copy for one cut short by a kill."""
        with open(self.path, "wb") as f:
            f.write(data_file([b"task %d: something to do" % n for n in range(1, 13)]))
        os.link(self.path, os.path.join(self.dir, "second name"))
        env = pty_runner.base_environment(LD_PRELOAD=SHIM, VEMO_SLOW_SAVE_MS="1000",
                                          ASAN_OPTIONS="verify_asan_link_order=0")
        adder = subprocess.Popen([VEMO, "--add", "task 13"], cwd=self.dir, env=env,
                                 stderr=subprocess.PIPE)
        self.addCleanup(adder.kill)
        deadline = time.monotonic() + 10
        while not self.copies():
            self.assertLess(time.monotonic(), deadline, "the save did not start")
            time.sleep(0.001)
        time.sleep(0.3)  # the copy written; its fsync waits
        adder.send_signal(signal.SIGSTOP)
        copy = self.copies()
        with PtyTerminal([VEMO], cwd=self.dir, env=pty_runner.base_environment()) as term:
            term.read_until(b"Press any key", timeout=30)  # after the guard's ten seconds
            self.assertEqual(self.copies(), copy)
            adder.send_signal(signal.SIGCONT)
            _, stderr = adder.communicate(timeout=30)
            self.assertEqual(adder.returncode, 0, stderr)
            self.assertEqual(self.copies(), [])
            term.send(b"\r")
            term.read_until(b"task 13")
            term.send(b"\x1b")
            self.assertEqual(term.wait_exit(), 0)
        self.assertEqual(self.read(),
                         data_file([b"task %d: something to do" % n for n in range(1, 13)]
                                   + [b"task 13"]))


if __name__ == "__main__":
    unittest.main()
