"""A mouse and a keyboard for a wlroots compositor, from a small Wayland
client. The mouse is a virtual pointer (the wlr virtual-pointer protocol)
that moves to a pixel of the output and presses a button or turns the
wheel there; the compositor delivers these as from a real mouse, to the
window under the pointer. The keyboard presses nothing: while it exists
the seat has a keyboard, so the terminal has the keyboard focus (and shows
its cursor as focused) between the keys that wtype's own keyboards send.

The client speaks the Wayland wire format itself: each message is the
object id, then its size and opcode in one word, then the arguments,
native-endian and padded to whole words.
"""
import os
import socket
import struct
import time

DISPLAY_ID = 1
POINTERS = b"zwlr_virtual_pointer_manager_v1"
KEYBOARDS = b"zwp_virtual_keyboard_manager_v1"
SEAT = b"wl_seat"
KEYMAP_XKB_V1 = 1
# A keymap of one key, enough for a keyboard that is never pressed.
KEYMAP = b"""xkb_keymap {
xkb_keycodes "vemo" { minimum = 8; maximum = 9; <K1> = 9; };
xkb_types "vemo" { include "complete" };
xkb_compatibility "vemo" { include "complete" };
xkb_symbols "vemo" { key <K1> { [ space ] }; };
};
"""
BTN_LEFT = 0x110
WHEEL_STEP = 15  # what one notch of a wheel reports, in surface pixels


def fixed(value):
    return int(value * 256)


def string(text):
    body = text + b"\0"
    return struct.pack("=I", len(body)) + body + b"\0" * (-len(body) % 4)


class Connection:
    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(10)
        self.sock.connect(path)
        self.buffer = b""
        self.last_id = DISPLAY_ID

    def new_id(self):
        """A client's new objects take the ids one after the other."""
        self.last_id += 1
        return self.last_id

    def send(self, obj, opcode, payload=b"", fd=None):
        message = struct.pack("=II", obj, (8 + len(payload)) << 16 | opcode) + payload
        if fd is None:
            self.sock.sendall(message)
        else:  # a file descriptor goes beside the message
            self.sock.sendmsg([message], [(socket.SOL_SOCKET, socket.SCM_RIGHTS,
                                           struct.pack("=i", fd))])

    def bind(self, registry, globals_, interface, version=1):
        """Binds a global of the compositor; the new object's id."""
        if interface not in globals_:
            raise RuntimeError("the compositor offers no %s" % interface.decode())
        name, offered = globals_[interface]
        obj = self.new_id()
        self.send(registry, 0, struct.pack("=I", name) + string(interface)
                  + struct.pack("=II", min(version, offered), obj))  # wl_registry.bind
        return obj

    def events(self):
        while True:
            while len(self.buffer) >= 8:
                obj, word = struct.unpack("=II", self.buffer[:8])
                size = word >> 16
                if len(self.buffer) < size:
                    break
                body, self.buffer = self.buffer[8:size], self.buffer[size:]
                yield obj, word & 0xFFFF, body
            chunk = self.sock.recv(4096)
            if not chunk:
                raise RuntimeError("the compositor closed the connection")
            self.buffer += chunk

    def roundtrip(self, on_event=None):
        """Waits until the compositor has handled every request sent."""
        callback = self.new_id()
        self.send(DISPLAY_ID, 0, struct.pack("=I", callback))  # wl_display.sync
        for obj, opcode, body in self.events():
            if obj == DISPLAY_ID and opcode == 0:  # wl_display.error
                _, code, length = struct.unpack("=III", body[:12])
                raise RuntimeError("Wayland error %d: %s" % (code, body[12:12 + length - 1]))
            if obj == callback:  # wl_callback.done
                return
            if on_event:
                on_event(obj, opcode, body)

    def close(self):
        self.sock.close()


def millis():
    return int(time.monotonic() * 1000) & 0xFFFFFFFF


class Devices:
    """A virtual pointer and keyboard, kept for as long as the compositor
    runs: the seat has a pointer (or keyboard) only while some such device
    exists, and a terminal binds its own when the seat gets one, so a device
    made for each click or key would send its events before the terminal
    listens, and they would be lost."""

    def __init__(self, runtime_dir, display, width, height):
        """width x height: the output's size in pixels."""
        self.width, self.height = width, height
        self.conn = Connection(os.path.join(runtime_dir, display))
        try:
            self._create()
        except BaseException:
            self.conn.close()
            raise

    def _create(self):
        conn = self.conn
        registry = conn.new_id()
        conn.send(DISPLAY_ID, 1, struct.pack("=I", registry))  # wl_display.get_registry
        globals_ = {}

        def on_global(obj, opcode, body):
            if obj == registry and opcode == 0:
                name, length = struct.unpack("=II", body[:8])
                interface = body[8:8 + length - 1]
                version, = struct.unpack("=I", body[8 + length + (-length % 4):][:4])
                globals_[interface] = (name, version)
        conn.roundtrip(on_global)
        pointers = conn.bind(registry, globals_, POINTERS)
        keyboards = conn.bind(registry, globals_, KEYBOARDS)
        seat = conn.bind(registry, globals_, SEAT)
        self.id = conn.new_id()
        conn.send(pointers, 0, struct.pack("=II", 0, self.id))  # on the default seat
        keyboard = conn.new_id()
        conn.send(keyboards, 0, struct.pack("=II", seat, keyboard))
        keymap = os.memfd_create("vemo-keymap")
        try:
            os.write(keymap, KEYMAP + b"\0")
            conn.send(keyboard, 0, struct.pack("=II", KEYMAP_XKB_V1, len(KEYMAP) + 1), fd=keymap)
        finally:
            os.close(keymap)
        conn.roundtrip()

    def click(self, x, y, button=1):
        """Moves the pointer to pixel (x, y) and presses button 1, or turns
        the wheel: 4 up, 5 down."""
        conn, pointer = self.conn, self.id
        conn.send(pointer, 1, struct.pack("=IIIII", millis(), x, y, self.width, self.height))
        conn.send(pointer, 4)  # frame
        if button in (4, 5):
            steps = -1 if button == 4 else 1
            conn.send(pointer, 5, struct.pack("=I", 0))  # axis_source: wheel
            conn.send(pointer, 7, struct.pack("=IIii", millis(), 0,  # axis_discrete, vertical
                                               fixed(steps * WHEEL_STEP), steps))
            conn.send(pointer, 4)
        else:
            for state in (1, 0):  # pressed, released
                conn.send(pointer, 2, struct.pack("=III", millis(), BTN_LEFT, state))
                conn.send(pointer, 4)
        conn.roundtrip()

    def close(self):
        self.conn.close()
