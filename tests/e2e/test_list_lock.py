"""The lock guards the list, not its directory: two lists in one directory
run at once; the same list by any path (a symbolic link, a hard link, a bind
mount of its directory, -f or VEMO_FILE) is refused while it runs; and no
other user can keep its owner's vemo from starting."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import pty_runner
from mount_namespace import private_mounts
from pty_terminal import PtyTerminal
from tmux_harness import E2ETest, VEMO, data_file

IN_USE = b"is in use by another vemo"
RACE_SHIM = os.environ.get("VEMO_LOCK_RACE_SHIM", "")
TITLE = b"Press any key"
ENTER_SCREEN = b"\x1b[?1049h"
LEAVE_SCREEN = b"\x1b[?1049l"


def run(args, directory, **env):
    """vemo with these arguments in directory, Escape typed; the run."""
    return pty_runner.run([VEMO] + list(args), directory, pty_runner.base_environment(**env),
                          keys=b"\x1b")


class ListLock(E2ETest):
    def new_directory(self, prefix):
        directory = tempfile.mkdtemp(prefix=prefix)
        self.addCleanup(shutil.rmtree, directory, True)
        return directory

    def test_two_lists_run_at_once_and_the_same_list_by_any_path_is_refused(self):
        s = self.start(entries=[b"work"], args=["-f", "work.dat"],
                       prepare=lambda d: shutil.copy(os.path.join(d, "VEMO.DAT"),
                                                     os.path.join(d, "work.dat")))
        self.past_title(s)
        r = run(["-f", "home.dat"], s.dir)
        self.assertEqual(r.status, 0, r.stderr)
        self.assertEqual(r.stderr, b"")

        other = self.new_directory("vemo-e2e-other-")
        os.symlink(s.path("work.dat"), os.path.join(other, "linked.dat"))
        os.link(s.path("work.dat"), os.path.join(other, "second name.dat"))
        os.symlink(s.dir, os.path.join(other, "linked dir"))
        cases = [("-f", ["-f", "work.dat"], s.dir, {}),
                 ("VEMO_FILE", [], s.dir, {"VEMO_FILE": "work.dat"}),
                 ("a symbolic link", ["-f", "linked.dat"], other, {}),
                 ("a linked directory", ["-f", "linked dir/work.dat"], other, {}),
                 ("a hard link", ["-f", "second name.dat"], other, {})]
        for name, args, directory, env in cases:
            with self.subTest(path=name):
                r = run(args, directory, **env)
                self.assertEqual(r.status, 1, r.stderr)
                self.assertIn(IN_USE, r.stderr)
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(sorted(os.listdir(s.dir)),
                         ["VEMO.DAT", "home.dat", "status", "stty.after", "stty.before",
                          "work.dat"])

    def test_a_hard_link_to_the_list_in_a_new_file_is_refused(self):
        """The list made after the start, then another program's new file
        renamed over it: a hard link made to either file meets the lock."""
        s = self.start()  # no list: the load after the title makes it
        self.past_title(s)
        self.assertTrue(os.path.exists(s.path("VEMO.DAT")), "the list was not made")
        other = self.new_directory("vemo-e2e-other-")

        def second_vemo_by_a_new_hard_link(name):
            os.link(s.path("VEMO.DAT"), os.path.join(other, name))
            r = run(["-f", name], other)
            self.assertEqual(r.status, 1, r.stderr)
            self.assertIn(IN_USE, r.stderr)

        second_vemo_by_a_new_hard_link("made later.dat")
        with open(s.path("theirs.new"), "wb") as f:
            f.write(data_file([b"theirs"]))
        os.rename(s.path("theirs.new"), s.path("VEMO.DAT"))
        s.wait_text("theirs")
        second_vemo_by_a_new_hard_link("replaced.dat")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)

    def test_two_starts_at_once_end_with_one_running(self):
        """Started together, on a list that is there and on one not made
        yet: one shows its title, the other is refused with the terminal as
        it was."""
        for exists in (True, False):
            for round_ in range(4):
                with self.subTest(list_exists=exists, round=round_):
                    directory = self.new_directory("vemo-e2e-race-")
                    if exists:
                        with open(os.path.join(directory, "VEMO.DAT"), "wb") as f:
                            f.write(data_file([b"one"]))
                    env = pty_runner.base_environment()
                    terms = [PtyTerminal([VEMO], cwd=directory, env=env, stderr_pipe=True)
                             for _ in range(2)]
                    for t in terms:
                        self.addCleanup(t.close)
                    deadline = time.monotonic() + 15
                    while (sum(t.poll() is not None for t in terms) +
                           sum(TITLE in t.output for t in terms) < 2):
                        self.assertLess(time.monotonic(), deadline, "neither came up")
                        for t in terms:
                            t.read(0.02)
                    refused = [t for t in terms if t.poll() is not None]
                    running = [t for t in terms if t.poll() is None]
                    self.assertEqual((len(refused), len(running)), (1, 1))
                    self.assertEqual(refused[0].wait_exit(), 1, refused[0].stderr)
                    self.assertIn(IN_USE, refused[0].stderr)
                    self.assertEqual(refused[0].modes(), refused[0].modes_at_start)
                    running[0].send(b"\x1b")  # the title's key
                    running[0].send(b"\x1b")
                    self.assertEqual(running[0].wait_exit(), 0, running[0].stderr)

    def test_a_lock_file_taken_after_the_first_frame_puts_the_terminal_back(self):
        """The lock file is made after the first frame: a vemo that takes
        it in between (by another name of the list, whose own lock is
        another) turns this one away then, and the terminal is as it was."""
        if not RACE_SHIM or not os.path.exists(RACE_SHIM):
            self.fail("VEMO_LOCK_RACE_SHIM does not name a file: %r" % RACE_SHIM)
        directory = self.new_directory("vemo-e2e-late-")
        with open(os.path.join(directory, "VEMO.DAT"), "wb") as f:
            f.write(data_file([b"one"]))
        r = pty_runner.run([VEMO], directory, pty_runner.base_environment(
            LD_PRELOAD=RACE_SHIM, ASAN_OPTIONS="verify_asan_link_order=0"), keys=b"\x1b")
        self.assertEqual(r.status, 1, r.stderr)
        self.assertIn(IN_USE, r.stderr)
        self.assertEqual(r.modes_before, r.modes_after)
        self.assertIn(ENTER_SCREEN, r.screen)
        self.assertGreater(r.screen.rfind(LEAVE_SCREEN), r.screen.rfind(ENTER_SCREEN))
        with open(os.path.join(directory, "VEMO.DAT"), "rb") as f:
            self.assertEqual(f.read(), data_file([b"one"]))

    def test_the_same_list_through_a_bind_mount_of_its_directory_is_refused(self):
        if not private_mounts():
            self.skipTest("needs root and a mount namespace of its own for a bind mount")
        s = self.start(entries=[b"work"])
        self.past_title(s)
        mounted = self.new_directory("vemo-e2e-bind-")
        subprocess.run(["mount", "--bind", s.dir, mounted], check=True)
        self.addCleanup(subprocess.run, ["umount", "-l", mounted])
        r = run([], mounted)
        self.assertEqual(r.status, 1, r.stderr)
        self.assertIn(IN_USE, r.stderr)
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)

    @unittest.skipUnless(os.geteuid() == 0 and shutil.which("setpriv"), "needs root and setpriv")
    def test_no_other_user_can_keep_the_owner_out(self):
        directory = self.new_directory("vemo-e2e-owner-")
        os.chmod(directory, 0o755)
        path = os.path.join(directory, "VEMO.DAT")
        with open(path, "wb") as f:
            f.write(data_file([b"mine"]))
        os.chmod(path, 0o644)
        os.link(path, os.path.join(directory, "second name"))  # the list is locked itself too
        # Another user takes every lock it can get on the directory and the
        # list, and keeps them while the owner starts.
        holder = subprocess.Popen(
            [shutil.which("setpriv"), "--reuid=65534", "--regid=65534", "--clear-groups",
             sys.executable, "-c", """
import fcntl, os, sys, time
d = os.open(sys.argv[1], os.O_RDONLY | os.O_DIRECTORY)
f = os.open(sys.argv[2], os.O_RDONLY)
fcntl.flock(d, fcntl.LOCK_EX | fcntl.LOCK_NB)
fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
fcntl.lockf(f, fcntl.LOCK_SH | fcntl.LOCK_NB)
print("held", flush=True)
time.sleep(60)
""", directory, path], stdout=subprocess.PIPE)
        self.addCleanup(holder.stdout.close)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.kill)
        self.assertEqual(holder.stdout.readline(), b"held\n")
        r = run([], directory)
        self.assertEqual(r.status, 0, r.stderr)
        self.assertEqual(r.stderr, b"")


if __name__ == "__main__":
    unittest.main()
