"""A headless Wayland compositor of our own, for terminals that speak
Wayland: sway with the wlroots headless backend and its pixman renderer (no
GPU, no input devices), in a private runtime directory, on a socket name
that it picks itself.

It offers what x_terminals.Display offers, so a Terminal runs in it as on
an X server: keys go through the compositor's virtual keyboard (wtype), as
from a real keyboard, to the terminal's own key handling; clicks and the
wheel through its virtual pointer; screenshots through its screen-copy
protocol (grim). sway will not run as root, so under root it and the
terminal run as the user nobody, and the terminal's directory is given to
that user.
"""
import json
import os
import pwd
import shutil
import subprocess
import tempfile
import time

import virtual_devices
from screenshots import PpmScreenshot

PROGRAMS = ["sway", "wtype", "grim", "setpriv"]
UNPRIVILEGED = "nobody"
MODIFIERS = {"ctrl": "ctrl", "shift": "shift", "alt": "alt"}


class Compositor:
    """sway on a headless output of width x height pixels."""
    provides = ("WAYLAND_DISPLAY",)

    def __init__(self, width=1024, height=768):
        self.width, self.height = width, height
        self.dir = tempfile.mkdtemp(prefix="vemo-wayland-")
        self.runtime = os.path.join(self.dir, "runtime")
        os.makedirs(self.runtime, mode=0o700)
        self.user = pwd.getpwnam(UNPRIVILEGED) if os.geteuid() == 0 else None
        self.own(self.dir)
        config = os.path.join(self.dir, "config")
        with open(config, "w") as f:
            f.write("output HEADLESS-1 mode %dx%d position 0 0\n" % (width, height)
                    + "default_border none\ndefault_floating_border none\n"
                    + "focus_follows_mouse no\nxwayland disable\n"
                    + "for_window [app_id=\"vemotest\"] floating enable, move position 0 0\n")
        self.log = open(os.path.join(self.dir, "sway.log"), "wb")
        backend = {"WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman",
                   "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_HEADLESS_OUTPUTS": "1"}
        self.proc = subprocess.Popen(self.launch(["sway", "--config", config]),
                                     env=self.env(backend, with_display=False),
                                     stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=self.log)
        self.devices = None
        try:
            self.name = self._wait_socket()
            self.devices = virtual_devices.Devices(self.runtime, self.name, width, height)
        except BaseException:
            self.close()
            raise

    def _wait_socket(self, timeout=20.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                break
            sockets = [n for n in os.listdir(self.runtime)
                       if n.startswith("wayland-") and not n.endswith(".lock")]
            if sockets:
                return sockets[0]
            time.sleep(0.1)
        raise RuntimeError("sway did not start: " + self.log_text())

    # --- the user the programs run as ----------------------------------
    def launch(self, argv):
        if self.user is None:
            return argv
        return ["setpriv", "--reuid=%d" % self.user.pw_uid, "--regid=%d" % self.user.pw_gid,
                "--clear-groups", "--"] + argv

    def own(self, path):
        if self.user is None:
            return
        for root, dirs, files in os.walk(path):
            for name in [root] + [os.path.join(root, n) for n in dirs + files]:
                os.chown(name, self.user.pw_uid, self.user.pw_gid)

    def cannot_run(self, program):
        """Why the user the terminal runs as cannot run program, or None."""
        if self.user is None:
            return None
        check = subprocess.run(self.launch(["test", "-x", program]), capture_output=True)
        if check.returncode:
            return "%s cannot run %s (a directory on its way is closed to it)" % (
                self.user.pw_name, program)
        return None

    def env(self, extra=None, with_display=True):
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime)
        env.pop("DISPLAY", None)
        if with_display:
            env["WAYLAND_DISPLAY"] = self.name
        env.update(extra or {})
        return env

    # --- what a Terminal asks of its display ----------------------------
    def screenshot(self):
        shot = subprocess.run(["grim", "-t", "ppm", "-"], env=self.env(),
                              check=True, capture_output=True, timeout=30).stdout
        return PpmScreenshot(shot)

    def find_window(self, title, proc, what, timeout=30.0):
        """Nothing to find: the terminal's window is the one floating at
        the top-left corner, which the title screen shows up in."""
        return None

    def focus(self, window):
        pass  # sway focuses a new window

    def window_size(self, window):
        """The size of the focused window, the terminal's."""
        tree = json.loads(self.swaymsg("-t", "get_tree"))
        nodes = [tree]
        while nodes:
            node = nodes.pop()
            if node.get("focused") and node.get("type") in ("con", "floating_con"):
                return node["rect"]["width"], node["rect"]["height"]
            nodes += node.get("nodes", []) + node.get("floating_nodes", [])
        raise AssertionError("sway has no focused window")

    def resize(self, window, width, height):
        # sway resizes a floating window about its centre: back to the corner.
        self.swaymsg("resize set width %d px height %d px, move position 0 0" % (width, height))

    def swaymsg(self, *args):
        sockets = [n for n in os.listdir(self.runtime) if n.startswith("sway-ipc.")]
        return subprocess.run(["swaymsg", "--socket", os.path.join(self.runtime, sockets[0])]
                              + list(args), check=True, capture_output=True, text=True,
                              timeout=30).stdout

    def press(self, names, delay=None):
        args = []
        for name in names:
            *mods, key = name.split("+")
            mods = [MODIFIERS[m] for m in mods]
            for m in mods:
                args += ["-M", m]
            args += ["-k", key]
            for m in reversed(mods):
                args += ["-m", m]
        # wtype takes no pause of 0 ms: 1 ms is as near as it goes.
        self.wtype(["-d", str(max(1, delay if delay is not None else 12))] + args)

    def type(self, text):
        self.wtype(["-d", "30", text])

    def wtype(self, args):
        """Runs wtype, which makes a virtual keyboard with a keymap of the
        keys it presses. Its keys reach the terminal at once because the
        seat already has a keyboard (virtual_devices.Devices): the terminal
        listens to the keyboard all along."""
        done = subprocess.run(["wtype"] + args, env=self.env(), capture_output=True, text=True,
                              timeout=30)
        if done.returncode:
            raise RuntimeError("wtype %s: %s" % (" ".join(args), done.stderr.strip()))

    def click(self, x, y, button):
        self.devices.click(x, y, button)

    def log_text(self):
        self.log.flush()
        with open(os.path.join(self.dir, "sway.log"), "rb") as f:
            return f.read().decode(errors="replace")[-2000:]

    def close(self):
        if self.devices:
            self.devices.close()
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def foot_config(home):
    from x_terminals import ansi_palette
    palette = [c[1:] for c in ansi_palette()]
    lines = ["font=DejaVu Sans Mono:size=10", "dpi-aware=no", "pad=0x0", "",
             "[cursor]", "style=block", "blink=no", "", "[bell]", "urgent=no", "notify=no", "",
             "[scrollback]", "multiplier=1.0", "",
             "[colors]", "foreground=aaaaaa", "background=000000"]
    lines += ["regular%d=%s" % (i, palette[i]) for i in range(8)]
    lines += ["bright%d=%s" % (i, palette[i + 8]) for i in range(8)]
    path = os.path.join(home, "foot.ini")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return path


class Foot:
    name = "foot"
    programs = ["foot"] + PROGRAMS
    env = {}
    measure_on_screen = True
    display = Compositor
    session = False

    @staticmethod
    def argv(title, command, home):
        return ["foot", "--config=" + foot_config(home), "--app-id=vemotest", "--title=" + title,
                "--window-size-chars=80x25"] + command
