#!/usr/bin/env python3
"""The program with a large data file: peak memory, and the load and the
save against the floor.

Runs the release binary in a pseudo-terminal in a fresh temporary directory
whose VEMO.DAT holds one line just under the program's 64 MB limit, leaves
the title screen (the load follows), presses Escape (a save and the
read-back), checks the file it saved, and prints the peak resident size of
the process (its rusage when it ends) against the file's size. The same
peak is then taken for the other ways the large line goes through memory,
one line each: the file in Unix form (LF line ends); an LF in the line,
so that the save loads the file again; another program
rewriting the file while it is shown, with nothing unsaved (loaded) and
with an unsaved change of another row (merged); the line cleared with F4,
the clearing undone and made again; the entries written beside
the file at a stop signal when the data file is swapped for a link; and
`vemo --list`. Then the
load and the save are timed against the floor, bench/file_floor.c: the
least a program can do to read the file, and to write the same bytes to a
new file, fsync it, rename it over the old one and fsync the directory.
Vemo's load is the time from the title screen's key to the main screen,
its save the time from Escape to the first byte of the way out (nothing is
drawn while it saves and reads back), each less the same with a list of
thirteen short entries, so that neither the paint nor the Escape key's
delay counts; the medians of fifteen rounds, each after a sync so that no
earlier write is still going to the disk, the floor's run right after
Vemo's in one round and right before it in the next (a disk whose fsync
takes from 30 to 250 ms from one minute to the next moves a median of a
few rounds by more than what it measures):

    name: vemo V unit, floor F unit, ratio R (target ...)

A figure that misses its target is reported, never failed: this is a
measurement, not a test. Standard library only.

Usage: memory_bench.py [BINARY] [FLOOR] [--rounds N]
"""

import argparse
import os
import shutil
import signal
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


DOWN = b"\x1b[B"
F4 = b"\x1bOS"


LF_AT = 3 << 19  # where a line with an LF in it has it: past the first megabyte


def write_large_file(path, tail=LARGE_TAIL, with_lf=False):
    # A megabyte at a time: the program is started with posix_spawn, so the
    # peak of this process's own memory would count in the program's.
    # Written under another name and renamed over the file, as a sync tool
    # writes it, so that a running vemo sees the new file whole.
    part = path + ".part"
    with open(part, "wb") as f:
        block = b"x" * (1 << 20)
        for _ in range(FILE_MB):
            f.write(block)
        f.write(tail)
        if with_lf:
            f.seek(LF_AT)
            f.write(b"\n")
    os.rename(part, path)


def saved_as_expected(path, tail=LARGE_TAIL + b"\r\n" * 11, head=b"x"):
    """The saved file: the large line (after head's other bytes), then tail."""
    with open(path, "rb") as f:
        start = f.read(1 << 20)
        if start != head[:-1] + b"x" * (len(start) - len(head) + 1):
            return False
        f.seek((FILE_MB << 20) + len(head) - 1)
        return f.read() == tail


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


def main_screen(binary, work, stderr_pipe=False):
    term = PtyTerminal([binary], cwd=work, env=dict(os.environ, TERM="xterm-256color"),
                       stderr_pipe=stderr_pipe)
    term.read_until(b"Press any key", timeout=30)
    start = len(term.output)
    term.send(b"x")
    term.read_until(b"Things to do", start=start, timeout=60)
    return term


def escape_and_wait(term):
    term.send(b"\x1b")
    status = term.wait_exit(timeout=60)
    if status != 0:
        sys.exit("memory_bench: vemo ended with %r after Escape" % status)
    return term.rusage.ru_maxrss


def peak_unix_file(binary, work, data):
    """The file with LF line ends: load, save (CR LF) and read-back."""
    write_large_file(data, b"\nsecond\n")
    with main_screen(binary, work) as term:
        peak = escape_and_wait(term)
    return peak, saved_as_expected(data)


def peak_line_with_lf(binary, work, data):
    """The large line holds an LF: a save does not read back as written,
    so the file is loaded again after it."""
    write_large_file(data, with_lf=True)
    with main_screen(binary, work) as term:
        peak = escape_and_wait(term)
    with open(data, "rb") as f:
        f.seek(LF_AT)
        has_lf = f.read(1) == b"\n"
    return peak, has_lf and saved_as_expected(data)


def peak_cleared(binary, work, data):
    """F4 clears the large entry, Ctrl+Z brings it back and Ctrl+Y clears
    it again; Escape saves the list without it."""
    write_large_file(data)
    with main_screen(binary, work) as term:
        for key in (F4, b"\x1a", b"\x19"):
            term.send(key)
            term.read_burst(quiet_s=0.3, first_within_s=5)
        peak = escape_and_wait(term)
    with open(data, "rb") as f:
        ok = f.read() == b"\r\nsecond\r\n" + b"\r\n" * 11
    return peak, ok


