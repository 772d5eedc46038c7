"""Keys of the real binary through tmux: edit mode typing, help, modifiers."""
import time
import unittest

from tmux_harness import E2ETest, data_file


class Commands(E2ETest):
    def test_f1_types_utf8_as_cp437_and_enter_stores(self):
        s = self.start(entries=[b"caf", b"second"])
        self.past_title(s)
        s.send("F1")
        s.wait_text("caf_")
        s.send_text("\u00e9 \u20ac!")  # the euro sign is not in the code page: dropped
        s.wait_text("caf\u00e9 !_")
        s.send("Enter")
        s.wait_for(lambda: "_" not in s.row_text(8), "edit mode to end")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(s.data(), data_file([b"caf\x82 !", b"second"]))

    def test_long_entry_shows_cut_inside_the_frame_and_is_edited_whole(self):
        long = b"".join(bytes(str(i % 10), "ascii") for i in range(100))
        s = self.start(entries=[b"short", long])
        self.past_title(s)
        row = s.row_text(9)
        self.assertEqual(row[13:71], long[:58].decode())
        self.assertEqual(row[71:74], "\u25ba \u2551")  # the mark, a blank, the frame
        s.send("Down")
        s.send("F1")
        s.wait_text(long[42:].decode() + "  \u2551")  # its end, no cursor mark
        s.send("BSpace")
        s.wait_text(long[41:99].decode() + "_")
        s.send("Enter")
        s.wait_for(lambda: "_" not in s.row_text(9), "edit mode to end")
        self.assertEqual(s.row_text(9)[71], "\u25ba")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(s.data(), data_file([b"short", long[:99]]))

    def test_paste_types_text_without_the_markers(self):
        s = self.start(entries=[b""])
        self.past_title(s)
        s.send("F1")
        s.wait_text("1: _")
        s.tmux("set-buffer", "pasted text")
        s.tmux("paste-buffer", "-p")  # bracketed, as the program asked for
        s.wait_text("pasted text_")
        s.send("Enter", "Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(s.data(), data_file([b"pasted text"]))

    def test_a_paste_whose_end_never_comes_locks_no_key(self):
        s = self.start(entries=[b"one", b"two"])
        self.past_title(s)
        s.send("-H", "1b", "5b", "32", "30", "30", "7e")  # ESC [ 200 ~ alone
        # Once no input has come for half a second the paste is over. Each
        # try waits longer than that, so a key that still fell inside the
        # paste is followed by one that does not.
        on_entry_2 = lambda: s.row_text(9)[7:12] == "-> 2:"
        for _ in range(10):
            time.sleep(1.0)
            s.send("Down")
            try:
                s.wait_for(on_entry_2, "the pointer on entry 2", timeout=2.0)
                break
            except AssertionError:
                pass
        self.assertTrue(on_entry_2(), s.text())
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assert_restored(s)

    def test_modified_function_and_cursor_keys_are_their_keys(self):
        s = self.start(entries=[b"one", b"two", b"three"])
        self.past_title(s)
        s.send("S-F2")
        s.wait_text("[ Help ]")
        s.send("Space")
        s.wait_for(lambda: "[ Help ]" not in s.text(), "help to close")
        for key, row in (("C-Down", 9), ("M-Down", 10), ("S-Up", 9), ("C-S-Up", 8)):
            s.send(key)
            s.wait_for(lambda: s.row_text(row)[7:9] == "->", "%s to move the pointer to row %d" % (key, row))
        s.send("M-F4")  # Alt+F4 clears like F4
        s.wait_for(lambda: "one" not in s.text(), "entry 1 cleared")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(s.data(), data_file([b"", b"two", b"three"]))

    def test_typing_in_the_c_locale_takes_latin1_bytes(self):
        s = self.start(entries=[b"caf"], lang="C")
        self.past_title(s)
        s.send("F1")
        s.wait_text("caf_")
        s.tmux("send-keys", "-H", "e9", "21")  # an xterm in the C locale sends \xe9 for e-acute
        s.wait_text("!_")
        s.send("Enter")
        s.wait_for(lambda: "_" not in s.row_text(8), "edit mode to end")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(s.data(), data_file([b"caf\x82!"]))

    def test_frames_read_as_frames_without_utf8(self):
        s = self.start(lang="C")
        s.wait_text("Press any key")
        self.assertEqual(s.row_text(7)[14:17], "\u250c\u2500\u2500")
        s.send("Enter")
        s.wait_text(" 1:")
        self.assertEqual(s.row_text(2)[5], "\u250c")
        self.assertEqual(s.row_text(16)[5], "\u2502")
        self.assertEqual(s.row_text(21)[5], "\u2514")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
