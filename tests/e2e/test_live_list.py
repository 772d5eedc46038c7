"""The list follows its file while vemo runs: another program's write shows
at once, whichever way it writes, with the pointer on its row; it waits while
an edit is open; a change made here and not saved yet is merged, never
written over; a full list keeps the other side's text in a file beside it.
Each write is followed by polling the screen, not by a timed check."""
import mmap
import os
import random
import shutil
import subprocess

from tmux_harness import E2ETest, VEMO, data_file

POINTER_ROW = 10  # entry 3, after two Downs


def crlf(*entries):
    return b"".join(e + b"\r\n" for e in entries)


def entries_of(data):
    """The non-empty entries of a list file, in order (its first thirteen lines)."""
    return [line for line in data.split(b"\r\n")[:13] if line]


class LiveList(E2ETest):
    def vemo(self, s, *args):
        return subprocess.run([VEMO, "-f", s.path("VEMO.DAT")] + list(args),
                              env=dict(os.environ, LC_ALL="C.UTF-8"), capture_output=True,
                              timeout=20)

    def add(self, s, text):
        subprocess.run([VEMO, "-f", s.path("VEMO.DAT"), "--add", text], check=True,
                       env=dict(os.environ, LC_ALL="C.UTF-8"), timeout=20)

    def write_by_rename(self, s, data):
        with open(s.path("VEMO.DAT.new"), "wb") as f:
            f.write(data)
        if os.path.exists(s.path("VEMO.DAT")):  # as a careful editor does
            shutil.copymode(s.path("VEMO.DAT"), s.path("VEMO.DAT.new"))
        os.rename(s.path("VEMO.DAT.new"), s.path("VEMO.DAT"))

    def wait_row(self, s, entry, text):
        row = 7 + entry
        s.wait_for(lambda: s.row_text(row)[13:72].rstrip() == text,
                   "entry %d to show %r (row: %r)" % (entry, text, s.row_text(row)))

    def assert_pointer_on(self, s, row):
        self.assertEqual(s.row_text(row)[7:9], "->")

    def test_every_way_of_writing_shows_at_once_and_the_pointer_stays(self):
        s = self.start(entries=[b"one", b"two", b"three"])
        self.past_title(s)
        s.send("Down", "Down")
        s.wait_for(lambda: s.row_text(POINTER_ROW)[7:9] == "->", "the pointer on entry 3")

        # A sync tool or an editor: a new file renamed over the list.
        self.write_by_rename(s, crlf(b"renamed", b"two"))
        self.wait_row(s, 1, "renamed")
        self.wait_row(s, 3, "")
        self.assert_pointer_on(s, POINTER_ROW)

        # A shell's redirection: the file emptied, then written.
        subprocess.run(["sh", "-c", "printf 'truncated\\r\\nand written\\r\\n' > VEMO.DAT"],
                       cwd=s.dir, check=True)
        self.wait_row(s, 1, "truncated")
        self.wait_row(s, 2, "and written")

        # An append to a file of fewer than thirteen lines.
        subprocess.run(["sh", "-c", "printf 'appended\\r\\n' >> VEMO.DAT"], cwd=s.dir, check=True)
        self.wait_row(s, 3, "appended")

        # Removed: the list stays as it is; made again: it shows.
        os.remove(s.path("VEMO.DAT"))
        with open(s.path("VEMO.DAT"), "wb") as f:
            f.write(crlf(b"made again"))
        self.wait_row(s, 1, "made again")
        self.wait_row(s, 2, "")
        self.assert_pointer_on(s, POINTER_ROW)

        # vemo --add from a script.
        self.add(s, "from a script")
        self.wait_row(s, 2, "from a script")
        self.assert_pointer_on(s, POINTER_ROW)

        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(s.data(), data_file([b"made again", b"from a script"]))

    def test_a_change_during_an_edit_waits_and_the_edit_is_kept(self):
        s = self.start(entries=[b"mine"])
        self.past_title(s)
        s.send("F1")
        s.wait_text("mine_")
        s.send_text(" edited")
        s.wait_text("mine edited_")
        self.add(s, "theirs")
        with open(s.path("VEMO.DAT"), "rb") as f:
            self.assertIn(b"theirs", f.read())
        # The edit stays open and untouched; theirs comes after Enter.
        s.send_text("!")
        s.wait_text("mine edited!_")
        self.assertNotIn("theirs", s.text())
        s.send("Enter")
        self.wait_row(s, 2, "theirs")
        self.wait_row(s, 1, "mine edited!")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(s.data(), data_file([b"mine edited!", b"theirs"]))

    def test_a_change_through_a_shared_mapping_is_merged_at_the_save(self):
        """Stores through a shared mapping of the list raise no file event,
        and on a page already dirty change neither its size nor its times:
        the save still finds them and merges them with the edit here, a
        short list's look before the write as a long one's while the disk
        takes it."""
        for size in (9000, 2 << 20):
            with self.subTest(long_line=size):
                long_line = b"x" * size
                s = self.start(entries=[b"mine", long_line])
                with open(s.path("VEMO.DAT"), "r+b") as f:
                    mapped = mmap.mmap(f.fileno(), 0)
                self.addCleanup(mapped.close)
                at = len(b"mine\r\n") + 5000  # in the long line, on its second page
                mapped[at + 1:at + 2] = b"x"  # that page dirty before the load, its bytes the same
                self.past_title(s)
                s.send("F1")
                s.wait_text("mine_")
                s.send_text(" edited")
                s.send("Enter")
                self.wait_row(s, 1, "mine edited")
                mapped[at:at + 1] = b"T"
                s.send("Escape")
                self.assertEqual(s.wait_exit(), 0)
                theirs = long_line[:5000] + b"T" + long_line[5001:]
                self.assertEqual(s.data(), data_file([b"mine edited", theirs]))

    def test_both_sides_changing_one_entry_keep_both_texts(self):
        s = self.start(entries=[b"call the garage", b"buy bread"])
        self.past_title(s)
        s.send("F1")
        s.wait_text("call the garage_")
        s.send_text(" at 9")
        s.send("Enter")
        self.wait_row(s, 1, "call the garage at 9")
        self.write_by_rename(s, crlf(b"call the garage at 10", b"buy bread"))
        s.wait_text("is now entry 3.")
        self.wait_row(s, 1, "call the garage at 9")
        self.wait_row(s, 3, "call the garage at 10")
        s.wait_gone("is now entry 3.")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(s.data(), data_file(
            [b"call the garage at 9", b"buy bread", b"call the garage at 10"]))

    def test_a_full_list_keeps_the_other_sides_text_beside_it(self):
        full = [b"task %d" % n for n in range(1, 14)]
        s = self.start(entries=full,
                       prepare=lambda directory: os.chmod(os.path.join(directory, "VEMO.DAT"),
                                                          0o600))
        self.past_title(s)
        s.send("F4")  # entry 1 done here...
        self.wait_row(s, 1, "")
        # ... and changed there: the row F4 emptied is the one free entry,
        # so theirs goes into it.
        self.write_by_rename(s, data_file([b"task 1, moved to Monday"] + full[1:]))
        self.wait_row(s, 1, "task 1, moved to Monday")
        # Changed on both sides again, and now no entry is free.
        s.send("F1")
        s.wait_text("task 1, moved to Monday_")
        s.send_text("!")
        s.send("Enter")
        self.wait_row(s, 1, "task 1, moved to Monday!")
        self.write_by_rename(s, data_file([b"task 1, cancelled"] + full[1:]))
        s.wait_text("VEMO.DAT.vemo-kept")
        self.assertIn("The list is full", s.text())
        with open(s.path("VEMO.DAT.vemo-kept"), "rb") as f:
            self.assertEqual(f.read(), b"task 1, cancelled\r\n")
        # No more readable than the list it came from.
        self.assertEqual(os.stat(s.path("VEMO.DAT.vemo-kept")).st_mode & 0o777, 0o600)
        s.wait_gone("VEMO.DAT.vemo-kept")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(s.data(), data_file([b"task 1, moved to Monday!"] + full[1:]))

    def test_a_script_writing_while_keys_edit_and_clear_loses_nothing(self):
        """200 --add and --clear from a script while the keys edit and clear:
        every write leaves a whole file, and after Escape the file holds every
        task added and not cleared, the edits, and nothing cleared."""
        s = self.start(entries=[b"mine 1", b"mine 2", b"mine 3"])
        self.past_title(s)
        rng = random.Random(26)
        live, cleared = [], []
        keys = {
            40: lambda: (s.send("F1"), s.send_text(" edited"), s.send("Enter")),
            90: lambda: s.send("Down", "Down", "F4"),
            140: lambda: (s.send("Up", "F1"), s.send_text(" too"), s.send("Enter")),
        }
        for step in range(200):
            if step in keys:
                keys[step]()
            if len(live) < 3 or (len(live) < 8 and rng.random() < 0.5):
                task = b"task %d" % step
                done = self.vemo(s, "--add", task.decode())
                self.assertEqual(done.returncode, 0, done.stderr)
                live.append(task)
            else:
                task = rng.choice(live)
                listing = self.vemo(s, "--list").stdout.decode().splitlines()
                number = next(line.split(":")[0].strip() for line in listing
                              if line.split(": ", 1)[1] == task.decode())
                done = self.vemo(s, "--clear", number)
                self.assertEqual(done.returncode, 0, done.stderr)
                live.remove(task)
                cleared.append(task)
            data = s.data()
            self.assertTrue(data.endswith(b"\r\n") and data.count(b"\r\n") >= 13,
                            "step %d left a cut file: %r" % (step, data))
            self.assertEqual(sorted(t for t in entries_of(data) if t.startswith(b"task")),
                             sorted(live), "step %d" % step)
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        saved = entries_of(s.data())
        self.assertEqual(sorted(saved), sorted([b"mine 1 edited", b"mine 2 too"] + live))
        for task in cleared:
            self.assertNotIn(task, saved)

    def test_a_list_reached_through_a_link_shows_a_change_made_at_its_target(self):
        def link_to_elsewhere(directory):
            os.mkdir(os.path.join(directory, "real"))
            os.rename(os.path.join(directory, "VEMO.DAT"), os.path.join(directory, "real", "L.DAT"))
            os.symlink("real/L.DAT", os.path.join(directory, "VEMO.DAT"))
        s = self.start(entries=[b"one"], prepare=link_to_elsewhere)
        self.past_title(s)
        target = s.path("real/L.DAT")
        with open(target + ".new", "wb") as f:
            f.write(crlf(b"renamed over the target"))
        os.rename(target + ".new", target)
        self.wait_row(s, 1, "renamed over the target")
        self.add(s, "through the link")
        self.wait_row(s, 2, "through the link")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        with open(target, "rb") as f:
            self.assertEqual(f.read(), data_file([b"renamed over the target", b"through the link"]))
