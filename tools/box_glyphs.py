"""The box-drawing glyphs of code page 437 as SVG line segments.

Fonts draw these glyphs at their own height and weight, so frames drawn as
text come out broken between rows and off by a pixel at the corners. Here
each glyph is its four arms (up, right, down, left), each none, single or
double, and the segments are computed so that double lines meet as nested
corners and single lines join doubles where a terminal would draw them.
"""

# glyph: (up, right, down, left), 0 none, 1 single, 2 double
ARMS = {
    "\u2500": (0, 1, 0, 1), "\u2502": (1, 0, 1, 0), "\u250c": (0, 1, 1, 0),
    "\u2510": (0, 0, 1, 1), "\u2514": (1, 1, 0, 0), "\u2518": (1, 0, 0, 1),
    "\u251c": (1, 1, 1, 0), "\u2524": (1, 0, 1, 1), "\u252c": (0, 1, 1, 1),
    "\u2534": (1, 1, 0, 1), "\u253c": (1, 1, 1, 1),
    "\u2550": (0, 2, 0, 2), "\u2551": (2, 0, 2, 0), "\u2552": (0, 2, 1, 0),
    "\u2553": (0, 1, 2, 0), "\u2554": (0, 2, 2, 0), "\u2555": (0, 0, 1, 2),
    "\u2556": (0, 0, 2, 1), "\u2557": (0, 0, 2, 2), "\u2558": (1, 2, 0, 0),
    "\u2559": (2, 1, 0, 0), "\u255a": (2, 2, 0, 0), "\u255b": (1, 0, 0, 2),
    "\u255c": (2, 0, 0, 1), "\u255d": (2, 0, 0, 2), "\u255e": (1, 2, 1, 0),
    "\u255f": (2, 1, 2, 0), "\u2560": (2, 2, 2, 0), "\u2561": (1, 0, 1, 2),
    "\u2562": (2, 0, 2, 1), "\u2563": (2, 0, 2, 2), "\u2564": (0, 2, 1, 2),
    "\u2565": (0, 1, 2, 1), "\u2566": (0, 2, 2, 2), "\u2567": (1, 2, 0, 2),
    "\u2568": (2, 1, 0, 1), "\u2569": (2, 2, 0, 2), "\u256a": (1, 2, 1, 2),
    "\u256b": (2, 1, 2, 1), "\u256c": (2, 2, 2, 2),
}

UP, RIGHT, DOWN, LEFT = range(4)
# For each arm: its direction, and the arms on its negative and positive
# perpendicular side.
AXES = {
    UP: ((0, -1), LEFT, RIGHT),
    DOWN: ((0, 1), LEFT, RIGHT),
    LEFT: ((-1, 0), UP, DOWN),
    RIGHT: ((1, 0), UP, DOWN),
}


def _double_starts(arms, low, high):
    """Where the arm's two lines start, as distances from the centre (in
    units of the gap), for the line on the low side and on the high side."""
    low_start = 1 if arms[low] == 2 else (-1 if arms[high] == 2 else 0)
    high_start = 1 if arms[high] == 2 else (-1 if arms[low] == 2 else 0)
    return low_start, high_start


def _single_start(arms, low, high):
    if arms[low] == 2 and arms[high] == 2:
        return 1  # stops at the near line of a double that runs across
    if arms[low] == 2 or arms[high] == 2:
        return -1  # reaches the far line: a corner
    return 0


def segments(glyph, x, y, width, height, gap):
    """Line segments (x1, y1, x2, y2) drawing glyph in the cell at x, y."""
    arms = ARMS[glyph]
    cx, cy = x + width / 2, y + height / 2
    out = []
    for arm, ((dx, dy), low, high) in AXES.items():
        if arms[arm] == 0:
            continue
        reach = width / 2 if dx else height / 2
        # the perpendicular unit vector, pointing to the high side
        px, py = (0, 1) if dx else (1, 0)
        if arms[arm] == 2:
            lines = zip((-gap, gap), _double_starts(arms, low, high))
        else:
            lines = [(0, _single_start(arms, low, high))]
        for offset, start in lines:
            s = start * gap
            out.append((cx + dx * s + px * offset, cy + dy * s + py * offset,
                        cx + dx * reach + px * offset, cy + dy * reach + py * offset))
    return out
