#!/usr/bin/env python3
"""Whole-program figures: Vemo in an 80 x 25 pseudo-terminal.

Starts the release binary with TERM=xterm-256color in a fresh temporary
directory holding a VEMO.DAT of thirteen entries, plays the part of the
terminal and prints one line per figure:

    name: value unit (target ...)

A figure that misses its target is reported, never failed: this is a
measurement, not a test. Standard library only.

Usage: pty_bench.py [BINARY] [--startup-runs N] [--idle-seconds S]
"""

import argparse
import os
import re
import shutil
import statistics
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
from pty_terminal import PtyTerminal, now  # noqa: E402

ROWS, COLS = 25, 80
QUIET_MS = 50          # no output for this long after the first byte: painted
TITLE_MARK = b"Press any key to continue"
MAIN_MARK = b"Things to do"
CURSOR_DOWN = b"\x1b[B"
LONE_ESCAPE = b"\x1b"
KITTY_ESCAPE = b"\x1b[27u"   # Escape as the kitty keyboard protocol sends it
TIMEOUT_S = 5.0

# Queries a terminal answers. Answering them keeps a program that asks (and
# waits for the reply) from timing out, which would distort every figure.
# The kitty protocol query is answered only when the harness plays a kitty
# terminal.
DEVICE_ATTRIBUTES = re.compile(rb"\x1b\[0?c")
KITTY_QUERY = re.compile(rb"\x1b\[\?u")
CURSOR_REPORT = re.compile(rb"\x1b\[6n")
# Control sequences and charset switches, taken out before looking for a
# screen's text: colour changes may sit between its words.
CONTROLS = re.compile(rb"\x1b\[[0-?]*[ -/]*[@-~]|\x1b[()][0-9A-Za-z]|\x1b[=>78]")


def data_file_bytes():
    lines = [f"Task number {n} with some words in it" for n in range(1, 14)]
    return "".join(line + "\r\n" for line in lines).encode()


