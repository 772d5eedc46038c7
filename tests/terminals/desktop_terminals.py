"""GNOME Terminal and Konsole on a private X server, each with the session
it expects: a D-Bus session bus of its own (dbus-daemon on a socket in a
fresh directory), and for GNOME Terminal its server process, which opens
the windows that the gnome-terminal command asks for over that bus.

A Session is started before the terminal and ended after it, every process
by its own id. Its settings (font, VGA palette, no scroll bar, a steady
block cursor) are written into its private home: GNOME Terminal's through
GLib's key-file settings backend, Konsole's as a profile and colour scheme.
"""
import os
import select
import shutil
import subprocess
import tempfile
import time

from x_terminals import Display, ansi_palette

FONT = "DejaVu Sans Mono"
# The profile that GNOME Terminal makes when it finds none.
GNOME_PROFILE = "b1dcc9dd-5262-4d8d-a863-c897e6d979b9"
GNOME_SERVER = "/usr/libexec/gnome-terminal-server"
QUIET_DESKTOP = {"NO_AT_BRIDGE": "1", "GTK_A11Y": "none", "QT_ACCESSIBILITY": "0"}


class Session:
    """A private session bus, and the services a terminal kind needs."""

    def __init__(self, display, kind):
        self.dir = tempfile.mkdtemp(prefix="vemo-session-")
        self.home = os.path.join(self.dir, "home")
        self.runtime = os.path.join(self.dir, "runtime")
        os.makedirs(self.home)
        os.makedirs(self.runtime, mode=0o700)
        self.procs = []
        self.log = open(os.path.join(self.dir, "session.log"), "wb")
        self.env = {"HOME": self.home, "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
                    "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
                    "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
                    "XDG_RUNTIME_DIR": self.runtime}
        self.env.update(QUIET_DESKTOP)
        self.display = display
        try:
            self.env["DBUS_SESSION_BUS_ADDRESS"] = self._start_bus()
            kind.prepare(self)
        except BaseException:
            self.close()
            raise

    def _start_bus(self, timeout=20.0):
        read_end, write_end = os.pipe()
        self.start(["dbus-daemon", "--session", "--nofork", "--nosyslog",
                    "--address=unix:path=" + os.path.join(self.runtime, "bus"),
                    "--print-address=%d" % write_end], pass_fds=(write_end,))
        os.close(write_end)
        address = b""
        deadline = time.monotonic() + timeout
        while not address.endswith(b"\n") and time.monotonic() < deadline:
            if select.select([read_end], [], [], 0.5)[0]:
                chunk = os.read(read_end, 256)
                if not chunk:
                    break
                address += chunk
        os.close(read_end)
        if not address.strip():
            raise RuntimeError("dbus-daemon did not start: " + self.log_text())
        return address.decode().strip()

    def start(self, argv, **kw):
        proc = subprocess.Popen(argv, env=self.display.env(self.env), stdin=subprocess.DEVNULL,
                                stdout=self.log, stderr=self.log, cwd=self.home, **kw)
        self.procs.append(proc)
        return proc

    def wait_bus_name(self, name, proc, timeout=30.0):
        """Waits until a service has taken its name on the bus."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if proc.poll() is not None:
                raise RuntimeError("%s ended at start-up: %s" % (name, self.log_text()))
            owner = subprocess.run(
                ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                 "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name],
                env=self.display.env(self.env), capture_output=True, text=True, timeout=10)
            if "boolean true" in owner.stdout:
                return
            time.sleep(0.2)
        raise RuntimeError("%s took no bus name within %.0f s: %s"
                           % (name, timeout, self.log_text()))

    def write(self, relative, text):
        path = os.path.join(self.home, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)

    def log_text(self):
        self.log.flush()
        with open(os.path.join(self.dir, "session.log"), "rb") as f:
            return f.read().decode(errors="replace")[-2000:]

    def close(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(10)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def gvariant_strings(values):
    return "[" + ", ".join("'%s'" % v for v in values) + "]"


class GnomeTerminal:
    name = "gnome-terminal"
    programs = ["Xvfb", "xdotool", "gnome-terminal", GNOME_SERVER, "dbus-daemon", "dbus-send"]
    display = Display
    session = True
    env = {}
    measure_on_screen = True  # the window holds a margin around the cells

    @staticmethod
    def prepare(session):
        profile = {"visible-name": "'vemo'", "use-system-font": "false",
                   "font": "'%s 10'" % FONT, "use-theme-colors": "false",
                   "foreground-color": "'#aaaaaa'", "background-color": "'#000000'",
                   "palette": gvariant_strings(ansi_palette()), "bold-is-bright": "false",
                   "scrollbar-policy": "'never'", "cursor-blink-mode": "'off'",
                   "cursor-shape": "'block'", "audible-bell": "false",
                   "default-size-columns": "80", "default-size-rows": "25"}
        settings = {"confirm-close": "false"}
        keyfile = "[org/gnome/terminal/legacy/profiles:/:%s]\n" % GNOME_PROFILE
        keyfile += "".join("%s=%s\n" % item for item in profile.items())
        keyfile += "\n[org/gnome/terminal/legacy]\n"
        keyfile += "".join("%s=%s\n" % item for item in settings.items())
        session.write(".config/glib-2.0/settings/keyfile", keyfile)
        session.write(".config/gtk-3.0/gtk.css", "vte-terminal { padding: 0; }\n")
        session.env["GSETTINGS_BACKEND"] = "keyfile"
        server = session.start([GNOME_SERVER])
        session.wait_bus_name("org.gnome.Terminal", server)

    @staticmethod
    def argv(title, command, home):
        return ["gnome-terminal", "--wait", "--geometry=80x25+0+0",
                "--title=" + title, "--"] + command


def konsole_colours():
    names = ["Background", "Foreground"] + ["Color%d" % i for i in range(8)]
    lines = ["[General]", "Description=vemo", "Opacity=1", ""]
    palette = ansi_palette()
    colours = {"Background": "#000000", "Foreground": "#aaaaaa"}
    for i in range(8):
        colours["Color%d" % i] = palette[i]
    for name in names:
        for variant, index in (("", 0), ("Intense", 8), ("Faint", 0)):
            value = colours[name]
            if name.startswith("Color") and variant == "Intense":
                value = palette[int(name[5:]) + 8]
            rgb = tuple(int(value[i:i + 2], 16) for i in (1, 3, 5))
            lines += ["[%s%s]" % (name, variant), "Color=%d,%d,%d" % rgb, ""]
    return "\n".join(lines)


class Konsole:
    name = "konsole"
    programs = ["Xvfb", "xdotool", "konsole", "dbus-daemon", "dbus-send"]
    display = Display
    session = True
    env = {"QT_QPA_PLATFORM": "xcb"}
    measure_on_screen = True

    @staticmethod
    def prepare(session):
        session.env.update(Konsole.env)
        session.write(".local/share/konsole/vemo.colorscheme", konsole_colours())
        profile = ["[General]", "Name=vemo", "Parent=FALLBACK/", "TerminalColumns=80",
                   "TerminalRows=25", "TerminalMargin=0", "TerminalCenter=false",
                   "LocalTabTitleFormat=%w", "RemoteTabTitleFormat=%w",
                   "ShowTerminalSizeHint=false", "",
                   "[Appearance]", "ColorScheme=vemo", "Font=%s,10,-1,5,50,0,0,0,0,0" % FONT,
                   "", "[Scrolling]", "ScrollBarPosition=2", "",
                   "[Cursor Options]", "CursorShape=0", "", "[Terminal Features]",
                   "BlinkingCursorEnabled=false", "BellMode=3", ""]
        session.write(".local/share/konsole/vemo.profile", "\n".join(profile))
        session.write(".config/konsolerc",
                      "[Desktop Entry]\nDefaultProfile=vemo.profile\n\n"
                      "[Notification Messages]\nCloseAllTabs=true\nCloseAllEmptyTabs=true\n")

    @staticmethod
    def argv(title, command, home):
        return ["konsole", "--separate", "--nofork", "--profile", "vemo",
                "-p", "tabtitle=" + title, "-e"] + command
