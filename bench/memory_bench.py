#!/usr/bin/env python3
"""Peak memory of the whole program with a large data file.

Runs the release binary in a pseudo-terminal in a fresh temporary directory
whose VEMO.DAT holds one line just under the program's 64 MB limit, leaves
the title screen, presses Escape (a save and the read-back) and prints the
peak resident size of the process (its rusage when it ends) against the
file's size:

    name: value unit (target ...)

The target is the file's size and a tenth: the entries held once. A load
now holds the file's bytes and the entries made from them, a save the
entries and the bytes written, so the figure is about twice the file.
A figure that misses its target is reported, never failed: this is a
measurement, not a test. Standard library only.

Usage: memory_bench.py [BINARY]
"""

import os
import shutil
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
from pty_terminal import PtyTerminal  # noqa: E402

FILE_MB = 60


def write_data_file(path):
    # A megabyte at a time: the program is started with posix_spawn, so the
    # peak of this process's own memory would count in the program's.
    with open(path, "wb") as f:
        block = b"x" * (1 << 20)
        for _ in range(FILE_MB):
            f.write(block)
        f.write(b"\r\nsecond\r\n")


def main():
    binary = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/release/vemo")
    work = tempfile.mkdtemp(prefix="vemo-memory-")
    try:
        write_data_file(os.path.join(work, "VEMO.DAT"))
        with PtyTerminal([binary], cwd=work, env=dict(os.environ, TERM="xterm-256color")) as term:
            term.read_until(b"Press any key", timeout=30)
            term.send(b"x")  # leaves the title screen; the load follows
            term.read_until(b"Things to do", timeout=60)
            term.send(b"\x1b")  # the save and its read-back
            status = term.wait_exit(timeout=60)
            if status is None:
                sys.exit("memory_bench: vemo did not end after Escape")
        peak_mb = term.rusage.ru_maxrss / 1024
        ratio = peak_mb / FILE_MB
        verdict = "" if ratio <= 1.1 else "  MISSED"
        print("exit status: %d" % status)
        print("peak resident with a %d MB line: %.0f MB = %.2f x the file (target <= 1.1 x)%s"
              % (FILE_MB, peak_mb, ratio, verdict))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