class Vemo(PtyTerminal):
    """One running program and the terminal end of its pty, with what the
    kernel counts for it under /proc."""

    def __init__(self, binary, workdir, kitty=False, raw=False):
        self.kitty = kitty
        env = {k: v for k, v in os.environ.items() if k not in ("LINES", "COLUMNS", "ESCDELAY")}
        env["TERM"] = "xterm-256color"
        super().__init__([binary], cwd=workdir, env=env, rows=ROWS, cols=COLS, raw=raw,
                         answer=self._answer)

    def _answer(self, chunk):
        replies = b""
        for _ in DEVICE_ATTRIBUTES.findall(chunk):
            replies += b"\x1b[?62;22c"
        for _ in CURSOR_REPORT.findall(chunk):
            replies += b"\x1b[1;1R"
        if self.kitty:
            for _ in KITTY_QUERY.findall(chunk):
                replies += b"\x1b[?1u"
        return replies

    def read_paint(self, mark=None, quiet_ms=QUIET_MS, timeout_s=TIMEOUT_S):
        """Reads until a paint is complete: the mark has arrived and output
        has stopped, or, without the mark, output has been quiet for quiet_ms
        after its first byte. Once the mark is in, a short silence ends the
        paint; the time taken to notice it is not counted."""
        seen = None if mark is None else (lambda data: mark in CONTROLS.sub(b"", data))
        return self.read_burst(quiet_ms / 1000, timeout_s=timeout_s, done=seen)

    def cpu_seconds(self):
        """CPU time of every thread, from the scheduler's nanosecond count."""
        total = 0
        task_dir = f"/proc/{self.pid}/task"
        for tid in os.listdir(task_dir):
            with open(f"{task_dir}/{tid}/schedstat") as f:
                total += int(f.read().split()[0])
        return total / 1e9

    def status_field(self, name):
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith(name + ":"):
                    return int(line.split()[1])
        return 0

    def write_calls(self):
        """write() calls made so far; each is a piece of a frame the
        terminal may show on its own."""
        try:
            with open(f"/proc/{self.pid}/io") as f:
                for line in f:
                    if line.startswith("syscw:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return 0

    def wakeups(self):
        return self.status_field("voluntary_ctxt_switches") + self.status_field("nonvoluntary_ctxt_switches")


# -- figures --------------------------------------------------------------

def report(name, value, unit, target, fmt="{:.2f}"):
    print(f"{name}: {fmt.format(value)} {unit} (target {target})", flush=True)


def ms(seconds):
    return seconds * 1000


def fresh_dir(root, n):
    d = os.path.join(root, f"run{n}")
    os.mkdir(d)
    with open(os.path.join(d, "VEMO.DAT"), "wb") as f:
        f.write(data_file_bytes())
    return d


def to_main_screen(vemo):
    title, _, title_at = vemo.read_paint(TITLE_MARK)
    if title_at is None:
        raise RuntimeError("no title screen")
    sent = vemo.send(b" ")
    main, _, main_at = vemo.read_paint(MAIN_MARK)
    if main_at is None:
        raise RuntimeError("no main screen")
    return title, title_at, main, main_at - sent


def measure_startup(binary, root, runs):
    times, firsts, sizes, writes = [], [], [], []
    for n in range(runs):
        vemo = Vemo(binary, fresh_dir(root, f"start{n}"))
        try:
            paint, first, at = vemo.read_paint(TITLE_MARK)
            if at is None:
                raise RuntimeError("no title screen")
            times.append(at - vemo.started_at)
            firsts.append(first - vemo.started_at)
            sizes.append(len(paint))
            writes.append(vemo.write_calls())
        finally:
            vemo.close()
    report("startup_to_title", ms(statistics.median(times)), "ms",
           f"< 10 ms; median of {runs}, min {ms(min(times)):.2f}")
    # The title window opens with the growing-frame animation: most of the
    # time to the painted title screen is its steps, not the start-up.
    report("startup_to_first_output", ms(statistics.median(firsts)), "ms",
           f"none; the terminal set up, median of {runs}")
    report("title_paint", statistics.median(sizes), "bytes", "as few as possible", "{:.0f}")
    report("title_writes", statistics.median(writes), "write calls", "the set-up and one per frame", "{:.0f}")


def measure_pty_floor(root, presses=20):
    """The same key through the same kind of pty to cat, which echoes it at
    once: the part of the first-byte time that is the pty and this harness."""
    cat = shutil.which("cat")
    if cat is None:
        return
    echo = Vemo(cat, root, raw=True)
    try:
        firsts = []
        for _ in range(presses):
            sent = echo.send(CURSOR_DOWN)
            _, first, _ = echo.read_paint(quiet_ms=5, timeout_s=1.0)
            if first is not None:
                firsts.append(first - sent)
        if firsts:
            report("pty_echo_floor", ms(statistics.median(firsts)), "ms",
                   f"none; cat's echo through the pty, median of {len(firsts)}", "{:.3f}")
    finally:
        echo.close()


def measure_cursor(vemo, presses=20):
    firsts, sizes = [], []
    cpu0, writes0 = vemo.cpu_seconds(), vemo.write_calls()
    for _ in range(presses):
        sent = vemo.send(CURSOR_DOWN)
        out, first, _ = vemo.read_paint(quiet_ms=QUIET_MS, timeout_s=1.0)
        if first is not None:
            firsts.append(first - sent)
        sizes.append(len(out))
    if firsts:
        report("cursor_down_first_byte", ms(statistics.median(firsts)), "ms",
               f"<= 0.3 ms; median of {len(firsts)}, max {ms(max(firsts)):.3f}", "{:.3f}")
    else:
        print("cursor_down_first_byte: no output (target <= 0.3 ms)")
    report("cursor_down_bytes", statistics.median(sizes), "bytes",
           f"<= 30; median of {presses}, max {max(sizes)}", "{:.0f}")
    report("cursor_down_writes", (vemo.write_calls() - writes0) / presses, "write calls",
           "1 per press", "{:.1f}")
    report("cursor_down_cpu", 1e6 * (vemo.cpu_seconds() - cpu0) / presses, "us",
           "as little as possible; CPU per press", "{:.0f}")


def measure_idle(vemo, seconds):
    vemo.read_paint(quiet_ms=200, timeout_s=1.0)  # let anything pending land
    start_len = len(vemo.output)
    cpu0, wake0, t0 = vemo.cpu_seconds(), vemo.wakeups(), now()
    end = t0 + seconds
    while now() < end:
        vemo.read(end - now())
    cpu, wake, elapsed = vemo.cpu_seconds() - cpu0, vemo.wakeups() - wake0, now() - t0
    report("idle_cpu", 100 * cpu / elapsed, "%", f"0.0 %; {cpu:.6f} s CPU over {elapsed:.1f} s", "{:.3f}")
    report("idle_bytes", len(vemo.output) - start_len, "bytes", f"0 over {seconds:g} s", "{:.0f}")
    report("idle_wakeups", wake, "wakeups", f"0 over {seconds:g} s", "{:.0f}")


def measure_outside_change(vemo, workdir, runs=10):
    """From another program's write of the list (a new file renamed over it,
    as sync tools and editors write) to the changed row on the screen."""
    times = []
    for n in range(runs):
        text = f"Written from outside, round {n}"
        lines = [text] + [f"Task number {k} with some words in it" for k in range(2, 14)]
        new = os.path.join(workdir, "VEMO.DAT.new")
        with open(new, "wb") as f:
            f.write("".join(line + "\r\n" for line in lines).encode())
        written = now()
        os.rename(new, os.path.join(workdir, "VEMO.DAT"))
        _, _, painted = vemo.read_paint(text.encode(), quiet_ms=50, timeout_s=2.0)
        if painted is not None:
            times.append(painted - written)
    if times:
        report("outside_change_to_screen", ms(statistics.median(times)), "ms",
               f"<= 200 ms; median of {len(times)}, max {ms(max(times)):.0f}")


def escape_to_exit(binary, root, tag, keys, runs):
    times = []
    for n in range(runs):
        vemo = Vemo(binary, fresh_dir(root, f"{tag}{n}"), kitty=keys == KITTY_ESCAPE)
        try:
            to_main_screen(vemo)
            sent = vemo.send(keys)
            if vemo.wait_exit(TIMEOUT_S) is not None:
                times.append(vemo.exited_at - sent)
        finally:
            vemo.close()
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary", nargs="?", default="build/release/vemo")
    parser.add_argument("--startup-runs", type=int, default=20)
    parser.add_argument("--escape-runs", type=int, default=5)
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    if not os.access(binary, os.X_OK):
        sys.exit(f"pty_bench: no program at {binary}; build the release preset first")

    root = tempfile.mkdtemp(prefix="vemo-bench-")
    try:
        measure_startup(binary, root, args.startup_runs)

        main_dir = fresh_dir(root, "main")
        vemo = Vemo(binary, main_dir)
        try:
            _, _, main, main_time = to_main_screen(vemo)
            report("main_screen_paint", len(main), "bytes", "<= 2600", "{:.0f}")
            report("main_screen_time", ms(main_time), "ms", "as fast as possible", "{:.3f}")
            measure_cursor(vemo)
            measure_pty_floor(root)
            measure_idle(vemo, args.idle_seconds)  # with the list's watch on
            measure_outside_change(vemo, main_dir)
            hwm = vemo.status_field("VmHWM")
            sent = vemo.send(LONE_ESCAPE)
            vemo.wait_exit(TIMEOUT_S)
            # VmHWM, not wait4's ru_maxrss: the kernel counts the spawning
            # Python's memory in the child's maxrss when exec replaces it.
            report("peak_rss", hwm / 1024, "MB", "<= 2.5 MB; VmHWM before Escape")
            lone = [vemo.exited_at - sent] if vemo.exited_at else []
        finally:
            vemo.close()

        lone += escape_to_exit(binary, root, "esc", LONE_ESCAPE, args.escape_runs)
        kitty = escape_to_exit(binary, root, "kitty", KITTY_ESCAPE, args.escape_runs)
        if lone:
            report("escape_to_exit", ms(statistics.median(lone)), "ms",
                   f"< 30 ms; median of {len(lone)}, lone Escape byte")
        if kitty:
            report("escape_to_exit_kitty", ms(statistics.median(kitty)), "ms",
                   f"immediate; median of {len(kitty)}, CSI 27 u")
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
