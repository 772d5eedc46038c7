"""Every way out of the real binary puts the terminal back as it was."""
import os
import signal
import unittest

from tmux_harness import E2ETest, TITLE, data_file

ENTRIES = [b"water the plants", b"call the garage"]


class WaysOut(E2ETest):
    def test_escape_saves_and_restores(self):
        s = self.start(entries=ENTRIES)
        self.past_title(s)
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assert_restored(s)
        self.assertEqual(s.data(), data_file(ENTRIES))

    def test_stop_signals_save_like_escape_and_exit_with_128_plus_signal(self):
        for sig in (signal.SIGHUP, signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sig.name):
                s = self.start(entries=ENTRIES)
                self.past_title(s)
                s.send("F4")  # clears entry 1: the change must reach the file
                s.wait_for(lambda: "water" not in s.text(), "entry 1 cleared")
                s.kill(sig)
                self.assertEqual(s.wait_exit(), 128 + sig)
                self.assert_restored(s)
                self.assertEqual(s.data(), data_file([b"", ENTRIES[1]]))

    def test_ctrl_c_in_raw_mode_is_only_a_key(self):
        s = self.start(entries=ENTRIES)
        self.past_title(s)
        s.send("C-c")
        s.send("C-\\")
        s.send("C-z")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assert_restored(s)

    def test_crash_signals_restore_then_die_by_the_same_signal(self):
        for sig in (signal.SIGQUIT, signal.SIGABRT, signal.SIGSEGV):
            with self.subTest(signal=sig.name):
                s = self.start(entries=ENTRIES)
                self.past_title(s)
                s.kill(sig)
                self.assertEqual(s.wait_exit(), 128 + sig)  # the shell's report of a death by signal
                self.assert_restored(s)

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
