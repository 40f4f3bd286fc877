#!/usr/bin/env python3
"""A 100 x 18 four-state strip for the close-button tests: each 25-pixel state in one
plain colour, none of them a 3-D grey that loading would map to a system colour."""
import struct
import sys

WIDTH, HEIGHT = 100, 18
COLOURS = [(200, 30, 30), (30, 160, 30), (30, 30, 200), (200, 170, 20)]  # normal, pressed, hot, focused


def main(path):
    row = b"".join(bytes((b, g, r)) for x in range(WIDTH) for (r, g, b) in [COLOURS[x // 25]])
    row += b"\0" * ((4 - len(row) % 4) % 4)
    pixels = row * HEIGHT
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + pixels)


if __name__ == "__main__":
    main(sys.argv[1])
