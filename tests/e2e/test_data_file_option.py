"""-f FILE and VEMO_FILE on the real binary: another directory, its lock."""
import os
import shutil
import subprocess
import tempfile
import unittest

from tmux_harness import E2ETest, VEMO, data_file


class DataFileOption(E2ETest):
    def elsewhere(self):
        directory = tempfile.mkdtemp(prefix="vemo-e2e-list-")
        self.addCleanup(shutil.rmtree, directory, True)
        return directory

    def test_f_keeps_the_list_in_another_directory_under_its_lock(self):
        other = self.elsewhere()
        target = os.path.join(other, "tasks.dat")
        with open(target, "wb") as f:
            f.write(data_file([b"from elsewhere"]))
        s = self.start(entries=[b"local"], args=["-f", target])
        self.past_title(s)
        s.wait_text("from elsewhere")
        # A second vemo on the same file, started from anywhere, is refused;
        # --list still reads it.
        second = subprocess.run(["script", "-qec", "%s --file %s" % (VEMO, target), "/dev/null"],
                                capture_output=True, text=True, timeout=30, cwd="/")
        self.assertEqual(second.returncode, 1)
        self.assertIn("tasks.dat in %s is in use by another vemo" % os.path.realpath(other),
                      second.stdout + second.stderr)
        listed = subprocess.run([VEMO, "--list", "-f", target], capture_output=True, timeout=30)
        self.assertEqual((listed.returncode, listed.stdout), (0, b" 1: from elsewhere\n"))
        s.send("F4", "Escape")
        self.assertEqual(s.wait_exit(), 0)
        with open(target, "rb") as f:
            self.assertEqual(f.read(), data_file([]))
        self.assertEqual(s.data(), data_file([b"local"]))

    def test_vemo_file_names_a_missing_file_which_is_created(self):
        other = self.elsewhere()
        target = os.path.join(other, "new.dat")
        s = self.start(env={"VEMO_FILE": target})
        self.past_title(s)
        s.send("F1")
        s.send_text("made here")
        s.send("Enter", "Escape")
        self.assertEqual(s.wait_exit(), 0)
        with open(target, "rb") as f:
            self.assertEqual(f.read(), data_file([b"made here"]))
        self.assertFalse(os.path.exists(s.path("VEMO.DAT")))

    def test_a_missing_directory_is_an_error_naming_it(self):
        s = self.start(args=["-f", "/nonexistent-vemo-dir/list.dat"])
        self.assertEqual(s.wait_exit(), 1)
        self.assertIn("vemo: the directory /nonexistent-vemo-dir for", s.text())


if __name__ == "__main__":
    unittest.main()
