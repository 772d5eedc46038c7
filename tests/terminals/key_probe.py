"""What each terminal sends for each key the tests press.

    python3 key_probe.py [--lang LOCALE] [TERMINAL ...]

opens each terminal of the tables (test_terminals.py's on a private X
server, test_desktop_terminals.py's each on its own display), runs this file in
it in place of vemo (the same terminal modes: raw, alternate screen,
bracketed paste, and the kitty keyboard protocol's disambiguation where the
terminal answers its query), presses the keys one at a time and prints the
bytes of each. Not a test: a tool for reading a terminal's key encoding.
"""
import os
import sys
import termios
import time
import tty

KEYS = ["F1", "F2", "F3", "F4", "Up", "Down", "KP_Up", "KP_Down", "KP_Enter", "Return",
        "shift+F1", "shift+F2", "ctrl+z", "ctrl+y", "alt+BackSpace", "eacute", "Escape"]


def desktop_terminals():
    import desktop_terminals as dt
    import wayland_display as wd
    return {kind.name: kind for kind in (dt.GnomeTerminal, dt.Konsole, wd.Foot)}


def record(log_path):
    """Runs inside the terminal: logs every read as one line of hex."""
    fd = sys.stdin.fileno()
    saved = termios.tcgetattr(fd)
    tty.setraw(fd)
    out = sys.stdout.buffer
    out.write(b"\x1b[?1049h\x1b[?2004h\x1b[?u\x1b[c")
    out.flush()
    kitty = False
    with open(log_path, "w") as log:
        try:
            while True:
                data = os.read(fd, 256)
                if not kitty and data.startswith(b"\x1b[?") and b"u" in data.split(b"c")[0]:
                    kitty = True
                    out.write(b"\x1b[>1u")
                    out.flush()
                log.write(data.hex() + "\n")
                log.flush()
                if data == b"q":
                    break
        finally:
            if kitty:
                out.write(b"\x1b[<u")
            out.write(b"\x1b[?2004l\x1b[?1049l")
            out.flush()
            termios.tcsetattr(fd, termios.TCSAFLUSH, saved)


def probe(names, lang):
    import x_terminals as xt
    from test_terminals import TERMINALS
    display = xt.Display()
    try:
        for name in names:
            if name in TERMINALS:
                probe_one(display, TERMINALS[name], lang)
            else:
                probe_desktop(DESKTOP_TERMINALS[name], lang)
    finally:
        display.close()


def probe_desktop(kind, lang):
    """A terminal of test_desktop_terminals.py, on a display of its own."""
    import desktop_terminals as dt
    display = kind.display()
    try:
        if kind.session:
            session = dt.Session(display, kind)
            try:
                probe_one(display, kind, lang, session.env)
            finally:
                session.close()
        else:
            probe_one(display, kind, lang)
    finally:
        display.close()


def probe_one(display, kind, lang, env=None):
    import x_terminals as xt
    log = os.path.join(display.dir, kind.name + ".keys")
    open(log, "w").close()
    display.own(display.dir)  # where the terminal runs as another user
    # The python3 of the system: a user's own one may be closed to that user.
    python = "/usr/bin/python3" if os.access("/usr/bin/python3", os.X_OK) else sys.executable
    record = [python, os.path.abspath(__file__), "--record", log]
    term = xt.Terminal(display, kind, [], lang=lang, env=env, command=record, measure=False)
    try:
        term.focus()
        lines = wait_lines(log, 1)  # the answers to the queries
        print("%s: answers %s" % (kind.name, readable(bytes.fromhex(lines[0]))))
        for key in KEYS:
            term.key(key)
            before = len(lines)
            lines = wait_lines(log, before + 1)
            sent = b"".join(bytes.fromhex(line) for line in lines[before:])
            print("  %-9s %s" % (key, readable(sent)))
        term.key("q")
    finally:
        term.close()


def wait_lines(path, count, timeout=5.0):
    deadline = time.monotonic() + timeout
    while True:
        lines = open(path).read().split() if os.path.exists(path) else []
        if len(lines) >= count or time.monotonic() > deadline:
            time.sleep(0.1)  # a key's bytes may come in more than one read
            return open(path).read().split() if os.path.exists(path) else []
        time.sleep(0.02)


def readable(data):
    return "".join(chr(b) if 0x21 <= b < 0x7F else "<%02x>" % b for b in data) or "(nothing)"


if __name__ == "__main__":
    if sys.argv[1:2] == ["--record"]:
        record(sys.argv[2])
    else:
        sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
        args = sys.argv[1:]
        lang = "C.UTF-8"
        if args[:1] == ["--lang"]:
            lang, args = args[1], args[2:]
        DESKTOP_TERMINALS = desktop_terminals()
        probe(args or ["xterm", "urxvt", "kitty", "alacritty"] + list(DESKTOP_TERMINALS), lang)
