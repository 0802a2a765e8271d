#!/usr/bin/env python3
"""Draws the game's generated pictures into data/Textures (Python 3 standard library only).

Run from the repository root: tools/make-textures.py
"""
import math
import struct
import zlib
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "data" / "Textures"


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a) bytes 0..255."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    path.write_bytes(png)


def ring(size, inner, outer, gap_degrees=0.0):
    """A white ring (radii as fractions of half the size), soft-edged, optionally with a gap at the top."""
    half = size / 2.0

    def pixel(x, y):
        dx, dy = x + 0.5 - half, y + 0.5 - half
        r = math.hypot(dx, dy) / half
        edge = min(r - inner, outer - r) * half
        alpha = max(0.0, min(1.0, edge + 0.5))
        if gap_degrees:
            angle = math.degrees(math.atan2(dx, -dy)) % 360.0
            if angle < gap_degrees:
                alpha = 0.0
        return (255, 255, 255, int(alpha * 255))

    return pixel


def water(size):
    """Rippled river water that tiles both ways, for a scrolling surface."""
    def pixel(x, y):
        u, v = 2 * math.pi * x / size, 2 * math.pi * y / size
        wave = 0.5 + 0.25 * math.sin(3 * u + math.sin(2 * v)) + 0.25 * math.sin(5 * v + 2 * math.cos(u))
        shade = int(150 + 90 * wave)
        return (shade, min(255, shade + 20), 255, 255)

    return pixel


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    write_png(OUT / "spinner_outer.png", 128, 128, ring(128, 0.78, 0.98))
    write_png(OUT / "spinner_inner.png", 128, 128, ring(128, 0.55, 0.72, gap_degrees=70.0))
    write_png(OUT / "river_water.png", 64, 64, water(64))


if __name__ == "__main__":
    main()
