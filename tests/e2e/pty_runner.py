"""Runs the real vemo binary on a pseudo-terminal of its own, with standard
error on a pipe, so a test sees the exact bytes of its reports apart from
the screen, and the terminal modes before and after."""
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from pty_terminal import PtyTerminal  # noqa: E402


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
    with PtyTerminal(args, cwd=cwd, env=env, stderr_pipe=True) as term:
        deadline = time.monotonic() + timeout
        next_key = time.monotonic() + 0.5
        while True:
            came = term.read(0.1)
            if step:
                step(bytes(term.output), term.pid)
            if term.poll() is not None and came is None:
                break
            now = time.monotonic()
            if now > deadline:
                raise AssertionError("vemo did not end; stderr %r, screen: %r"
                                     % (bytes(term.stderr), bytes(term.output[-400:])))
            if keys and now >= next_key and term.status is None:
                term.send(keys)
                next_key = now + 0.5
        return Run(term.status, bytes(term.output), bytes(term.stderr), term.modes_at_start,
                   term.modes())
