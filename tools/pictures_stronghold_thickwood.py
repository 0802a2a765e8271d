"""Pictures of the Thickwood and the Foreign Stronghold adventures: small painted scenes drawn shape by shape.

make(out_dir) writes them as PNGs into out_dir (data/Textures/AdventureScreens); make-textures.py calls it.
"""
import importlib.util
import json
import math
from pathlib import Path

_spec = importlib.util.spec_from_file_location("make_textures", Path(__file__).resolve().parent / "make-textures.py")
_mt = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_mt)
write_png, mix, clamp8, value_noise, hash_noise = _mt.write_png, _mt.mix, _mt.clamp8, _mt.value_noise, _mt.hash_noise

WIDE = (320, 224)
TALL = (224, 448)


class Canvas:
    """A small frame buffer painted back to front; shapes blend with a soft edge of one pixel."""

    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = [[(0.0, 0.0, 0.0)] * width for _ in range(height)]

    def fill(self, colour_at):
        for y in range(self.h):
            row = self.px[y]
            for x in range(self.w):
                row[x] = colour_at(x, y)

    def blend(self, x, y, colour, alpha):
        if 0 <= x < self.w and 0 <= y < self.h and alpha > 0.0:
            self.px[y][x] = mix(self.px[y][x], colour, alpha)

    def shape(self, inside, box, colour, shade=None):
        """inside(x, y) -> signed distance in pixels (positive inside); colour may vary by shade(x, y)."""
        x0, y0, x1, y1 = (int(max(0, box[0])), int(max(0, box[1])), int(min(self.w, box[2] + 1)),
                          int(min(self.h, box[3] + 1)))
        for y in range(y0, y1):
            for x in range(x0, x1):
                d = inside(x + 0.5, y + 0.5)
                if d > -0.5:
                    c = shade(x, y) if shade else colour
                    self.blend(x, y, c, min(1.0, d + 0.5))

    def polygon(self, points, colour, shade=None):
        xs, ys = [p[0] for p in points], [p[1] for p in points]

        def inside(px, py):
            crossings, best = 0, 1e9
            n = len(points)
            for i in range(n):
                ax, ay = points[i]
                bx, by = points[(i + 1) % n]
                if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
                    crossings += 1
                dx, dy = bx - ax, by - ay
                t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy or 1.0)))
                best = min(best, math.hypot(px - ax - t * dx, py - ay - t * dy))
            return best if crossings % 2 else -best

        self.shape(inside, (min(xs) - 1, min(ys) - 1, max(xs) + 1, max(ys) + 1), colour, shade)

    def circle(self, cx, cy, r, colour, shade=None):
        self.shape(lambda x, y: r - math.hypot(x - cx, y - cy), (cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1),
                   colour, shade)

    def rect(self, x0, y0, x1, y1, colour, shade=None):
        self.polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], colour, shade)

    def glow(self, cx, cy, r, colour, strength=0.8):
        for y in range(int(max(0, cy - r)), int(min(self.h, cy + r))):
            for x in range(int(max(0, cx - r)), int(min(self.w, cx + r))):
                d = math.hypot(x - cx, y - cy) / r
                if d < 1.0:
                    self.blend(x, y, colour, strength * (1.0 - d) ** 2)

    def save(self, path, vignette=0.35):
        cx, cy = self.w / 2.0, self.h / 2.0

        def pixel(x, y):
            r, g, b = self.px[y][x]
            v = 1.0 - vignette * (((x - cx) / cx) ** 2 + ((y - cy) / cy) ** 2) * 0.5
            # Steps of four per channel: invisible on a phone, and the files shrink by half.
            return (clamp8(r * v) & 0xFC, clamp8(g * v) & 0xFC, clamp8(b * v) & 0xFC, 255)

        write_png(path, self.w, self.h, pixel)


def sky(c, top, bottom, seed=1, clouds=0.0):
    def colour(x, y):
        base = mix(top, bottom, y / c.h)
        if clouds:
            n = value_noise(x, y * 2.2, 40.0, seed) * 0.7 + value_noise(x, y, 13.0, seed + 1) * 0.3
            base = mix(base, mix(bottom, (200, 200, 205), 0.3), max(0.0, n - 0.55) * clouds * 2.0)
        return base
    c.fill(colour)


