"""vemo in real graphical terminals: xterm, urxvt, kitty and alacritty on a
private X server, keys from xdotool, the screen read back from the X
framebuffer, and the data file checked after Escape.

Each terminal of TERMINALS gets a test class of its own with every scenario
below; a scenario is a list of steps, each an input and the cells to wait
for, so a new key or a mouse click is one more step.

    VEMO_BIN=build/release/vemo python3 -m unittest -v test_terminals.Kitty

VEMO_SHOTS=DIR keeps a PNG of every screen waited for; a screen that never
comes is saved and named in the failure. key_probe.py shows what each
terminal sends for each key.
"""
import os
import signal
import unittest
from dataclasses import dataclass, field

import x_terminals as xt
from x_terminals import ansi_palette, VGA

FONT = "DejaVu Sans Mono"
PALETTE = ansi_palette()
ANSI_NAMES = ["black", "red", "green", "yellow", "blue", "magenta", "cyan", "white"]


@dataclass
class Kind:
    name: str  # also the program's name
    argv: object  # argv(title, command, home) -> list of strings
    env: dict = field(default_factory=dict)
    extra: list = field(default_factory=list)  # scenarios run in this terminal only


def xterm(title, command, home):
    resources = ["*vt100.borderWidth: 0", "*vt100.internalBorder: 0",
                 "*vt100.background: #000000", "*vt100.foreground: #aaaaaa"]
    resources += ["*vt100.color%d: %s" % (i, c) for i, c in enumerate(PALETTE)]
    argv = ["xterm", "-title", title, "-name", "vemotest", "-geometry", "80x25+0+0",
            "-fa", FONT, "-fs", "10", "-bw", "0", "+sb"]
    for r in resources:
        argv += ["-xrm", r]
    return argv + ["-e"] + command


def urxvt(title, command, home):
    argv = ["urxvt", "-title", title, "-name", "vemotest", "-geometry", "80x25+0+0",
            "-fn", "xft:%s:pixelsize=13" % FONT, "-b", "0", "-w", "0", "+sb",
            "-bg", "#000000", "-fg", "#aaaaaa", "-xrm", "URxvt.perl-ext-common:"]
    for i, c in enumerate(PALETTE):
        argv += ["-xrm", "URxvt.color%d: %s" % (i, c)]
    return argv + ["-e"] + command


def kitty(title, command, home):
    options = ["font_family=" + FONT, "font_size=10", "initial_window_width=80c",
               "initial_window_height=25c", "remember_window_size=no",
               "window_padding_width=0", "placement_strategy=top-left",
               "linux_display_server=x11", "update_check_interval=0",
               "enable_audio_bell=no", "confirm_os_window_close=0",
               "shell_integration=disabled", "background=#000000", "foreground=#aaaaaa"]
    options += ["color%d=%s" % (i, c) for i, c in enumerate(PALETTE)]
    argv = ["kitty", "--config", "NONE", "--title", title, "--class", "vemotest"]
    for o in options:
        argv += ["-o", o]
    return argv + command


def alacritty(title, command, home):
    config = os.path.join(home, "alacritty.yml")
    open(config, "w").close()
    options = ["window.dimensions.columns=80", "window.dimensions.lines=25",
               "window.padding.x=0", "window.padding.y=0", "window.dynamic_padding=false",
               "window.dynamic_title=false", "window.decorations=none",
               "font.normal.family=" + FONT, "font.size=10",
               "colors.primary.background='0x000000'", "colors.primary.foreground='0xaaaaaa'",
               # No socket for `alacritty msg`: its name in /tmp holds the display
               # and pid, and one left behind by a killed alacritty whose pid comes
               # round again makes the new one show an error bar over three rows.
               "ipc_socket=false"]
    for i, c in enumerate(PALETTE):
        group = "normal" if i < 8 else "bright"
        options.append("colors.%s.%s='0x%s'" % (group, ANSI_NAMES[i % 8], c[1:]))
    argv = ["alacritty", "--config-file", config, "--title", title, "--class", "vemotest"]
    for o in options:
        argv += ["-o", o]
    return argv + ["-e"] + command


GL = {"LIBGL_ALWAYS_SOFTWARE": "1"}  # no GPU under Xvfb: Mesa's software renderer

