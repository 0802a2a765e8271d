#!/usr/bin/env python3
"""Draws the dev server's news picture: a burning beacon on a headland at
dusk, with a longship's sail on the sea. Same bytes every run."""
import math
import struct
import sys
import zlib
from pathlib import Path

W, H = 128, 72


def pixel(x, y):
    sea_line = 46
    if y < sea_line:
        # Dusk sky, gold near the sea, deep blue above.
        t = y / sea_line
        r = int(40 + 190 * t)
        g = int(40 + 100 * t)
        b = int(90 - 30 * t)
    else:
        t = (y - sea_line) / (H - sea_line)
        ripple = 12 if (x + 3 * y) % 11 == 0 else 0
        r, g, b = int(30 + ripple), int(50 + ripple - 20 * t), int(80 + ripple - 30 * t)
    # The headland on the left.
    if x < 40 and y > sea_line - 14 + (x * x) // 160:
        r, g, b = 28, 34, 24
    # The beacon's fire on its top.
    fx, fy = 12, sea_line - 16
    d = math.hypot(x - fx, (y - fy) * 1.4)
    if d < 4:
        r, g, b = 255, 210, 90
    elif d < 7:
        r, g, b = 240, 120, 40
    # The longship: a hull and a striped square sail.
    hull_y = sea_line + 2
    if 78 <= x <= 108 and hull_y - 2 <= y <= hull_y and (x - 78) >= hull_y - y and (108 - x) >= hull_y - y:
        r, g, b = 52, 32, 20
    if 86 <= x <= 100 and hull_y - 16 <= y <= hull_y - 4:
        r, g, b = (200, 40, 40) if ((x - 86) // 3) % 2 == 0 else (230, 220, 200)
    if x == 93 and hull_y - 19 <= y <= hull_y - 2:
        r, g, b = 60, 40, 25
    return max(0, min(255, r)), max(0, min(255, g)), max(0, min(255, b))


def png(width, height):
    rows = b"".join(b"\x00" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("beacon-fires.png")
    out.write_bytes(png(W, H))