def pine(c, x, base, height, colour, seed=0):
    """A spruce: a thin trunk and stacked, ragged tiers narrowing to a point."""
    width = height * 0.34
    c.rect(x - height * 0.02, base - height * 0.2, x + height * 0.02, base, mix(colour, (30, 20, 12), 0.5))
    tiers = 6
    for i in range(tiers):
        t0 = i / tiers
        top = base - height * (0.16 + 0.84 * (i + 1) / tiers) - height * 0.04
        bottom = base - height * (0.1 + 0.8 * t0)
        half = width * (1.0 - t0 * 0.8) * (0.5 + 0.1 * hash_noise(i, int(x), seed))
        c.polygon([(x, top), (x + half, bottom), (x + half * 0.4, bottom - height * 0.03),
                   (x - half * 0.4, bottom - height * 0.03), (x - half, bottom)], colour)


def flame(c, cx, base, width, height, colour, seed):
    """A tongue of fire: a wavering, narrowing outline that leans a little with the draught."""
    n = 12
    left, right = [], []
    for i in range(n + 1):
        t = i / n
        half = width * (1.0 - t) ** 0.8 * (1.0 + 0.25 * math.sin(i * 1.9 + seed))
        sway = 6.0 * t * t * math.sin(seed * 2.3)
        y = base - height * t
        left.append((cx - half + sway, y))
        right.append((cx + half + sway + 2.0 * math.sin(i * 2.7 + seed), y))
    c.polygon(left + right[::-1], colour)


