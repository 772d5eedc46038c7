#!/usr/bin/env python3
"""Vemo against the floor: the same figures for both in the same harness.

The floor (bench/floor.c) is the least a program can do for Vemo's main
screen: raw mode, Vemo's own full repaint (captured here first) in one
write, a blocking read, and for a Down key the same pointer move with the
same bytes Vemo sends, the cursor parked. Both run in an 80 x 25 pty with
TERM=xterm-256color; each figure is printed for both with Vemo's ratio to
the floor:

    name: vemo V unit, floor F unit, ratio R (target ...)

System calls are counted with strace: per key by attaching for a run of
Down keys, at start-up from exec to the first wait for a key with no
timeout. CPU per key is the kernel's count for every thread of each
program (/proc/PID/task/*/schedstat) over blocks of Down keys, with both
programs running at once and taking turns key by key, so that a change in
the machine's load meets both alike; the figure is the median of the
blocks. A figure that misses its target is reported, never failed.
Standard library only (and strace).

Usage: floor_compare.py VEMO FLOOR [--runs N] [--presses N] [--cpu-blocks N]
"""

import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import pty_bench  # noqa: E402
from pty_bench import CURSOR_DOWN, MAIN_MARK, Vemo, fresh_dir, ms, to_main_screen  # noqa: E402

STRACE = shutil.which("strace")
# The first wait for a key with no timeout: Vemo polls (its reads of the
# keys come after a poll that saw them, and must not end the count), the
# floor reads.
FIRST_WAIT = {True: re.compile(rb"^poll\(\[\{fd=0, .*\], \d+, -1"),
              False: re.compile(rb"^read\(0, ")}
NOT_A_CALL = re.compile(rb"^(\+\+\+|---|strace:)|resumed>|restart_syscall")


def run_in_pty(argv, workdir):
    env = {k: v for k, v in os.environ.items() if k not in ("LINES", "COLUMNS", "ESCDELAY")}
    env["TERM"] = "xterm-256color"
    term = Vemo.__new__(Vemo)
    term.kitty = False
    pty_bench.PtyTerminal.__init__(term, argv, cwd=workdir, env=env, rows=pty_bench.ROWS,
                                   cols=pty_bench.COLS, answer=term._answer)
    return term


def to_screen(term, is_vemo):
    """Brings the program to its main screen; returns the time of its first
    output byte after the spawn."""
    if is_vemo:
        _, first, _, _ = to_main_screen(term)
        return first
    _, first, at = term.read_paint(MAIN_MARK)
    if at is None:
        raise RuntimeError("the floor showed no main screen")
    return first


def capture_repaint(vemo_binary, root):
    """Vemo's full repaint of its main screen, as a resize makes it."""
    term = run_in_pty([vemo_binary], fresh_dir(root, "capture"))
    try:
        to_main_screen(term)
        os.kill(term.pid, signal.SIGWINCH)
        data, _, _ = term.read_paint(quiet_ms=100, timeout_s=2.0)
        term.send(b"\x1b")
        term.wait_exit(5)
    finally:
        term.close()
    if MAIN_MARK not in pty_bench.CONTROLS.sub(b"", data):
        raise RuntimeError("no full repaint captured")
    return data


def first_paint(programs, root, runs):
    """Spawn to the first byte of output, median of runs for each program.
    The programs take turns, so that a change in the machine's load meets
    both alike."""
    times = {name: [] for name in programs}
    for n in range(runs):
        for name, argv in programs.items():
            term = run_in_pty(argv, fresh_dir(root, f"paint-{name}{n}"))
            try:
                data, first, _ = term.read_paint(quiet_ms=20, timeout_s=5.0)
                if first is not None:
                    times[name].append(first - term.started_at)
            finally:
                term.close()
    return {name: statistics.median(t) for name, t in times.items()}


def startup_calls(argv, root, tag, is_vemo):
    """System calls from exec to the first wait for a key with no timeout."""
    workdir = fresh_dir(root, tag)
    log = os.path.join(workdir, "strace.log")
    term = run_in_pty([STRACE, "-o", log] + argv, workdir)
    try:
        to_screen(term, is_vemo)
        time.sleep(0.2)
        term.send(b" " if is_vemo else CURSOR_DOWN)  # ends the wait, so its line is complete
        time.sleep(0.2)
    finally:
        term.close()
    count = 0
    with open(log, "rb") as f:
        for line in f:
            if NOT_A_CALL.search(line):
                continue
            count += 1
            if FIRST_WAIT[is_vemo].match(line):
                return count
    raise RuntimeError(f"no wait for a key in {log}")


def attached_calls(pid, action):
    """System calls the process makes while action() runs, by strace -c."""
    out = tempfile.mktemp(prefix="vemo-strace-")
    tracer = subprocess.Popen([STRACE, "-c", "-o", out, "-p", str(pid)], stderr=subprocess.PIPE)
    try:
        tracer.stderr.readline()  # "attached"
        time.sleep(0.2)
        action()
        time.sleep(0.2)
    finally:
        tracer.send_signal(signal.SIGINT)
        tracer.wait(10)
    try:
        with open(out) as f:
            for line in f:
                fields = line.split()
                if fields and fields[-1] == "total":
                    return int(fields[3] if len(fields) >= 5 else fields[2])
    finally:
        os.unlink(out)
    return 0


