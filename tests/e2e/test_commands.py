"""Keys of the real binary through tmux: edit mode typing, help, modifiers."""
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
