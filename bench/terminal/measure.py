#!/usr/bin/env python3
"""What the terminal backend costs: lone-Escape latency, bytes per pointer
move, bytes per full repaint, in 16 colours and in truecolor. Runs vemo on
a pseudo-terminal in a scratch directory; bench/run.sh runs it.

Usage: bench/terminal/measure.py [VEMO]   (default build/release/vemo)
"""
import fcntl, os, pty, select, shutil, signal, struct, sys, tempfile, termios, time

QUIET_MS = 150  # output has settled when nothing comes for this long


class Pty:
    def __init__(self, vemo, env):
        self.dir = tempfile.mkdtemp(prefix="vemo-bench-")
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(self.dir)
            os.execve(vemo, [vemo], env)
        self.set_size(80, 25)

    def set_size(self, cols, rows):
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))

    def read_until_quiet(self):
        """(bytes, ms from the call to the first byte)"""
        start = time.monotonic()
        data, first = b"", None
        while True:
            r, _, _ = select.select([self.fd], [], [], QUIET_MS / 1000)
            if not r:
                return data, first
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                return data, first
            if not chunk:
                return data, first
            if first is None:
                first = (time.monotonic() - start) * 1000
            if b"\x1b[c" in chunk:  # answer the device query like a VT220
                os.write(self.fd, b"\x1b[?62;22c")
            data += chunk

    def send(self, keys):
        os.write(self.fd, keys)
        return self.read_until_quiet()

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        shutil.rmtree(self.dir, ignore_errors=True)


def main():
    vemo = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/release/vemo")
    for label, extra in (("16 colours", {}), ("truecolor", {"COLORTERM": "truecolor"})):
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", **extra)
        env.pop("NO_COLOR", None)
        p = Pty(vemo, env)
        p.read_until_quiet()
        p.send(b"\r")  # past the title screen
        moves = [len(p.send(b"\x1b[B")[0]) for _ in range(12)]
        p.send(b"\x1b[A" * 12)
        unchanged = len(p.send(b"\x1b[D")[0])  # a key that changes nothing
        p.set_size(82, 25)  # moves the centred screen one column: every cell again
        os.kill(p.pid, signal.SIGWINCH)
        repaint = len(p.read_until_quiet()[0])
        p.close()
        p = Pty(vemo, env)  # a fresh one: Escape on the main screen saves and quits
        p.read_until_quiet()
        p.send(b"\r")
        _, latency = p.send(b"\x1b")
        p.close()
        print("%-11s pointer move: %d-%d bytes; unchanged frame: %d bytes; full repaint: %d bytes; "
              "lone Escape to first output: %.1f ms (ESCDELAY default 25)"
              % (label, min(moves), max(moves), unchanged, repaint, latency or -1))


if __name__ == "__main__":
    main()