TERMINALS = {
    "xterm": Kind("xterm", xterm, extra=["typing_in_the_c_locale", "clicks_and_the_wheel",
                                         "meta_as_escape_and_back_on_every_way_out"]),
    "urxvt": Kind("urxvt", urxvt),
    "kitty": Kind("kitty", kitty, GL),
    "alacritty": Kind("alacritty", alacritty, GL),
}

BLACK, BLUE, MAGENTA, GREY = VGA[0], VGA[1], VGA[5], VGA[7]
ENTRIES = [b"alpha", b"bravo", b"charlie", b"delta", b"echo"]
E_ACUTE = b"\x82"  # code page 437

# Cells as (row, col, the colour most of the cell has or None, drawn on or None).
TITLE = [(1, 1, BLUE, False), (10, 20, GREY, False), (7, 15, GREY, True),
         (8, 24, BLACK, None), (19, 14, BLACK, False)]
# Without UTF-8 the full block has an ASCII stand-in, drawn on light grey.
TITLE_ASCII = [c if (c[0], c[1]) != (8, 24) else (8, 24, GREY, True) for c in TITLE]
MAIN = [(3, 7, GREY, False), (3, 10, GREY, True), (6, 40, BLUE, False),
        (8, 8, GREY, True), (9, 8, GREY, False), (23, 40, BLUE, False)]
HELP = [(12, 7, MAGENTA, False), (11, 8, MAGENTA, True), (9, 36, MAGENTA, True)]
NO_HELP = [(12, 7, GREY, False)]


def pointer_at(row, came_from):
    return [(row, 8, GREY, True), (came_from, 8, GREY, False)]


def editing(row):  # the field is light grey on blue while it is edited
    return [(row, 40, BLUE, False)]


def stored(row):
    return [(row, 40, GREY, False)]


def mark_at(row, col):  # the "_" after the typed text
    return [(row, col, BLUE, True), (row, col + 1, BLUE, False)]


# Steps: (what is waited for, the input, the cells to wait for). The input
# is an xdotool key name, or a method of Terminal and its arguments, such
# as ("type", text) or ("burst", key, key, ...).
SCREENS_AND_KEYS = [
    ("help window", "F2", HELP),
    ("help window closed", "space", NO_HELP),
    ("pointer on entry 2", "Down", pointer_at(9, 8)),
    ("entry 2 cleared", "F4", [(9, 14, GREY, False)]),
    ("pointer on entry 3", "Down", pointer_at(10, 9)),
    ("entry 3 in edit", "F1", editing(10)),
    ("e acute typed", ("type", "\u00e9"), mark_at(10, 22)),
    ("entry 3 stored", "Return", stored(10)),
    ("pointer on entry 2", "Up", pointer_at(9, 10)),
    ("Shift+F1 edits entry 2", "shift+F1", editing(9)),
    ("z typed", ("type", "z"), mark_at(9, 15)),
    ("entry 2 stored", "Return", stored(9)),
    ("Shift+F2 shows help", "shift+F2", HELP),
]
SCREENS_AND_KEYS_FILE = [b"alpha", b"z", b"charlie" + E_ACUTE, b"delta", b"echo"]

KEYPAD = [
    ("pointer on entry 2", "KP_Down", pointer_at(9, 8)),
    ("pointer on entry 3", "KP_Down", pointer_at(10, 9)),
    ("pointer on entry 2", "KP_Up", pointer_at(9, 10)),
    ("entry 2 in edit", "F1", editing(9)),
    ("k typed", ("type", "k"), mark_at(9, 20)),
    ("keypad Enter stores entry 2", "KP_Enter", stored(9)),
]
KEYPAD_FILE = [b"alpha", b"bravok", b"charlie", b"delta", b"echo"]


# Keys that vemo reads all at once must act as if typed one by one.
BURST = [
    ("three Downs, then F4 on entry 4", ("burst", "Down", "Down", "Down", "F4"),
     pointer_at(11, 8) + [(11, 14, GREY, False)]),
    ("Up, then F1 on entry 3", ("burst", "Up", "F1"), pointer_at(10, 11) + editing(10)),
    ("x typed and stored", ("burst", "x", "Return"), stored(10) + [(10, 21, GREY, True)]),
]
BURST_FILE = [b"alpha", b"bravo", b"charliex", b"", b"echo"]


