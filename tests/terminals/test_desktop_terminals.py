"""vemo in GNOME Terminal and Konsole on a private X server, and in foot on
a headless Wayland compositor: one start of each terminal runs one script
of keys and clicks through every screen, then leaves vemo and checks the
terminal it leaves behind.

    VEMO_BIN=build/release/vemo python3 -m unittest -v test_desktop_terminals.Konsole

The screens are read back as in test_terminals.py (VEMO_SHOTS=DIR keeps a
PNG of each). All three say COLORTERM=truecolor, so vemo's colours come as
the exact VGA values; their palettes are the VGA colours as well, and their
own text light grey on black, which the shell after vemo shows.
"""
import os
import unittest

import desktop_terminals as dt
import test_terminals as tt
import wayland_display as wd
import x_terminals as xt
from test_terminals import (BLACK, ENTRIES, E_ACUTE, GREY, HELP, MAIN, NO_HELP, TITLE, editing,
                            mark_at, pointer_at, stored)


def cleared(row):
    return [(row, 14, GREY, False)]


def written(row):
    return [(row, 14, GREY, True)]


def printed(term):
    """Waits until F3's page is in the print file; its bytes."""
    return term.wait_file("print.txt", lambda data: data.endswith(b"\f\r\n"), "the printed page")


# The whole visit: (what is waited for, the input, the cells to wait for),
# as in test_terminals.py; the input may also be ("check", function of the
# terminal), which waits for something outside the screen.
VISIT = [
    ("main screen", "space", MAIN),
    ("help window", "F2", HELP),
    ("help window closed", "space", NO_HELP),
    # Konsole keeps Shift+F1 for itself and sends its own Shift+F2.
    ("help window by Shift+F2", "shift+F2", HELP),
    ("help window closed again", "space", NO_HELP),
    ("pointer on entry 2", "Down", pointer_at(9, 8)),
    ("entry 2 cleared", "F4", cleared(9)),
    ("entry 2 back by undo", "ctrl+z", written(9) + pointer_at(9, 8)),
    ("entry 2 cleared by redo", "ctrl+y", cleared(9)),
    ("entry 2 back by Alt+Backspace", "alt+BackSpace", written(9)),
    ("entry 2 cleared by redo again", "ctrl+y", cleared(9)),
    ("pointer on entry 3 by the keypad", "KP_Down", pointer_at(10, 9)),
    ("entry 3 in edit", "F1", editing(10)),
    ("e acute typed", ("type", "\u00e9"), mark_at(10, 22)),
    ("entry 3 stored by Enter", "Return", stored(10)),
    ("pointer on entry 2", "Up", pointer_at(9, 10)),
    ("pointer on entry 1 by the keypad", "KP_Up", pointer_at(8, 9)),
    ("entry 1 in edit", "F1", editing(8)),
    ("k typed", ("type", "k"), mark_at(8, 20)),
    ("entry 1 stored by keypad Enter", "KP_Enter", stored(8)),
    ("the list printed", "F3", MAIN),
    ("the page in the file", ("check", printed), []),
    ("a click on entry 4's row", ("click", 11, 30), pointer_at(11, 8)),
    ("the wheel down", ("click", 11, 30, 5), pointer_at(12, 11)),
    ("the wheel up", ("click", 12, 30, 4), pointer_at(11, 12)),
    ("a click on <F2> Help", ("click", 3, 23), HELP),
    ("a click in the help window", ("click", 14, 40), NO_HELP),
    ("a click on entry 1's row", ("click", 8, 30), pointer_at(8, 11)),
    ("three Downs, then F4 on entry 4", ("burst", "Down", "Down", "Down", "F4"),
     pointer_at(11, 8) + cleared(11)),
    # Larger, the screen is centred in the terminal's black; too small, a
    # notice shows and keys do nothing; back at 80 x 25 the screen is as it was.
    tt.RESIZE[0],
] + tt.TOO_SMALL[:-1] + [
    ("the screen as it was at 80 x 25", ("resize", 80, 25),
     [c for c in MAIN if c[:2] != (8, 8)] + pointer_at(11, 8) + cleared(11)
     + [(12, 8, GREY, False)] + written(12)),
]
VISIT_FILE = [b"alphak", b"", b"charlie" + E_ACUTE, b"", b"echo"]
PAGE_ENTRIES = [b"alphak", b"", b"charlie" + E_ACUTE, b"delta", b"echo"] + [b""] * 8

