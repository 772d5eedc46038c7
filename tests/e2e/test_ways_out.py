"""Every way out of the real binary puts the terminal back as it was."""
import os
import shutil
import signal
import tempfile
import unittest

import pty_runner
from tmux_harness import E2ETest, TITLE, VEMO, data_file

ENTRIES = [b"water the plants", b"call the garage"]

SIGNAL_SHIM = os.environ.get("VEMO_SIGNAL_SHIM", "")
ENTER_SCREEN = b"\x1b[?1049h"
LEAVE_SCREEN = b"\x1b[?1049l"
SAVED, CRASHED, IGNORED = "saves and exits", "restores and dies", "goes on"
# What each signal does; the real-time signals are stop signals like SIGTERM.
SIGNAL_TABLE = [(sig, SAVED) for sig in (
    signal.SIGHUP, signal.SIGINT, signal.SIGTERM, signal.SIGUSR1, signal.SIGUSR2,
    signal.SIGALRM, signal.SIGVTALRM, signal.SIGPROF, signal.SIGXCPU, signal.SIGPOLL,
    signal.SIGPWR, signal.SIGSTKFLT, signal.SIGRTMIN, signal.SIGRTMAX)] + [
    (sig, CRASHED) for sig in (
        signal.SIGQUIT, signal.SIGILL, signal.SIGTRAP, signal.SIGABRT, signal.SIGBUS,
        signal.SIGFPE, signal.SIGSEGV, signal.SIGSYS)] + [
    (sig, IGNORED) for sig in (signal.SIGPIPE, signal.SIGXFSZ)]


class WaysOut(E2ETest):
    def test_escape_saves_and_restores(self):
        s = self.start(entries=ENTRIES)
        self.past_title(s)
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assert_restored(s)
        self.assertEqual(s.data(), data_file(ENTRIES))

    def test_ctrl_c_in_raw_mode_is_only_a_key(self):
        s = self.start(entries=ENTRIES)
        self.past_title(s)
        s.send("C-c")
        s.send("C-\\")
        s.send("C-z")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assert_restored(s)

    def test_every_signal_that_would_end_it(self):
        """The signal table, against the real binary: each signal is sent
        after an edit, and the exit status, the file and the terminal show
        what it did."""
        cleared = data_file([b"", ENTRIES[1]])
        # The sessions of a batch start together, so that their start-up
        # times overlap.
        for batch in range(0, len(SIGNAL_TABLE), 8):
            cases = SIGNAL_TABLE[batch:batch + 8]
            sessions = [self.start(entries=ENTRIES) for _ in cases]
            for s in sessions:
                self.past_title(s)
                s.send("F4")  # clears entry 1: the change must reach the file
            for s in sessions:
                s.wait_for(lambda: "water" not in s.text(), "entry 1 cleared")
            for (sig, action), s in zip(cases, sessions):
                s.kill(sig)
                if action == IGNORED:
                    s.send("Escape")
            for (sig, action), s in zip(cases, sessions):
                with self.subTest(signal=signal.Signals(sig).name, action=action):
                    status = s.wait_exit()
                    self.assert_restored(s)
                    if action == SAVED:
                        self.assertEqual(status, 128 + sig)  # the program's own exit
                        self.assertEqual(s.data(), cleared)
                    elif action == CRASHED:
                        self.assertEqual(status, 128 + sig)  # the shell's report of a death by signal
                        self.assertEqual(s.data(), data_file(ENTRIES))
                    else:
                        self.assertEqual(status, 0)  # it went on, and Escape ended it
                        self.assertEqual(s.data(), cleared)

    def test_a_signal_just_after_the_first_frame_is_held_until_its_handler_takes_it(self):
        """The handlers are set up after the first write: a signal sent in
        between acts as it would later, the terminal put back every time."""
        if not SIGNAL_SHIM or not os.path.exists(SIGNAL_SHIM):
            self.fail("VEMO_SIGNAL_SHIM does not name a file: %r" % SIGNAL_SHIM)
        cases = [(signal.SIGTERM, 128 + signal.SIGTERM), (signal.SIGHUP, 128 + signal.SIGHUP),
                 (signal.SIGINT, 128 + signal.SIGINT), (signal.SIGRTMIN, 128 + signal.SIGRTMIN),
                 (signal.SIGQUIT, -signal.SIGQUIT)]
        for sig, status in cases:
            with self.subTest(signal=signal.Signals(sig).name):
                directory = tempfile.mkdtemp(prefix="vemo-e2e-held-")
                self.addCleanup(shutil.rmtree, directory, True)
                with open(os.path.join(directory, "VEMO.DAT"), "wb") as f:
                    f.write(data_file(ENTRIES))
                env = pty_runner.base_environment(
                    LD_PRELOAD=SIGNAL_SHIM, VEMO_SIGNAL_AFTER_FIRST_WRITE=str(int(sig)),
                    ASAN_OPTIONS="verify_asan_link_order=0")
                r = pty_runner.run([VEMO], directory, env, keys=None)
                self.assertEqual(r.status, status, r.stderr)
                self.assertEqual(r.modes_before, r.modes_after)
                self.assertGreater(r.screen.rfind(LEAVE_SCREEN), r.screen.rfind(ENTER_SCREEN))
                with open(os.path.join(directory, "VEMO.DAT"), "rb") as f:
                    self.assertEqual(f.read(), data_file(ENTRIES))

    def test_suspend_restores_and_continue_redraws(self):
        s = self.start(entries=ENTRIES)
        self.past_title(s)
        s.kill(signal.SIGTSTP)
        s.wait_for(lambda: os.path.exists(s.path("stty.suspended")) and
                   os.path.getsize(s.path("stty.suspended")) > 0, "vemo to stop")
        self.assertEqual(s.stty("suspended"), s.stty("before"))
        # The wrapper's fg continues it: everything is drawn again.
        s.wait_text("water the plants")
        self.assertTrue(s.alternate_screen())
        self.assertEqual(s.row_text(8)[7:12], "-> 1:")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assert_restored(s)

    def test_lone_escape_on_the_title_screen_quits(self):
        s = self.start(entries=ENTRIES, env={"ESCDELAY": "10"})
        s.wait_text(TITLE)
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assert_restored(s)


if __name__ == "__main__":
    unittest.main()
