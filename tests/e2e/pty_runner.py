"""Runs the real vemo binary on a pseudo-terminal of its own, with standard
error on a pipe, so a test sees the exact bytes of its reports apart from
the screen, and the terminal modes before and after."""
import fcntl
import os
import pty
import select
import struct
import subprocess
import termios
import time

HERE = os.path.dirname(os.path.abspath(__file__))


class Run:
    """What one run left: exit status, screen bytes, stderr bytes, modes."""

    def __init__(self, status, screen, stderr, modes_before, modes_after):
        self.status = status
        self.screen = screen
        self.stderr = stderr
        self.modes_before = modes_before
        self.modes_after = modes_after


def base_environment(**extra):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "xterm-256color",
           "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
           "LSAN_OPTIONS": "suppressions=" + os.path.join(HERE, "lsan.supp")}
    if "ASAN_OPTIONS" in os.environ:
        env["ASAN_OPTIONS"] = os.environ["ASAN_OPTIONS"]
    env.update(extra)
    return env


def run(args, cwd, env, keys=b"\r", step=None, timeout=30.0):
    """Runs args until they exit, typing keys every half second.

    step(screen_so_far, pid) is called as output comes; it may act on the
    running program (send it a signal, change its files)."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    before = termios.tcgetattr(slave)
    err_read, err_write = os.pipe()
    process = subprocess.Popen(args, cwd=cwd, env=env, stdin=slave, stdout=slave,
                               stderr=err_write, start_new_session=True)
    os.close(err_write)
    screen = bytearray()
    stderr = bytearray()
    deadline = time.monotonic() + timeout
    next_key = time.monotonic() + 0.5
    sources = [master, err_read]
    try:
        while True:
            ready, _, _ = select.select(sources, [], [], 0.1)
            if master in ready:
                screen += os.read(master, 65536)
            if err_read in ready:
                chunk = os.read(err_read, 65536)
                stderr += chunk
                if not chunk:
                    sources.remove(err_read)
                    ready.remove(err_read)
            if step:
                step(bytes(screen), process.pid)
            if process.poll() is not None and not ready:
                break
            now = time.monotonic()
            if now > deadline:
                raise AssertionError("vemo did not end; stderr %r, screen: %r"
                                     % (bytes(stderr), bytes(screen[-400:])))
            if keys and now >= next_key and process.poll() is None:
                os.write(master, keys)
                next_key = now + 0.5
        after = termios.tcgetattr(slave)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        os.close(master)
        os.close(slave)
        os.close(err_read)
    return Run(process.returncode, bytes(screen), bytes(stderr), before, after)