def press_downs(term, presses):
    firsts, sizes = [], []
    for _ in range(presses):
        sent = term.send(CURSOR_DOWN)
        out, first, _ = term.read_paint(quiet_ms=30, timeout_s=1.0)
        if first is not None:
            firsts.append(first - sent)
        sizes.append(len(out))
    return firsts, sizes


def cpu_per_key(programs, root, blocks, presses):
    """CPU microseconds per Down key, the median over blocks of presses keys.
    Both programs run at once, each on its main screen; each key goes to one
    and then the same key to the other, each followed by the same wait for
    its paint, so both sleep as long between their keys and meet the same
    load. Only one of them works at any moment."""
    terms = {}
    try:
        for name, (argv, is_vemo) in programs.items():
            terms[name] = run_in_pty(argv, fresh_dir(root, f"cpu-{name}"))
            to_screen(terms[name], is_vemo)
        per_key = {name: [] for name in terms}
        for _ in range(blocks):
            before = {name: term.cpu_seconds() for name, term in terms.items()}
            for _ in range(presses):
                for term in terms.values():
                    press_downs(term, 1)
            for name, term in terms.items():
                per_key[name].append(1e6 * (term.cpu_seconds() - before[name]) / presses)
        for term in terms.values():
            term.send(b"\x1b")
            term.wait_exit(5)
    finally:
        for term in terms.values():
            term.close()
    return {name: statistics.median(values) for name, values in per_key.items()}


def on_main_screen(argv, root, tag, is_vemo, presses):
    """The figures taken on the main screen of one running program."""
    term = run_in_pty(argv, fresh_dir(root, tag))
    figures = {}
    try:
        to_screen(term, is_vemo)
        firsts, sizes = press_downs(term, presses)
        figures["first_byte"] = statistics.median(firsts)
        figures["move_bytes"] = statistics.median(sizes)
        if STRACE:
            calls = attached_calls(term.pid, lambda: press_downs(term, presses))
            figures["calls"] = calls / presses
        os.kill(term.pid, signal.SIGWINCH)
        data, _, _ = term.read_paint(quiet_ms=100, timeout_s=2.0)
        figures["repaint"] = len(data)
        figures["rss"] = term.status_field("VmHWM") / 1024
        term.send(b"\x1b")
        term.wait_exit(5)
    finally:
        term.close()
    return figures


def line(name, vemo, floor, unit, target, fmt="{:.2f}"):
    ratio = vemo / floor if floor else float("inf")
    print(f"{name}: vemo {fmt.format(vemo)} {unit}, floor {fmt.format(floor)} {unit}, "
          f"ratio {ratio:.2f} (target {target})", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("vemo")
    parser.add_argument("floor")
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--presses", type=int, default=20)
    parser.add_argument("--cpu-blocks", type=int, default=9)
    args = parser.parse_args()
    vemo_bin, floor_bin = os.path.abspath(args.vemo), os.path.abspath(args.floor)
    for binary in (vemo_bin, floor_bin):
        if not os.access(binary, os.X_OK):
            sys.exit(f"floor_compare: no program at {binary}; run 'make bench'")

    root = tempfile.mkdtemp(prefix="vemo-floor-")
    try:
        screen = os.path.join(root, "screen.bin")
        with open(screen, "wb") as f:
            f.write(capture_repaint(vemo_bin, root))
        programs = {"vemo": ([vemo_bin], True), "floor": ([floor_bin, screen], False)}
        paint = first_paint({k: argv for k, (argv, _) in programs.items()}, root, args.runs)
        main_figures = {k: on_main_screen(argv, root, f"main-{k}", is_vemo, args.presses)
                        for k, (argv, is_vemo) in programs.items()}
        cpu = cpu_per_key(programs, root, args.cpu_blocks, args.presses)
        v, f = main_figures["vemo"], main_figures["floor"]
        line("first_paint", ms(paint["vemo"]), ms(paint["floor"]), "ms",
             f"<= 1.15 x; spawn to the first byte, median of {args.runs}", "{:.2f}")
        line("key_to_first_byte", ms(v["first_byte"]), ms(f["first_byte"]), "ms",
             f"as close as the pty allows; median of {args.presses}", "{:.3f}")
        line("cpu_per_key", cpu["vemo"], cpu["floor"], "us",
             f"<= 1.5 x; median of {args.cpu_blocks} blocks of {args.presses} keys, "
             "the programs taking turns key by key", "{:.0f}")
        line("bytes_per_move", v["move_bytes"], f["move_bytes"], "bytes",
             "<= 1 x; the floor sends Vemo's own move", "{:.0f}")
        line("full_repaint", v["repaint"], f["repaint"], "bytes",
             "<= 1 x; the floor sends Vemo's own repaint", "{:.0f}")
        line("peak_rss", v["rss"], f["rss"], "MB", "Vemo <= 2.5 MB; VmHWM", "{:.2f}")
        if STRACE:
            line("syscalls_per_key", v["calls"], f["calls"], "calls",
                 f"Vemo <= 4; strace -c over {args.presses} Down keys", "{:.1f}")
            line("startup_syscalls", startup_calls([vemo_bin], root, "st-vemo", True),
                 startup_calls([floor_bin, screen], root, "st-floor", False), "calls",
                 "as few as the floor; exec to the first wait for a key", "{:.0f}")
        else:
            print("syscalls_per_key, startup_syscalls: not measured (no strace; "
                  "tools/setup.sh bench installs it)")
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
