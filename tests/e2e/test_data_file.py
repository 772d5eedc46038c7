"""The real binary and its data file: another program's change shown and
saved at Escape and at a stop signal, the guard against a second vemo on the same file by another
path or in a directory it cannot lock, and the temporaries of killed saves."""
import os
import shutil
import signal
import subprocess
import tempfile
import unittest

import pty_runner
from pty_terminal import PtyTerminal
from tmux_harness import E2ETest, VEMO, data_file

MINE = [b"water the plants", b"call the garage"]
THEIRS = b"written by another program\r\n"


def run_on_a_terminal(directory, *prefix, keys=b""):
    """Runs vemo on a pseudo-terminal in directory, typing keys; (status, what it printed)."""
    done = subprocess.run(list(prefix) + ["script", "-qec", VEMO, "/dev/null"], cwd=directory,
                          input=keys, capture_output=True, timeout=20)
    return done.returncode, done.stdout.decode("latin-1")


class DataFile(E2ETest):
    def change_from_outside(self, s):
        with open(s.path("VEMO.DAT"), "wb") as f:
            f.write(THEIRS)

    def test_another_programs_change_shows_at_once_and_escape_saves_it(self):
        s = self.start(entries=MINE)
        self.past_title(s)
        self.change_from_outside(s)
        s.wait_text("1: written by another program")
        self.assertNotIn("water the plants", s.text())
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(s.data(), data_file([THEIRS.rstrip(b"\r\n")]))

    def test_a_stop_signal_after_an_outside_change_merges_it_into_the_file(self):
        s = self.start(entries=MINE)
        self.past_title(s)
        s.send("F4")  # "water the plants" done here, unsaved
        s.wait_for(lambda: "water the plants" not in s.text(), "entry 1 to be cleared")
        self.change_from_outside(s)
        s.wait_text("written by another program")
        s.kill(signal.SIGTERM)
        self.assertEqual(s.wait_exit(), 128 + signal.SIGTERM)
        self.assertEqual(s.data(), data_file([THEIRS.rstrip(b"\r\n")]))
        self.assertFalse(os.path.exists(s.path("VEMO.DAT.vemo-unsaved")))

    def test_bytes_after_a_ctrl_z_are_kept_after_the_entries(self):
        def write_file(directory):
            with open(os.path.join(directory, "VEMO.DAT"), "wb") as f:
                f.write(b"one\r\ntw\x1ao\r\nthree\r\n")
        s = self.start(prepare=write_file)
        self.past_title(s)
        self.assertIn("tw", s.row_text(9))
        self.assertNotIn("three", s.text())
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(s.data(), data_file([b"one", b"tw"]) + b"\x1ao\r\nthree\r\n")

    def test_temporaries_of_killed_saves_are_removed_at_start_up(self):
        def leave_temporaries(directory):
            for name in (".VEMO.DAT.vemo-save-AbC123", ".VEMO.DAT.vemo-save-xyz789"):
                with open(os.path.join(directory, name), "wb") as f:
                    f.write(b"half a save")
        s = self.start(entries=MINE, prepare=leave_temporaries)
        self.past_title(s)
        self.assertEqual(sorted(os.listdir(s.dir)),
                         [".VEMO.DAT.vemo-lock", "VEMO.DAT", "stty.before"])
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)

    def test_a_working_directory_removed_and_made_again_is_saved_into(self):
        directory = tempfile.mkdtemp(prefix="vemo-e2e-remade-")
        self.addCleanup(shutil.rmtree, directory, True)
        with open(os.path.join(directory, "VEMO.DAT"), "wb") as f:
            f.write(data_file(MINE))
        with PtyTerminal([VEMO], cwd=directory, env=pty_runner.base_environment(),
                         stderr_pipe=True) as term:
            term.read_until(b"Press any key")
            term.send(b"\r")
            term.read_until(b"water the plants")
            shutil.rmtree(directory)  # the working directory with it
            os.mkdir(directory)
            term.send(b"\x1b")
            self.assertEqual(term.wait_exit(), 0, bytes(term.stderr))
            self.assertEqual(bytes(term.stderr), b"")
        with open(os.path.join(directory, "VEMO.DAT"), "rb") as f:
            self.assertEqual(f.read(), data_file(MINE))

    def test_a_second_vemo_through_a_link_to_the_same_file_is_refused(self):
        s = self.start(entries=MINE)
        self.past_title(s)
        other = tempfile.mkdtemp(prefix="vemo-e2e-link-")
        self.addCleanup(shutil.rmtree, other, True)
        os.symlink(s.path("VEMO.DAT"), os.path.join(other, "VEMO.DAT"))
        status, out = run_on_a_terminal(other)
        self.assertEqual(status, 1, out)
        self.assertIn("vemo: VEMO.DAT in %s is in use by another vemo" % other, out)
        self.assertNotIn("\x1b", out)
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)

    @unittest.skipUnless(os.geteuid() == 0 and shutil.which("setpriv"), "needs root and setpriv")
    def test_a_directory_that_can_be_written_but_not_read_holds_a_guarded_list(self):
        directory = tempfile.mkdtemp(prefix="vemo-e2e-0300-")
        self.addCleanup(shutil.rmtree, directory, True)
        os.chown(directory, 65534, 65534)
        os.chmod(directory, 0o300)
        r = pty_runner.run([shutil.which("setpriv"), "--reuid=65534", "--regid=65534", "--clear-groups", VEMO],
                           directory, pty_runner.base_environment(), keys=b"\x1b")
        self.assertEqual(r.status, 0, r.stderr)
        os.chmod(directory, 0o700)
        self.assertEqual(os.listdir(directory), ["VEMO.DAT"])  # the lock file went with it

    def test_a_file_larger_than_any_task_list_is_refused_at_start_up_untouched(self):
        directory = tempfile.mkdtemp(prefix="vemo-e2e-huge-")
        self.addCleanup(shutil.rmtree, directory, True)
        path = os.path.join(directory, "VEMO.DAT")
        with open(path, "wb") as f:
            f.truncate(100 << 30)  # sparse: a hundred gigabytes that take no room
        status, out = run_on_a_terminal(directory, keys=b"x")
        self.assertEqual(status, 1, out)
        self.assertIn("VEMO.DAT in %s is larger than 64 MB, far more than a task list; "
                      "vemo does not load it" % directory, out.replace("\r\n", ""))
        self.assertEqual(os.path.getsize(path), 100 << 30)
        self.assertEqual(os.listdir(directory), ["VEMO.DAT"])


if __name__ == "__main__":
    unittest.main()
