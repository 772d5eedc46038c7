#!/usr/bin/env python3
"""What the terminal backend costs: lone-Escape latency, bytes per pointer
move, bytes per full repaint, in 16 colours and in truecolor. Runs vemo on
a pseudo-terminal in a scratch directory; bench/run.sh runs it.

Usage: bench/terminal/measure.py [VEMO]   (default build/release/vemo)
"""
import os
import shutil
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
from pty_terminal import PtyTerminal  # noqa: E402

QUIET_S = 0.15  # output has settled when nothing comes for this long


def answer_device_query(chunk):
    """Answers the device query like a VT220."""
    return b"\x1b[?62;22c" if b"\x1b[c" in chunk else None


class Vemo(PtyTerminal):
    """vemo in an 80 x 25 pty in a scratch directory of its own."""

    def __init__(self, vemo, env):
        self.dir = tempfile.mkdtemp(prefix="vemo-bench-")
        super().__init__([vemo], cwd=self.dir, env=env, answer=answer_device_query)

    def settle(self):
        return self.read_burst(QUIET_S, first_within_s=QUIET_S)

    def press(self, keys):
        """(bytes, ms from the key to the first byte)"""
        sent = self.send(keys)
        burst = self.settle()
        return burst.data, None if burst.first_at is None else (burst.first_at - sent) * 1000

    def close(self):
        super().close()
        shutil.rmtree(self.dir, ignore_errors=True)


def main():
    vemo = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/release/vemo")
    for label, extra in (("16 colours", {}), ("truecolor", {"COLORTERM": "truecolor"})):
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", **extra)
        env.pop("NO_COLOR", None)
        with Vemo(vemo, env) as p:
            p.settle()
            p.press(b"\r")  # past the title screen
            moves = [len(p.press(b"\x1b[B")[0]) for _ in range(12)]
            p.press(b"\x1b[A" * 12)
            unchanged = len(p.press(b"\x1b[D")[0])  # a key that changes nothing
            p.resize(25, 82)  # moves the centred screen one column: every cell again
            repaint = len(p.settle().data)
        with Vemo(vemo, env) as p:  # a fresh one: Escape on the main screen saves and quits
            p.settle()
            p.press(b"\r")
            _, latency = p.press(b"\x1b")
        print("%-11s pointer move: %d-%d bytes; unchanged frame: %d bytes; full repaint: %d bytes; "
              "lone Escape to first output: %.1f ms (ESCDELAY default 25)"
              % (label, min(moves), max(moves), unchanged, repaint, latency or -1))


if __name__ == "__main__":
    main()
