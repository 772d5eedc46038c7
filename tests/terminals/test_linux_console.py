"""vemo on the Linux console, booted under QEMU (linux_console.py): one boot
and one script of keys pressed on the guest's PS/2 keyboard, the screen read
back from /dev/vcsa1 as glyph indices of the console's font (its code page
437 order) and PC colour attributes.

    VEMO_BIN=build/release/vemo python3 -m unittest -v test_linux_console

QEMU uses KVM where /dev/kvm works, else TCG (VEMO_QEMU_ACCEL=tcg chooses
it); the test skips where QEMU, the kernel or busybox are missing.
"""
import os
import sys
import time
import unittest

import linux_console as lc
import x_terminals as xt

VEMO = os.environ.get("VEMO_BIN", "")
ENTRIES = [b"alpha", b"bravo", b"charlie", b"delta", b"echo"]

# Attributes: the background's PC colour in the high four bits, the
# foreground's in the low four.
BLUE_BG, WINDOW, HELP_WINDOW, SHADOW, FIELD = 0x17, 0x70, 0x57, 0x00, 0x17
E_ACUTE = b"\x82"

# Checks: (row, column from 1, the text there, the attribute of its first
# cell or None).
TITLE = [(1, 1, " ", BLUE_BG), (7, 15, "\u2554\u2550\u2550\u2550", None),
         (8, 24, "\u2588\u2588", None)]
MAIN = [(2, 6, "\u2554\u2550\u2550\u2550", WINDOW),
        (3, 9, "<F1> Edit   <F2> Help    <F3> Print    <F4> Clear    <ESC> Quit", WINDOW),
        (2, 4, " ", BLUE_BG), (3, 4, " ", SHADOW),
        (7, 6, "\u2554\u2550[ No.]\u2550\u2550\u2550\u2550\u2550\u2550[ Things to do ]", WINDOW),
        (21, 6, "\u255a\u2550\u2550\u2550", WINDOW)]
HELP = [(9, 6, "\u2554\u2550", HELP_WINDOW), (11, 8, "Use the <UP> and <DN> cursor keys",
                                               HELP_WINDOW),
        (19, 6, "\u255a\u2550", HELP_WINDOW)]


def pointer_at(n):
    return [(7 + n, 8, "-> %d:" % n, WINDOW)]


def entry(n, text):  # entry n's text from column 14, in the window's colours
    return [(7 + n, 13, " " + text + "  ", None), (7 + n, 14, (text or " ")[0], WINDOW)]


def editing(n, text):  # the text, the "_" after it, in the field's colours
    return [(7 + n, 13, " " + text + "_", None), (7 + n, 14, text[0], FIELD)]


SCRIPT = [
    ("help window", ("key", "f2"), HELP),
    ("help window closed", ("key", "spc"), MAIN + pointer_at(1)),
    ("pointer on entry 2", ("key", "down"), pointer_at(2)),
    ("entry 2 cleared", ("key", "f4"), entry(2, "")),
    ("Ctrl+Z undoes the clear", ("key", "ctrl", "z"), entry(2, "bravo") + pointer_at(2)),
    ("Ctrl+Y clears it again", ("key", "ctrl", "y"), entry(2, "")),
    ("Ctrl+Z undoes it again", ("key", "ctrl", "z"), entry(2, "bravo")),
    ("pointer on entry 3", ("key", "kp_2"), pointer_at(3)),
    ("entry 3 in edit", ("key", "f1"), editing(3, "charlie")),
    ("e acute typed as Alt and 233 on the keypad", ("tap", "alt", "kp_2", "kp_3", "kp_3"),
     editing(3, "charlie\u00e9")),
    ("keypad Enter stores entry 3", ("key", "kp_enter"), entry(3, "charlie\u00e9")),
    ("pointer on entry 2", ("key", "kp_8"), pointer_at(2)),
    ("pointer on entry 3", ("key", "down"), pointer_at(3)),
    ("pointer on entry 2", ("key", "up"), pointer_at(2)),
    ("entry 2 in edit", ("key", "f1"), editing(2, "bravo")),
    ("z typed", ("key", "z"), editing(2, "bravoz")),
    ("Enter stores entry 2", ("key", "ret"), entry(2, "bravoz")),
    # The console sends Shift+F1 and Shift+F2 as F11 and F12, Ctrl+F1 as F1.
    ("Shift+F2 shows help", ("key", "shift", "f2"), HELP),
    ("help closed", ("key", "spc"), MAIN + pointer_at(2)),
    ("Shift+F1 edits entry 2", ("key", "shift", "f1"), editing(2, "bravoz")),
    ("Enter stores it", ("key", "ret"), entry(2, "bravoz")),
    ("Ctrl+F1 edits entry 2", ("key", "ctrl", "f1"), editing(2, "bravoz")),
    ("Enter stores it again", ("key", "ret"), entry(2, "bravoz")),
    ("F3 prints", ("print_page",), MAIN + pointer_at(2)),
    ("Alt+F2 is the console's: tty2 shows", ("switch_console", "f2", "tty2"), []),
    ("Alt+F1 back to tty1, the screen as it was", ("switch_console", "f1", "tty1"),
     MAIN + pointer_at(2) + entry(2, "bravoz")),
    ("pointer on entry 1", ("key", "up"), pointer_at(1)),
    ("three Downs, then F4 on entry 4", ("burst", "down", "down", "down", "f4"),
     pointer_at(4) + entry(4, "")),
]
SCRIPT_FILE = [b"alpha", b"bravoz", b"charlie" + E_ACUTE, b"", b"echo"]
PAGE_LINES = [b" 1. alpha\r\n", b" 2. bravoz\r\n", b" 3. charlie" + E_ACUTE + b"\r\n"]


