"""The news panel's shipped picture: a longship rowing into the home fjord on a bright morning,
gulls over the water and the farm's jetty in the foreground. Drawn with make-textures.py's
helpers (Python 3 standard library only)."""
import importlib.util
import math
from pathlib import Path

_spec = importlib.util.spec_from_file_location("make_textures", Path(__file__).with_name("make-textures.py"))
_mt = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_mt)
write_png, value_noise, hash_noise, clamp8, mix = _mt.write_png, _mt.value_noise, _mt.hash_noise, _mt.clamp8, _mt.mix


def longship(width, height):
    horizon = height * 0.55
    water_line = height * 0.7
    cx = width * 0.46

    def hills(x, base, amplitude, seed):
        return base - amplitude * (0.6 * math.sin(x * 0.02 + seed) + 0.4 * math.sin(x * 0.047 + seed * 1.7)
                                   + 0.5 * value_noise(x, 0, 24.0, int(seed * 10)))

    def ship(x, y):
        u = (x - cx) / (width * 0.22)
        if -1.0 <= u <= 1.0:
            keel = water_line + height * 0.03 * (1.0 - u * u)
            gunwale = water_line - height * 0.035 - height * 0.07 * u ** 6
            if gunwale <= y <= keel:
                return (52, 34, 22) if int((y - gunwale) / 3) % 2 == 0 else (70, 46, 28)
        for direction in (1, -1):
            # The dragon prow and the stern post.
            px = cx + direction * width * 0.22
            t = (y - (water_line - height * 0.22)) / (height * 0.16)
            if 0.0 <= t <= 1.0:
                curl = px + direction * width * 0.02 * math.sin(t * math.pi * 0.9)
                if abs(x - curl) < 2.5 + (1 - t) * 1.5:
                    return (52, 34, 22)
        # Oars: thin strokes from the side into the water.
        if -0.75 <= u <= 0.75 and water_line - 2 <= y <= water_line + height * 0.09:
            k = round((u + 0.75) / 0.125)
            ox = cx + (-0.75 + k * 0.125) * width * 0.22 + (y - water_line) * 0.6
            if abs(x - ox) < 1.0:
                return (96, 70, 44)
        mast = cx
        if abs(x - mast) < 1.8 and water_line - height * 0.5 <= y <= water_line:
            return (60, 40, 26)
        top, bottom = water_line - height * 0.46, water_line - height * 0.14
        if top <= y <= bottom:
            bulge = math.sin((y - top) / (bottom - top) * math.pi) * width * 0.015
            left, right = mast - width * 0.1 + bulge, mast + width * 0.1 + bulge
            if left <= x <= right:
                stripe = int((x - left) / ((right - left) / 7)) % 2
                return (168, 40, 32) if stripe else (226, 212, 182)
        shield_y = water_line - height * 0.02
        if -0.8 <= u <= 0.8 and abs(y - shield_y) < height * 0.02:
            k = round((u + 0.8) / 0.1)
            sx = cx + (-0.8 + k * 0.1) * width * 0.22
            if math.hypot(x - sx, y - shield_y) < height * 0.02:
                return ((196, 156, 70), (34, 70, 120), (150, 44, 34))[k % 3]
        return None

    def gull(x, y):
        for gx, gy, s in ((0.72, 0.16, 7), (0.8, 0.23, 5), (0.2, 0.12, 6)):
            dx, dy = x - width * gx, y - height * gy
            if abs(dx) < s and abs(dy - abs(dx) * 0.45 + s * 0.2) < 0.9:
                return True
        return False

    def pixel(x, y):
        if y < horizon:
            t = y / horizon
            colour = mix((96, 150, 206), (206, 222, 232), t)
            cloud = value_noise(x, y * 2.2, 40.0, 9)
            if cloud > 0.62 and t < 0.8:
                colour = mix(colour, (246, 246, 240), (cloud - 0.62) * 3.0)
            if y > hills(x, horizon - height * 0.03, height * 0.2, 2.2):
                colour = mix((76, 104, 98), (56, 80, 76), value_noise(x, y, 20.0, 5))
            if y > hills(x + 300, horizon + height * 0.02, height * 0.1, 5.3):
                colour = mix((46, 78, 52), (34, 60, 40), value_noise(x, y, 12.0, 6))
            if gull(x, y):
                colour = (40, 40, 44)
        else:
            t = (y - horizon) / (height - horizon)
            colour = mix((120, 162, 186), (42, 82, 112), t ** 0.8)
            wave = math.sin(x * 0.12 + y * 0.9 + math.sin(y * 0.3)) * 0.5 + 0.5
            colour = mix(colour, (214, 232, 240), wave * 0.18 * (1.0 - t))
        boat = ship(x, y)
        if boat:
            colour = boat
        elif y > water_line + 2:
            reflected = ship(x + math.sin(y * 0.5) * 2, 2 * water_line - y)
            if reflected and y < water_line + height * 0.25:
                colour = mix(colour, reflected, 0.35)
        # The jetty's planks and posts in the right foreground.
        if x > width * 0.78 and height * 0.84 <= y <= height * 0.9:
            colour = mix((118, 86, 56), (92, 66, 42), hash_noise(int(x / 9), 0, 3))
        for post in (0.8, 0.88, 0.96):
            if abs(x - width * post) < 3 and height * 0.84 <= y <= height:
                colour = (70, 50, 32)
        return (clamp8(colour[0]), clamp8(colour[1]), clamp8(colour[2]), 255)

    return pixel


def make(out):
    folder = Path(out) / "News"
    folder.mkdir(parents=True, exist_ok=True)
    write_png(folder / "longship.png", 512, 256, longship(512, 256))