# The shell's lines from before vemo, and the prompt of the shell that
# follows it, with the cursor after it in the foreground colour.
BEFORE = "printf 'LINE%s\\n' 1 2 3 4 5;"
AFTER = "echo END; PS1='$ ' exec sh -i"
PROMPT = [(row, 1, BLACK, True) for row in range(1, 8)] + [(7, 3, GREY, None)]
# A click and the wheel after vemo must send the shell nothing, and Ctrl+U
# must come as the byte that erases the line in the terminal's cooked mode
# (not as a kitty keyboard protocol code): the command typed after them
# runs as typed.
ERASED = "echo bad"
COMMAND = "echo ok >typed"
AFTER_COMMAND = [(7, 3, BLACK, True), (8, 1, BLACK, True), (8, 3, GREY, None)]


def page_lines(page):
    return page.split(b"\r\n")


class DesktopTerminalTest:
    kind = None

    def setUp(self):
        missing = xt.missing_programs(self.kind.programs)
        if missing:
            self.skipTest("not installed: " + " ".join(missing))
        if not os.access(xt.VEMO, os.X_OK):
            self.fail("VEMO_BIN (%r) is not a program" % xt.VEMO)
        self.display = self.kind.display()
        self.addCleanup(self.display.close)
        reason = self.display.cannot_run(xt.VEMO)
        if reason:
            self.skipTest(reason)
        self.env = {}
        if self.kind.session:
            session = dt.Session(self.display, self.kind)
            self.addCleanup(session.close)
            self.env = session.env

    def play(self, term, steps):
        for what, action, cells in steps:
            if isinstance(action, str):
                term.key(action)
            elif action[0] == "check":
                action[1](term)
            else:
                getattr(term, action[0])(*action[1:])
            if cells:
                term.wait_screen(cells, what)

    def test_one_visit_through_every_screen(self):
        """Title, main screen, help, F1-F4, undo and redo, the keypad, é,
        the mouse, keys at once, resizing; Escape saves, and the shell after
        vemo has its lines, its cursor and plain keys again."""
        env = dict(self.env, VEMO_PRINTER="file:print.txt")
        term = xt.Terminal(self.display, self.kind, ENTRIES, env=env, shell_before=BEFORE,
                           shell_after=AFTER)
        self.addCleanup(term.close)
        term.focus()
        term.wait_screen(TITLE, "title screen")
        self.play(term, VISIT)
        page = page_lines(term.data_of("print.txt"))
        self.assertEqual(len(page), 20, page)  # 19 lines, each ended by CR LF
        self.assertEqual(page[5:18], [b"%2d. %s" % (n + 1, e) for n, e in enumerate(PAGE_ENTRIES)])

        term.key("Escape")
        term.wait_screen(PROMPT, "the shell's lines and its prompt")
        self.assertEqual(term.status(), 0)
        self.assertEqual(term.data(), xt.data_file(VISIT_FILE))
        term.click(5, 10)
        term.click(5, 10, 5)
        term.click(5, 10, 4)
        term.type(ERASED)
        term.key("ctrl+u")
        term.type(COMMAND)
        term.key("Return")
        term.wait_screen(AFTER_COMMAND, "the command run and the next prompt")
        self.assertEqual(term.wait_file("typed", lambda data: data, "the command's file"),
                         b"ok\n")


def terminal_class(kind):
    name = "".join(part.capitalize() for part in kind.name.split("-"))
    return type(name, (DesktopTerminalTest, unittest.TestCase), {"kind": kind})


GnomeTerminal = terminal_class(dt.GnomeTerminal)
Konsole = terminal_class(dt.Konsole)
Foot = terminal_class(wd.Foot)

if __name__ == "__main__":
    unittest.main()
