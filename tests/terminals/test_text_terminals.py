"""vemo behind a layer between it and the graphical terminal: GNU screen
(as TERM=screen and as TERM=screen-256color), ssh and mosh over a slow,
bursty link (slow_link.py). The terminal the user looks at is xterm on a
private X server, as in test_terminals.py: keys go in through xdotool, the
screen is read back from the X framebuffer, so each check sees what the
layer made of vemo's output.

Each layer is started once and runs one script of keys: the title, the
main screen, help, F1 with a typed e acute, Enter and keypad Enter, the
arrows and keypad arrows, F3 into a file, F4, undo and redo, a click and the
wheel, a burst of Down Down Down F4, Escape; then the data file and the
page printed, and the terminal after vemo: the shell's lines kept, the
cursor shown, a click typing nothing.

    VEMO_BIN=build/release/vemo python3 -m unittest -v test_text_terminals.Screen
"""
import fcntl
import os
import shutil
import signal
import struct
import tempfile
import termios
import time
import unittest

import slow_link
import test_terminals as tt
import x_terminals as xt
from test_terminals import (BLACK, GREY, HELP, MAIN, NO_HELP, TITLE, editing, mark_at,
                            pointer_at, stored)

ENTRIES = tt.ENTRIES  # alpha bravo charlie delta echo
CLEARED = (9, 14, GREY, False)  # entry 2's text gone
KEPT = (9, 14, GREY, True)

# The one script: (what is waited for, the input, the cells to wait for).
# Up to the burst; then the way to entry 1, and BURST.
SCRIPT = [
    ("help window", "F2", HELP),
    ("help window closed", "space", NO_HELP),
    ("pointer on entry 2", "Down", pointer_at(9, 8)),
    ("entry 2 cleared", "F4", [CLEARED]),
    ("Ctrl+Z undoes the clear", "ctrl+z", [KEPT] + pointer_at(9, 8)),
    ("Ctrl+Y clears it again", "ctrl+y", [CLEARED]),
    ("Ctrl+Z undoes it again", "ctrl+z", [KEPT]),
    ("pointer on entry 3", "KP_Down", pointer_at(10, 9)),
    ("entry 3 in edit", "F1", editing(10)),
    ("e acute typed", ("type", "\u00e9"), mark_at(10, 22)),
    ("keypad Enter stores entry 3", "KP_Enter", stored(10)),
    ("pointer on entry 2", "KP_Up", pointer_at(9, 10)),
    ("pointer on entry 3", "Down", pointer_at(10, 9)),
    ("pointer on entry 2", "Up", pointer_at(9, 10)),
    ("entry 2 in edit", "F1", editing(9)),
    ("z typed", ("type", "z"), mark_at(9, 20)),
    ("Enter stores entry 2", "Return", stored(9)),
    ("F3 prints, the screen stays", ("print_page",), MAIN[:3] + pointer_at(9, 10)),
]
BURST = [
    ("three Downs, then F4 on entry 4", ("burst", "Down", "Down", "Down", "F4"),
     pointer_at(11, 8) + [(11, 14, GREY, False)]),
]
# Where the layer passes the mouse on: a click moves the pointer, the wheel
# moves it as Up and Down do. Elsewhere Up does it.
MOUSE_TO_ENTRY_1 = [
    ("a click on entry 1's row", ("click", 8, 30), pointer_at(8, 9)),
    ("the wheel down", ("click", 8, 30, 5), pointer_at(9, 8)),
    ("the wheel up", ("click", 9, 30, 4), pointer_at(8, 9)),
]
UP_TO_ENTRY_1 = [("pointer on entry 1", "Up", pointer_at(8, 9))]
SCRIPT_FILE = [b"alpha", b"bravoz", b"charlie" + tt.E_ACUTE, b"", b"echo"]
PAGE_LINES = [b" 1. alpha\r\n", b" 2. bravoz\r\n", b" 3. charlie" + tt.E_ACUTE + b"\r\n"]

SHELL_BEFORE = "printf 'LINE%s\\n' 1 2 3 4 5;"
SHELL_AFTER = "echo END; exec cat"
SHELL_LINES = tt.SHELL_LINES  # LINE1 .. LINE5 and END at the left of rows 1 to 6
# After a click and a typed x on the line below END: the x alone, and the
# cursor a light grey block right after it (a cursor left hidden shows
# black; a click still reported would have put its bytes before the x).
def after_click(row):
    return [(row, 1, BLACK, True), (row, 2, GREY, False), (row, 3, BLACK, False)]