# The mouse: a click on an entry's row moves the pointer there, the wheel
# moves it as Up and Down do, a click on a menu item acts as its key, and a
# click in the help window closes it as any key does.
MOUSE = [
    ("a click on entry 4's row", ("click", 11, 30), pointer_at(11, 8)),
    ("the wheel down", ("click", 11, 30, 5), pointer_at(12, 11)),
    ("the wheel up", ("click", 12, 30, 4), pointer_at(11, 12)),
    ("a click on <F4> Clear", ("click", 3, 50), [(11, 14, GREY, False)]),
    ("a click on <F2> Help", ("click", 3, 23), HELP),
    ("a click in the help window", ("click", 14, 40), NO_HELP),
]
MOUSE_FILE = [b"alpha", b"bravo", b"charlie", b"", b"echo"]


# In the C locale xterm sends a typed e acute as the one byte 0xE9.
C_LOCALE_TYPING = [
    ("entry 1 in edit", "F1", editing(8)),
    ("e acute typed", ("type", "\u00e9"), mark_at(8, 20)),
    ("entry 1 stored", "Return", stored(8)),
]
C_LOCALE_TYPING_FILE = [b"alpha" + E_ACUTE, b"bravo", b"charlie", b"delta", b"echo"]


# A larger window shows the screen centred, a border in the terminal's own
# black around it; back at 80 x 25 it fills the window again. After vemo
# leaves, the shell's lines from before it are where they were.
RESIZE = [
    ("the screen centred in 100 x 30", ("resize", 100, 30),
     [(1, 1, BLACK, False), (2, 10, BLACK, False), (3, 11, BLUE, False), (5, 17, GREY, False)]),
    ("the screen at 80 x 25 again", ("resize", 80, 25), MAIN),
]
SHELL_LINES = [(row, 1, BLACK, True) for row in range(1, 7)]  # LINE1 .. LINE5, END

# While the window is too small only a notice shows; keys typed then do
# nothing, and the screen comes back as it was. Each key is read before the
# next is pressed (a burst of one).
NOTICE = [(5, 5, BLACK, False), (15, 30, BLACK, False), (10, 4, BLACK, True)]  # the notice on row 10
TOO_SMALL = [
    ("the notice at 60 x 20", ("resize", 60, 20), NOTICE),
] + [("%s read at the notice" % key, ("burst", key), NOTICE)
     for key in ["Down", "F4", "F1", "q", "Return"]] + [
    ("the screen as it was at 80 x 25", ("resize", 80, 25), MAIN + [(9, 14, GREY, True)]),
]


# Stock xterm's Meta sets the eighth bit of the key; while vemo runs Meta
# sends Escape first, so Alt+Backspace undoes. Every way out gives the
# terminal its own setting back: Alt+x typed in the shell afterwards comes
# with the eighth bit again (0xF8, in UTF-8), not as Escape x.
ALT_BACKSPACE = [
    ("entry 1 cleared", "F4", [(8, 14, GREY, False)]),
    ("Alt+Backspace undoes the clear", "alt+BackSpace", [(8, 14, GREY, True)]),
]
# After vemo: the shell reads two raw bytes and writes them out in hex.
READ_TWO_KEY_BYTES = ("stty raw -echo; : > ready; head -c 2 | od -An -tx1 > keys; "
                      "exec sleep 300")
WAYS_OUT = [("Escape", None), ("a stop signal", signal.SIGTERM), ("a crash", signal.SIGQUIT)]


