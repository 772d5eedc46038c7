"""The capture-to-SVG conversion of tools/screenshots.py: the SGR state as
tmux writes it, and the frame glyphs' geometry."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools"))
import ansi_svg  # noqa: E402
import box_glyphs  # noqa: E402

BLUE, GREY, BLACK, WHITE = (0, 0, 0xAA), (0xAA, 0xAA, 0xAA), (0, 0, 0), (0xFF, 0xFF, 0xFF)


class ParseTest(unittest.TestCase):
    def cell(self, capture, row, col):
        return ansi_svg.parse(capture, 4, 2)[row][col]

    def test_colours(self):
        cases = [
            # capture, row, col, expected (char, fg, bg)
            ("\x1b[37m\x1b[44mab", 0, 1, ("b", GREY, BLUE)),
            ("\x1b[37m\x1b[44mab\ncd", 1, 0, ("c", GREY, BLUE)),  # state runs on
            ("\x1b[37;44mab\n\x1b[0mcd", 1, 0, ("c", GREY, BLACK)),
            ("\x1b[1;37mx", 0, 0, ("x", WHITE, BLACK)),  # bold is bright
            ("\x1b[97mx", 0, 0, ("x", WHITE, BLACK)),
            ("\x1b[38;2;1;2;3m\x1b[48;5;4mx", 0, 0, ("x", (1, 2, 3), BLUE)),
            ("\x1b[38:2:1:2:3mx", 0, 0, ("x", (1, 2, 3), BLACK)),
            ("\x1b[7;34;47mx", 0, 0, ("x", GREY, BLUE)),  # reverse
            ("\x1b[44mab", 0, 3, (" ", GREY, BLUE)),  # padded in the last colours
            ("ab", 1, 2, (" ", GREY, BLACK)),  # rows padded too
        ]
        for capture, row, col, expected in cases:
            with self.subTest(capture=capture):
                self.assertEqual(self.cell(capture, row, col), expected)

    def test_wide_lines_are_cut(self):
        self.assertEqual(len(ansi_svg.parse("abcdefgh", 4, 1)[0]), 4)


class SvgTest(unittest.TestCase):
    def test_runs_and_escaping(self):
        svg = ansi_svg.to_svg("\x1b[30;47m<a&b> \x1b[44m  ", columns=8, rows=1)
        self.assertIn('<rect x="0" y="0" width="60" height="20" fill="#aaaaaa"/>', svg)
        self.assertIn('<rect x="60" y="0" width="20" height="20" fill="#0000aa"/>', svg)
        self.assertIn('textLength="50" lengthAdjust="spacingAndGlyphs">&lt;a&amp;b&gt;</text>', svg)

    def test_full_block_is_a_rect_not_text(self):
        svg = ansi_svg.to_svg("\x1b[30;47m\u2588", columns=1, rows=1)
        self.assertIn('<rect x="0" y="0" width="10" height="20" fill="#000000"/>', svg)
        self.assertNotIn("\u2588", svg)


class BoxGlyphTest(unittest.TestCase):
    def ends(self, glyph):
        """The set of segment end points in a 10 x 20 cell at 0, 0, gap 2."""
        return {(round(x1, 3), round(y1, 3), round(x2, 3), round(y2, 3))
                for x1, y1, x2, y2 in box_glyphs.segments(glyph, 0, 0, 10, 20, 2)}

    def test_double_corner_nests(self):
        # the outer lines meet at (3, 8), the inner ones at (7, 12)
        self.assertEqual(self.ends("\u2554"), {(3, 8, 10, 8), (7, 12, 10, 12),
                                               (3, 8, 3, 20), (7, 12, 7, 20)})

    def test_double_line_runs_through(self):
        self.assertEqual(self.ends("\u2550"), {(5, 8, 10, 8), (5, 12, 10, 12),
                                               (5, 8, 0, 8), (5, 12, 0, 12)})

    def test_single_meets_double(self):
        # a single stem below a double line starts at its lower line
        self.assertIn((5, 12, 5, 20), self.ends("\u2564"))
        # a single corner onto a double arm reaches the far line
        self.assertIn((5, 8, 5, 20), self.ends("\u2552"))

    def test_every_cp437_frame_glyph_is_known(self):
        frames = bytes(range(0xB3, 0xDB)).decode("cp437")
        lines = [ch for ch in frames if 0x2500 <= ord(ch) <= 0x257F]
        self.assertEqual([ch for ch in lines if ch not in box_glyphs.ARMS], [])


if __name__ == "__main__":
    unittest.main()
