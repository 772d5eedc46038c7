"""An sshd of our own behind a slow, bursty link, for reaching vemo as over
a network.

Two private network namespaces, the server's and the client's, joined by a
userspace wire: a vde_switch hub holds the server's tap device, and a
wirefilter between the hub and the client's tap device holds every packet
back by DELAY_MS, give or take JITTER_MS (the kernel here has no netem).
Packets held back by different amounts come out bunched, as on a busy
link. The sshd has a host key, a configuration and an authorised key of its
own, made for the one link and gone with it; mosh-server, where it is used,
is started by mosh through that same sshd.

    with SlowLink() as link:
        argv = link.ssh_argv(remote_command)

Every process started here is ended by its own id, and the namespaces are
deleted at close(). Needs root (namespaces, tap devices).
"""
import os
import shutil
import signal
import subprocess
import tempfile
import time

DELAY_MS, JITTER_MS = 100, 50
SERVER, CLIENT = "10.0.0.1", "10.0.0.2"  # inside the two private namespaces only
SSHD = "/usr/sbin/sshd"
PORT = 22  # the server's namespace is private: nothing else listens there

SSHD_CONFIG = """\
Port {port}
ListenAddress {address}
HostKey {dir}/host_key
AuthorizedKeysFile {dir}/authorized_keys
PidFile none
UsePAM no
StrictModes no
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
PrintMotd no
PrintLastLog no
AcceptEnv none
LogLevel ERROR
"""

SSH_CONFIG = """\
Host vemo-server
  HostName {address}
  Port {port}
  User {user}
  IdentityFile {dir}/client_key
  IdentitiesOnly yes
  UserKnownHostsFile {dir}/known_hosts
  StrictHostKeyChecking yes
  BatchMode yes
  LogLevel ERROR
"""


def missing():
    """What this machine lacks for the link, or None."""
    needed = [SSHD, "ssh", "ssh-keygen", "ip", "vde_switch", "wirefilter"]
    lacking = [n for n in needed if shutil.which(n) is None]
    if lacking:
        return "not installed: " + " ".join(lacking)
    if os.geteuid() != 0:
        return "network namespaces and tap devices need root"
    if not os.path.exists("/dev/net/tun"):
        return "no /dev/net/tun for the tap devices"
    return None


