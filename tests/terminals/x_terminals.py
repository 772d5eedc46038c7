"""Runs vemo in real graphical terminals on a private X server.

A Display is one Xvfb of our own, on a display number that Xvfb picks
(-displayfd), whose screen memory it keeps in a file (-fbdir): a screenshot
is a read of that file, so polling the screen costs no extra process. A
Terminal is one terminal emulator in that display, started with a fixed
font, size, palette and no user configuration, running vemo in a work
directory of its own. Keys go in through xdotool (the XTEST extension, as
from a real keyboard), the cells are read back from the screenshot, and
every process started here is ended by its own id.

A Terminal asks its display for the keys, clicks and screenshots, so that
it runs just as well on the Wayland compositor of wayland_display.py.

The 16 colours of each terminal are set to the VGA values, so a cell's
background reads back as the exact colour vemo meant, whether it sent an
ANSI colour number or direct RGB.
"""
import fcntl
import os
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import time
from collections import Counter

from screenshots import Screenshot, colour_box

VEMO = os.environ.get("VEMO_BIN", "")
SHOTS = os.environ.get("VEMO_SHOTS", "")  # a directory: keep each screen waited for
CR_LF = b"\r\n"
COLUMNS, ROWS = 80, 25

VGA = [(0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
       (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
       (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
       (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF)]
# PC colour n is ANSI colour ANSI_OF_PC[n]: the two orders differ in red and blue.
ANSI_OF_PC = [0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15]


def hex_rgb(rgb):
    return "#%02x%02x%02x" % rgb


def ansi_palette():
    """The 16 ANSI colours as hex strings, each the VGA colour it shows."""
    palette = [None] * 16
    for pc, ansi in enumerate(ANSI_OF_PC):
        palette[ansi] = hex_rgb(VGA[pc])
    return palette


def data_file(entries):
    lines = list(entries) + [b""] * (13 - len(entries))
    return b"".join(line + CR_LF for line in lines)


def missing_programs(names):
    return [n for n in names if shutil.which(n) is None]


class Display:
    """A private Xvfb, ended by its process id."""
    provides = ("DISPLAY",)  # the variable that names it to its programs

    def __init__(self, width=1024, height=768):
        self.dir = tempfile.mkdtemp(prefix="vemo-xvfb-")
        read_end, write_end = os.pipe()
        self.log = open(os.path.join(self.dir, "xvfb.log"), "wb")
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (width, height),
             "-fbdir", self.dir, "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            if select.select([read_end], [], [], 0.5)[0]:
                chunk = os.read(read_end, 16)
                if not chunk:
                    break
                number += chunk
        os.close(read_end)
        if not number.strip():
            self.close()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number.decode().strip()
        self.frame_file = os.path.join(self.dir, "Xvfb_screen0")
        # A keyboard with e acute on a key of its own (French Canadian, the
        # letters as on a US one): xdotool types a character missing from
        # the keyboard by remapping a key for a moment, and a terminal
        # that looks the key up after the remap is undone gets another one.
        subprocess.run(["setxkbmap", "-display", self.name, "-layout", "ca"],
                       check=True, stdout=self.log, stderr=self.log, timeout=30)

    def screenshot(self):
        with open(self.frame_file, "rb") as f:
            return Screenshot(f.read())

    def launch(self, argv):
        """The command line that runs argv on this display."""
        return argv

    def own(self, path):
        """Gives the directory to the user that the terminal runs as."""

    def cannot_run(self, program):
        """Why the terminal's user cannot run program, or None."""
        return None

    def find_window(self, title, proc, what, timeout=30.0):
        """The id of the visible window named title, which proc opens."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if proc.poll() is not None:
                raise RuntimeError("%s ended at start-up" % what)
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title],
                                   env=self.env(), capture_output=True, text=True)
            ids = found.stdout.split()
            if ids:
                return ids[0]
            time.sleep(0.1)
        raise RuntimeError("no %s window within %.0f s" % (what, timeout))

    def geometry(self, window):
        shell = self.xdotool("getwindowgeometry", "--shell", window)
        g = dict(line.split("=", 1) for line in shell.split())
        return tuple(int(g[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def window_size(self, window):
        return self.geometry(window)[2:]

    def resize(self, window, width, height):
        self.xdotool("windowsize", window, width, height)

    def focus(self, window):
        self.xdotool("windowfocus", "--sync", window)

    def press(self, names, delay=None):
        """Presses the keys one after the other (xdotool key names);
        delay is the pause between them in milliseconds."""
        args = ["key", "--clearmodifiers"] + (["--delay", delay] if delay is not None else [])
        self.xdotool(*(args + list(names)))

    def type(self, text):
        self.xdotool("type", "--delay", "30", text)

    def click(self, x, y, button):
        self.xdotool("mousemove", x, y, "click", button)

    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env(),
                              check=True, capture_output=True, text=True, timeout=30).stdout

    def env(self, extra=None):
        env = dict(os.environ, DISPLAY=self.name)
        env.update(extra or {})
        return env

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)


class Terminal:
    """One terminal emulator on a Display, running vemo in a fresh directory.

    kind is an entry of the terminal table (test_terminals.py): a name, the
    programs it needs, the extra environment, and argv(title, command, home)
    giving the command line that opens an 80 x 25 window at the top-left
    corner with no padding, so that cell (row, col) starts at pixel
    ((col - 1) * cell width, (row - 1) * cell height) of the window.
    """

    def __init__(self, display, kind, entries, lang="C.UTF-8", env=None, command=None,
                 shell_before="", shell_after="", measure=True):
        self.display = display
        self.kind = kind
        self.dir = tempfile.mkdtemp(prefix="vemo-term-")
        self.home = os.path.join(self.dir, "home")
        self.work = os.path.join(self.dir, "work")
        os.makedirs(self.home)
        os.makedirs(self.work)
        with open(self.path("VEMO.DAT"), "wb") as f:
            f.write(data_file(entries))
        self.title = "vemo-%s-%d-%d" % (kind.name, os.getpid(), time.monotonic_ns())
        # The shell between the terminal and vemo records vemo's status;
        # shell_before and shell_after are commands it runs around vemo.
        script = "cd %s && %s %s; echo $? > %s; %s" % (
            quote(self.work), shell_before, quote(VEMO),
            quote(os.path.join(self.dir, "status")), shell_after)
        command = command or ["/bin/sh", "-c", script]
        variables = {"HOME": self.home, "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
                     "LANG": lang, "LC_ALL": lang, "VEMO_PRINTER": "none"}
        variables.update(kind.env)
        variables.update(env or {})
        environment = display.env(variables)
        for name in ("COLORTERM", "NO_COLOR", "ESCDELAY", "TERM", "XENVIRONMENT",
                     "XAPPLRESDIR", "TMUX", "WAYLAND_DISPLAY"):
            if name not in display.provides:
                environment.pop(name, None)
        argv = display.launch(kind.argv(self.title, command, self.home))
        display.own(self.dir)
        self.log = open(os.path.join(self.dir, "terminal.log"), "wb")
        self.proc = subprocess.Popen(argv,
                                     cwd=self.work, env=environment, stdin=subprocess.DEVNULL,
                                     stdout=self.log, stderr=self.log, start_new_session=True)
        self.left = self.top = self.cell_width = self.cell_height = 0
        self.columns, self.rows = COLUMNS, ROWS  # the window's size in cells
        self.shots = 0
        try:
            self.window = display.find_window(self.title, self.proc, kind.name)
            if not measure:
                pass  # a window that shows no vemo, whose cells are not looked at
            elif getattr(kind, "measure_on_screen", False):
                self._measure_on_screen()
            else:
                self._measure()
        except RuntimeError as e:
            log = self.log_text()
            self.close()
            raise RuntimeError("%s: %s" % (e, log)) from e
        except BaseException:
            self.close()
            raise

    # --- the window -----------------------------------------------------
    def _measure(self, timeout=15.0):
        """The window's place, and its cell size from its size in pixels
        over 80 x 25 cells. A terminal may size its window in steps after
        mapping it, so this waits for a size of whole cells."""
        deadline = time.monotonic() + timeout
        while True:
            x, y, w, h = self.display.geometry(self.window)
            cw, ch = w // COLUMNS, h // ROWS
            # A pixel or two left over stays at the right and bottom edge.
            if cw and ch and w - COLUMNS * cw <= 2 and h - ROWS * ch <= 2:
                self.left, self.top, self.cell_width, self.cell_height = x, y, cw, ch
                return
            if time.monotonic() > deadline:
                raise AssertionError("%s window is %dx%d, not 80 x 25 whole cells"
                                     % (self.kind.name, w, h))
            time.sleep(0.1)

    def _measure_on_screen(self, timeout=30.0):
        """The place and cell size of vemo's 80 x 25 screen, from the blue
        box that its title screen fills: for a terminal whose window holds
        more than the cells (a menu bar, a margin) or that fills a whole
        output, where vemo centres its screen."""
        deadline = time.monotonic() + timeout
        found = None
        while True:
            shot = self.display.screenshot()
            box = colour_box(shot, VGA[1])
            if box:
                left, top, right, bottom = box
                width, height = right - left + 1, bottom - top + 1
                if width % COLUMNS == 0 and height % ROWS == 0:
                    # The same box twice: the window is done resizing.
                    if box == found:
                        self.left, self.top = left, top
                        self.cell_width, self.cell_height = width // COLUMNS, height // ROWS
                        return
                    found = box
            if time.monotonic() > deadline or self.proc.poll() is not None:
                png = os.path.join(tempfile.gettempdir(), self.title + ".png")
                shot.save_png(png)
                raise AssertionError("%s: no title screen of 80 x 25 whole cells (blue box %s,"
                                     " screen in %s)" % (self.kind.name, box, png))
            time.sleep(0.2)

    def resize(self, columns, rows):
        """Sets the window to columns x rows cells, keeping what the window
        holds beside the cells (a menu bar, a margin)."""
        width, height = self.display.window_size(self.window)
        self.display.resize(self.window,
                            width + (columns - self.columns) * self.cell_width,
                            height + (rows - self.rows) * self.cell_height)
        self.columns, self.rows = columns, rows

    def focus(self):
        self.display.focus(self.window)

    # --- input ----------------------------------------------------------
    def key(self, *names):
        """Presses the keys one after the other (xdotool key names)."""
        self.display.press(names)

    def burst(self, *names):
        """Presses the keys so that vemo reads them all at once, as from a
        paste or a slow link: vemo is stopped while the terminal writes
        them, and goes on once they wait in the terminal's input queue.
        Returns when vemo has read them."""
        pid = self.vemo_pid()
        with open("/proc/%d/fd/0" % pid, "rb", buffering=0,
                  opener=lambda p, f: os.open(p, f | os.O_NOCTTY | os.O_NONBLOCK)) as tty:
            def waiting():
                return struct.unpack("i", fcntl.ioctl(tty, termios.FIONREAD, b"\0" * 4))[0]
            os.kill(pid, signal.SIGSTOP)
            try:
                self.display.press(names, delay=0)
                # Each key is at least one byte; the count staying put for
                # a while says the terminal has written them all.
                deadline = time.monotonic() + 5
                seen, still = -1, 0
                while still < 5 and time.monotonic() < deadline:
                    now = waiting()
                    still = still + 1 if now == seen and now >= len(names) else 0
                    seen = now
                    time.sleep(0.02)
            finally:
                os.kill(pid, signal.SIGCONT)
            deadline = time.monotonic() + 5
            while waiting() and time.monotonic() < deadline:
                time.sleep(0.02)

    def vemo_pid(self):
        """The vemo running in this terminal's work directory. Compared as
        files, not names: a vemo started through ssh runs in a mount
        namespace of its own, whose names need not read as ours do (in a
        chroot they are the host's)."""
        def same_file(a, b):
            return (a.st_dev, a.st_ino) == (b.st_dev, b.st_ino)
        work, binary = os.stat(self.work), os.stat(VEMO)
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                if (same_file(os.stat("/proc/%s/cwd" % entry), work)
                        and same_file(os.stat("/proc/%s/exe" % entry), binary)):
                    return int(entry)
            except OSError:
                continue
        raise AssertionError("%s: vemo is not running" % self.kind.name)

    def type(self, text):
        self.display.type(text)

    def click(self, row, col, button=1):
        """A mouse click in the middle of the cell (row, col from 1); buttons
        4 and 5 are the wheel, up and down."""
        x = self.left + (col - 1) * self.cell_width + self.cell_width // 2
        y = self.top + (row - 1) * self.cell_height + self.cell_height // 2
        self.display.click(x, y, button)

    # --- the screen -----------------------------------------------------
    def cell_pixels(self, shot, row, col):
        """Counts of the colours of the cell's pixels (row, col from 1)."""
        x0 = self.left + (col - 1) * self.cell_width
        y0 = self.top + (row - 1) * self.cell_height
        return Counter(shot.pixel(x, y) for y in range(y0, y0 + self.cell_height)
                       for x in range(x0, x0 + self.cell_width))

    def cell(self, shot, row, col):
        """(colour most of the cell has, whether anything is drawn on it)."""
        counts = self.cell_pixels(shot, row, col)
        main, _ = counts.most_common(1)[0]
        # A glyph is a few clearly different pixels at least; a faint one
        # or two are the smoothed edge of the glyph next door.
        ink = sum(n for c, n in counts.items() if far(c, main, 48)) >= 3
        return main, ink

    def screenshot_png(self, name):
        """Saves the window's part of the screen; returns the path."""
        path = os.path.join(self.dir, name + ".png")
        self.display.screenshot().save_png(path, self.left + COLUMNS * self.cell_width,
                                           self.top + ROWS * self.cell_height)
        return path

    def wait_screen(self, checks, what, timeout=10.0):
        """Polls the screen until every check holds. checks is a list of
        (row, col, colour or None, ink or None): the colour most of the
        cell has and whether a glyph is drawn on it."""
        deadline = time.monotonic() + timeout
        while True:
            shot = self.display.screenshot()
            wrong = []
            for row, col, colour, ink in checks:
                main, has_ink = self.cell(shot, row, col)
                if colour is not None and far(main, colour, 3):
                    wrong.append("cell %d,%d is %s, not %s" % (row, col, hex_rgb(main),
                                                               hex_rgb(colour)))
                if ink is not None and has_ink != ink:
                    wrong.append("cell %d,%d %s" % (row, col, "is blank" if ink else "has a glyph"))
            if not wrong:
                if SHOTS:
                    self.shots += 1
                    shot.save_png(os.path.join(SHOTS, "%s-%02d-%s.png" % (
                        self.kind.name, self.shots, what.replace(" ", "-"))),
                        self.left + COLUMNS * self.cell_width, self.top + ROWS * self.cell_height)
                return
            if time.monotonic() > deadline or self.proc.poll() is not None:
                png = os.path.join(tempfile.gettempdir(), self.title + ".png")
                shot.save_png(png, self.left + COLUMNS * self.cell_width,
                              self.top + ROWS * self.cell_height)
                raise AssertionError("%s: no %s: %s (screen in %s)"
                                     % (self.kind.name, what, "; ".join(wrong), png))
            time.sleep(0.05)

    # --- the end --------------------------------------------------------
    def close_terminal(self, timeout=15.0):
        """Ends the terminal program, as when its window is closed, and
        waits for vemo to end."""
        vemo = self.vemo_pid()
        os.kill(self.proc.pid, signal.SIGTERM)
        deadline = time.monotonic() + timeout
        while running(vemo):
            if time.monotonic() > deadline:
                raise AssertionError("%s: vemo still running after its terminal closed"
                                     % self.kind.name)
            time.sleep(0.05)

    def wait_exit(self, timeout=15.0):
        """Waits for vemo and then its terminal to end; vemo's status."""
        status = os.path.join(self.dir, "status")
        deadline = time.monotonic() + timeout
        while not os.path.exists(status) and time.monotonic() < deadline:
            time.sleep(0.05)
        if not os.path.exists(status):
            raise AssertionError("%s: vemo still running after %.0f s" % (self.kind.name, timeout))
        try:
            self.proc.wait(max(1.0, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            pass  # a terminal that stays open is closed by close()
        with open(status) as f:
            return int(f.read().strip() or -1)

    def data(self):
        return self.data_of("VEMO.DAT")

    def data_of(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def wait_file(self, name, done, what, timeout=10.0):
        """Waits until the file name in the work directory exists and
        done(its bytes) holds; its bytes."""
        deadline = time.monotonic() + timeout
        data = None
        while True:
            if os.path.exists(self.path(name)):
                data = self.data_of(name)
                if done(data):
                    return data
            if time.monotonic() > deadline:
                raise AssertionError("%s: no %s in %s (%r)" % (self.kind.name, what, name, data))
            time.sleep(0.05)

    def status(self, timeout=15.0):
        """vemo's exit status, once it has ended."""
        status = self.wait_file("../status", lambda data: data.endswith(b"\n"),
                                "exit status", timeout)
        return int(status.strip() or -1)

    def path(self, name):
        return os.path.join(self.work, name)

    def log_text(self):
        self.log.flush()
        with open(os.path.join(self.dir, "terminal.log"), "rb") as f:
            return f.read().decode(errors="replace")[-2000:]

    def close(self):
        """Ends the terminal by its process group; vemo, in a session of its
        own on the terminal's pty, ends with the hangup, or is killed."""
        vemo = None
        if self.proc.poll() is None:
            try:
                vemo = self.vemo_pid()
            except AssertionError:
                pass
            try:
                os.killpg(self.proc.pid, signal.SIGTERM)
                self.proc.wait(10)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()
        if vemo is not None:
            deadline = time.monotonic() + 5
            while running(vemo) and time.monotonic() < deadline:
                time.sleep(0.05)
            if running(vemo):
                os.kill(vemo, signal.SIGKILL)
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def wait_for_file(path, non_empty=False, timeout=10.0):
    """True once the file exists (and has bytes, with non_empty)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if os.path.exists(path) and (not non_empty or os.path.getsize(path) > 0):
            return True
        time.sleep(0.05)
    return False


def running(pid):
    """Whether pid is alive (a zombie has no program any more)."""
    try:
        exe, binary = os.stat("/proc/%d/exe" % pid), os.stat(VEMO)
    except OSError:
        return False
    return (exe.st_dev, exe.st_ino) == (binary.st_dev, binary.st_ino)


def far(a, b, tolerance):
    return any(abs(x - y) > tolerance for x, y in zip(a, b))


def quote(s):
    return "'" + s.replace("'", "'\\''") + "'"
