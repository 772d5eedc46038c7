"""A mount namespace of the test process's own, so that a test can mount a
small tmpfs or a bind mount that no other process on the machine sees."""
import ctypes
import os
import subprocess

CLONE_NEWNS = 0x00020000
_entered = []


def private_mounts():
    """Whether this process now has a mount namespace of its own to mount
    in (needs root); entered once, on the first call."""
    if not _entered:
        ok = False
        if os.geteuid() == 0:
            libc = ctypes.CDLL(None, use_errno=True)
            ok = (libc.unshare(CLONE_NEWNS) == 0 and subprocess.run(
                ["mount", "--make-rprivate", "/"], capture_output=True).returncode == 0)
        _entered.append(ok)
    return _entered[0]
