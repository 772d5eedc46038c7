#!/usr/bin/env python3
"""Lists the functions a Down key runs through, for the linker to place side
by side.

After a quiet spell a key finds little of Vemo in the processor's caches
and address translations, and each page of code it touches costs more than
the instructions on it. The release link (CMakeLists.txt) puts the sections
named in src/key_path.sections first and together, so a key touches a few
pages of code instead of most of the program's. This script makes that
list again, after the code has changed: it runs the release build under
callgrind in an 80 x 25 pty, counts only while Down keys are handled on the
main screen, and prints one input section name (.text.<mangled name>) for
each function that ran, most expensive first. A stale list costs only speed;
a name that no longer exists is ignored by the linker.

Usage: key_path_sections.py VEMO [--presses N] > src/key_path.sections
Needs valgrind (tools/setup.sh bench).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from floor_compare import run_in_pty, to_screen  # noqa: E402
from pty_bench import CURSOR_DOWN, fresh_dir  # noqa: E402

# A cost line of callgrind's uncompressed output: the position, then the
# instructions.
COST = re.compile(r"^\d+ (\d+)$")


def key_path_costs(profile):
    """Instructions of each function of the vemo binary itself (not of its
    callees), from a callgrind file written without compression or
    demangling; most first."""
    costs, function, in_vemo = {}, None, False
    with open(profile) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("ob="):
                in_vemo = os.path.basename(line[3:]) == "vemo"
            elif line.startswith("fn="):
                function = line[3:] if in_vemo else None
            elif line.startswith("calls="):
                next(f, None)  # the call's inclusive cost belongs to the callee
            elif function is not None and COST.match(line):
                costs[function] = costs.get(function, 0) + int(COST.match(line).group(1))
    return sorted(((cost, name) for name, cost in costs.items() if cost > 0), reverse=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("vemo")
    parser.add_argument("--presses", type=int, default=50)
    args = parser.parse_args()
    valgrind = shutil.which("valgrind")
    if not valgrind:
        sys.exit("key_path_sections: no valgrind; tools/setup.sh bench installs it")
    root = tempfile.mkdtemp(prefix="vemo-sections-")
    try:
        profile = os.path.join(root, "callgrind.out")
        argv = [valgrind, "--tool=callgrind", "--demangle=no", "--compress-strings=no",
                "--compress-pos=no", f"--callgrind-out-file={profile}",
                os.path.abspath(args.vemo)]
        term = run_in_pty(argv, fresh_dir(root, "run"))
        try:
            to_screen(term, True)
            time.sleep(1)
            subprocess.run(["callgrind_control", "-z", str(term.pid)], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(args.presses):
                term.send(CURSOR_DOWN)
                term.read_paint(quiet_ms=30, timeout_s=2.0)
            subprocess.run(["callgrind_control", "-d", "keys", str(term.pid)], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            term.send(b"\x1b")
            term.wait_exit(30)
        finally:
            term.close()
        dumps = [p for p in os.listdir(root) if p.startswith("callgrind.out.")]
        if not dumps:
            sys.exit("key_path_sections: callgrind wrote no profile of the keys")
        for _, name in key_path_costs(os.path.join(root, sorted(dumps)[0])):
            if name.startswith("_Z"):
                print(f".text.{name}")
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
