#!/usr/bin/env python3
"""Runs vemo on a pseudo-terminal, feeds it keys on a schedule and records
every byte it writes, for measuring what the terminal backend sends.

Usage: pty_run.py VEMO [--term T] [--size COLSxROWS] [--env K=V ...]
                  [--keys DELAY_MS:BYTES ...] --out FILE
Keys are Python string literals, for instance '500:\\x1b[B'.
"""
import argparse, ast, fcntl, os, pty, select, struct, termios, time


def run(argv, env, cols, rows, schedule, cwd):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        os.execvpe(argv[0], argv, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
    start = time.monotonic()
    log = []  # (ms since start, bytes)
    pending = list(schedule)
    while True:
        now = (time.monotonic() - start) * 1000
        while pending and pending[0][0] <= now:
            os.write(fd, pending.pop(0)[1])
        timeout = (pending[0][0] - now) / 1000 if pending else 0.5
        ready, _, _ = select.select([fd], [], [], max(0.0, timeout))
        if fd in ready:
            try:
                data = os.read(fd, 65536)
            except OSError:
                break
            if not data:
                break
            log.append(((time.monotonic() - start) * 1000, data))
            # Answer the device attributes query the way a plain VT220 does.
            if b"\x1b[c" in data:
                os.write(fd, b"\x1b[?62;22c")
        elif not pending:
            break
    _, status = os.waitpid(pid, 0)
    return log, status


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("vemo")
    ap.add_argument("--term", default="xterm-256color")
    ap.add_argument("--size", default="80x25")
    ap.add_argument("--env", action="append", default=[])
    ap.add_argument("--keys", action="append", default=[])
    ap.add_argument("--cwd", default=".")
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    env = dict(os.environ, TERM=a.term, LANG="C.UTF-8")
    for kv in a.env:
        k, v = kv.split("=", 1)
        env[k] = v
    cols, rows = (int(x) for x in a.size.split("x"))
    sched = []
    for k in a.keys:
        ms, literal = k.split(":", 1)
        sched.append((float(ms), ast.literal_eval("'" + literal + "'").encode("latin-1")))
    sched.sort(key=lambda s: s[0])
    log, status = run([os.path.abspath(a.vemo)], env, cols, rows, sched, a.cwd)
    with open(a.out, "w") as f:
        for ms, data in log:
            f.write("%.1f %s\n" % (ms, data.hex()))
    print("exit", os.waitstatus_to_exitcode(status))


if __name__ == "__main__":
    main()
