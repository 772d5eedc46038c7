"""Screenshots of a terminal's display, and what is found in them: the X
server's screen as an XWD image (Xvfb keeps it in a file), a Wayland
output's as a PPM (grim writes it), both read pixel by pixel, a row's span
of one colour, and the box a colour fills.
"""
import struct
import zlib


class Screenshot:
    """The X screen as an XWD image (ZPixmap, 32 bits a pixel, BGRX)."""

    def __init__(self, data):
        header = struct.unpack(">25I", data[:100])
        header_size, self.width, self.height = header[0], header[4], header[5]
        self.bytes_per_line, colours = header[12], header[19]
        self.pixels = data[header_size + 12 * colours:]

    def pixel(self, x, y):
        i = y * self.bytes_per_line + 4 * x
        b, g, r = self.pixels[i:i + 3]
        return (r, g, b)

    def span(self, rgb, y):
        """The first and last x of row y that have exactly the colour rgb,
        or None."""
        row = self.pixels[y * self.bytes_per_line:y * self.bytes_per_line + 4 * self.width]
        return pixel_span(row, bytes(reversed(rgb)), 4)

    def save_png(self, path, width=None, height=None):
        width = min(width or self.width, self.width)
        height = min(height or self.height, self.height)
        raw = bytearray()
        for y in range(height):
            raw.append(0)  # no filter
            for x in range(width):
                raw += bytes(self.pixel(x, y))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body
                    + struct.pack(">I", zlib.crc32(kind + body)))
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n"
                    + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(bytes(raw)))
                    + chunk(b"IEND", b""))


class PpmScreenshot(Screenshot):
    """An output's screen as a binary PPM (3 bytes a pixel, RGB)."""

    def __init__(self, data):
        fields, rest = [], data
        while len(fields) < 4:
            rest = rest.lstrip()
            end = min(i for i in (rest.find(b" "), rest.find(b"\n")) if i >= 0)
            fields.append(rest[:end])
            rest = rest[end:]
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError("not an 8-bit binary PPM: %r" % fields)
        self.width, self.height = int(fields[1]), int(fields[2])
        self.bytes_per_line = 3 * self.width
        self.pixels = rest[1:]

    def pixel(self, x, y):
        i = y * self.bytes_per_line + 3 * x
        return tuple(self.pixels[i:i + 3])

    def span(self, rgb, y):
        row = self.pixels[y * self.bytes_per_line:(y + 1) * self.bytes_per_line]
        return pixel_span(row, bytes(rgb), 3)


def pixel_span(row, pattern, step):
    """The first and last pixel of a row of step-byte pixels that starts
    with pattern, or None."""
    first = row.find(pattern)
    while first >= 0 and first % step:
        first = row.find(pattern, first + 1)
    if first < 0:
        return None
    last = row.rfind(pattern)
    while last % step:
        last = row.rfind(pattern, 0, last + len(pattern) - 1)
    return first // step, last // step


def colour_box(shot, rgb):
    """(left, top, right, bottom) of the pixels of colour rgb, or None."""
    rows = [(y, shot.span(rgb, y)) for y in range(shot.height)]
    rows = [(y, span) for y, span in rows if span]
    if not rows:
        return None
    return (min(s[0] for _, s in rows), rows[0][0], max(s[1] for _, s in rows), rows[-1][0])
