#!/usr/bin/env python3
"""The program with a large data file: peak memory, and the load and the
save against the floor.

Runs the release binary in a pseudo-terminal in a fresh temporary directory
whose VEMO.DAT holds one line just under the program's 64 MB limit, leaves
the title screen (the load follows), presses Escape (a save and the
read-back), checks the file it saved, and prints the peak resident size of
the process (its rusage when it ends) against the file's size. Then the
load and the save are timed against the floor, bench/file_floor.c: the
least a program can do to read the file, and to write the same bytes to a
new file, fsync it, rename it over the old one and fsync the directory.
Vemo's load is the time from the title screen's key to the main screen,
its save the time from Escape to the first byte of the way out (nothing is
drawn while it saves and reads back), each less the same with a list of
thirteen short entries, so that neither the paint nor the Escape key's
delay counts; the medians of a few rounds, each after a sync so that no
earlier write is still going to the disk:

    name: vemo V unit, floor F unit, ratio R (target ...)

A figure that misses its target is reported, never failed: this is a
measurement, not a test. Standard library only.

Usage: memory_bench.py [BINARY] [FLOOR] [--rounds N]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
from pty_terminal import PtyTerminal  # noqa: E402

FILE_MB = 60
LARGE_TAIL = b"\r\nsecond\r\n"
SMALL = b"".join(b"task %d\r\n" % n for n in range(1, 14))


def write_large_file(path):
    # A megabyte at a time: the program is started with posix_spawn, so the
    # peak of this process's own memory would count in the program's.
    with open(path, "wb") as f:
        block = b"x" * (1 << 20)
        for _ in range(FILE_MB):
            f.write(block)
        f.write(LARGE_TAIL)


def saved_as_expected(path):
    """The saved file: the large line, "second" and eleven empty entries."""
    with open(path, "rb") as f:
        if f.read(1 << 20) != b"x" * (1 << 20):
            return False
        f.seek(FILE_MB << 20)
        return f.read() == LARGE_TAIL + b"\r\n" * 11


def run_vemo(binary, work):
    """Load and save once; (load s, save s, peak KB), the save checked."""
    os.sync()
    with PtyTerminal([binary], cwd=work, env=dict(os.environ, TERM="xterm-256color")) as term:
        term.read_until(b"Press any key", timeout=30)
        start = len(term.output)
        key_at = time.perf_counter()
        term.send(b"x")  # leaves the title screen; the load follows
        term.read_until(b"Things to do", start=start, timeout=60)
        painted_at = term.read_at
        escape_at = time.perf_counter()
        term.send(b"\x1b")  # the save and its read-back
        # Nothing is drawn during the save: the first byte after Escape is
        # the way out, once the file is written and read back (the rest, the
        # process freeing its memory, is no part of the save).
        if term.read(60) is None:
            sys.exit("memory_bench: nothing from vemo after Escape")
        saved_at = term.read_at
        status = term.wait_exit(timeout=60)
        if status != 0:
            sys.exit("memory_bench: vemo ended with %r after Escape" % status)
    return painted_at - key_at, saved_at - escape_at, term.rusage.ru_maxrss


def floor(floor_binary, mode, path):
    os.sync()
    out = subprocess.run([floor_binary, mode, path], check=True, capture_output=True, text=True)
    return float(out.stdout) / 1000


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary", nargs="?", default="build/release/vemo")
    parser.add_argument("floor", nargs="?", default="build/release/bench/file_floor")
    parser.add_argument("--rounds", type=int, default=7)
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    floor_binary = os.path.abspath(args.floor)
    work = tempfile.mkdtemp(prefix="vemo-memory-")
    data = os.path.join(work, "VEMO.DAT")
    figures = {"load": [], "save": [], "floor load": [], "floor save": []}
    peaks = []
    try:
        for _ in range(args.rounds):
            with open(data, "wb") as f:
                f.write(SMALL)
            small_load, small_save, _ = run_vemo(binary, work)
            write_large_file(data)
            load, save, peak = run_vemo(binary, work)
            if not saved_as_expected(data):
                sys.exit("memory_bench: the saved file is not the large line and its entries")
            peaks.append(peak)
            figures["load"].append(load - small_load)
            figures["save"].append(save - small_save)
            if os.path.exists(floor_binary):
                figures["floor load"].append(floor(floor_binary, "read", data))
                figures["floor save"].append(floor(floor_binary, "save", data))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    peak_mb = max(peaks) / 1024
    ratio = peak_mb / FILE_MB
    print("peak resident with a %d MB line, load, save and read-back: %.0f MB = %.2f x the file "
          "(target <= 1.1 x)%s" % (FILE_MB, peak_mb, ratio, "" if ratio <= 1.1 else "  MISSED"))
    if not figures["floor load"]:
        print("no floor program at %s; run 'make bench'" % floor_binary)
        return
    for name in ("load", "save"):
        vemo = statistics.median(figures[name]) * 1000
        base = statistics.median(figures["floor " + name]) * 1000
        ratio = vemo / base
        print("%s of a %d MB line (median of %d): vemo %.0f ms, floor %.0f ms, ratio %.2f "
              "(target <= 1.3)%s" % (name, FILE_MB, args.rounds, vemo, base, ratio,
                                     "" if ratio <= 1.3 else "  MISSED"))


if __name__ == "__main__":
    main()
