"""One program in one pane of a tmux server of its own, driven and read.

The server has a socket of its own and reads no user configuration (only
the lines given), so nothing from the caller's tmux reaches the pane, and
close() ends it with everything it ran. Used by the end-to-end tests and by
tools/screenshots.py.

    with TmuxPane("vemo", cwd=workdir, width=80, height=25) as pane:
        pane.wait_text("Press any key")
        pane.send("Enter")
        shot = pane.settled_capture("Things to do")
"""
import os
import shutil
import subprocess
import tempfile
import time

TMUX = shutil.which("tmux")


class TmuxPane:
    """A private tmux server running `command` (a shell command line) in an
    80 x 25 pane unless told otherwise."""

    def __init__(self, command, cwd=None, width=80, height=25, config=(), name="vemo"):
        self.socket = "%s-%d-%d" % (name, os.getpid(), int(time.monotonic() * 1e6))
        self._config_dir = tempfile.mkdtemp(prefix="%s-tmux-" % name)
        self.config = os.path.join(self._config_dir, "tmux.conf")
        with open(self.config, "w") as f:
            f.write("".join(line + "\n" for line in config))
        args = ["new-session", "-d", "-x", str(width), "-y", str(height)]
        if cwd is not None:
            args += ["-c", cwd]
        try:
            self.tmux(*args, command)
        except BaseException:
            self.close()
            raise

    # --- plumbing ---------------------------------------------------------
    def tmux(self, *args, check=True):
        """Runs one tmux command against this server; its output."""
        return subprocess.run([TMUX, "-L", self.socket, "-f", self.config, *args],
                              check=check, capture_output=True, text=True).stdout

    def close(self):
        # The server leaves its socket behind when killed; ours goes too.
        socket_path = self.tmux("display-message", "-p", "#{socket_path}", check=False).strip()
        self.tmux("kill-server", check=False)
        if socket_path and os.path.basename(socket_path) == self.socket:
            try:
                os.unlink(socket_path)
            except OSError:
                pass
        shutil.rmtree(self._config_dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # --- driving ----------------------------------------------------------
    def send(self, *keys):
        """Keys by tmux's names: "Enter", "F1", "Down", "C-c"."""
        self.tmux("send-keys", *keys)

    def send_text(self, text):
        """Text as typed, each character as itself."""
        self.tmux("send-keys", "-l", text)

    def resize(self, width, height):
        self.tmux("resize-window", "-x", str(width), "-y", str(height))

    def pane_pid(self):
        """The process id of the pane's command."""
        return int(self.tmux("display-message", "-p", "#{pane_pid}").strip())

    # --- reading ----------------------------------------------------------
    def text(self):
        """The pane as plain text, one line a row."""
        return self.tmux("capture-pane", "-p")

    def capture(self):
        """The pane with its colours and attributes as SGR sequences and the
        line-drawing set as shift out / shift in, trailing blanks kept."""
        return self.tmux("capture-pane", "-p", "-e", "-N")

    def wait_for(self, predicate, what, timeout=15.0):
        """Waits until predicate() holds; fails naming `what`, with the pane."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if predicate():
                return
            time.sleep(0.05)
        raise AssertionError("timed out waiting for %s; the pane held:\n%s" % (what, self.text()))

    def wait_text(self, needle, timeout=15.0):
        self.wait_for(lambda: needle in self.text(), repr(needle), timeout)

    def wait_gone(self, needle, timeout=5.0):
        self.wait_for(lambda: needle not in self.text(), "%r to go" % needle, timeout)

    def settled_capture(self, marker, timeout=8.0, interval=0.15):
        """capture() once `marker` shows and two captures in a row agree, so
        that a frame still being drawn is not taken; None when that does
        not happen in time."""
        deadline = time.monotonic() + timeout
        last = None
        while time.monotonic() < deadline:
            if marker in self.text():
                shot = self.capture()
                if shot == last:
                    return shot
                last = shot
            time.sleep(interval)
        return None
