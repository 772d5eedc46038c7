"""F3 with VEMO_PRINTER=file: naming a FIFO, read (or not) by the test, or a
file that takes no byte at all.

A FIFO nobody reads must not hang the program: the printer is not ready and
the error window shows. A reader that goes away mid-page is a printer error
the program outlives, sending the line again until a new reader takes it.
A printer that never takes the line again holds nobody: Escape ends the
print, and the entries are saved as at any Escape."""
import array
import fcntl
import os
import select
import termios
import time
import unittest

from tmux_harness import E2ETest, data_file

ENTRIES = [b"water the plants", b"call the garage"]
F_SETPIPE_SZ = 1031


class FifoReader:
    """The reading end of the printer FIFO."""

    def __init__(self, path, small=False):
        self.fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
        if small:
            fcntl.fcntl(self.fd, F_SETPIPE_SZ, 4096)

    def waiting(self):
        """Bytes written and not yet read."""
        count = array.array("i", [0])
        fcntl.ioctl(self.fd, termios.FIONREAD, count)
        return count[0]

    def read_page(self, timeout=30.0):
        """Reads until the page's form feed line has come."""
        data = b""
        deadline = time.monotonic() + timeout
        while not data.endswith(b"\x0c\r\n"):
            if time.monotonic() > deadline:
                raise AssertionError("no whole page; got %r" % data[-200:])
            ready, _, _ = select.select([self.fd], [], [], 0.1)
            if ready:
                try:
                    data += os.read(self.fd, 65536)
                except BlockingIOError:
                    pass
        return data

    def close(self):
        if self.fd >= 0:
            os.close(self.fd)
        self.fd = -1


class PrinterFifo(E2ETest):
    def start_with_fifo(self, entries=ENTRIES):
        s = self.start(entries=entries, env={"VEMO_PRINTER": "file:printer.fifo"})
        os.mkfifo(s.path("printer.fifo"))
        self.past_title(s)
        return s

    def test_a_fifo_nobody_reads_is_a_printer_error_not_a_hang(self):
        s = self.start_with_fifo()
        s.send("F3")
        s.wait_text("Printer Error!")
        s.wait_for(lambda: "Printer Error!" not in s.text(), "the error window to close")
        s.send("Down")  # keys act again
        s.wait_for(lambda: s.row_text(9)[7:12] == "-> 2:", "the pointer on entry 2")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assert_restored(s)
        self.assertEqual(s.data(), data_file(ENTRIES))

    def test_a_fifo_with_a_reader_gets_the_page(self):
        s = self.start_with_fifo()
        reader = FifoReader(s.path("printer.fifo"))
        self.addCleanup(reader.close)
        s.send("F3")
        page = reader.read_page()
        self.assertEqual(page.count(b"\r\n"), 19)
        self.assertIn(b"Vemo  List", page)
        self.assertIn(b" 1. water the plants\r\n", page)
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assert_restored(s)

    def test_the_reader_going_away_mid_page(self):
        # Longer than the smallest FIFO, so the page cannot all go at once.
        long_entries = [(b"%02d " % n) * 130 for n in range(1, 14)]
        s = self.start_with_fifo(long_entries)
        reader = FifoReader(s.path("printer.fifo"), small=True)
        self.addCleanup(reader.close)
        s.send("F3")
        s.wait_for(lambda: reader.waiting() >= 4096, "the FIFO to fill")
        os.read(reader.fd, 100)
        reader.close()  # gone mid-page: every byte now fails (EPIPE, error 57)
        # The program lives on, serving keys between the attempts.
        s.send("F2")
        s.wait_text("help screen")
        s.send("Enter")  # closes the help window; the attempts go on
        s.wait_for(lambda: "help screen" not in s.text(), "the help window to close")
        time.sleep(0.5)  # a few failed attempts
        self.assertTrue(s.alternate_screen())
        # A new reader takes the rest of the page.
        new_reader = FifoReader(s.path("printer.fifo"))
        self.addCleanup(new_reader.close)
        page = new_reader.read_page()
        self.assertIn(b"13 13 13", page)
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assert_restored(s)
        self.assertEqual(s.data(), data_file(long_entries))

    def test_escape_ends_a_print_the_printer_never_takes(self):
        # More than the smallest FIFO takes.
        entries = [b"water the plants"] + [(b"%02d " % n) * 130 for n in range(2, 14)]
        cases = [
            ("a device that is always full", "file:/dev/full", None),
            # Opened and never read: every byte waits, then times out.
            ("a FIFO whose reader stopped", "file:printer.fifo", "stopped reader"),
        ]
        for name, setting, fifo in cases:
            with self.subTest(name):
                s = self.start(entries=entries, env={"VEMO_PRINTER": setting})
                if fifo:
                    os.mkfifo(s.path("printer.fifo"))
                    reader = FifoReader(s.path("printer.fifo"), small=True)
                    self.addCleanup(reader.close)
                self.past_title(s)
                # An edit not saved yet, which the way out must keep.
                s.send("F1")
                s.send_text("!")
                s.send("Enter")
                s.wait_for(lambda: "water the plants!" in s.row_text(8), "the edit to show")
                s.send("F3")
                if fifo:
                    s.wait_for(lambda: reader.waiting() >= 4096, "the FIFO to fill")
                time.sleep(0.5)  # a few failed attempts
                # Help opens between the attempts, and is shown.
                s.send("F2")
                s.wait_text("help screen")
                s.send("Enter")
                s.wait_for(lambda: "help screen" not in s.text(), "the help window to close")
                s.send("Escape")
                self.assertEqual(s.wait_exit(), 0)
                self.assert_restored(s)
                self.assertEqual(s.data(), data_file([b"water the plants!"] + entries[1:]))


if __name__ == "__main__":
    unittest.main()
