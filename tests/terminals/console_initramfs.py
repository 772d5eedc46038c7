"""The initramfs that the Linux console test boots: vemo, its shared
libraries, the terminfo entry for linux, the C.UTF-8 locale, a static
busybox, and an init that runs vemo on tty1 with TERM=linux and an agent
that answers the test on the second serial line.
"""
import glob
import os
import stat
import subprocess

BUSYBOX = "/bin/busybox"
LIBRARY_PATH = "/lib/x86_64-linux-gnu"

INIT = r"""#!/bin/busybox sh
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
export HOME=/tasks LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=linux TERMINFO=/usr/share/terminfo
export LD_LIBRARY_PATH=%(libs)s VEMO_PRINTER=file:/tasks/printed.txt
cd /tasks
echo "the second console" > /dev/tty2  # a console must be in use to be switched to
setsid -c sh -c 'printf "\033[H\033[J"; printf "LINE%%s\n" 1 2 3 4 5; /bin/vemo;
  echo $? > /tasks/status; echo END; exec cat' <>/dev/tty1 >&0 2>&1 &
exec sh /agent
"""

# Commands from the test on the second serial line, one a line; every
# answer ends with a line DONE.
AGENT = r"""stty -F /dev/ttyS1 raw -echo
exec </dev/ttyS1 >/dev/ttyS1
echo READY
while read -r command name; do
  case $command in
    dump) od -An -v -tx1 "$name" 2>/dev/null ;;
    stop) kill -STOP $(pidof vemo) ;;
    cont) kill -CONT $(pidof vemo) ;;
    running) pidof vemo ;;
  esac
  echo DONE
done
"""


class Cpio:
    """A cpio archive in the newc format, as the kernel unpacks it."""

    def __init__(self):
        self.data = bytearray()
        self.inode = 1

    def entry(self, name, mode, body=b"", rdev=(0, 0)):
        fields = [self.inode, mode, 0, 0, 1, 0, len(body), 0, 0, rdev[0], rdev[1],
                  len(name) + 1, 0]
        self.inode += 1
        self.data += b"070701" + b"".join(b"%08X" % f for f in fields)
        self.data += name.encode() + b"\0"
        self._pad()
        self.data += body
        self._pad()

    def _pad(self):
        self.data += b"\0" * (-len(self.data) % 4)

    def directory(self, name):
        self.entry(name, stat.S_IFDIR | 0o755)

    def file(self, name, body, mode=0o644):
        self.entry(name, stat.S_IFREG | mode, body)

    def device(self, name, major, minor):
        self.entry(name, stat.S_IFCHR | 0o600, rdev=(major, minor))

    def close(self):
        self.entry("TRAILER!!!", 0)
        return bytes(self.data)


def shared_libraries(program):
    """The paths of the libraries the program loads, the loader among them."""
    out = subprocess.run(["ldd", program], capture_output=True, text=True, check=True).stdout
    paths = []
    for line in out.splitlines():
        words = line.split()
        path = words[2] if "=>" in words and len(words) > 2 else words[0]
        if path.startswith("/"):
            paths.append(path)
    return paths


def initramfs(vemo, data_file):
    archive = Cpio()
    made = set()

    def directories(path):
        parts = path.strip("/").split("/")[:-1]
        for i in range(1, len(parts) + 1):
            d = "/".join(parts[:i])
            if d not in made:
                made.add(d)
                archive.directory(d)

    def copy(source, target, mode=0o644):
        directories(target)
        with open(source, "rb") as f:
            archive.file(target.strip("/"), f.read(), mode)

    for d in ("dev", "proc", "sys", "tmp", "tasks", "bin"):
        made.add(d)
        archive.directory(d)
    archive.device("dev/console", 5, 1)
    copy(BUSYBOX, "/bin/busybox", 0o755)
    copy(vemo, "/bin/vemo", 0o755)
    for library in shared_libraries(vemo):
        # The loader is looked for by the path the program names; the rest
        # in LIBRARY_PATH.
        target = library if library.startswith("/lib64/") else os.path.join(
            LIBRARY_PATH, os.path.basename(library))
        copy(os.path.realpath(library), target, 0o755)
    copy(terminfo("linux"), "/usr/share/terminfo/l/linux")
    for source in glob.glob("/usr/lib/locale/C.utf8/**", recursive=True):
        if os.path.isfile(source):
            copy(source, source)
    archive.file("tasks/VEMO.DAT", data_file)
    archive.file("init", (INIT % {"libs": LIBRARY_PATH}).encode(), 0o755)
    archive.file("agent", AGENT.encode(), 0o644)
    return archive.close()


def terminfo(name):
    for root in ("/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"):
        path = os.path.join(root, name[0], name)
        if os.path.exists(path):
            return path
    raise RuntimeError("no terminfo entry for " + name)
