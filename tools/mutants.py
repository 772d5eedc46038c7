#!/usr/bin/env python3
"""Measures how many one-line mutants the fast tests kill.

    tools/mutants.py [LIST] [--all-tests]

Each mutant of LIST (default tools/mutants.txt) is applied in turn to a
scratch worktree of the committed HEAD, which is built with the debug preset
and tested with the unit and integration labels (every test with
--all-tests). Prints each mutant as killed, SURVIVED or stale (its text is no
longer in its file once: the code moved on, mend the list) and the score;
exits 1 when any survived. The working tree is never touched.
"""
import os
import subprocess
import sys
import tempfile

SEPARATOR = " @@ "


def read_mutants(path):
    mutants = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            # The space added lets an empty replacement end the line as " @@".
            fields = (line + " ").split(SEPARATOR)
            if len(fields) != 3:
                sys.exit("%s:%d: expected FILE @@ TEXT @@ REPLACEMENT" % (path, number))
            mutants.append(tuple(field.strip() for field in fields))
    return mutants


def run(args, cwd, quiet=True):
    out = subprocess.DEVNULL if quiet else None
    return subprocess.run(args, cwd=cwd, stdout=out, stderr=out).returncode == 0


def main():
    args = [a for a in sys.argv[1:] if a != "--all-tests"]
    top = subprocess.check_output(["git", "rev-parse", "--show-toplevel"],
                                  cwd=os.path.dirname(os.path.abspath(__file__)),
                                  text=True).strip()
    listing = os.path.abspath(args[0]) if args else os.path.join(top, "tools", "mutants.txt")
    mutants = read_mutants(listing)
    labels = [] if "--all-tests" in sys.argv else ["-L", "unit|integration"]
    test = ["ctest", "--preset", "debug", "--stop-on-failure"] + labels
    scratch = tempfile.mkdtemp(prefix="vemo-mutants.")
    try:
        subprocess.check_call(["git", "worktree", "add", "--detach", "-q", scratch, "HEAD"], cwd=top)
        if not (run(["cmake", "--preset", "debug"], scratch) and
                run(["cmake", "--build", "--preset", "debug"], scratch)):
            sys.exit("mutants: the unmutated tree does not build")
        if not run(test, scratch):
            sys.exit("mutants: the tests fail without any mutant; nothing measured")
        killed = survived = stale = 0
        for path, text, replacement in mutants:
            source_path = os.path.join(scratch, path)
            source = open(source_path, encoding="utf-8").read() if os.path.exists(source_path) else ""
            if source.count(text) != 1:
                print("stale     %s: %s" % (path, text))
                stale += 1
                continue
            with open(source_path, "w", encoding="utf-8") as f:
                f.write(source.replace(text, replacement))
            if run(["cmake", "--build", "--preset", "debug"], scratch) and run(test, scratch):
                print("SURVIVED  %s: %s -> %s" % (path, text, replacement or "(deleted)"))
                survived += 1
            else:
                print("killed    %s: %s" % (path, text))
                killed += 1
            with open(source_path, "w", encoding="utf-8") as f:
                f.write(source)
            sys.stdout.flush()
        print("mutants: %d of %d killed, %d survived, %d stale" %
              (killed, killed + survived, survived, stale))
        return 1 if survived else 0
    finally:
        subprocess.call(["git", "worktree", "remove", "--force", scratch], cwd=top,
                        stderr=subprocess.DEVNULL)


if __name__ == "__main__":
    sys.exit(main())