class SlowLink:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="vemo-link-")
        os.chmod(self.dir, 0o700)
        tag = "vemo-%d-%d" % (os.getpid(), time.monotonic_ns() % 10**9)
        self.server_ns, self.client_ns = tag + "-s", tag + "-c"
        self.procs = []
        self.namespaces = []
        try:
            self._wire()
            self._keys()
            self._sshd()
        except BaseException:
            self.close()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # --- the wire -------------------------------------------------------
    def _wire(self):
        for ns in (self.server_ns, self.client_ns):
            run(["ip", "netns", "add", ns])
            self.namespaces.append(ns)
        hub = os.path.join(self.dir, "hub")
        self._start("hub", ["ip", "netns", "exec", self.server_ns, "vde_switch", "--hub",
                            "--tap", "tapS", "--sock", hub])
        self._wait(lambda: os.path.exists(os.path.join(hub, "ctl")), "the vde_switch socket")
        self._start("wire", ["ip", "netns", "exec", self.client_ns, "wirefilter",
                             "-v", hub + ":tap://tapC", "-d", "%d+%d" % (DELAY_MS, JITTER_MS)])
        for ns, dev, address in ((self.server_ns, "tapS", SERVER),
                                 (self.client_ns, "tapC", CLIENT)):
            self._wait(lambda: subprocess.run(["ip", "-n", ns, "link", "show", dev],
                                              capture_output=True).returncode == 0,
                       "the tap device " + dev)
            run(["ip", "-n", ns, "addr", "add", address + "/24", "dev", dev])
            run(["ip", "-n", ns, "link", "set", dev, "up"])
            run(["ip", "-n", ns, "link", "set", "lo", "up"])

    def _start(self, name, argv):
        # Both read commands on standard input and end at its end: the
        # pipe stays open until close().
        log = open(os.path.join(self.dir, name + ".log"), "wb")
        proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=log, stderr=log)
        self.procs.append((proc, log))
        return proc

    def _wait(self, ready, what, timeout=10.0):
        deadline = time.monotonic() + timeout
        while not ready():
            for proc, _ in self.procs:
                if proc.poll() is not None:
                    raise RuntimeError("%s ended: %s" % (proc.args[4], self.logs()))
            if time.monotonic() > deadline:
                raise RuntimeError("no %s within %.0f s: %s" % (what, timeout, self.logs()))
            time.sleep(0.05)

    # --- sshd and its keys ----------------------------------------------
    def _keys(self):
        for key in ("host_key", "client_key"):
            run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "vemo-test",
                 "-f", self.path(key)])
        shutil.copy(self.path("client_key.pub"), self.path("authorized_keys"))
        with open(self.path("host_key.pub")) as f:
            host_key = " ".join(f.read().split()[:2])
        with open(self.path("known_hosts"), "w") as f:
            f.write("%s %s\n" % (SERVER, host_key))
        values = {"dir": self.dir, "address": SERVER, "port": PORT,
                  "user": subprocess.run(["id", "-un"], capture_output=True,
                                         text=True).stdout.strip()}
        with open(self.path("sshd_config"), "w") as f:
            f.write(SSHD_CONFIG.format(**values))
        with open(self.path("ssh_config"), "w") as f:
            f.write(SSH_CONFIG.format(**values))

    def _sshd(self):
        # sshd wants its privilege separation directory, made by the
        # package's service at boot.
        os.makedirs("/run/sshd", mode=0o755, exist_ok=True)
        self._start("sshd", ["ip", "netns", "exec", self.server_ns, SSHD, "-D", "-e",
                             "-f", self.path("sshd_config")])
        self._wait(self._listening, "sshd on the link")

    def _listening(self):
        probe = ("import socket\ns = socket.socket()\ns.settimeout(2)\n"
                 "s.connect((%r, %d))\nprint(s.recv(64).decode())" % (SERVER, PORT))
        done = subprocess.run(self.client(["python3", "-c", probe]), capture_output=True,
                              text=True)
        return done.stdout.startswith("SSH-")

    # --- for the tests --------------------------------------------------
    def client(self, argv):
        """argv run in the client's namespace, at the far end of the wire."""
        return ["ip", "netns", "exec", self.client_ns] + list(argv)

    def ssh_argv(self, remote_command):
        """The ssh command line that runs remote_command (a shell command
        line) on a terminal of the server's."""
        return self.client(["ssh", "-F", self.path("ssh_config"), "-t", "vemo-server",
                            remote_command])

    def ssh_command(self):
        """ssh and its options as one shell word list, for mosh --ssh."""
        return "ssh -F %s" % self.path("ssh_config")

    def round_trip(self):
        """Seconds for one TCP connection to sshd to open: two crossings
        of the wire."""
        probe = ("import socket, time\ns = socket.socket()\nt = time.monotonic()\n"
                 "s.connect((%r, %d))\nprint(time.monotonic() - t)" % (SERVER, PORT))
        done = subprocess.run(self.client(["python3", "-c", probe]), capture_output=True,
                              text=True, check=True)
        return float(done.stdout)

    def path(self, name):
        return os.path.join(self.dir, name)

    def logs(self):
        text = []
        for proc, log in self.procs:
            log.flush()
            with open(log.name, "rb") as f:
                text.append("%s: %s" % (os.path.basename(log.name),
                                        f.read().decode(errors="replace")[-500:]))
        return "; ".join(text)

    def close(self):
        for proc, log in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
            if proc.stdin:
                proc.stdin.close()
            log.close()
        self.procs = []
        for ns in self.namespaces:
            # What the sessions left running there (a mosh-server waits for
            # its client for ever) goes with the namespace.
            pids = subprocess.run(["ip", "netns", "pids", ns], capture_output=True, text=True)
            for pid in pids.stdout.split():
                try:
                    os.kill(int(pid), signal.SIGKILL)
                except (OSError, ValueError):
                    pass
            subprocess.run(["ip", "netns", "del", ns], capture_output=True)
        self.namespaces = []
        shutil.rmtree(self.dir, ignore_errors=True)


def run(argv):
    subprocess.run(argv, check=True, capture_output=True, timeout=30)

