"""What the real binary shows inside tmux: glyphs, colours, sizes."""
import os
import unittest

from tmux_harness import E2ETest, TITLE, data_file

BLUE_RGB = ("rgb", 0, 0, 170)
GREY_RGB = ("rgb", 170, 170, 170)
BLACK_RGB = ("rgb", 0, 0, 0)


class Colours(E2ETest):
    def check(self, s, title_cell, list_cell):
        """title_cell gets the title screen's background (light grey on
        blue), list_cell an entry number (black on light grey)."""
        s.wait_text(TITLE)
        title_cell(s.cell(1, 1))
        self.past_title(s)
        self.assertEqual(s.row_text(8)[7:12], "-> 1:")
        list_cell(s.cell(8, 11))
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)

    def test_truecolor_shows_the_exact_vga_values(self):
        s = self.start(env={"COLORTERM": "truecolor"})

        def title(c):
            self.assertEqual((c.ch, c.fg, c.bg), (" ", GREY_RGB, BLUE_RGB))

        def entry(c):
            self.assertEqual((c.ch, c.fg, c.bg), ("1", BLACK_RGB, GREY_RGB))
        self.check(s, title, entry)

    def test_256_colour_terminal_gets_ansi_colours_in_pc_order(self):
        s = self.start(term="tmux-256color")

        def title(c):  # light grey on blue: ANSI 7 on ANSI 4 (PC blue is 1)
            self.assertEqual((c.fg, c.bg), (("idx", 7), ("idx", 4)))

        def entry(c):
            self.assertEqual((c.fg, c.bg), (("idx", 0), ("idx", 7)))
        self.check(s, title, entry)

    def test_eight_colour_terminal(self):
        s = self.start(term="screen")

        def title(c):
            self.assertEqual((c.fg, c.bg), (("idx", 7), ("idx", 4)))

        def entry(c):
            self.assertEqual((c.fg, c.bg), (("idx", 0), ("idx", 7)))
        self.check(s, title, entry)

    def test_no_color_and_vt100_use_reverse_for_dark_on_light(self):
        for kw in ({"env": {"NO_COLOR": "1"}}, {"term": "vt100"}):
            with self.subTest(**kw):
                s = self.start(**kw)

                def title(c):
                    self.assertEqual((c.ch, c.fg, c.bg, c.reverse), (" ", None, None, False))

                def entry(c):
                    self.assertEqual((c.ch, c.fg, c.bg, c.reverse), ("1", None, None, True))
                self.check(s, title, entry)


class Glyphs(E2ETest):
    HOSTILE = b"\x1b[2J\x07\x1b]0;pwned\x07X"
    PICTURES = b"\x01\x0e\x11\x1b\x7f\x9b\xc9\xcd\xbb\xba\xc8\xbc"  # no CR, LF or ^Z: they end lines

    def test_control_bytes_in_an_entry_show_as_glyphs_and_do_nothing(self):
        s = self.start(entries=[self.HOSTILE, self.PICTURES, b"third"])
        self.past_title(s)
        self.assertEqual(s.row_text(8)[13:29], "\u2190[2J\u2022\u2190]0;pwned\u2022X")
        self.assertEqual(s.row_text(9)[13:25], "\u263a\u266b\u25c4\u2190\u2302\u00a2\u2554\u2550\u2557\u2551\u255a\u255d")
        # Nothing was cleared and the title was not set.
        self.assertEqual(s.row_text(10)[10:18], "3: third")
        self.assertNotIn("pwned", s.tmux("display-message", "-p", "#{pane_title}"))
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTrue(s.data().startswith(self.HOSTILE + b"\r\n" + self.PICTURES + b"\r\n"))

    def test_without_utf8_boxes_still_read_as_boxes(self):
        s = self.start(entries=[b"\xc9\xcd\xcd\xbb \xc4\xb3 \x82t\x82"], lang="C")
        self.past_title(s)
        shown = s.row_text(8)[13:24]
        self.assertEqual(shown[0:4], "\u250c\u2500\u2500\u2510")  # double lines become single
        self.assertEqual(shown[5:7], "\u2500\u2502")
        self.assertEqual(shown[8:11], "ete")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)

    def test_runs_sent_with_rep_show_the_same_screen(self):
        """xterm-256color lists REP, tmux-256color does not: the same main
        screen must come out cell for cell, colours and all."""
        for lang in ("C.UTF-8", "C"):
            shown = {}
            for term in ("tmux-256color", "xterm-256color"):
                s = self.start(term=term, lang=lang, entries=[b"first", b"\xc9\xcd\xcd\xcd\xbb"])
                self.past_title(s)
                shown[term] = [[(c.ch, c.fg, c.bg) for c in row] for row in s.screen()[:25]]
                s.send("Escape")
                self.assertEqual(s.wait_exit(), 0)
            self.assertEqual(shown["xterm-256color"], shown["tmux-256color"], lang)