def peak_outside_change(binary, work, data, unsaved):
    """Another program renames a new file over the list while it is shown,
    the large line unchanged and a third line added; with unsaved, entry 2
    has been cleared here first, and the two changes are merged."""
    write_large_file(data)
    with main_screen(binary, work) as term:
        if unsaved:
            term.send(DOWN + F4)
            term.read_burst(quiet_s=0.3, first_within_s=5)
        start = len(term.output)
        write_large_file(data, b"\r\nsecond\r\nthird\r\n")
        term.read_until(b"third", start=start, timeout=60)
        peak = escape_and_wait(term)
    # Merged, the row cleared here stays empty and "third" takes row 3.
    rows = b"\r\n\r\nthird\r\n" if unsaved else b"\r\nsecond\r\nthird\r\n"
    return peak, saved_as_expected(data, rows + b"\r\n" * 10)


def peak_stop_signal(binary, work, data):
    """Entry 2 cleared, the data file swapped for a link, then SIGHUP: the
    save is refused and the entries go to VEMO.DAT.vemo-unsaved."""
    write_large_file(data)
    elsewhere = os.path.join(work, "elsewhere")
    kept = data + ".vemo-unsaved"
    with main_screen(binary, work, stderr_pipe=True) as term:
        term.send(DOWN + F4)
        term.read_burst(quiet_s=0.3, first_within_s=5)
        with open(elsewhere, "wb") as f:
            f.write(b"not mine\r\n")
        os.remove(data)
        os.symlink(elsewhere, data)
        time.sleep(0.3)
        os.kill(term.pid, signal.SIGHUP)
        status = term.wait_exit(timeout=60)
        peak = term.rusage.ru_maxrss
    ok = status == 128 + signal.SIGHUP and saved_as_expected(kept, b"\r\n" * 13)
    for name in (data, elsewhere, kept):
        os.remove(name)
    return peak, ok


def peak_list(binary, work, data):
    """vemo --list, its output to a file."""
    write_large_file(data)
    out_path = os.path.join(work, "listed")
    with open(out_path, "wb") as out:
        child = subprocess.Popen([binary, "--list"], cwd=work, stdout=out)
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
    ok = child.returncode == 0 and saved_as_expected(out_path, b"\n 2: second\n", b" 1: x")
    os.remove(out_path)
    return usage.ru_maxrss, ok


PEAK_CASES = [
    ("the file with LF line ends: load, save, read-back", peak_unix_file),
    ("an LF in the line: load, save, the load after it", peak_line_with_lf),
    ("F4 on the line, undone and made again, then the save", peak_cleared),
    ("another program's change, nothing unsaved: loaded",
     lambda b, w, d: peak_outside_change(b, w, d, False)),
    ("another program's change and an unsaved one: merged",
     lambda b, w, d: peak_outside_change(b, w, d, True)),
    ("a stop signal, the save refused: the entries beside the file", peak_stop_signal),
    ("vemo --list", peak_list),
]


def floor(floor_binary, mode, path):
    os.sync()
    out = subprocess.run([floor_binary, mode, path], check=True, capture_output=True, text=True)
    return float(out.stdout) / 1000


def floor_round(floor_binary, data, figures):
    figures["floor load"].append(floor(floor_binary, "read", data))
    figures["floor save"].append(floor(floor_binary, "save", data))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary", nargs="?", default="build/release/vemo")
    parser.add_argument("floor", nargs="?", default="build/release/bench/file_floor")
    parser.add_argument("--rounds", type=int, default=15)
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    floor_binary = os.path.abspath(args.floor)
    work = tempfile.mkdtemp(prefix="vemo-memory-")
    data = os.path.join(work, "VEMO.DAT")
    figures = {"load": [], "save": [], "floor load": [], "floor save": []}
    peaks = []
    case_peaks = {}
    try:
        for name, case in PEAK_CASES:
            peak, ok = case(binary, work, data)
            if not ok:
                sys.exit("memory_bench: %s: the file written is not the large line and its entries"
                         % name)
            case_peaks[name] = peak
        has_floor = os.path.exists(floor_binary)
        for n in range(args.rounds):
            with open(data, "wb") as f:
                f.write(SMALL)
            small_load, small_save, _ = run_vemo(binary, work)
            write_large_file(data)
            # Every other round the floor goes first: the disk's and the
            # memory's state after one program's run then meets both alike.
            floor_first = has_floor and n % 2 == 1
            if floor_first:
                floor_round(floor_binary, data, figures)
            load, save, peak = run_vemo(binary, work)
            if not saved_as_expected(data):
                sys.exit("memory_bench: the saved file is not the large line and its entries")
            peaks.append(peak)
            figures["load"].append(load - small_load)
            figures["save"].append(save - small_save)
            if has_floor and not floor_first:
                floor_round(floor_binary, data, figures)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    peak_mb = max(peaks) / 1024
    ratio = peak_mb / FILE_MB
    print("peak resident with a %d MB line, load, save and read-back: %.0f MB = %.2f x the file "
          "(target <= 1.1 x)%s" % (FILE_MB, peak_mb, ratio, "" if ratio <= 1.1 else "  MISSED"))
    for name, peak in case_peaks.items():
        peak_mb = peak / 1024
        ratio = peak_mb / FILE_MB
        print("peak resident with a %d MB line, %s: %.0f MB = %.2f x the file (target <= 1.1 x)%s"
              % (FILE_MB, name, peak_mb, ratio, "" if ratio <= 1.1 else "  MISSED"))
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
