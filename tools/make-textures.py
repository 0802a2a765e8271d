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


def clamp8(v):
    return max(0, min(255, int(round(v))))


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def hash_noise(x, y, seed):
    """A fixed pseudo-random value in [0, 1) for a whole-number point: the same bytes every run."""
    n = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((n ^ (n >> 16)) & 0xFFFF) / 65536.0


def value_noise(x, y, scale, seed):
    """Smooth noise: hash values at a grid of the given cell size, blended."""
    gx, gy = x / scale, y / scale
    x0, y0 = int(math.floor(gx)), int(math.floor(gy))
    fx, fy = gx - x0, gy - y0
    fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    top = hash_noise(x0, y0, seed) * (1 - fx) + hash_noise(x0 + 1, y0, seed) * fx
    bottom = hash_noise(x0, y0 + 1, seed) * (1 - fx) + hash_noise(x0 + 1, y0 + 1, seed) * fx
    return top * (1 - fy) + bottom * fy


def splash(size):
    """A painted round shield: planks, an iron rim and boss, and a red and gold sun-wheel."""
    half = size / 2.0
    planks = 6

    def pixel(x, y):
        dx, dy = x + 0.5 - half, y + 0.5 - half
        r = math.hypot(dx, dy) / (half * 0.96)
        if r > 1.0:
            return (0, 0, 0, 0)
        angle = math.atan2(dy, dx)
        plank = int((dx / (half * 0.96) + 1.0) * planks / 2.0)
        grain = value_noise(x * 0.25, y * 3.0, 6.0, plank + 1)
        wood = mix((120, 78, 42), (160, 108, 60), grain * 0.8 + (plank % 2) * 0.15)
        seam = abs(((dx / (half * 0.96) + 1.0) * planks / 2.0) % 1.0 - 0.0) < 0.03
        if seam:
            wood = mix(wood, (50, 32, 18), 0.8)
        colour = wood
        # Painted sun-wheel: four curved arms in red over the wood, worn by the grain.
        swirl = math.sin(4.0 * (angle + r * 2.2))
        if 0.22 < r < 0.86 and swirl > 0.35:
            colour = mix(colour, (168, 30, 26), 0.85 - grain * 0.3)
        elif 0.22 < r < 0.86 and swirl < -0.8:
            colour = mix(colour, (214, 170, 70), 0.75 - grain * 0.3)
        # Iron boss with a highlight, and its ring of rivets.
        if r < 0.2:
            light = max(0.0, 1.0 - math.hypot(dx + half * 0.06, dy + half * 0.06) / (half * 0.2))
            colour = mix((70, 72, 76), (215, 218, 222), light)
        if 0.2 <= r < 0.23:
            colour = (40, 38, 36)
        # Iron rim with rivets.
        if r > 0.9:
            shade = 0.5 + 0.5 * math.cos(angle + 2.3)
            colour = mix((60, 60, 64), (170, 172, 176), shade)
            if r < 0.96 and math.cos(angle * 24.0) > 0.93:
                colour = (220, 220, 215)
        edge = min(1.0, (1.0 - r) * half * 0.96)
        return (clamp8(colour[0]), clamp8(colour[1]), clamp8(colour[2]), clamp8(255 * edge))

    return pixel


