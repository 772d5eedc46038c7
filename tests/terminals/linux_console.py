"""vemo on the Linux console: a Debian kernel booted under QEMU from an
initramfs made here (console_initramfs.py), holding vemo, its shared
libraries, the terminfo entry for linux, the C.UTF-8 locale and a static
busybox whose shell is init.

init runs vemo on tty1 with TERM=linux, as a user who logs in on the text
console would. Keys go in as key presses of QEMU's PS/2 keyboard (QMP
input-send-event: scan codes through the guest's keyboard driver and its
keymap). The screen is read back from /dev/vcsa1 by a small agent that init
runs on the second serial line: each cell's glyph index in the console's
font and its attribute (the PC colours of the foreground and background).
QMP screendump gives the same screen as pixels of the VGA text mode.

    with Guest(vemo, entries) as guest:
        guest.key("f2")
        cells = guest.cells()
"""
import glob
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time

from console_initramfs import BUSYBOX, initramfs

QEMU = "qemu-system-x86_64"
KVM_PROBE_S = 6  # a KVM guest prints its first kernel line well within this

class KvmSilent(Exception):
    pass


class QemuCannotRun(RuntimeError):
    """QEMU ended at once, before the machine was there (no usable
    accelerator, a sandbox that refuses it)."""


def missing():
    """Why the guest cannot run here, or None."""
    if shutil.which(QEMU) is None:
        return "not installed: " + QEMU
    if kernel() is None:
        return "no Debian kernel in /boot (package linux-image-amd64)"
    if not os.access(BUSYBOX, os.X_OK) or not static_busybox():
        return "no static busybox (package busybox-static)"
    return None


def static_busybox():
    # ldd says "not a dynamic executable" of a static program.
    done = subprocess.run(["ldd", BUSYBOX], capture_output=True, text=True)
    return done.returncode != 0 or "not a dynamic" in done.stdout + done.stderr


def kernel():
    kernels = sorted(glob.glob("/boot/vmlinuz-*"))
    return kernels[-1] if kernels else None


def kvm():
    return os.access("/dev/kvm", os.R_OK | os.W_OK)


# --- the machine --------------------------------------------------------------

