"""Keys sent in one write through tmux act as the same keys typed one by one;
a stop signal acts while keys keep coming."""
import os
import select
import shutil
import signal
import tempfile
import threading
import unittest

import pty_runner
from pty_terminal import PtyTerminal
from tmux_harness import VEMO, E2ETest, data_file

DOWN, UP = "1b5b42", "1b5b41"
F1, F2, F3, F4 = "1b4f50", "1b4f51", "1b4f52", "1b4f53"
ENTER = "0d"


def text(s):
    return s.encode().hex()


ENTRIES = [b"one", b"two", b"three"]

# name, keys sent first one by one, the burst (one write), the pointer's row
# afterwards, the entries saved.
CASES = [
    ("three Downs", [], [DOWN, DOWN, DOWN], 11, ENTRIES),
    ("Down then four Ups", [], [DOWN, UP, UP, UP, UP], 18, ENTRIES),
    ("Down F1 Z Enter", [], [DOWN, F1, text("Z"), ENTER], 9, [b"one", b"twoZ", b"three"]),
    ("F1 Y Enter Down F4", [], [F1, text("Y"), ENTER, DOWN, F4], 9, [b"oneY", b"", b"three"]),
    ("F4 Down F4", [], [F4, DOWN, F4], 9, [b"", b"", b"three"]),
    ("Enter then Down in an edit", ["F1"], [text("W"), ENTER, DOWN], 9, [b"oneW", b"two", b"three"]),
    ("F2 q Down", [], [F2, text("q"), DOWN], 9, ENTRIES),
    # The printer error window holds the down trap: Down moves after it,
    # F4 clears the entry the pointer is still on.
    ("during the printer error window", ["F3"], [DOWN, F4, text("z"), UP], 8, [b"", b"two", b"three"]),
]


class KeyBursts(E2ETest):
    def test_a_burst_in_one_write_acts_key_by_key(self):
        for name, first, burst, row, entries in CASES:
            with self.subTest(name):
                s = self.start(entries=ENTRIES, env={"VEMO_PRINTER": "none"})
                self.past_title(s)
                for key in first:
                    s.send(key)
                    if key == "F1":
                        s.wait_text("one_")
                    if key == "F3":
                        s.wait_text("Printer Error!")
                hex_bytes = "".join(burst)
                s.tmux("send-keys", "-H", *[hex_bytes[i:i + 2] for i in range(0, len(hex_bytes), 2)])
                s.wait_for(lambda: s.row_text(row)[7:9] == "->" and "Printer Error!" not in s.text(),
                           "the pointer at row %d" % row)
                s.send("Escape")
                self.assertEqual(s.wait_exit(), 0)
                self.assertEqual(s.data(), data_file(entries))


class StopSignalDuringAFlood(unittest.TestCase):
    """Keys that come faster than they are handled never leave the input
    empty, so the program never waits; a signal that asks it to end must
    still act at once, the real-time ones (read from a descriptor, not by a
    handler) as the others."""

    def flood(self, term, stop):
        keys = bytes.fromhex(DOWN + UP) * 16
        while not stop.is_set():
            if select.select([], [term.master], [], 0.05)[1]:
                try:
                    term.send(keys)
                except OSError:  # the program has gone
                    return

    def test_a_stop_signal_acts_while_keys_keep_coming(self):
        for sig in (signal.SIGTERM, signal.SIGRTMIN, signal.SIGRTMAX):
            with self.subTest(signal=signal.Signals(sig).name):
                workdir = tempfile.mkdtemp(prefix="vemo-e2e-flood-")
                self.addCleanup(shutil.rmtree, workdir, True)
                with open(os.path.join(workdir, "VEMO.DAT"), "wb") as f:
                    f.write(data_file(ENTRIES))
                with PtyTerminal([VEMO], cwd=workdir, env=pty_runner.base_environment()) as term:
                    term.read_until(b"Press any key")
                    term.send(b"\r")
                    term.read_until(b"three")
                    stop = threading.Event()
                    writer = threading.Thread(target=self.flood, args=(term, stop), daemon=True)
                    writer.start()
                    try:
                        term.read_burst(quiet_s=1.0, timeout_s=0.5)  # the keys being handled
                        os.kill(term.pid, sig)
                        status = term.wait_exit(timeout=5)
                    finally:
                        stop.set()
                        writer.join(5)
                    self.assertEqual(status, 128 + sig)
                with open(os.path.join(workdir, "VEMO.DAT"), "rb") as f:
                    self.assertEqual(f.read(), data_file(ENTRIES))


if __name__ == "__main__":
    unittest.main()
