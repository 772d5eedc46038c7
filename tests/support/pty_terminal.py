"""One program on a pseudo-terminal of its own, with the caller playing the
terminal: it sees the program's bytes exactly as written and types back.

The program runs in a session of its own with the pty as its controlling
terminal, as under a terminal emulator, so a resize reaches it as SIGWINCH
and a stop key as SIGTSTP. Used by the end-to-end tests and the whole-program
benchmarks. Standard library only.

    with PtyTerminal([vemo], cwd=workdir, env=env) as term:
        term.read_until(b"Press any key")
        term.send(b"\\r")
        status = term.wait_exit()

Times (started_at, read_at, exited_at, what send() returns) are
time.perf_counter() readings, taken next to the system call they stand for.
"""
import collections
import fcntl
import os
import select
import signal
import struct
import termios
import time
import tty

# One stretch of output: its bytes and when its first and last reads came
# (None when nothing did).
Burst = collections.namedtuple("Burst", "data first_at last_at")


def now():
    return time.perf_counter()


class PtyTerminal:
    """argv[0] is the program's path. env None passes this process's
    environment; rows x cols is the terminal's size. With stderr_pipe the
    program's standard error goes to a pipe read into `stderr` instead of to
    the terminal; with raw the terminal starts in raw mode, for a program
    that does not set it up itself. answer(chunk), when given, sees every
    piece of terminal output and returns the bytes to type back (a query's
    reply) or None."""

    def __init__(self, argv, cwd=None, env=None, rows=25, cols=80, stderr_pipe=False, raw=False,
                 answer=None):
        self.output = bytearray()
        self.stderr = bytearray()
        self.answer = answer
        self.status = None
        self.rusage = None
        self.exited_at = None
        self.read_at = None
        self.master = self.pidfd = self._stderr = None
        self._terminal_open = True
        self.pid = None
        master, slave = os.openpty()
        err_write = None
        try:
            self.master = master
            fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
            if raw:
                tty.setraw(slave)
            self.modes_at_start = termios.tcgetattr(slave)
            # Opened by name after setsid, the pty becomes the controlling
            # terminal. Every descriptor here is close-on-exec: the program
            # keeps only 0, 1 and 2.
            actions = [(os.POSIX_SPAWN_OPEN, 0, os.ttyname(slave), os.O_RDWR, 0),
                       (os.POSIX_SPAWN_DUP2, 0, 1)]
            if stderr_pipe:
                self._stderr, err_write = os.pipe()
                actions.append((os.POSIX_SPAWN_DUP2, err_write, 2))
            else:
                actions.append((os.POSIX_SPAWN_DUP2, 0, 2))
            self._spawn(argv, cwd, os.environ if env is None else env, actions)
        except BaseException:
            self.close()
            raise
        finally:
            os.close(slave)
            if err_write is not None:
                os.close(err_write)

    def _spawn(self, argv, cwd, env, actions):
        # posix_spawn has no working-directory action here: the spawn
        # happens from inside cwd.
        back = os.open(".", os.O_RDONLY | os.O_DIRECTORY) if cwd is not None else None
        try:
            if cwd is not None:
                os.chdir(cwd)
            self.started_at = now()
            self.pid = os.posix_spawn(argv[0], argv, env, file_actions=actions, setsid=True)
        finally:
            if back is not None:
                os.fchdir(back)
                os.close(back)
        self.pidfd = os.pidfd_open(self.pid)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- the terminal's side ---------------------------------------------

    def send(self, data):
        """Types data; returns the time the last byte went."""
        view = memoryview(data)
        while view:
            view = view[os.write(self.master, view):]
        return now()

    def resize(self, rows, cols):
        """Sets the terminal's size; the kernel tells the program (SIGWINCH)."""
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))

    def modes(self):
        """The terminal's modes now (termios.tcgetattr), also after the exit."""
        return termios.tcgetattr(self.master)

    # -- reading ---------------------------------------------------------

    def _sources(self):
        return ([self.master] if self._terminal_open else []) + (
            [self._stderr] if self._stderr is not None else [])

    def _take(self, ready):
        """Reads the ready sources; returns the terminal bytes read (b"" when
        only standard error had something), None when nothing came."""
        came = None
        if self._stderr is not None and self._stderr in ready:
            data = os.read(self._stderr, 65536)
            if data:
                self.stderr += data
                came = b""
            else:
                os.close(self._stderr)
                self._stderr = None
        if self._terminal_open and self.master in ready:
            try:
                data = os.read(self.master, 65536)
            except OSError:  # EIO: every holder of the program's end has gone
                data = b""
            if data:
                self.output += data
                came = data
                reply = self.answer(data) if self.answer else None
                if reply:
                    self.send(reply)
            else:
                self._terminal_open = False
        return came

    def read(self, timeout):
        """Waits up to timeout seconds for output and takes what is there:
        the terminal bytes read (b"" when only standard error had some), or
        None when nothing came or everything is closed. read_at is when it
        came."""
        sources = self._sources()
        if not sources:
            return None
        ready, _, _ = select.select(sources, [], [], max(0.0, timeout))
        if not ready:
            return None
        self.read_at = now()
        return self._take(ready)

    def read_until(self, marker, start=0, timeout=15.0):
        """Reads until marker shows in the output after offset start; returns
        its offset. Fails (AssertionError) when it does not come in time."""
        deadline = now() + timeout
        while marker not in self.output[start:]:
            left = deadline - now()
            if left <= 0:
                raise AssertionError("no %r in the output: %r" % (marker, bytes(self.output[-400:])))
            if self.read(left) is None and not self._terminal_open:
                raise AssertionError("output ended before %r: %r" % (marker, bytes(self.output[-400:])))
        return self.output.index(marker, start)

    def read_burst(self, quiet_s, first_within_s=None, timeout_s=None, done=None, done_quiet_s=0.02):
        """Reads one burst of output: waits up to first_within_s (or to the
        timeout) for its first byte, then until nothing comes for quiet_s.
        Once done(bytes so far) holds, done_quiet_s of silence is enough.
        Stops after timeout_s in all; one of the two limits is needed."""
        if first_within_s is None and timeout_s is None:
            raise ValueError("read_burst needs first_within_s or timeout_s")
        start = len(self.output)
        first = last = None
        deadline = None if timeout_s is None else now() + timeout_s
        while True:
            if first is None:
                wait = first_within_s if first_within_s is not None else deadline - now()
            elif done is not None and done(bytes(self.output[start:])):
                wait = done_quiet_s
            else:
                wait = quiet_s
            if deadline is not None:
                wait = min(wait, deadline - now())
                if wait <= 0:
                    break
            came = self.read(wait)
            if came is None:
                if first is not None or first_within_s is not None or not self._sources():
                    break
                continue
            if came:
                first = first or self.read_at
                last = self.read_at
        return Burst(bytes(self.output[start:]), first, last)

    # -- the program -----------------------------------------------------

    def _reap(self):
        self.exited_at = now()
        _, status, self.rusage = os.wait4(self.pid, 0)
        self.status = os.waitstatus_to_exitcode(status)

    def poll(self):
        """The exit status (negative: the signal) once the program has ended,
        else None; does not wait."""
        if self.status is None and select.select([self.pidfd], [], [], 0)[0]:
            self._reap()
        return self.status

    def wait_exit(self, timeout=15.0):
        """Reads output until the program ends, then what it left in the
        terminal; returns the exit status, None when it does not end in time.
        exited_at is when the end was seen, rusage the program's own."""
        deadline = now() + timeout
        while self.status is None:
            left = deadline - now()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.pidfd] + self._sources(), [], [], left)
            if self.pidfd in ready:
                self._reap()
            else:
                self._take(ready)
        while self.read(0.2) is not None:
            pass
        return self.status

    def kill(self):
        if self.pid is not None and self.status is None:
            os.kill(self.pid, signal.SIGKILL)
            self._reap()

    def close(self):
        """Kills the program if it still runs, reaps it and closes every
        descriptor; safe to call twice."""
        self.kill()
        for name in ("pidfd", "_stderr", "master"):
            fd = getattr(self, name)
            if fd is not None:
                os.close(fd)
                setattr(self, name, None)
        self._terminal_open = False