class TerminalTest:
    """The scenarios, run in the terminal self.kind (a subclass per terminal)."""
    kind = None

    def setUp(self):
        missing = xt.missing_programs(["Xvfb", "xdotool", self.kind.name])
        if missing:
            self.skipTest("not installed: " + " ".join(missing))
        if not os.access(xt.VEMO, os.X_OK):
            self.fail("VEMO_BIN (%r) is not a program" % xt.VEMO)
        self.display = xt.Display()
        self.addCleanup(self.display.close)

    def start(self, entries=ENTRIES, title=TITLE, **kw):
        term = xt.Terminal(self.display, self.kind, entries, **kw)
        self.addCleanup(term.close)
        term.focus()
        term.wait_screen(title, "title screen")
        term.key("space")
        term.wait_screen(MAIN, "main screen")
        return term

    def play(self, term, steps):
        for what, action, cells in steps:
            if isinstance(action, str):
                term.key(action)
            else:
                getattr(term, action[0])(*action[1:])
            term.wait_screen(cells, what)

    def quit_and_check(self, term, entries):
        term.key("Escape")
        self.assertEqual(term.wait_exit(), 0)
        self.assertEqual(term.data(), xt.data_file(entries))

    def test_screens_and_keys(self):
        """Title, main screen and help in their colours; F1, F2, F4, the
        arrows, Shift+F1 and Shift+F2, typing e acute; Escape saves, also
        from inside the help window."""
        term = self.start()
        self.play(term, SCREENS_AND_KEYS)
        self.quit_and_check(term, SCREENS_AND_KEYS_FILE)

    def test_keys_pressed_in_one_go(self):
        term = self.start()
        self.play(term, BURST)
        self.quit_and_check(term, BURST_FILE)

    def test_closing_the_terminal_saves(self):
        """The hangup from a terminal that goes away saves as Escape does."""
        term = self.start()
        self.play(term, [("entry 1 cleared", "F4", [(8, 14, GREY, False)])])
        term.close_terminal()
        self.assertEqual(term.data(), xt.data_file([b""] + ENTRIES[1:]))

    def test_resizing_and_leaving(self):
        term = self.start(shell_before="printf 'LINE%s\\n' 1 2 3 4 5;",
                          shell_after="echo END; exec sleep 300")
        self.play(term, RESIZE)
        term.key("Escape")
        term.wait_screen(SHELL_LINES, "the shell's lines back")
        self.assertEqual(term.data(), xt.data_file(ENTRIES))

    def test_keys_at_the_too_small_notice_do_nothing(self):
        term = self.start()
        self.play(term, TOO_SMALL)
        self.quit_and_check(term, ENTRIES)

    def test_keypad_arrows_and_enter(self):
        term = self.start()
        self.play(term, KEYPAD)
        self.quit_and_check(term, KEYPAD_FILE)

    def clicks_and_the_wheel(self):
        term = self.start()
        self.play(term, MOUSE)
        self.quit_and_check(term, MOUSE_FILE)

    def meta_as_escape_and_back_on_every_way_out(self):
        for way_out, sig in WAYS_OUT:
            with self.subTest(way_out=way_out):
                term = self.start(shell_after=READ_TWO_KEY_BYTES)
                self.play(term, ALT_BACKSPACE)
                if sig is None:
                    term.key("Escape")
                else:
                    os.kill(term.vemo_pid(), sig)
                self.assertTrue(xt.wait_for_file(term.path("ready")), "the shell never came back")
                term.key("alt+x")
                self.assertTrue(xt.wait_for_file(term.path("keys"), non_empty=True))
                with open(term.path("keys")) as f:
                    self.assertEqual(f.read().split(), ["c3", "b8"])
                if sig != signal.SIGQUIT:
                    self.assertEqual(term.data(), xt.data_file(ENTRIES))
                term.close()

    def typing_in_the_c_locale(self):
        term = self.start(lang="C", title=TITLE_ASCII)
        self.play(term, C_LOCALE_TYPING)
        self.quit_and_check(term, C_LOCALE_TYPING_FILE)


# Tests that fail until the key handling they check is in, by terminal;
# an entry that starts to pass fails the run, so take it out then.
# VEMO_WAITING=run runs them as plain tests, to see how they fail.
ALL = list(TERMINALS)
WAITING = []  # (test, what it waits for, the terminals it fails in until then)


def waiting(scenario, waits_for):
    def test(self):
        scenario(self)
    test.__doc__ = "Waits for: " + waits_for
    return unittest.expectedFailure(test)


def terminal_class(kind):
    methods = {"kind": kind}
    for scenario in kind.extra:
        methods["test_" + scenario] = getattr(TerminalTest, scenario)
    for test, waits_for, names in WAITING:
        if kind.name in names and os.environ.get("VEMO_WAITING") != "run":
            methods[test] = waiting(methods.get(test) or getattr(TerminalTest, test), waits_for)
    return type(kind.name.capitalize(), (TerminalTest, unittest.TestCase), methods)


for _kind in TERMINALS.values():
    globals()[_kind.name.capitalize()] = terminal_class(_kind)
del _kind

if __name__ == "__main__":
    unittest.main()
