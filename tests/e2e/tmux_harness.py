"""Runs the real vemo binary inside a private tmux server and reads its screen.

Each Session is a pane of tests/support/tmux_pane.py (a server of its own,
no user configuration), runs vemo through a small shell wrapper in a work
directory of its own, and ends the server when done. The wrapper records `stty -g` before
vemo starts and after it ends, and vemo's exit status, so a test can check
that every way out puts the terminal back.
"""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from sgr_capture import Cell, parse_capture  # noqa: E402
from tmux_pane import TMUX, TmuxPane  # noqa: E402

VEMO = os.environ.get("VEMO_BIN", "")

CR_LF = b"\r\n"


def data_file(entries):
    """The thirteen-line data file for the given entries (bytes)."""
    lines = list(entries) + [b""] * (13 - len(entries))
    return b"".join(line + CR_LF for line in lines)


class Session(TmuxPane):
    """One private tmux server with vemo running in one pane."""

    def __init__(self, width=80, height=25, term="tmux-256color", env=None,
                 entries=None, lang="C.UTF-8", args=(), prepare=None):
        self.dir = tempfile.mkdtemp(prefix="vemo-e2e-")
        if entries is not None:
            with open(self.path("VEMO.DAT"), "wb") as f:
                f.write(data_file(entries))
        if prepare is not None:  # more files in the work directory before vemo starts
            prepare(self.dir)
        here = os.path.dirname(os.path.abspath(__file__))
        variables = {"TERM": term, "LANG": lang, "LC_ALL": lang,
                     "LSAN_OPTIONS": "suppressions=" + os.path.join(here, "lsan.supp")}
        variables.update(env or {})
        exports = " ".join("%s=%s" % (k, _quote(v)) for k, v in variables.items())
        unset = "unset COLORTERM NO_COLOR ESCDELAY;"
        # Job control (set -m) gives vemo a process group of its own, as a
        # login shell would, so SIGTSTP can stop it; a stopped vemo has its
        # modes recorded and is brought back with fg.
        script = ("cd %s; %s export %s; set -m; stty -g > stty.before; %s; st=$?; "
                  "while [ $st -eq 148 ]; do stty -g > stty.suspended; fg >/dev/null; st=$?; done; "
                  "echo $st > status; stty -g > stty.after; exec sleep 600"
                  % (_quote(self.dir), unset, exports,
                     " ".join(_quote(a) for a in (VEMO,) + tuple(args))))
        super().__init__("bash -c " + _quote(script), width=width, height=height, name="vemo-e2e")

    def path(self, name):
        return os.path.join(self.dir, name)

    def close(self):
        super().close()
        shutil.rmtree(self.dir, ignore_errors=True)

    # --- driving ----------------------------------------------------------
    def vemo_pid(self):
        shell = self.pane_pid()
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open("/proc/%s/stat" % entry) as f:
                        fields = f.read().rsplit(")", 1)[1].split()
                except OSError:
                    continue
                if int(fields[1]) == shell:
                    return int(entry)
        return None

    def kill(self, sig):
        os.kill(self.vemo_pid(), sig)

    # --- reading ----------------------------------------------------------
    def screen(self):
        return parse_capture(self.capture())

    def row_text(self, row):
        """Screen row, 1-based, as text."""
        cells = self.screen()[row - 1]
        return "".join(c.ch for c in cells)

    def cell(self, row, col):
        """The cell at 1-based (row, col) of the pane."""
        rows = self.screen()
        line = rows[row - 1] if row - 1 < len(rows) else []
        return line[col - 1] if col - 1 < len(line) else Cell(" ")

    def wait_exit(self, timeout=15.0):
        self.wait_for(lambda: os.path.exists(self.path("stty.after")) and
                      os.path.getsize(self.path("stty.after")) > 0, "vemo to exit", timeout)
        with open(self.path("status")) as f:
            return int(f.read().strip())

    def stty(self, which):
        with open(self.path("stty." + which)) as f:
            return f.read().strip()

    def data(self):
        with open(self.path("VEMO.DAT"), "rb") as f:
            return f.read()

    def alternate_screen(self):
        return self.tmux("display-message", "-p", "#{alternate_on}").strip() == "1"

    def terminal_modes(self):
        """The pane's modes that a program can leave wrong, by name."""
        names = ("alternate_on", "cursor_flag", "keypad_cursor_flag", "keypad_flag")
        values = self.tmux("display-message", "-p",
                           " ".join("#{%s}" % name for name in names)).split()
        return dict(zip(names, values))


def _quote(s):
    return "'" + s.replace("'", "'\\''") + "'"


class E2ETest(unittest.TestCase):
    def setUp(self):
        if not TMUX:
            self.fail("tmux is not installed (tools/setup.sh installs it)")
        if not VEMO or not os.access(VEMO, os.X_OK):
            self.fail("VEMO_BIN does not name the vemo binary: %r" % VEMO)

    def start(self, **kw):
        session = Session(**kw)
        self.addCleanup(session.close)
        return session

    def past_title(self, s):
        """Waits for the title screen and leaves it with a key."""
        s.wait_text("Press any key")
        s.send("Enter")
        s.wait_text(" 1:")

    def assert_restored(self, s):
        self.assertEqual(s.stty("before"), s.stty("after"))
        self.assertEqual(s.terminal_modes(), RESTORED_MODES)


TITLE = "Press any key to continue"
# A pane as a shell leaves it: the normal screen, the cursor shown, the
# cursor and keypad keys in their normal modes.
RESTORED_MODES = {"alternate_on": "0", "cursor_flag": "1",
                  "keypad_cursor_flag": "0", "keypad_flag": "0"}
