"""Every report on standard error shows outside bytes escaped.

A name can hold bytes that a terminal acts on: OSC 0 retitles the window,
OSC 52 writes the clipboard, CSI 2J clears the screen, and C1 CSI (0x9b)
does the same in a single byte. Each report path gets such a name and must
write it as \\xNN, keeping the terminal as it was."""
import fcntl
import os
import shutil
import signal
import tempfile
import unittest

import pty_runner

VEMO = os.environ.get("VEMO_BIN", "")

HOSTILE = (b"x\x1b]0;PWNED\x07\x1b]52;c;UFdORUQ=\x07\x1b[2J"
           b"\xc2\x9b\x9b\xff\xe9z")
HOSTILE_SHOWN = (b"x\\x1b]0;PWNED\\x07\\x1b]52;c;UFdORUQ=\\x07\\x1b[2J"
                 b"\\xc2\\x9b\\x9b\\xff\\xe9z")


def assert_harmless(test, stderr):
    """No C0 control but the line ends, no DEL, valid UTF-8 without C1."""
    for byte in stderr:
        test.assertFalse((byte < 0x20 and byte != 0x0A) or byte == 0x7F,
                         "control byte 0x%02x in %r" % (byte, stderr))
    text = stderr.decode("utf-8")  # raises on invalid UTF-8
    for ch in text:
        test.assertFalse(0x80 <= ord(ch) <= 0x9F, "C1 control in %r" % stderr)


class Reports(unittest.TestCase):
    def setUp(self):
        if not VEMO or not os.access(VEMO, os.X_OK):
            self.fail("VEMO_BIN does not name the vemo binary: %r" % VEMO)
        self.top = tempfile.mkdtemp(prefix="vemo-reports-").encode()
        self.addCleanup(shutil.rmtree, self.top, True)
        self.hostile_dir = os.path.join(self.top, HOSTILE)
        os.mkdir(self.hostile_dir)

    def check(self, r, status):
        self.assertEqual(r.status, status, r.stderr)
        assert_harmless(self, r.stderr)
        self.assertTrue(r.stderr.startswith(b"vemo: "), r.stderr)
        self.assertIn(HOSTILE_SHOWN, r.stderr)
        self.assertEqual(r.modes_before, r.modes_after)

    def test_unknown_argument(self):
        r = pty_runner.run([VEMO, HOSTILE], self.top, pty_runner.base_environment())
        self.check(r, 2)

    def test_list_in_use_by_another_vemo(self):
        held = os.open(os.path.join(self.hostile_dir, b".VEMO.DAT.vemo-lock"),
                       os.O_RDWR | os.O_CREAT, 0o600)
        self.addCleanup(os.close, held)
        fcntl.lockf(held, fcntl.LOCK_EX)
        r = pty_runner.run([VEMO], self.hostile_dir, pty_runner.base_environment())
        self.check(r, 1)
        self.assertNotIn(b"\x1b", r.screen)  # refused before the screen is touched

    def test_unusable_terminal_type(self):
        env = pty_runner.base_environment()
        env = {k.encode(): v.encode() for k, v in env.items()}
        env[b"TERM"] = HOSTILE
        r = pty_runner.run([VEMO], self.top, env)
        self.check(r, 1)

    def test_data_file_that_is_a_directory(self):
        os.mkdir(os.path.join(self.hostile_dir, b"VEMO.DAT"))
        r = pty_runner.run([VEMO], self.hostile_dir, pty_runner.base_environment())
        self.check(r, 1)

    def test_data_file_linked_to_a_missing_place(self):
        # The missing file is created through the link, which fails: the
        # report names the link's target.
        os.symlink(os.path.join(self.hostile_dir, b"gone", HOSTILE),
                   os.path.join(self.hostile_dir, b"VEMO.DAT"))
        r = pty_runner.run([VEMO], self.hostile_dir, pty_runner.base_environment())
        self.check(r, 1)

    def test_save_at_a_stop_signal_that_fails(self):
        data = os.path.join(self.hostile_dir, b"VEMO.DAT")
        with open(data, "wb") as f:
            f.write(b"one\r\n" * 13)
        sent = []

        def replace_file_then_stop(screen, pid):
            if not sent and b" 1:" in screen:
                os.remove(data)
                os.mkdir(data)
                os.kill(pid, signal.SIGTERM)
                sent.append(True)

        r = pty_runner.run([VEMO], self.hostile_dir, pty_runner.base_environment(),
                           step=replace_file_then_stop)
        self.assertTrue(sent)
        self.check(r, 128 + signal.SIGTERM)  # the entries went beside it
        with open(os.path.join(self.hostile_dir, b"VEMO.DAT.vemo-unsaved"), "rb") as f:
            self.assertEqual(f.read(), b"one\r\n" * 13)


if __name__ == "__main__":
    unittest.main()
