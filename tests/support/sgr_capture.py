"""Reads a `tmux capture-pane -p -e -N` capture into cells.

The capture is text with SGR escapes; tmux only writes the changes from one
cell to the next, so the pen runs on across line ends. Shift out and shift in
switch the VT100 line-drawing set on and off; any other escape is skipped.
The e2e tests and tools/ansi_svg.py both read captures through this one
parser.

A colour is None (the terminal's default), ("idx", n) for a palette colour,
or ("rgb", r, g, b).
"""

import re

# The VT100 line-drawing letters as tmux shows them.
VT100_LINE_DRAWING = {
    "j": "\u2518", "k": "\u2510", "l": "\u250c", "m": "\u2514", "n": "\u253c",
    "q": "\u2500", "t": "\u251c", "u": "\u2524", "v": "\u2534", "w": "\u252c",
    "x": "\u2502", "a": "\u2592", "0": "\u2588", "h": "\u2591", "f": "\u00b0",
}

# An SGR sequence, any other escape sequence, or one character.
_TOKEN = re.compile(r"\x1b\[([0-9;:]*)m|\x1b[^m]*?[A-Za-z]|(.)", re.S)

# The attributes an SGR code turns on or off.
_SWITCHES = {
    1: ("bold", True), 22: ("bold", False),
    5: ("blink", True), 25: ("blink", False),
    7: ("reverse", True), 27: ("reverse", False),
    8: ("hidden", True), 28: ("hidden", False),
}


class Pen:
    """The SGR state: colours and attributes."""

    __slots__ = ("fg", "bg", "bold", "blink", "reverse", "hidden")

    def __init__(self):
        self.reset()

    def reset(self):
        self.fg = self.bg = None
        self.bold = self.blink = self.reverse = self.hidden = False

    def apply(self, params):
        """Applies the parameters of one SGR sequence ("1;38;5;4")."""
        codes = [int(p) if p else 0 for p in re.split(r"[;:]", params)] if params else [0]
        i = 0
        while i < len(codes):
            code = codes[i]
            if code in (38, 48):
                colour, i = _extended_colour(codes, i)
                if code == 38:
                    self.fg = colour
                else:
                    self.bg = colour
                continue
            if code == 0:
                self.reset()
            elif code in _SWITCHES:
                name, value = _SWITCHES[code]
                setattr(self, name, value)
            elif 30 <= code <= 37:
                self.fg = ("idx", code - 30)
            elif 90 <= code <= 97:
                self.fg = ("idx", code - 90 + 8)
            elif code == 39:
                self.fg = None
            elif 40 <= code <= 47:
                self.bg = ("idx", code - 40)
            elif 100 <= code <= 107:
                self.bg = ("idx", code - 100 + 8)
            elif code == 49:
                self.bg = None
            i += 1


def _extended_colour(codes, i):
    """The 38/48 colour at codes[i]; returns (colour, index after it)."""
    kind = codes[i + 1] if i + 1 < len(codes) else None
    if kind == 5 and i + 2 < len(codes):
        return ("idx", codes[i + 2]), i + 3
    if kind == 2 and i + 4 < len(codes):
        return ("rgb",) + tuple(codes[i + 2:i + 5]), i + 5
    return None, len(codes)


class Cell:
    """One cell of a capture: its character and the pen it was drawn with."""

    __slots__ = ("ch", "fg", "bg", "bold", "blink", "reverse", "hidden")

    def __init__(self, ch, pen=None):
        self.ch = ch
        pen = pen or Pen()
        for name in Pen.__slots__:
            setattr(self, name, getattr(pen, name))

    def __repr__(self):
        flags = "".join(" " + name for name in ("bold", "blink", "reverse", "hidden")
                        if getattr(self, name))
        return "Cell(%r fg=%r bg=%r%s)" % (self.ch, self.fg, self.bg, flags)


def capture_lines(text):
    """Yields each line of the capture as (cells, blank), where blank is a
    space in the pen the line ends with: what the rest of the row shows."""
    pen = Pen()
    line_drawing = False
    for line in text.split("\n"):
        cells = []
        for match in _TOKEN.finditer(line):
            ch = match.group(2)
            if ch in ("\x0e", "\x0f"):
                line_drawing = ch == "\x0e"
            elif ch is not None:
                cells.append(Cell(VT100_LINE_DRAWING.get(ch, ch) if line_drawing else ch, pen))
            elif match.group(1) is not None:
                pen.apply(match.group(1))
        yield cells, Cell(" ", pen)


def parse_capture(text):
    """The capture as rows of Cells (0-based), each row as long as its line."""
    return [cells for cells, _ in capture_lines(text)]
