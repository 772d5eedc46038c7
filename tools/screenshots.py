#!/usr/bin/env python3
"""Makes the README's screenshots from the real program.

Runs the release binary in a private tmux server (its own socket, no user
configuration) in an 80 x 25 pane, on a fixed sample data file in a scratch
directory, walks the title screen, the main screen, edit mode, the help
window and the printer error window, captures each with capture-pane -e and
writes docs/<name>.svg. Each capture waits until the screen has stopped
changing, and nothing on these screens depends on the clock, so running the
script again writes the same files.

It builds the release binary first (cmake's release preset), so the pictures
are always of the tree as it is; --vemo PATH takes that binary as it is
instead, and builds nothing.

Usage: tools/screenshots.py [--vemo PATH] [--out docs]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
import ansi_svg  # noqa: E402
from tmux_pane import TMUX, TmuxPane  # noqa: E402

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

TMUX_CONFIG = ["set -g status off", "set -g default-terminal tmux-256color"]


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
    missing = {}
    try:
        with TmuxPane(command, cwd=workdir, config=TMUX_CONFIG, name="vemo-shots") as pane:
            for name, title, keys, marker, leave in WALK:
                for key in keys:
                    if isinstance(key, tuple):
                        pane.send_text(key[1])
                    else:
                        pane.send(key)
                shot = pane.settled_capture(marker)
                if shot is None:
                    missing[name] = pane.text()
                    continue
                path = os.path.join(out_dir, name + ".svg")
                with open(path, "w", encoding="utf-8") as f:
                    f.write(ansi_svg.to_svg(shot, title=title))
                print("screenshots: wrote %s" % os.path.relpath(path, ROOT))
                for key in leave:
                    pane.send(key)
                if leave:
                    try:
                        pane.wait_gone(marker)
                    except AssertionError:
                        pass  # the next screen's marker tells whether the key went through
            pane.send("Escape")
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    return missing


def build_release():
    """Brings build/release/vemo up to date with the tree; its path, or
    None when the build failed (cmake said why)."""
    for command in (["cmake", "--preset", "release"],
                    ["cmake", "--build", "--preset", "release", "--target", "vemo"]):
        try:
            done = subprocess.run(command, cwd=ROOT, stdout=subprocess.DEVNULL)
        except OSError as e:
            print("screenshots: cannot run cmake: %s" % e, file=sys.stderr)
            return None
        if done.returncode != 0:
            print("screenshots: '%s' failed" % " ".join(command), file=sys.stderr)
            return None
    return os.path.join(ROOT, "build", "release", "vemo")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vemo", help="this binary, as it is (default: the release build, "
                        "brought up to date first)")
    parser.add_argument("--out", default=os.path.join(ROOT, "docs"))
    args = parser.parse_args()
    vemo = os.path.abspath(args.vemo) if args.vemo else build_release()
    if vemo is None:
        return 1
    if not os.access(vemo, os.X_OK):
        sys.exit("screenshots: no %s; build it with: cmake --build --preset release" % vemo)
    if TMUX is None:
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