def loading_screen(width, height):
    """A longship under sail on a fjord at dusk, mountains behind, the first stars out."""
    horizon = height * 0.62

    def ridge(x, base, amplitude, seed):
        return base - amplitude * (0.55 * math.sin(x * 0.011 + seed) + 0.3 * math.sin(x * 0.027 + seed * 2.1)
                                   + 0.15 * math.sin(x * 0.071 + seed * 3.7) + value_noise(x, 0, 18.0, int(seed * 10)) * 0.35)

    def ship(x, y):
        """Colour of the ship at (x, y), or None."""
        cx, water = width * 0.62, horizon + height * 0.08
        u = (x - cx) / (width * 0.16)
        if -1.0 <= u <= 1.0:
            keel = water + height * 0.035 * (1.0 - u * u)
            gunwale = water - height * 0.02 - height * 0.05 * u ** 6
            if gunwale <= y <= keel:
                return (34, 24, 18) if (int((y - gunwale) / 4) % 2 == 0) else (48, 34, 24)
        for end, direction in ((1.0, 1), (-1.0, -1)):
            # The dragon prow and the stern post curl up at each end.
            px = cx + direction * width * 0.16
            t = (y - (water - height * 0.16)) / (height * 0.12)
            if 0.0 <= t <= 1.0:
                curl = px + direction * width * 0.018 * math.sin(t * math.pi * 0.9)
                if abs(x - curl) < 3.5 + (1 - t) * 2:
                    return (34, 24, 18)
        mast = cx - width * 0.01
        if abs(x - mast) < 2.5 and water - height * 0.38 <= y <= water:
            return (40, 28, 20)
        sail_top, sail_bottom = water - height * 0.34, water - height * 0.1
        if sail_top <= y <= sail_bottom:
            bulge = math.sin((y - sail_top) / (sail_bottom - sail_top) * math.pi) * width * 0.012
            left, right = mast - width * 0.085 + bulge, mast + width * 0.085 + bulge
            if left <= x <= right:
                stripe = int((x - left) / ((right - left) / 6)) % 2
                return (150, 36, 30) if stripe else (206, 190, 160)
        shield_y = water - height * 0.025
        if -0.8 <= u <= 0.8 and abs(y - shield_y) < height * 0.014:
            k = round((u + 0.8) / 0.1)
            sx = cx + (-0.8 + k * 0.1) * width * 0.16
            if math.hypot(x - sx, y - shield_y) < height * 0.014:
                return ((178, 140, 60), (120, 40, 30), (70, 90, 110))[k % 3]
        return None

    def pixel(x, y):
        if y < horizon:
            t = y / horizon
            sky = mix((14, 20, 40), (46, 52, 84), t * 1.2) if t < 0.7 else mix((46, 52, 84), (196, 110, 60), (t - 0.7) / 0.3)
            if t < 0.55 and hash_noise(x, y, 7) > 0.9985:
                sky = mix(sky, (235, 235, 220), 0.9)
            colour = sky
            sun = math.hypot(x - width * 0.3, y - horizon) / (height * 0.07)
            if sun < 1.0:
                colour = mix((250, 200, 120), colour, sun ** 3)
            if y > ridge(x, horizon - height * 0.02, height * 0.22, 1.3):
                colour = mix((32, 34, 52), (20, 22, 34), value_noise(x, y, 30.0, 3))
            if y > ridge(x + 400, horizon + height * 0.01, height * 0.12, 4.1):
                colour = mix((18, 20, 28), (12, 14, 20), value_noise(x, y, 20.0, 4))
        else:
            t = (y - horizon) / (height - horizon)
            colour = mix((58, 48, 60), (10, 16, 28), t ** 0.6)
            # The sunset's path on the water, broken by the waves.
            wave = math.sin(x * 0.09 + y * 0.8) * 0.5 + 0.5
            path = max(0.0, 1.0 - abs(x - width * 0.3) / (width * (0.05 + 0.25 * t)))
            colour = mix(colour, (220, 130, 70), path * wave * (1.0 - t) * 0.8)
        boat = ship(x, y)
        if boat:
            colour = boat
        elif y > horizon + height * 0.08:
            reflected = ship(x + math.sin(y * 0.4) * 3, 2 * (horizon + height * 0.08) - y)
            if reflected and y < horizon + height * 0.3:
                colour = mix(colour, (18, 14, 12), 0.5)
        # Darker towards the edges, so the loading text in the middle reads well.
        vignette = math.hypot((x - width / 2) / width, (y - height / 2) / height)
        colour = mix(colour, (0, 0, 0), max(0.0, vignette - 0.3) * 0.9)
        return (clamp8(colour[0]), clamp8(colour[1]), clamp8(colour[2]), 255)

    return pixel


def bar(width, height):
    """A white bar, lighter along its top edge, for tinting in the GUI."""

    def pixel(x, y):
        t = y / max(1, height - 1)
        v = 255 - int(70 * t)
        edge = 1.0 if 0 < x < width - 1 and 0 < y < height - 1 else 0.6
        return (v, v, v, int(255 * edge))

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
    write_png(OUT / "splash.png", 320, 320, splash(320))
    write_png(OUT / "loading_screen.png", 960, 540, loading_screen(960, 540))
    write_png(OUT / "defense_bar.png", 64, 8, bar(64, 8))
    write_png(OUT / "river_water.png", 64, 64, water(64))
    __import__("pictures_overlay").make(OUT)
    __import__("pictures_sauna_levelup").make(OUT)
    __import__("pictures_home_ruins").make(OUT)
    __import__("pictures_stronghold_thickwood").make(OUT / "AdventureScreens")
    __import__("pictures_tutorial").make(OUT)
    __import__("pictures_achievements").make(OUT, write_png)
    __import__("pictures_news").make(OUT)


# ---- banners of the game manager -----------------------------------------------------------------------------

def banner_parchment(width, height):
    """The notice banner's face: warm parchment, fibres and a darker worn rim."""
    def pixel(x, y):
        grain = 0.55 * value_noise(x, y, 24.0, 3) + 0.3 * value_noise(x, y, 7.0, 5) + 0.15 * hash_noise(x, y, 9)
        fibre = 0.5 + 0.5 * math.sin(x * 0.21 + 6.0 * value_noise(x, y, 16.0, 11))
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
            leaf = value_noise(px, py, 3.0, 17)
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
