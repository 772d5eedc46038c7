"""Turns a `tmux capture-pane -p -e -N` capture into an SVG picture.

The capture is text with SGR escapes; tmux only writes the changes from one
cell to the next, so the colour state runs on across line ends. Palette
colours are drawn in the VGA text-mode RGB values, so a screen captured from
a 16- or 256-colour pane looks as it does on a truecolor one. Each run of
cells with one background becomes one <rect>, each run of one foreground one
<text> pinned to its cells with textLength, so the grid stays exact whatever
monospace font the viewer has. The block glyphs become rectangles: a font's
block letters leave gaps between rows, the PC screen's never did; the frame
glyphs become lines (box_glyphs.py) for the same reason.
"""

import os
import sys
from xml.sax.saxutils import escape

from box_glyphs import ARMS, segments

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
from sgr_capture import capture_lines  # noqa: E402

# ANSI colour order (red at 1, blue at 4) in the VGA palette.
VGA = [
    (0x00, 0x00, 0x00), (0xAA, 0x00, 0x00), (0x00, 0xAA, 0x00), (0xAA, 0x55, 0x00),
    (0x00, 0x00, 0xAA), (0xAA, 0x00, 0xAA), (0x00, 0xAA, 0xAA), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0xFF, 0x55, 0x55), (0x55, 0xFF, 0x55), (0xFF, 0xFF, 0x55),
    (0x55, 0x55, 0xFF), (0xFF, 0x55, 0xFF), (0x55, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
DEFAULT_FG = VGA[7]
DEFAULT_BG = VGA[0]

CELL_W = 10
CELL_H = 20
FONT_SIZE = 16
BASELINE = 15
LINE_GAP = 2.5
LINE_WIDTH = 1.25
FONT = "'DejaVu Sans Mono', 'Liberation Mono', Consolas, Menlo, monospace"

# Block glyphs as (x, y, w, h) fractions of a cell, and the shades as the
# share of foreground mixed into the background.
BLOCKS = {
    "\u2588": (0, 0, 1, 1), "\u2580": (0, 0, 1, 0.5), "\u2584": (0, 0.5, 1, 0.5),
    "\u258c": (0, 0, 0.5, 1), "\u2590": (0.5, 0, 0.5, 1), "\u25a0": (0.2, 0.3, 0.6, 0.4),
}
SHADES = {"\u2591": 0.25, "\u2592": 0.5, "\u2593": 0.75}

def palette(index):
    """An xterm 256-colour index as RGB, the first 16 in VGA values."""
    if index < 16:
        return VGA[index]
    if index < 232:
        index -= 16
        steps = [0, 95, 135, 175, 215, 255]
        return (steps[index // 36], steps[index // 6 % 6], steps[index % 6])
    grey = 8 + 10 * (index - 232)
    return (grey, grey, grey)


def rgb_of(colour, default, bright):
    if colour is None:
        return default
    if colour[0] == "rgb":
        return tuple(colour[1:])
    # A bold low colour is the bright one, as on the PC screen.
    index = colour[1]
    return palette(index + 8 if bright and index < 8 else index)


def painted(cell):
    """The cell as (char, foreground RGB, background RGB)."""
    fg = rgb_of(cell.fg, DEFAULT_FG, bright=cell.bold)
    bg = rgb_of(cell.bg, DEFAULT_BG, bright=False)
    if cell.reverse:
        fg, bg = bg, fg
    if cell.hidden:
        fg = bg
    return (cell.ch, fg, bg)


def parse(capture, columns, rows):
    """The capture as rows of (char, fg, bg) cells, padded to the size."""
    blank = (" ", DEFAULT_FG, DEFAULT_BG)
    grid = []
    for cells, rest in capture_lines(capture):
        if len(grid) == rows:
            break
        row = [painted(cell) for cell in cells[:columns]]
        row += [painted(rest)] * (columns - len(row))
        grid.append(row)
    grid += [[blank] * columns for _ in range(rows - len(grid))]
    return grid


def hex_colour(rgb):
    return "#%02x%02x%02x" % rgb


def mix(fg, bg, share):
    return tuple(round(f * share + b * (1 - share)) for f, b in zip(fg, bg))


def runs(cells, key):
    """(start, end, key value) for each run of cells with one key value."""
    start = 0
    for i in range(1, len(cells) + 1):
        if i == len(cells) or key(cells[i]) != key(cells[start]):
            yield start, i, key(cells[start])
            start = i


def row_backgrounds(y, cells):
    for start, end, bg in runs(cells, lambda c: c[2]):
        yield ('<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>'
               % (start * CELL_W, y, (end - start) * CELL_W, CELL_H, hex_colour(bg)))


def row_blocks(y, cells):
    for x, (ch, fg, bg) in enumerate(cells):
        if ch in BLOCKS:
            fx, fy, fw, fh = BLOCKS[ch]
            colour = fg
        elif ch in SHADES:
            fx, fy, fw, fh = 0, 0, 1, 1
            colour = mix(fg, bg, SHADES[ch])
        else:
            continue
        yield ('<rect x="%g" y="%g" width="%g" height="%g" fill="%s"/>'
               % (x * CELL_W + fx * CELL_W, y + fy * CELL_H, fw * CELL_W, fh * CELL_H,
                  hex_colour(colour)))


def row_lines(y, cells):
    """One <path> per foreground colour for the row's frame glyphs."""
    paths = {}
    for x, (ch, fg, _) in enumerate(cells):
        if ch in ARMS:
            for x1, y1, x2, y2 in segments(ch, x * CELL_W, y, CELL_W, CELL_H, LINE_GAP):
                paths.setdefault(fg, []).append("M%g %gL%g %g" % (x1, y1, x2, y2))
    for fg in sorted(paths):
        yield '<path stroke="%s" d="%s"/>' % (hex_colour(fg), "".join(paths[fg]))


def row_texts(y, cells):
    """One <text> per run of one foreground; blanks, blocks and frame glyphs
    are drawn as shapes instead."""
    def drawn(cell):
        ch = cell[0]
        return ch != " " and ch not in BLOCKS and ch not in SHADES and ch not in ARMS

    def key(cell):
        return cell[1] if drawn(cell) else None

    for start, end, fg in runs(cells, key):
        if fg is None:
            continue
        text = "".join(c[0] for c in cells[start:end])
        yield ('<text x="%d" y="%d" fill="%s" textLength="%d" lengthAdjust="spacingAndGlyphs">%s</text>'
               % (start * CELL_W, y + BASELINE, hex_colour(fg), (end - start) * CELL_W, escape(text)))


def to_svg(capture, columns=80, rows=25, title="vemo"):
    grid = parse(capture, columns, rows)
    width, height = columns * CELL_W, rows * CELL_H
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
           % (width, height, width, height),
           "<title>%s</title>" % escape(title),
           '<g shape-rendering="crispEdges">']
    for r, cells in enumerate(grid):
        out += row_backgrounds(r * CELL_H, cells)
        out += row_blocks(r * CELL_H, cells)
    out.append("</g>")
    out.append('<g fill="none" stroke-width="%g" stroke-linecap="square">' % LINE_WIDTH)
    for r, cells in enumerate(grid):
        out += row_lines(r * CELL_H, cells)
    out.append("</g>")
    out.append('<g font-family="%s" font-size="%d" xml:space="preserve">' % (FONT, FONT_SIZE))
    for r, cells in enumerate(grid):
        out += row_texts(r * CELL_H, cells)
    out.append("</g>")
    out.append("</svg>")
    return "\n".join(out) + "\n"