def longship(c, cx, waterline, length, hull=(64, 44, 28), shields=((170, 40, 34), (220, 200, 150)), sail=None):
    """A longship side-on: a hull curving up into prow and stern, a row of shields, a mast and perhaps a sail."""
    half = length / 2.0
    top, bottom = [], []
    for i in range(21):
        t = -1.0 + i / 10.0
        x = cx + t * half
        top.append((x, waterline - length * 0.06 - length * 0.12 * t ** 6))
        bottom.append((x, waterline + length * 0.05 * (1.0 - t * t)))
    c.polygon(top + bottom[::-1], hull, lambda x, y: mix(hull, (40, 28, 18), 0.4 * ((int(y) // 3) % 2)))
    for sign in (-1, 1):  # the carved stems curl up out of the hull's ends
        x0, y0 = cx + sign * half, waterline - length * 0.18
        c.polygon([(x0, y0 + 4), (x0 + sign * length * 0.03, y0 - length * 0.1), (x0 + sign * length * 0.06,
                   y0 - length * 0.08), (x0 + sign * 3, y0 + 6)], hull)
        c.circle(x0 + sign * length * 0.05, y0 - length * 0.1, length * 0.02, hull)
    for k in range(-4, 5):
        x = cx + k * half * 0.17
        c.circle(x, waterline - length * 0.06, length * 0.025, shields[k % 2])
    mast_top = waterline - length * 0.55
    c.rect(cx - 1.5, mast_top, cx + 1.5, waterline - length * 0.06, (50, 34, 22))
    if sail:
        w = length * 0.24
        c.polygon([(cx - w, mast_top + 6), (cx + w, mast_top + 6), (cx + w * 1.05, waterline - length * 0.2),
                   (cx - w * 1.05, waterline - length * 0.2)], sail[0],
                  lambda x, y: sail[1] if int((x - cx + w) // (w / 3)) % 2 else sail[0])


def forest_row(c, horizon, count, hmin, hmax, colour, seed):
    for i in range(count):
        x = (i + 0.5 * hash_noise(i, 3, seed)) * c.w / count
        h = hmin + (hmax - hmin) * hash_noise(i, 7, seed)
        pine(c, x, horizon + 6 * hash_noise(i, 9, seed), h, colour, seed + i)


def ground(c, y0, colour_a, colour_b, seed):
    c.shape(lambda x, y: y - y0, (0, y0 - 1, c.w, c.h), colour_a,
            lambda x, y: mix(colour_a, colour_b, value_noise(x, y * 3, 18.0, seed)))


def mist(c, y0, y1, colour, strength):
    for y in range(int(y0), int(min(c.h, y1))):
        for x in range(c.w):
            n = value_noise(x, y * 3.0, 30.0, 19)
            a = strength * math.sin(math.pi * (y - y0) / (y1 - y0)) * (0.6 + 0.4 * n)
            c.blend(x, y, colour, a)


# ---- Thickwood ---------------------------------------------------------------------------------------------

def tw_pines():
    c = Canvas(*WIDE)
    sky(c, (38, 44, 62), (120, 108, 110), seed=3, clouds=0.6)
    forest_row(c, 150, 14, 70, 110, (46, 58, 64), 11)
    mist(c, 110, 170, (150, 150, 158), 0.45)
    forest_row(c, 180, 10, 100, 150, (28, 38, 36), 12)
    ground(c, 186, (210, 214, 222), (170, 176, 190), 4)
    forest_row(c, 232, 6, 150, 210, (14, 22, 20), 13)
    return c


def tw_cabin():
    c = Canvas(*WIDE)
    sky(c, (70, 80, 104), (176, 168, 170), seed=5, clouds=0.8)
    forest_row(c, 140, 16, 60, 100, (40, 52, 58), 21)
    ground(c, 150, (220, 224, 230), (186, 192, 204), 6)
    # the cabin: log walls, a turf roof, a warm window and a chimney of smoke
    wall, roof = (92, 62, 40), (70, 84, 52)
    c.rect(110, 130, 210, 180, wall, lambda x, y: mix(wall, (60, 40, 26), 0.5 * ((y // 6) % 2)))
    c.polygon([(100, 132), (160, 92), (220, 132)], roof,
              lambda x, y: mix(roof, (236, 238, 242), 0.7 * value_noise(x, y, 9.0, 7)))
    c.rect(130, 145, 148, 160, (250, 190, 90))
    c.glow(139, 152, 26, (255, 170, 70), 0.5)
    c.rect(170, 142, 190, 180, (50, 32, 20))
    for i in range(7):
        c.circle(186 + i * 6 + 3 * math.sin(i), 84 - i * 12, 5 + i * 1.6, (190, 190, 196),
                 lambda x, y, i=i: mix((170, 170, 178), (210, 210, 214), hash_noise(x, y, i)))
    c.rect(182, 92, 192, 116, (70, 66, 64))
    for x, h in ((18, 190), (52, 150), (282, 200), (308, 160)):
        pine(c, x, 232, h, (16, 24, 22), x)
    return c


def tw_bridge():
    c = Canvas(*WIDE)
    sky(c, (90, 104, 120), (190, 184, 170), seed=8, clouds=0.7)
    forest_row(c, 90, 18, 40, 70, (50, 64, 66), 31)
    # the gorge walls and the white river far below
    rock = (74, 70, 68)
    c.polygon([(0, 80), (118, 96), (128, 224), (0, 224)], rock,
              lambda x, y: mix(rock, (120, 114, 108), value_noise(x * 2, y, 12.0, 3)))
    c.polygon([(320, 80), (204, 96), (192, 224), (320, 224)], rock,
              lambda x, y: mix(rock, (110, 106, 100), value_noise(x * 2, y, 12.0, 4)))
    c.polygon([(128, 224), (122, 160), (198, 160), (192, 224)], (200, 214, 222),
              lambda x, y: mix((110, 140, 150), (240, 246, 250), value_noise(x * 3, y, 6.0, 5)))
    # three lashed pine trunks
    for k, dy in enumerate((0, 5, 10)):
        c.polygon([(96, 96 + dy), (224, 94 + dy), (224, 99 + dy), (96, 101 + dy)], (112, 80, 50),
                  lambda x, y, k=k: mix((112, 80, 50), (70, 48, 28), hash_noise(x // 4, y, k)))
    for x in (112, 160, 208):
        c.rect(x, 92, x + 3, 112, (60, 40, 24))
    for x, h in ((14, 200), (44, 150), (284, 190), (312, 150)):
        pine(c, x, 236, h, (20, 28, 26), x)
    return c


def tw_campfire():
    c = Canvas(*WIDE)
    sky(c, (8, 10, 22), (30, 28, 40), seed=9)
    for i in range(60):
        x, y = hash_noise(i, 1, 41) * 320, hash_noise(i, 2, 41) * 90
        c.blend(int(x), int(y), (240, 240, 220), 0.5 + 0.5 * hash_noise(i, 3, 41))
    forest_row(c, 140, 16, 70, 120, (10, 16, 18), 42)
    ground(c, 150, (30, 26, 24), (50, 40, 32), 7)
    c.glow(160, 170, 150, (220, 110, 40), 0.55)
    # logs and flames
    c.polygon([(130, 186), (190, 176), (192, 182), (132, 192)], (60, 36, 20))
    c.polygon([(130, 176), (192, 188), (190, 194), (128, 182)], (70, 42, 24))
    for i, (w, h, dx) in enumerate(((22, 60, 0), (12, 40, -10), (12, 44, 9), (10, 30, 2), (6, 18, 0))):
        col = ((240, 100, 24), (250, 140, 40), (250, 150, 44), (255, 200, 80), (255, 240, 170))[i]
        flame(c, 160 + dx, 184, w, h, col, i + 1)
    # figures around the fire, lit from the front
    for fx, s in ((84, 1.0), (236, 1.1), (112, 0.8), (210, 0.75)):
        body = (24, 18, 16)
        c.circle(fx, 150 - 30 * s, 8 * s, body)
        c.polygon([(fx - 14 * s, 184), (fx - 9 * s, 150 - 22 * s), (fx + 9 * s, 150 - 22 * s), (fx + 14 * s, 184)], body)
    return c


def tw_tree_tall():
    c = Canvas(*TALL)
    sky(c, (12, 14, 24), (44, 40, 52), seed=10, clouds=0.4)
    forest_row(c, 330, 9, 120, 200, (16, 22, 24), 51)
    mist(c, 280, 380, (90, 90, 110), 0.4)
    ground(c, 380, (26, 24, 26), (44, 40, 38), 9)
    bark = (30, 26, 24)
    # the dead tree: a twisted trunk with bare, clawing branches
    pts_l = [(96 - 8 * math.sin(t / 30.0), 400 - t) for t in range(0, 380, 20)]
    pts_r = [(128 - 10 * math.sin(t / 34.0) - t * 0.03, 400 - t) for t in range(360, -1, -20)]
    c.polygon(pts_l + pts_r, bark, lambda x, y: mix(bark, (56, 50, 46), value_noise(x * 3, y * 0.5, 5.0, 8)))
    for i in range(9):
        y = 90 + i * 28
        side = 1 if i % 2 else -1
        x = 110 + side * 8
        length = 40 + 30 * hash_noise(i, 5, 52)
        c.polygon([(x, y), (x + side * length, y - 30 - 20 * hash_noise(i, 6, 52)),
                   (x + side * length * 0.9, y - 24), (x, y + 8)], bark)
    # amber eyes half-way up the trunk
    for ex in (102, 122):
        c.glow(ex, 210, 18, (255, 170, 40), 0.7)
        c.circle(ex, 210, 4.5, (255, 200, 70))
        c.rect(ex - 0.8, 206, ex + 0.8, 214, (40, 20, 4))
    # bones among the roots
    for i in range(8):
        bx, by = 40 + 150 * hash_noise(i, 1, 53), 396 + 30 * hash_noise(i, 2, 53)
        c.polygon([(bx, by), (bx + 14, by - 3), (bx + 15, by), (bx + 1, by + 3)], (200, 196, 180))
    return c


def tw_birch_map():
    c = Canvas(*WIDE)
    c.fill(lambda x, y: mix((60, 40, 26), (84, 58, 36), value_noise(x, y, 20.0, 60)))
    bark = (232, 226, 210)
    strips = [((30, 40), (296, 52), 58), ((40, 104), (280, 112), 54), ((20, 166), (300, 170), 42)]
    for i, ((x0, y0), (x1, y1), h) in enumerate(strips):
        c.polygon([(x0, y0), (x1, y1), (x1 - 4, y1 + h), (x0 + 6, y0 + h)], bark,
                  lambda x, y, i=i: mix(bark, (60, 50, 44), 0.8) if hash_noise(x // 9, y // 2, i) > 0.975 else
                  mix(bark, (200, 190, 170), value_noise(x * 0.3, y * 4, 5.0, i)))
    ink = (60, 42, 34)
    for i in range(64):  # the stream: a bowed line across the first strip
        t = i / 63.0
        c.circle(50 + t * 220, 66 + 14 * math.sin(t * math.pi), 1.4, ink)
    for k in range(3):  # three pines from one root
        x = 120 + k * 12
        c.polygon([(x, 128), (x + 6, 148), (x - 6, 148)], ink)
    for k in range(6):  # the stepping stones of the ford
        c.circle(200 + k * 10, 140 + (k % 2) * 4, 3, ink)
    # the lynx head with tufted ears on the last strip
    cx, cy = 160, 190
    c.circle(cx, cy, 12, ink)
    c.circle(cx, cy, 10, bark)
    c.polygon([(cx - 11, cy - 4), (cx - 8, cy - 22), (cx - 3, cy - 9)], ink)
    c.polygon([(cx + 11, cy - 4), (cx + 8, cy - 22), (cx + 3, cy - 9)], ink)
    c.rect(cx - 8.6, cy - 28, cx - 7.4, cy - 20, ink)
    c.rect(cx + 7.4, cy - 28, cx + 8.6, cy - 20, ink)
    c.circle(cx - 4, cy - 1, 1.6, ink)
    c.circle(cx + 4, cy - 1, 1.6, ink)
    return c


def lynx_head(c, cx, cy, s, fur, dark):
    c.polygon([(cx - 20 * s, cy - 6 * s), (cx - 14 * s, cy - 36 * s), (cx - 4 * s, cy - 16 * s)], fur)
    c.polygon([(cx + 20 * s, cy - 6 * s), (cx + 14 * s, cy - 36 * s), (cx + 4 * s, cy - 16 * s)], fur)
    c.rect(cx - 15 * s, cy - 46 * s, cx - 13 * s, cy - 34 * s, dark)
    c.rect(cx + 13 * s, cy - 46 * s, cx + 15 * s, cy - 34 * s, dark)
    c.circle(cx, cy, 20 * s, fur, lambda x, y: mix(fur, dark, 0.45 * max(0.0, value_noise(x, y, 3.0, 7) - 0.55) * 2.5))
    c.polygon([(cx - 22 * s, cy + 4 * s), (cx - 10 * s, cy + 2 * s), (cx - 16 * s, cy + 22 * s)], fur)
    c.polygon([(cx + 22 * s, cy + 4 * s), (cx + 10 * s, cy + 2 * s), (cx + 16 * s, cy + 22 * s)], fur)
    for sx in (-1, 1):
        c.polygon([(cx + sx * 11 * s, cy - 4 * s), (cx + sx * 3 * s, cy - 6 * s), (cx + sx * 5 * s, cy)],
                  (230, 200, 80))
    c.polygon([(cx - 4 * s, cy + 6 * s), (cx + 4 * s, cy + 6 * s), (cx, cy + 10 * s)], dark)


def tw_lynx_banner():
    c = Canvas(*WIDE)
    sky(c, (60, 70, 88), (160, 150, 140), seed=11, clouds=0.6)
    forest_row(c, 170, 14, 80, 130, (30, 44, 42), 61)
    ground(c, 180, (200, 206, 212), (160, 170, 180), 10)
    c.rect(96, 20, 101, 214, (70, 50, 32))
    c.rect(90, 24, 236, 28, (70, 50, 32))
    green = (52, 96, 60)

    def cloth(x, y):
        wave = math.sin(x * 0.08 + y * 0.03) * 0.5 + 0.5
        worn = 0.25 * value_noise(x, y, 6.0, 62)
        return mix(mix(green, (30, 60, 36), wave * 0.5), (24, 30, 24), worn)
    c.polygon([(101, 28), (232, 28), (228, 170), (196, 150), (166, 176), (134, 152), (104, 172)], green, cloth)
    lynx_head(c, 166, 96, 1.3, (170, 170, 162), (50, 48, 44))
    return c


def longhall():
    c = Canvas(*WIDE)
    c.fill(lambda x, y: mix((22, 16, 12), (48, 34, 24), y / 224.0))
    # roof beams converging on the far gable
    for k in range(-5, 6):
        c.polygon([(160 + k * 8, 60), (160 + k * 60, 0), (160 + k * 60 + 6, 0), (160 + k * 8 + 1, 60)], (36, 24, 16))
    c.rect(120, 60, 200, 140, (60, 42, 28))
    # carved pillars down both sides
    for i, (x, w, top) in enumerate(((30, 16, 0), (80, 10, 30), (112, 6, 48), (290, 16, 0), (240, 10, 30),
                                      (208, 6, 48))):
        wood = (84, 58, 36)
        c.rect(x - w / 2, top, x + w / 2, 224 - top * 0.8, wood,
               lambda px, py, w=w: mix(wood, (120, 84, 50), 0.5 + 0.5 * math.sin(py * 0.3 + px)))
    # the high seat at the far end, a shield on the wall above it
    c.rect(146, 104, 174, 140, (96, 66, 40))
    c.circle(160, 86, 12, (150, 40, 30), lambda x, y: (190, 150, 60) if math.hypot(x - 160, y - 86) < 4 else (150, 40, 30))
    # the long hearth and its fire
    c.polygon([(150, 150), (170, 150), (200, 224), (120, 224)], (40, 30, 24))
    c.glow(160, 190, 120, (240, 130, 50), 0.5)
    for i in range(5):
        flame(c, 146 + i * 7, 204, 9, 30 + 12 * hash_noise(i, 1, 70), ((240, 110, 34), (255, 180, 64))[i % 2], i)
    flame(c, 160, 204, 6, 20, (255, 236, 160), 9)
    return c


# ---- Foreign Stronghold ------------------------------------------------------------------------------------

def sea(c, y0, seed):
    def colour(x, y):
        n = value_noise(x, y * 5.0, 14.0, seed)
        return mix((40, 56, 70), (110, 124, 132), n * 0.6 + (y - y0) / (c.h - y0) * 0.1)
    c.shape(lambda x, y: y - y0, (0, y0 - 1, c.w, c.h), (40, 56, 70), colour)


def stone_wall(x, y, base=(118, 114, 108)):
    row = int(y // 7)
    col = int((x + (row % 2) * 6) // 12)
    edge = (y % 7) < 1 or ((x + (row % 2) * 6) % 12) < 1
    return mix(base, (60, 58, 56), 0.6) if edge else mix(base, (150, 146, 138), hash_noise(col, row, 5) * 0.5)


def fs_fortress():
    c = Canvas(*WIDE)
    sky(c, (70, 84, 104), (190, 170, 150), seed=12, clouds=0.9)
    sea(c, 150, 13)
    # the headland and the fortress on it
    c.polygon([(150, 150), (180, 96), (300, 90), (320, 100), (320, 150)], (60, 64, 58),
              lambda x, y: mix((60, 64, 58), (96, 96, 84), value_noise(x, y, 10.0, 14)))
    c.rect(186, 62, 300, 96, (118, 114, 108), stone_wall)
    for x in range(186, 300, 12):
        c.rect(x, 56, x + 7, 62, (118, 114, 108), stone_wall)
    c.rect(226, 26, 256, 96, (110, 106, 100), stone_wall)
    for x in range(226, 256, 10):
        c.rect(x, 20, x + 6, 26, (110, 106, 100), stone_wall)
    c.rect(236, 40, 242, 50, (250, 200, 110))
    c.rect(234, 76, 248, 96, (40, 30, 24))
    c.polygon([(241, 20), (241, 4), (262, 9), (241, 14)], (150, 30, 30))
    # a longship crossing towards it
    longship(c, 80, 178, 120, sail=((170, 50, 40), (220, 210, 190)))
    return c


def fs_stones():
    c = Canvas(*WIDE)
    sky(c, (16, 22, 40), (70, 70, 90), seed=15, clouds=0.5)
    c.circle(250, 50, 18, (236, 232, 210))
    c.glow(250, 50, 60, (200, 200, 220), 0.3)
    c.shape(lambda x, y: y - (150 - 20 * math.sin(x / 90.0)), (0, 100, 320, 224), (40, 56, 40),
            lambda x, y: mix((34, 48, 34), (70, 84, 54), value_noise(x, y * 2, 16.0, 16)))
    stone = (104, 104, 98)
    for i in range(7):
        t = i / 6.0
        x = 30 + t * 260
        depth = 0.6 + 0.4 * math.sin(t * math.pi)
        h = (50 + 30 * hash_noise(i, 1, 17)) * depth
        w = 12 * depth
        base = 176 - 24 * math.sin(t * math.pi)
        c.polygon([(x - w, base), (x - w * 0.8, base - h), (x, base - h - 6 * depth), (x + w * 0.8, base - h + 2),
                   (x + w, base)], stone,
                  lambda px, py, i=i: mix(stone, (150, 150, 140), value_noise(px * 2, py, 5.0, i) * 0.7))
    c.polygon([(130, 190), (190, 190), (196, 200), (124, 200)], (80, 78, 74))
    return c


def fs_platform():
    c = Canvas(*WIDE)
    sky(c, (90, 90, 110), (200, 160, 130), seed=18, clouds=0.8)
    sea(c, 170, 19)
    c.polygon([(0, 120), (90, 112), (130, 224), (0, 224)], (56, 56, 52),
              lambda x, y: mix((56, 56, 52), (96, 94, 86), value_noise(x, y, 9.0, 20)))
    # the platform: planks on tall posts over the sea, a rope rail
    wood = (100, 72, 44)
    for x in (120, 170, 220, 270):
        c.rect(x, 110, x + 6, 224, (70, 50, 32))
        c.polygon([(x, 200), (x + 50, 120), (x + 53, 124), (x + 3, 204)], (70, 50, 32))
    c.rect(100, 104, 300, 114, wood, lambda x, y: mix(wood, (70, 50, 30), 0.6 * ((x // 10) % 2)))
    for x in range(110, 300, 30):
        c.rect(x, 84, x + 3, 104, (70, 50, 32))
    c.rect(108, 86, 300, 88, (150, 130, 100))
    # two fighters facing each other
    for fx, col in ((170, (30, 26, 30)), (236, (46, 30, 26))):
        c.circle(fx, 68, 6, col)
        c.polygon([(fx - 9, 104), (fx - 6, 74), (fx + 6, 74), (fx + 9, 104)], col)
    c.polygon([(176, 80), (200, 70), (201, 72), (177, 82)], (180, 180, 190))
    c.circle(228, 86, 9, (120, 30, 30))
    return c


def fs_shore():
    c = Canvas(*WIDE)
    sky(c, (110, 120, 132), (200, 200, 196), seed=21, clouds=1.0)
    c.polygon([(0, 110), (80, 96), (160, 104), (240, 92), (320, 104), (320, 130), (0, 130)], (76, 84, 80))
    sea(c, 124, 22)
    c.shape(lambda x, y: y - (170 + 10 * math.sin(x / 50.0)), (0, 150, 320, 224), (170, 160, 136),
            lambda x, y: mix((150, 140, 116), (196, 186, 160), value_noise(x, y, 8.0, 23)))
    longship(c, 200, 158, 110, sail=((150, 40, 34), (210, 196, 170)))
    longship(c, 80, 186, 140)
    for i in range(3):
        x = 260 + i * 16
        c.circle(x, 172, 4, (30, 26, 24))
        c.rect(x - 4, 176, x + 4, 196, (30, 26, 24))
    return c


def fs_chapel():
    c = Canvas(*WIDE)
    sky(c, (50, 56, 76), (170, 150, 140), seed=24, clouds=0.7)
    sea(c, 160, 25)
    c.polygon([(0, 140), (200, 126), (240, 224), (0, 224)], (60, 66, 56),
              lambda x, y: mix((60, 66, 56), (94, 98, 80), value_noise(x, y, 11.0, 26)))
    c.rect(50, 90, 150, 136, (150, 144, 130), lambda x, y: stone_wall(x, y, (150, 144, 130)))
    c.polygon([(44, 92), (100, 60), (156, 92)], (70, 60, 56))
    c.rect(128, 50, 150, 136, (140, 134, 122), lambda x, y: stone_wall(x, y, (140, 134, 122)))
    c.polygon([(124, 52), (139, 30), (154, 52)], (70, 60, 56))
    c.rect(137.5, 14, 140.5, 32, (40, 36, 34))
    c.rect(132, 19, 146, 22, (40, 36, 34))
    c.polygon([(86, 136), (86, 116), (94, 108), (102, 116), (102, 136)], (40, 30, 24))
    c.rect(64, 104, 72, 116, (240, 200, 120))
    c.glow(68, 110, 20, (250, 190, 100), 0.4)
    return c


PICTURES = {
    "tw_pines": tw_pines, "tw_cabin": tw_cabin, "tw_bridge": tw_bridge, "tw_campfire": tw_campfire,
    "tw_tree_tall": tw_tree_tall, "tw_birch_map": tw_birch_map, "tw_lynx_banner": tw_lynx_banner,
    "longhall": longhall, "fs_fortress": fs_fortress, "fs_stones": fs_stones, "fs_platform": fs_platform,
    "fs_shore": fs_shore, "fs_chapel": fs_chapel,
}
TALL_PICTURES = {"tw_tree_tall"}


def make(out_dir):
    out = Path(out_dir)
    out.mkdir(parents=True, exist_ok=True)
    for name, draw in PICTURES.items():
        draw().save(out / (name + ".png"))
        if name in TALL_PICTURES:
            (out / (name + ".json")).write_text(json.dumps({"wrapMode": "Clamp"}) + "\n")


if __name__ == "__main__":
    make(Path(__file__).resolve().parent.parent / "data" / "Textures" / "AdventureScreens")