class Sizes(E2ETest):
    def test_larger_terminal_centres_the_screen(self):
        s = self.start(width=100, height=40)
        s.wait_text(TITLE)
        top, left = 7, 10
        self.assertEqual(s.row_text(top + 7)[left + 14], "\u2554")  # the title window's corner
        self.assertEqual(s.cell(top + 1, left + 1).bg, ("idx", 4))
        self.assertEqual(s.cell(top + 25, left + 80).bg, ("idx", 4))
        for row, col in ((1, 1), (top, 50), (top + 26, 50), (20, left), (20, left + 81)):
            self.assertIsNone(s.cell(row, col).bg, (row, col))
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)

    def test_24_lines_show_rows_1_to_24(self):
        s = self.start(width=80, height=24)
        s.wait_text(TITLE)
        self.assertEqual(s.row_text(7)[14], "\u2554")
        self.assertIn(TITLE, s.row_text(17))
        self.assertEqual(s.cell(24, 80).bg, ("idx", 4))
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)

    def test_small_terminal_shows_a_notice_and_keeps_running(self):
        s = self.start(width=60, height=20)
        s.wait_text("Vemo needs a terminal of 80 x 24; this one is 60 x 20.")
        s.send("Enter")  # dropped: nobody can see what it would do
        s.resize(80, 25)
        s.wait_text(TITLE)
        s.send("Enter")
        s.wait_text(" 1:")
        self.assertEqual(s.row_text(8)[7:12], "-> 1:")
        self.assertEqual(s.cell(25, 80).bg, ("idx", 4))
        self.assertNotIn("needs a terminal", s.text())
        s.resize(47, 20)
        s.wait_text("this one is")
        s.wait_text("47 x 20.")  # wrapped, not cut at the window's edge
        s.send("Down", "F4", "F1", "x", "Enter")  # dropped
        s.resize(70, 25)
        s.wait_text("this one is 70 x 25")
        s.wait_text("Press Escape to save and quit.")
        s.send("Escape")  # saves and quits while too small
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(s.data(), b"\r\n" * 13)

    def test_escape_at_the_notice_on_the_title_screen_quits_at_once(self):
        """Nothing is loaded yet: the file stays as it was, a missing one
        stays missing, and the terminal is put back."""
        for entries in ([b"one", b"two"], None):
            with self.subTest(entries=entries):
                s = self.start(width=79, height=25, entries=entries)
                s.wait_text("Vemo needs a terminal of 80 x 24; this one is 79 x 25.")
                s.wait_text("Press Escape to quit.")
                s.send("Enter", "F4")  # dropped
                s.send("Escape")
                self.assertEqual(s.wait_exit(), 0)
                if entries is None:
                    self.assertFalse(os.path.exists(s.path("VEMO.DAT")))
                else:
                    self.assertEqual(s.data(), data_file(entries))
                self.assert_restored(s)


if __name__ == "__main__":
    unittest.main()
