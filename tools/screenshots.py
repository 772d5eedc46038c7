#!/usr/bin/env python3
"""Makes the README's screenshots from the real program.

Runs the release binary in a private tmux server (its own socket, no user
configuration) in an 80 x 25 pane, on a fixed sample data file in a scratch
directory, walks the title screen, the main screen, edit mode, the help
window and the printer error window, captures each with capture-pane -e and
writes docs/<name>.svg. Each capture waits until the screen has stopped
changing, and nothing on these screens depends on the clock, so running the
script again writes the same files.

Usage: tools/screenshots.py [--vemo build/release/vemo] [--out docs]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ansi_svg  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The sample list, as the CP437 bytes of the data file: 0xAB is the glyph
# for one half and 0x81 a u with diaeresis.
SAMPLE = [
    b"Water the plants",
    b"Call the garage about the brakes",
    b"Buy printer paper",
    b"Renew the library books",
    b"Dentist at \xab past 3 on Friday",
    b"Send the invoice to M\x81ller & Co.",
    b"Back up the photos",
]

# name, title, keys that lead to the screen, text that shows it is up,
# keys that leave it again.
WALK = [
    ("title", "Vemo: the title screen", [], "Press any key to continue", []),
    ("main", "Vemo: the main screen", ["Space"], "Things to do", []),
    ("edit", "Vemo: editing an entry", ["Down", "Down", "F1", ("text", " and toner")],
     "paper and toner_", ["Enter"]),
    ("help", "Vemo: the help window", ["F2"], "[ Help ]", ["Space"]),
    ("printer-error", "Vemo: the printer error window", ["F3"], "Printer Error!", []),
]

TMUX_CONF = "set -g status off\nset -g default-terminal tmux-256color\n"


class Tmux:
    """A tmux server of our own, gone when the walk ends."""

    def __init__(self, workdir):
        self.socket = "vemo-shots-%d" % os.getpid()
        self.conf = os.path.join(workdir, "tmux.conf")
        with open(self.conf, "w") as f:
            f.write(TMUX_CONF)

    def run(self, *args, check=True):
        return subprocess.run(["tmux", "-L", self.socket, "-f", self.conf, *args],
                              check=check, capture_output=True, text=True).stdout

    def start(self, command, cwd):
        self.run("new-session", "-d", "-x", "80", "-y", "25", "-c", cwd, command)

    def send(self, key):
        if isinstance(key, tuple):
            self.run("send-keys", "-l", key[1])
        else:
            self.run("send-keys", key)

    def capture(self):
        return self.run("capture-pane", "-p", "-e", "-N")

    def plain(self):
        return self.run("capture-pane", "-p")

    def stop(self):
        self.run("kill-server", check=False)


def settled_capture(tmux, marker, timeout=8.0):
    """The capture once marker shows and the screen has stopped changing."""
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        if marker in tmux.plain():
            shot = tmux.capture()
            if shot == last:
                return shot
            last = shot
        time.sleep(0.15)
    return None


def walk(vemo, out_dir):
    """Runs one walk over the screens; returns the names of those that did
    not show, with what the pane held instead."""
    workdir = tempfile.mkdtemp(prefix="vemo-shots-")
    with open(os.path.join(workdir, "VEMO.DAT"), "wb") as f:
        f.write(b"".join(line + b"\r\n" for line in SAMPLE + [b""] * (13 - len(SAMPLE))))
    # Exact colours, a printer that is never ready, and nothing from the
    # caller's environment that would change the picture. The long escape
    # delay keeps a function key's bytes together on a loaded machine.
    command = ("env -u NO_COLOR COLORTERM=truecolor VEMO_PRINTER=none ESCDELAY=300 "
               "LC_ALL=C.UTF-8 '%s'" % vemo)
    tmux = Tmux(workdir)
    missing = {}
    try:
        tmux.start(command, workdir)
        for name, title, keys, marker, leave in WALK:
            for key in keys:
                tmux.send(key)
            shot = settled_capture(tmux, marker)
            if shot is None:
                missing[name] = tmux.plain()
                continue
            path = os.path.join(out_dir, name + ".svg")
            with open(path, "w", encoding="utf-8") as f:
                f.write(ansi_svg.to_svg(shot, title=title))
            print("screenshots: wrote %s" % os.path.relpath(path, ROOT))
            for key in leave:
                tmux.send(key)
            gone_deadline = time.monotonic() + 5
            while leave and marker in tmux.plain() and time.monotonic() < gone_deadline:
                time.sleep(0.05)
        tmux.send("Escape")
    finally:
        tmux.stop()
        shutil.rmtree(workdir, ignore_errors=True)
    return missing


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vemo", default=os.path.join(ROOT, "build", "release", "vemo"))
    parser.add_argument("--out", default=os.path.join(ROOT, "docs"))
    args = parser.parse_args()
    vemo = os.path.abspath(args.vemo)
    if not os.access(vemo, os.X_OK):
        sys.exit("screenshots: no %s; build it with: cmake --build --preset release" % vemo)
    if shutil.which("tmux") is None:
        sys.exit("screenshots: tmux is not installed (tools/setup.sh installs it)")

    missing = walk(vemo, args.out)
    if missing:
        # A key lost to a loaded machine should not cost a picture: one
        # more walk from the start, which rewrites the same files.
        print("screenshots: %s did not show; walking again" % ", ".join(missing), file=sys.stderr)
        missing = walk(vemo, args.out)
    for name, pane in missing.items():
        print("screenshots: %s did not show; not written. The pane held:\n%s" % (name, pane),
              file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
