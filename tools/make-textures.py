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


# ---- banners of the game manager -----------------------------------------------------------------------------

def _hash_noise(x, y, seed):
    """Deterministic value noise in 0..1 from integer coordinates."""
    n = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((n ^ (n >> 16)) & 0xFFFF) / 65535.0


def _smooth_noise(x, y, scale, seed):
    gx, gy = x / scale, y / scale
    x0, y0 = int(math.floor(gx)), int(math.floor(gy))
    fx, fy = gx - x0, gy - y0
    fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a, b = _hash_noise(x0, y0, seed), _hash_noise(x0 + 1, y0, seed)
    c, d = _hash_noise(x0, y0 + 1, seed), _hash_noise(x0 + 1, y0 + 1, seed)
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy


def banner_parchment(width, height):
    """The notice banner's face: warm parchment, fibres and a darker worn rim."""
    def pixel(x, y):
        grain = 0.55 * _smooth_noise(x, y, 24.0, 3) + 0.3 * _smooth_noise(x, y, 7.0, 5) + 0.15 * _hash_noise(x, y, 9)
        fibre = 0.5 + 0.5 * math.sin(x * 0.21 + 6.0 * _smooth_noise(x, y, 16.0, 11))
        edge = min(x, y, width - 1 - x, height - 1 - y) / (0.18 * height)
        rim = 0.72 + 0.28 * min(1.0, edge)
        shade = (0.86 + 0.1 * grain + 0.04 * fibre) * rim
        return (int(236 * shade), int(214 * shade), int(168 * shade), 255)
    return pixel


def tree_of_life(size):
    """The world tree as a round emblem: trunk, spreading crown and roots in a ring, on a clear ground."""
    half = size / 2.0

    def covered(px, py):
        dx, dy = px - half, py - half
        r = math.hypot(dx, dy) / half
        if 0.86 <= r <= 0.97:
            return 1.0, (0.78, 0.6, 0.25)  # the gilded ring
        if r > 0.86:
            return 0.0, (0, 0, 0)
        nx, ny = dx / half, dy / half
        # Trunk: narrow in the middle, widening into crown and roots.
        if abs(nx) < 0.08 + 0.25 * max(0.0, abs(ny) - 0.35) ** 1.5 and abs(ny) < 0.62:
            return 1.0, (0.42, 0.27, 0.14)
        # Crown: branches as curved strokes upward; roots the mirror of them downward.
        for k in range(-3, 4):
            for sign in (-1.0, 1.0):
                t = -ny * sign
                if t < 0.05 or t > 0.8:
                    continue
                bx = k * 0.11 * (0.3 + 2.2 * t)
                width = 0.035 + 0.02 * (1 - t)
                if abs(nx - bx) < width and t > 0.18 + 0.06 * abs(k):
                    colour = (0.2, 0.45, 0.18) if sign > 0 else (0.42, 0.27, 0.14)
                    return 1.0, colour
        # Leaves: a dappled canopy in the upper half.
        if ny < -0.15 and math.hypot(nx, (ny + 0.45) * 1.4) < 0.62:
            leaf = _smooth_noise(px, py, 3.0, 17)
            if leaf > 0.45:
                return 1.0, (0.16 + 0.12 * leaf, 0.4 + 0.2 * leaf, 0.14)
        return 0.0, (0, 0, 0)

    def pixel(x, y):
        # Four samples a pixel keep the small picture's edges soft.
        cover = 0.0
        rgb = [0.0, 0.0, 0.0]
        for sx, sy in ((0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75)):
            a, c = covered(x + sx, y + sy)
            cover += a
            for i in range(3):
                rgb[i] += a * c[i]
        if cover == 0.0:
            return (0, 0, 0, 0)
        return (int(255 * rgb[0] / cover), int(255 * rgb[1] / cover), int(255 * rgb[2] / cover), int(255 * cover / 4))

    return pixel


def make_banner_textures():
    write_png(OUT / "overlay_banner.png", 240, 36, banner_parchment(240, 36))
    (OUT / "AdventureScreens").mkdir(parents=True, exist_ok=True)
    write_png(OUT / "AdventureScreens" / "tree_of_life_64.png", 64, 64, tree_of_life(64))


if __name__ == "__main__":
    main()
    make_banner_textures()