# The VGA colours as QEMU shows the console's palette, and the glyphs as the
# console's font draws them: a double line across the whole cell (the VGA's
# ninth column repeats the eighth for the frame glyphs), a block filling it.
BLACK, BLUE, MAGENTA, GREY = xt.VGA[0], xt.VGA[1], xt.VGA[5], xt.VGA[7]
DOUBLE_LINE = [GREY] * 5 + [BLACK, GREY, BLACK] + [GREY] * 8  # black on light grey
TITLE_PIXELS = [(1, 1, [BLUE] * 16), (8, 24, [BLACK] * 16), (7, 16, DOUBLE_LINE)]
MAIN_PIXELS = [(2, 7, DOUBLE_LINE), (1, 1, [BLUE] * 16)]
HELP_PIXELS = [(10, 20, [MAGENTA] * 16)]


def pixel_rows(dump, row, col):
    """The cell's lines of pixels, each the one colour it has all across,
    or None where it has more than one."""
    width, height, rgb = dump
    cell_w, cell_h = width // 80, height // 25
    lines = []
    for y in range((row - 1) * cell_h, row * cell_h):
        colours = {tuple(rgb[3 * (y * width + x):3 * (y * width + x) + 3])
                   for x in range((col - 1) * cell_w, col * cell_w)}
        lines.append(colours.pop() if len(colours) == 1 else None)
    return lines


def pixel_mismatch(dump, row, col, expected):
    lines = pixel_rows(dump, row, col)
    if len(lines) != len(expected) or any(
            line is None or xt.far(line, want, 3) for line, want in zip(lines, expected)):
        yield "cell %d,%d shows %s" % (row, col, ["-" if line is None else xt.hex_rgb(line)
                                                  for line in lines])


def cursor_drawn(dump, row, col):
    """Whether the cell (from 0) shows the console's underline cursor, in
    the phase of its blink that draws it."""
    lines = pixel_rows(dump, row + 1, col + 1)
    return all(line is not None and not xt.far(line, GREY, 3) for line in lines[-3:-1])


