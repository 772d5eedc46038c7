"""The mouse (SGR reports sent as raw bytes) and undo on the real binary."""
import signal
import unittest

from tmux_harness import E2ETest, TITLE, data_file


def sgr(b, row, col, final="M"):
    """An SGR mouse report as the hex bytes send-keys -H takes."""
    return ["%02x" % c for c in ("\x1b[<%d;%d;%d%s" % (b, col, row, final)).encode()]


def click(row, col):
    return sgr(0, row, col) + sgr(0, row, col, "m")


class Mouse(E2ETest):
    def pointer_row(self, s):
        rows = [r for r in range(8, 21) if s.row_text(r)[7:9] == "->"]
        return rows[0] if len(rows) == 1 else rows

    def test_reports_are_on_while_running_and_off_after(self):
        s = self.start(entries=[b"one"])
        s.wait_text(TITLE)
        flags = "#{mouse_standard_flag}#{mouse_sgr_flag}"
        s.wait_for(lambda: s.tmux("display-message", "-p", flags).strip() == "11", "mouse mode")
        s.send("Escape", "Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(s.tmux("display-message", "-p", flags).strip(), "00")
        self.assert_restored(s)

    def test_a_crash_turns_the_reports_off_too(self):
        flags = "#{mouse_standard_flag}#{mouse_sgr_flag}"
        for sig in (signal.SIGSEGV, signal.SIGABRT):
            with self.subTest(signal=sig.name):
                s = self.start(entries=[b"one"])
                self.past_title(s)
                self.assertEqual(s.tmux("display-message", "-p", flags).strip(), "11")
                s.kill(sig)
                self.assertEqual(s.wait_exit(), 128 + sig)
                self.assertEqual(s.tmux("display-message", "-p", flags).strip(), "00")

    def test_vemo_mouse_0_leaves_it_off(self):
        s = self.start(entries=[b"one"], env={"VEMO_MOUSE": "0"})
        s.wait_text(TITLE)
        self.assertEqual(s.tmux("display-message", "-p", "#{mouse_any_flag}#{mouse_sgr_flag}"
                                ).strip(), "00")

    def test_clicks_and_wheel_at_title_main_screen_and_help(self):
        s = self.start(entries=[b"one", b"two", b"three", b"four"])
        s.wait_text(TITLE)
        s.send("-H", *click(3, 62))  # where Quit will be: only ends the title screen
        s.wait_text(" 1:")
        self.assertEqual(self.pointer_row(s), 8)
        s.send("-H", *click(11, 30))  # entry 4's row
        s.wait_for(lambda: self.pointer_row(s) == 11, "the pointer on entry 4")
        s.send("-H", *sgr(64, 12, 40))  # wheel up
        s.wait_for(lambda: self.pointer_row(s) == 10, "the pointer on entry 3")
        s.send("-H", *sgr(65, 12, 40))
        s.wait_for(lambda: self.pointer_row(s) == 11, "the pointer on entry 4")
        s.send("-H", *sgr(65, 12, 40))
        s.wait_for(lambda: self.pointer_row(s) == 12, "the pointer on entry 5")
        s.send("-H", *click(3, 23))  # <F2> Help
        s.wait_text("[ Help ]")
        s.send("-H", *click(3, 65))  # over Quit, but help takes it as any key
        s.wait_for(lambda: "[ Help ]" not in s.text(), "help to close")
        s.send("Up")
        s.wait_for(lambda: self.pointer_row(s) == 11, "the program to go on")
        self.assertIn("four", s.text())
        s.send("-H", *click(3, 50))  # <F4> Clear on entry 4
        s.wait_for(lambda: "four" not in s.text(), "entry 4 to clear")
        s.send("-H", *click(3, 64))  # <ESC> Quit
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(s.data(), data_file([b"one", b"two", b"three"]))

    def test_ctrl_z_after_f4_brings_the_entry_back_and_ctrl_y_clears_it_again(self):
        s = self.start(entries=[b"one", b"two"])
        self.past_title(s)
        s.send("Down")
        s.wait_for(lambda: self.pointer_row(s) == 9, "the pointer on entry 2")
        s.send("F4")
        s.wait_for(lambda: "two" not in s.text(), "entry 2 to clear")
        s.send("Up")
        s.wait_for(lambda: self.pointer_row(s) == 8, "the pointer on entry 1")
        s.send("C-z")
        s.wait_for(lambda: "two" in s.row_text(9) and self.pointer_row(s) == 9, "the undo")
        for col in (14, 72):  # the whole field in the list's colours
            self.assertEqual((s.cell(9, col).fg, s.cell(9, col).bg), (s.cell(8, col).fg, s.cell(8, col).bg))
        s.send("C-y")
        s.wait_for(lambda: "two" not in s.text(), "the redo")
        s.send("M-BSpace")  # Alt+Backspace undoes too
        s.wait_text("two")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(s.data(), data_file([b"one", b"two"]))


if __name__ == "__main__":
    unittest.main()