class Guest:
    def __init__(self, vemo, data_file, boot_timeout=None):
        self.dir = tempfile.mkdtemp(prefix="vemo-console-")
        self.accel = os.environ.get("VEMO_QEMU_ACCEL") or ("kvm" if kvm() else "tcg")
        self.boot_timeout = boot_timeout or (60 if self.accel == "kvm" else 240)
        self.proc = self.qmp = self.agent = None
        self.kvm_trouble = None
        self.buffer = b""
        try:
            with open(self.path("initramfs"), "wb") as f:
                f.write(initramfs(vemo, data_file))
            try:
                self._boot()
            except KvmSilent:
                # /dev/kvm can be there while the host gives the guest no
                # working virtual CPU (seen under nested virtualisation).
                self.close_machine()
                self.kvm_trouble = "KVM booted nothing within %d s; TCG used" % KVM_PROBE_S
                self.accel, self.boot_timeout = "tcg", max(self.boot_timeout, 240)
                self._boot()
        except BaseException:
            self.close()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def path(self, name):
        return os.path.join(self.dir, name)

    def _boot(self):
        qmp, agent = self.path("qmp"), self.path("agent")
        argv = [QEMU, "-accel", self.accel, "-m", "256", "-nodefaults", "-no-user-config",
                "-vga", "std", "-display", "none", "-kernel", kernel(),
                "-initrd", self.path("initramfs"),
                "-append", "console=ttyS0 panic=-1",
                "-serial", "file:" + self.path("kernel.log"),
                "-chardev", "socket,id=agent,path=%s,server=on,wait=off" % agent,
                "-serial", "chardev:agent",
                "-qmp", "unix:%s,server=on,wait=off" % qmp, "-no-reboot"]
        if self.accel == "kvm":
            argv += ["-cpu", "host"]
        self.log = open(self.path("qemu.log"), "wb")
        self.proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=self.log)
        if self.accel == "kvm":
            deadline = time.monotonic() + KVM_PROBE_S
            while b"Linux version" not in self._kernel_log():
                if self.proc.poll() is not None or time.monotonic() > deadline:
                    raise KvmSilent()
                time.sleep(0.1)
        deadline = time.monotonic() + 20
        while not (os.path.exists(qmp) and os.path.exists(agent)):
            if self.proc.poll() is not None:
                raise QemuCannotRun("QEMU cannot run here: " + self.logs())
            if time.monotonic() > deadline:
                raise RuntimeError("QEMU did not start: " + self.logs())
            time.sleep(0.05)
        self.qmp = socket.socket(socket.AF_UNIX)
        self.qmp.connect(qmp)
        self.qmp_file = self.qmp.makefile("rwb")
        self._qmp_line()  # the greeting
        self.command("qmp_capabilities")
        self.agent = socket.socket(socket.AF_UNIX)
        self.agent.connect(agent)
        self._until(b"READY\n", self.boot_timeout, "the guest to boot")

    # --- QMP ------------------------------------------------------------
    def _qmp_line(self):
        line = self.qmp_file.readline()
        if not line:
            raise RuntimeError("QEMU closed its QMP socket: " + self.logs())
        return json.loads(line)

    def command(self, name, **arguments):
        message = {"execute": name}
        if arguments:
            message["arguments"] = arguments
        self.qmp_file.write(json.dumps(message).encode() + b"\n")
        self.qmp_file.flush()
        while True:
            reply = self._qmp_line()
            if "error" in reply:
                raise RuntimeError("QMP %s: %s" % (name, reply["error"]))
            if "return" in reply:
                return reply["return"]

    def key(self, *names):
        """One key press: the keys (QEMU qcodes: "f1", "kp_2", "esc") go
        down in order and up in reverse, as a chord is typed."""
        events = [self._key_event(n, True) for n in names]
        events += [self._key_event(n, False) for n in reversed(names)]
        self.command("input-send-event", events=events)
        time.sleep(0.03)

    def tap(self, held, *names):
        """The keys pressed one after another while `held` is held down."""
        events = [self._key_event(held, True)]
        for n in names:
            events += [self._key_event(n, True), self._key_event(n, False)]
        events.append(self._key_event(held, False))
        self.command("input-send-event", events=events)
        time.sleep(0.03)

    @staticmethod
    def _key_event(name, down):
        return {"type": "key", "data": {"down": down, "key": {"type": "qcode", "data": name}}}

    def screendump(self):
        """The VGA screen as (width, height, RGB bytes)."""
        path = self.path("screen.ppm")
        self.command("screendump", filename=path)
        with open(path, "rb") as f:
            data = f.read()
        header = data.split(maxsplit=4)
        width, height = int(header[1]), int(header[2])
        return width, height, data[len(data) - 3 * width * height:]

    # --- the agent ------------------------------------------------------
    def _until(self, marker, timeout, what):
        deadline = time.monotonic() + timeout
        while marker not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or self.proc.poll() is not None:
                raise RuntimeError("no %s within %.0f s: %s" % (what, timeout, self.logs()))
            self.agent.settimeout(left)
            try:
                chunk = self.agent.recv(65536)
            except socket.timeout:
                continue
            if not chunk:
                raise RuntimeError("the guest's serial line closed: " + self.logs())
            self.buffer += chunk
        answer, self.buffer = self.buffer.split(marker, 1)
        return answer

    def ask(self, command, timeout=20.0):
        self.agent.sendall(command.encode() + b"\n")
        return self._until(b"DONE\n", timeout, "answer to " + command)

    def read_file(self, path):
        """A file of the guest's, through od; None when it is missing."""
        text = self.ask("dump " + path).decode()
        if not text.strip():
            return None
        return bytes.fromhex("".join(text.split()))

    def cells(self):
        """tty1's screen: (rows, columns, cursor row and column from 0, and
        a list of rows, each a list of (glyph index, attribute))."""
        data = self.read_file("/dev/vcsa1")
        rows, columns, x, y = data[0], data[1], data[2], data[3]
        body = data[4:]
        grid = [[(body[2 * (r * columns + c)], body[2 * (r * columns + c) + 1])
                 for c in range(columns)] for r in range(rows)]
        return rows, columns, (y, x), grid

    def vemo_running(self):
        return bool(self.ask("running").strip())

    def _kernel_log(self):
        try:
            with open(self.path("kernel.log"), "rb") as f:
                return f.read()
        except OSError:
            return b""

    # --- the end --------------------------------------------------------
    def logs(self):
        text = []
        for name in ("qemu.log", "kernel.log"):
            try:
                with open(self.path(name), "rb") as f:
                    text.append("%s: %s" % (name, f.read().decode(errors="replace")[-1500:]))
            except OSError:
                pass
        return "; ".join(text)

    def close(self):
        self.close_machine()
        shutil.rmtree(self.dir, ignore_errors=True)

    def close_machine(self):
        for s in (self.agent, self.qmp):
            if s is not None:
                s.close()
        self.agent = self.qmp = None
        if self.proc is not None and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if self.proc is not None:
            self.log.close()
        self.proc = None
        for name in ("qmp", "agent", "kernel.log"):
            if os.path.exists(self.path(name)):
                os.unlink(self.path(name))