class Console:
    """The script's actions on a Guest, and waiting for the screen."""

    def __init__(self, guest):
        self.guest = guest
        self.timeout = 15 if guest.accel == "kvm" else 40

    def key(self, *names):
        self.guest.key(*names)

    def tap(self, held, *names):
        self.guest.tap(held, *names)

    def print_page(self):
        self.guest.key("f3")
        self.wait(lambda: (self.guest.read_file("/tasks/printed.txt") or b"").endswith(
            b"\x0c\r\n"), "a page printed into /tasks/printed.txt")

    def switch_console(self, key, tty):
        self.guest.key("alt", key)
        self.wait(lambda: self.guest.read_file("/sys/class/tty/tty0/active") == tty.encode()
                  + b"\n", tty + " the console shown")

    def burst(self, *names):
        """The keys typed while vemo is stopped, so that it reads them at
        once when it goes on."""
        self.guest.ask("stop")
        try:
            for name in names:
                self.guest.key(name)
            time.sleep(0.5)  # the keyboard interrupts have queued them on tty1
        finally:
            self.guest.ask("cont")

    def check_pixels(self, checks, what):
        """The VGA screen as QEMU shows it (QMP screendump)."""
        dump = self.guest.screendump()
        wrong = [problem for check in checks for problem in pixel_mismatch(dump, *check)]
        if wrong:
            raise AssertionError("console: %s: %s" % (what, "; ".join(wrong)))

    def wait(self, ready, what):
        deadline = time.monotonic() + self.timeout
        while not ready():
            if time.monotonic() > deadline:
                raise AssertionError("no %s within %d s" % (what, self.timeout))
            time.sleep(0.1)

    def wait_screen(self, checks, what):
        deadline = time.monotonic() + self.timeout
        while True:
            _, _, _, grid = self.guest.cells()
            wrong = [problem for check in checks for problem in mismatch(grid, *check)]
            if not wrong:
                return grid
            if time.monotonic() > deadline:
                raise AssertionError("console: no %s: %s; the screen:\n%s"
                                     % (what, "; ".join(wrong), text_of(grid)))
            time.sleep(0.1)


def row_text(grid, row):
    return bytes(glyph for glyph, _ in grid[row - 1]).decode("cp437")


def text_of(grid):
    return "\n".join(row_text(grid, r + 1) for r in range(len(grid)))


def mismatch(grid, row, col, text, attr):
    shown = row_text(grid, row)[col - 1:col - 1 + len(text)]
    if shown != text:
        yield "row %d column %d reads %r, not %r" % (row, col, shown, text)
    if attr is not None and grid[row - 1][col - 1][1] != attr:
        yield "row %d column %d has attribute %02x, not %02x" % (
            row, col, grid[row - 1][col - 1][1], attr)


class LinuxConsole(unittest.TestCase):
    def setUp(self):
        reason = lc.missing()
        if reason:
            self.skipTest(reason)
        if not os.access(VEMO, os.X_OK):
            self.fail("VEMO_BIN (%r) is not a program" % VEMO)
        try:
            self.guest = lc.Guest(VEMO, xt.data_file(ENTRIES))
        except lc.QemuCannotRun as e:
            self.skipTest(str(e))
        if self.guest.kvm_trouble:
            print("\n" + self.guest.kvm_trouble, file=sys.stderr)
        self.addCleanup(self.guest.close)

    def test_one_script_of_keys(self):
        console = Console(self.guest)
        console.wait_screen(TITLE, "title screen")
        console.check_pixels(TITLE_PIXELS, "the title screen's pixels")
        console.key("spc")
        console.wait_screen(MAIN + pointer_at(1) + entry(1, "alpha"), "main screen")
        console.check_pixels(MAIN_PIXELS, "the main screen's pixels")
        for what, action, checks in SCRIPT:
            getattr(console, action[0])(*action[1:])
            console.wait_screen(checks, what)
            if checks is HELP:
                console.check_pixels(HELP_PIXELS, "the help window's pixels")
        page = self.guest.read_file("/tasks/printed.txt")
        for line in PAGE_LINES:
            self.assertIn(line, page)
        console.key("esc")
        console.wait(lambda: self.guest.read_file("/tasks/status") is not None, "vemo's end")
        self.assertEqual(self.guest.read_file("/tasks/status"), b"0\n")
        self.assertEqual(self.guest.read_file("/tasks/VEMO.DAT"), xt.data_file(SCRIPT_FILE))
        # The console has no alternate screen: vemo's screen goes, and the
        # shell goes on below in the console's own colours.
        _, _, cursor, grid = self.guest.cells()
        text = text_of(grid)
        self.assertIn("END", text)
        self.assertNotIn("\u2550", text)
        self.assertEqual({attr for row in grid for _, attr in row}, {0x07}, text)
        self.assertEqual(row_text(grid, cursor[0]).rstrip(), "END", text)
        self.assertEqual(cursor[1], 0)
        console.wait(lambda: cursor_drawn(self.guest.screendump(), *cursor),
                     "the console's blinking cursor drawn after END")


if __name__ == "__main__":
    unittest.main()
