"""The real binary ended by a stop signal when its save cannot go to the data
file: a full disk (a small tmpfs, mounted in a mount namespace of this test's
own), the file swapped for a link. The entries reach a file the report names,
the exit status is still 128 + the signal, and no such file is readable by
more users than the data file. Another program's change is no such case: it
is merged into the file."""
import glob
import os
import shutil
import signal
import stat
import subprocess
import tempfile
import unittest

import pty_runner
from mount_namespace import private_mounts
from pty_terminal import PtyTerminal
from tmux_harness import VEMO, data_file

MINE = [b"water the plants", b"call the garage"]
EDITED = data_file([b"", MINE[1]])  # F4 cleared entry 1
F4 = b"\x1bOS"


def fill(directory):
    """Writes a file in directory until the disk is full."""
    with open(os.path.join(directory, "filler"), "wb", buffering=0) as f:
        try:
            while True:
                f.write(b"x" * 4096)
        except OSError:
            pass


class UnsavedEntries(unittest.TestCase):
    def setUp(self):
        if not VEMO or not os.access(VEMO, os.X_OK):
            self.fail("VEMO_BIN does not name the vemo binary: %r" % VEMO)
        self.dir = self.new_directory("vemo-e2e-unsaved-")
        self.home = self.new_directory("vemo-e2e-home-")

    def new_directory(self, prefix):
        directory = tempfile.mkdtemp(prefix=prefix)
        self.addCleanup(shutil.rmtree, directory, True)
        return directory

    def mount_small_disk(self):
        if not private_mounts():
            self.skipTest("needs root and a mount namespace of its own for a small tmpfs")
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k,mode=0755", "tmpfs", self.dir],
                       check=True)
        self.addCleanup(subprocess.run, ["umount", "-l", self.dir])

    def run_until_hup(self, env, before_hup):
        """Starts vemo on MINE (mode 0600), clears entry 1, runs before_hup,
        sends SIGHUP; the exit status and what it wrote on stderr."""
        path = os.path.join(self.dir, "VEMO.DAT")
        with open(path, "wb") as f:
            f.write(data_file(MINE))
        os.chmod(path, 0o600)
        with PtyTerminal([VEMO], cwd=self.dir, env=env, stderr_pipe=True) as term:
            term.read_until(b"Press any key")
            term.send(b"\r")
            term.read_until(b"water the plants")
            term.send(F4)
            term.read_burst(quiet_s=0.3, first_within_s=5)  # the row drawn again
            before_hup()
            os.kill(term.pid, signal.SIGHUP)
            status = term.wait_exit()
            return status, bytes(term.stderr).decode()

    def assert_kept(self, where, stderr, mode, shown=None):
        with open(where, "rb") as f:
            self.assertEqual(f.read(), EDITED)
        self.assertEqual(stat.S_IMODE(os.stat(where).st_mode), mode, where)
        self.assertIn("the entries were written to %s instead" % (shown or where),
                      stderr.replace("\n", ""))

    def test_a_full_disk_puts_the_entries_in_the_home_directory_else_the_temp_directory(self):
        self.mount_small_disk()
        temp = self.new_directory("vemo-e2e-temp-")
        cases = [("home directory", {"HOME": self.home}, self.home),
                 ("temp directory", {"TMPDIR": temp}, temp)]
        for name, env, place in cases:
            with self.subTest(place=name):
                for left in glob.glob(os.path.join(self.dir, "*")):
                    os.remove(left)
                status, stderr = self.run_until_hup(pty_runner.base_environment(**env),
                                                    lambda: fill(self.dir))
                self.assertEqual(status, 128 + signal.SIGHUP, stderr)
                self.assertIn("No space left on device", stderr)
                with open(os.path.join(self.dir, "VEMO.DAT"), "rb") as f:
                    self.assertEqual(f.read(), data_file(MINE))
                kept = glob.glob(os.path.join(place, "VEMO.DAT.vemo-unsaved-*"))
                self.assertEqual(len(kept), 1, os.listdir(place))
                self.assert_kept(kept[0], stderr, 0o600)
                self.assertEqual(sorted(os.listdir(self.dir)), ["VEMO.DAT", "filler"])

    def test_a_data_file_swapped_for_a_link_puts_the_entries_beside_it(self):
        elsewhere = os.path.join(self.home, "elsewhere")

        def swap():
            with open(elsewhere, "wb") as f:
                f.write(b"not mine\r\n")
            os.remove(os.path.join(self.dir, "VEMO.DAT"))
            os.symlink(elsewhere, os.path.join(self.dir, "VEMO.DAT"))
        status, stderr = self.run_until_hup(pty_runner.base_environment(HOME=self.home), swap)
        self.assertEqual(status, 128 + signal.SIGHUP, stderr)
        self.assertIn("symbolic link", stderr)
        with open(elsewhere, "rb") as f:
            self.assertEqual(f.read(), b"not mine\r\n")
        self.assert_kept(os.path.join(self.dir, "VEMO.DAT.vemo-unsaved"), stderr, 0o600)
        self.assertEqual(sorted(os.listdir(self.dir)), ["VEMO.DAT", "VEMO.DAT.vemo-unsaved"])

    def test_another_programs_change_is_merged_into_the_file_which_keeps_its_mode(self):
        def change_from_outside():
            with open(os.path.join(self.dir, "VEMO.DAT"), "wb") as f:
                f.write(b"theirs\r\n")
        status, stderr = self.run_until_hup(pty_runner.base_environment(), change_from_outside)
        self.assertEqual(status, 128 + signal.SIGHUP, stderr)
        # Entry 1 cleared here, the file made "theirs" there: both kept.
        path = os.path.join(self.dir, "VEMO.DAT")
        with open(path, "rb") as f:
            self.assertEqual(f.read(), data_file([b"theirs"]))
        self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o600)
        self.assertEqual(os.listdir(self.dir), ["VEMO.DAT"])
        self.assertNotIn("instead", stderr)


if __name__ == "__main__":
    unittest.main()