class LayerTerminal(xt.Terminal):
    """A Terminal whose key bursts may cross a slow link."""

    def burst(self, *names):
        """As Terminal.burst: vemo is stopped while the keys are typed, and
        goes on once they all wait in its input queue. Across the link the
        keys come in spread over up to the link's jitter, so the queue has
        to stay put for longer than that before they count as all there."""
        pid = self.vemo_pid()
        with open("/proc/%d/fd/0" % pid, "rb", buffering=0,
                  opener=lambda p, f: os.open(p, f | os.O_NOCTTY | os.O_NONBLOCK)) as tty:
            def waiting():
                return struct.unpack("i", fcntl.ioctl(tty, termios.FIONREAD, b"\0" * 4))[0]
            os.kill(pid, signal.SIGSTOP)
            try:
                self.display.xdotool("key", "--clearmodifiers", "--delay", "0", *names)
                quiet = 2 * (slow_link.DELAY_MS + slow_link.JITTER_MS) / 1000
                deadline = time.monotonic() + 10
                seen, since = -1, time.monotonic()
                while time.monotonic() < deadline:
                    now = waiting()
                    if now != seen:
                        seen, since = now, time.monotonic()
                    elif now >= len(names) and time.monotonic() - since > quiet:
                        break
                    time.sleep(0.02)
            finally:
                os.kill(pid, signal.SIGCONT)
            deadline = time.monotonic() + 5
            while waiting() and time.monotonic() < deadline:
                time.sleep(0.02)

    def print_page(self):
        self.key("F3")
        path = self.path("printed.txt")
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            if os.path.exists(path) and self.page().endswith(b"\x0c\r\n"):
                return
            time.sleep(0.05)
        raise AssertionError("%s: F3 printed no page into %s" % (self.kind.name, path))

    def page(self):
        with open(self.path("printed.txt"), "rb") as f:
            return f.read()


