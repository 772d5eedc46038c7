#!/usr/bin/env python3
"""Peak memory of the whole program with a large data file.

Runs the release binary in a pseudo-terminal in a fresh temporary directory
whose VEMO.DAT holds one line just under the program's 64 MB limit, leaves
the title screen, presses Escape (a save and the read-back) and prints the
peak resident size of the process (getrusage of the child) against the
file's size:

    name: value unit (target ...)

A load holds the file's bytes and the entries made from them, a save the
entries and the bytes written, so the target is about twice the file.
A figure that misses its target is reported, never failed: this is a
measurement, not a test. Standard library only.

Usage: memory_bench.py [BINARY]
"""

import os
import pty
import resource
import select
import shutil
import sys
import tempfile
import time

FILE_MB = 60


def pump(fd, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready:
            try:
                if not os.read(fd, 65536):
                    return
            except OSError:
                return


def main():
    binary = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/release/vemo")
    work = tempfile.mkdtemp(prefix="vemo-memory-")
    try:
        with open(os.path.join(work, "VEMO.DAT"), "wb") as f:
            f.write(b"x" * (FILE_MB << 20) + b"\r\nsecond\r\n")
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(work)
            os.environ["TERM"] = "xterm-256color"
            os.execv(binary, [binary])
        pump(fd, 2.0)
        os.write(fd, b"x")       # leaves the title screen; the load follows
        pump(fd, 2.0)
        os.write(fd, b"\x1b")    # the save and its read-back
        pump(fd, 5.0)
        _, status = os.waitpid(pid, 0)
        peak_mb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
        ratio = peak_mb / FILE_MB
        verdict = "" if ratio <= 2.2 else "  MISSED"
        print("exit status: %d" % os.waitstatus_to_exitcode(status))
        print("peak resident with a %d MB line: %.0f MB = %.2f x the file (target <= 2.2 x)%s"
              % (FILE_MB, peak_mb, ratio, verdict))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
