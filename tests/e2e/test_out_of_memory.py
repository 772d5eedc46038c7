"""Memory running out at start-up ends the program with a report and the
terminal put back, wherever it happens.

A shim loaded with LD_PRELOAD makes every operator new from the N-th on
throw std::bad_alloc. N goes from the first allocation up to past the title
screen, so the failure lands in each step of start-up in turn: before the
terminal is touched, half-way into it, and with the screen up."""
import os
import tempfile
import shutil
import unittest

import pty_runner

VEMO = os.environ.get("VEMO_BIN", "")
SHIM = os.environ.get("VEMO_FAIL_NEW_SHIM", "")

ENTER_SCREEN = b"\x1b[?1049h"
LEAVE_SCREEN = b"\x1b[?1049l"
# Enough to reach the title screen with some to spare; the sweep ends at the
# first run that gets through.
FAIL_FROM = list(range(0, 40)) + list(range(40, 200, 7)) + list(range(200, 3000, 97))


class OutOfMemory(unittest.TestCase):
    def setUp(self):
        for name, value in (("VEMO_BIN", VEMO), ("VEMO_FAIL_NEW_SHIM", SHIM)):
            if not value or not os.path.exists(value):
                self.fail("%s does not name a file: %r" % (name, value))

    def run_failing_from(self, n):
        directory = tempfile.mkdtemp(prefix="vemo-oom-")
        self.addCleanup(shutil.rmtree, directory, True)
        env = pty_runner.base_environment(
            LD_PRELOAD=SHIM, VEMO_FAIL_NEW_FROM=str(n),
            # The shim comes before the sanitizer runtime of a debug build.
            ASAN_OPTIONS="verify_asan_link_order=0")
        return pty_runner.run([VEMO], directory, env, keys=b"\x1b")  # Escape quits

    def test_every_step_of_start_up(self):
        if self.run_failing_from(0).status == 0:
            self.skipTest("this binary's operator new cannot be replaced")
        failed_on_screen = failed_before_screen = 0
        for n in FAIL_FROM:
            r = self.run_failing_from(n)
            if r.status == 0:
                break  # start-up went through before memory ran out
            with self.subTest(fail_from=n):
                self.assertEqual(r.status, 1)
                self.assertEqual(r.stderr, b"vemo: out of memory\n")
                self.assertEqual(r.modes_before, r.modes_after)
                if ENTER_SCREEN in r.screen:
                    failed_on_screen += 1
                    self.assertGreater(r.screen.rfind(LEAVE_SCREEN), r.screen.rfind(ENTER_SCREEN))
                    # The cursor is shown again after the last time it was hidden.
                    self.assertGreater(r.screen.rfind(b"\x1b[?25h"), r.screen.rfind(b"\x1b[?25l"))
                else:
                    failed_before_screen += 1
        else:
            self.fail("start-up never went through")
        self.assertGreater(failed_on_screen, 0)
        self.assertGreater(failed_before_screen, 0)


if __name__ == "__main__":
    unittest.main()