class LayerTest:
    """The script, run in the layer that setUp() makes into self.kind."""
    shell_lines = SHELL_LINES

    def setUp(self):
        missing = xt.missing_programs(["Xvfb", "xdotool", "xterm"] + self.programs)
        if missing:
            self.skipTest("not installed: " + " ".join(missing))
        if not os.access(xt.VEMO, os.X_OK):
            self.fail("VEMO_BIN (%r) is not a program" % xt.VEMO)
        self.dir = tempfile.mkdtemp(prefix="vemo-layer-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        self.kind = self.layer()
        self.display = xt.Display()
        self.addCleanup(self.display.close)

    def test_one_script_of_keys(self):
        term = LayerTerminal(self.display, self.kind, ENTRIES, shell_before=SHELL_BEFORE,
                             shell_after=SHELL_AFTER, env={"VEMO_PRINTER": "file:printed.txt"})
        self.addCleanup(term.close)
        term.focus()
        term.wait_screen(TITLE, "title screen", timeout=30)
        term.key("space")
        term.wait_screen(MAIN, "main screen")
        self.check_main_screen(term)
        to_entry_1 = MOUSE_TO_ENTRY_1 if self.mouse else UP_TO_ENTRY_1
        for what, action, cells in SCRIPT + to_entry_1 + BURST:
            if isinstance(action, str):
                term.key(action)
            else:
                getattr(term, action[0])(*action[1:])
            term.wait_screen(cells, what)
        page = term.page()
        for line in PAGE_LINES:
            self.assertIn(line, page)
        term.key("Escape")
        term.wait_screen(self.shell_lines, "the shell's lines back")
        self.assertEqual(term.data(), xt.data_file(SCRIPT_FILE))
        with open(os.path.join(term.dir, "status")) as f:
            self.assertEqual(f.read().strip(), "0")
        term.click(12, 30)
        term.key("x")
        term.wait_screen(after_click(len(self.shell_lines) + 1),
                         "x alone after a click, the cursor after it")

    def check_main_screen(self, term):
        """Hook: what the layer itself holds of the main screen."""


def xterm_running(command_of):
    """A terminal kind: xterm running command_of(vemo's shell command line)."""
    def argv(title, command, home):
        return tt.xterm(title, command_of(command[-1]), home)
    return argv


class Screen(LayerTest, unittest.TestCase):
    """GNU screen with TERM=screen: 8 colours and bold for bright ones, and
    no mouse (screen holds a lone Escape back while mouse reports are on)."""
    mouse = False
    programs = ["screen"]
    term = "screen"

    def layer(self):
        self.sockets = os.path.join(self.dir, "sockets")
        os.mkdir(self.sockets, 0o700)
        self.session = "vemo-%d" % os.getpid()
        rc = os.path.join(self.dir, "screenrc")
        with open(rc, "w") as f:
            f.write("startup_message off\nvbell off\naltscreen on\ndefutf8 on\n"
                    "term %s\n" % self.term)

        # screen keeps its session when xterm closes (detached): it goes
        # with the test.
        self.addCleanup(xt.subprocess.run, ["screen", "-S", self.session, "-X", "quit"],
                        env=dict(os.environ, SCREENDIR=self.sockets), capture_output=True,
                        timeout=10)

        def command_of(script):
            return ["screen", "-c", rc, "-S", self.session, "/bin/sh", "-c", script]
        return tt.Kind(self.term, xterm_running(command_of), {"SCREENDIR": self.sockets})

    def check_main_screen(self, term):
        """screen's own copy of the window holds the menu and the entries
        where xterm shows them. (Its hardcopy keeps only the low byte of a
        glyph beyond Latin-1, so the frames are checked on the pixels.)"""
        copy = os.path.join(self.dir, "hardcopy")
        env = dict(os.environ, SCREENDIR=self.sockets)
        xt.subprocess.run(["screen", "-S", self.session, "-X", "hardcopy", copy], env=env,
                          check=True, timeout=10)
        deadline = time.monotonic() + 5
        while not os.path.exists(copy) and time.monotonic() < deadline:
            time.sleep(0.05)
        with open(copy, encoding="latin-1") as f:
            lines = f.read().split("\n")
        self.assertEqual(lines[2][8:71],
                         "<F1> Edit   <F2> Help    <F3> Print    <F4> Clear    <ESC> Quit")
        self.assertEqual([line[7:20] for line in lines[7:10]],
                         ["-> 1: alpha  ", "   2: bravo  ", "   3: charlie"])


class Screen256(Screen):
    """GNU screen with TERM=screen-256color: the 16 ANSI colours."""
    term = "screen-256color"


class Ssh(LayerTest, unittest.TestCase):
    """ssh to an sshd of our own across the slow link."""
    mouse = True
    programs = ["ssh"]

    def setUp(self):
        reason = slow_link.missing()
        if reason:
            self.skipTest(reason)
        super().setUp()

    def test_the_terminal_closing_saves(self):
        """xterm closed: the client (ssh, or mosh-client) ends the session,
        the server hangs its terminal up, and vemo on the far side saves as
        at Escape."""
        term = LayerTerminal(self.display, self.kind, ENTRIES)
        self.addCleanup(term.close)
        term.focus()
        term.wait_screen(TITLE, "title screen", timeout=30)
        term.key("space")
        term.wait_screen(MAIN, "main screen")
        term.key("F4")
        term.wait_screen([(8, 14, GREY, False)], "entry 1 cleared")
        term.close_terminal()
        self.assertEqual(term.data(), xt.data_file([b""] + ENTRIES[1:]))

    def layer(self):
        self.link = slow_link.SlowLink()
        self.addCleanup(self.link.close)
        # The link must really be slow: a TCP handshake crosses it twice.
        least = 2 * (slow_link.DELAY_MS - slow_link.JITTER_MS) / 1000
        self.assertGreater(self.link.round_trip(), least)
        return tt.Kind("ssh", xterm_running(lambda script: self.link.ssh_argv(
            "export LANG=C.UTF-8 LC_ALL=C.UTF-8 VEMO_PRINTER=file:printed.txt; " + script)))



class Mosh(Ssh):
    """mosh across the same link: mosh-server started through the sshd,
    the keys and the screen on mosh's own UDP protocol."""
    programs = ["ssh", "mosh", "mosh-server", "mosh-client"]
    # mosh's terminal has no alternate screen: the shell's lines from
    # before vemo are gone, and END is on the top line.
    shell_lines = [(1, 1, BLACK, True)]

    def layer(self):
        super().layer()

        def command_of(script):
            remote = ("export LANG=C.UTF-8 LC_ALL=C.UTF-8 VEMO_PRINTER=file:printed.txt; "
                      + script)
            return self.link.client(["mosh", "--ssh=" + self.link.ssh_command(),
                                     "vemo-server", "--", "/bin/sh", "-c", remote])
        return tt.Kind("mosh", xterm_running(command_of))


if __name__ == "__main__":
    unittest.main()
