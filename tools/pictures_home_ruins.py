"""Pictures of the Home and Ruined Village adventures: small painted scenes of the fjord farm and the burned
village of Askvik, drawn on a canvas of layers (sky, mountains, water, buildings, fire) with make-textures' noise.

make(out_dir) writes data/Textures/AdventureScreens/<name>.png; the tall crooked pine also gets its clamp sidecar.
"""
import importlib.util
import json
import math
from pathlib import Path

_spec = importlib.util.spec_from_file_location("make_textures", Path(__file__).resolve().parent / "make-textures.py")
_mt = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_mt)
write_png, mix, value_noise, hash_noise, clamp8 = _mt.write_png, _mt.mix, _mt.value_noise, _mt.hash_noise, _mt.clamp8

WIDE = (320, 224)
TALL = (224, 448)


class Canvas:
    """An RGB canvas of floats that the painters draw on in order, back to front."""

    def __init__(self, width, height, colour=(0, 0, 0)):
        self.w, self.h = width, height
        self.px = [[tuple(colour) for _ in range(width)] for _ in range(height)]

    def put(self, x, y, colour, alpha=1.0):
        if 0 <= x < self.w and 0 <= y < self.h and alpha > 0.0:
            self.px[y][x] = mix(self.px[y][x], colour, alpha)

    def sky(self, top, bottom, seed=1, clouds=0.0):
        for y in range(self.h):
            for x in range(self.w):
                c = mix(top, bottom, y / (self.h - 1))
                if clouds:
                    n = value_noise(x, y * 2.2, 38.0, seed) * 0.7 + value_noise(x, y * 2.2, 12.0, seed + 1) * 0.3
                    c = mix(c, (225, 225, 230), max(0.0, n - 0.55) * clouds * 2.2)
                self.px[y][x] = c

    def stars(self, seed, below, density=0.004):
        for y in range(int(below)):
            for x in range(self.w):
                if hash_noise(x, y, seed) < density:
                    self.put(x, y, (235, 235, 250), 0.5 + 0.5 * hash_noise(y, x, seed))

    def disc(self, cx, cy, r, colour, soft=1.5, glow=0.0):
        reach = r + soft + glow
        for y in range(int(cy - reach), int(cy + reach) + 1):
            for x in range(int(cx - reach), int(cx + reach) + 1):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                a = max(0.0, min(1.0, (r - d) / soft + 0.5))
                if glow and d > r:
                    a = max(a, 0.45 * (1.0 - (d - r) / glow) ** 2 if d < r + glow else 0.0)
                self.put(x, y, colour, a)

    def ridge(self, base, height, colour, seed, scale=60.0, snow=None, shade=0.0, left=None, right=None):
        """A mountain line: y of the crest from noise; below it the colour, with snow on the crests."""
        for x in range(self.w):
            crest = base - height * (0.65 * value_noise(x, 0, scale, seed) + 0.35 * value_noise(x, 0, scale / 3, seed + 7))
            if left is not None:  # valley walls: higher at the given side
                crest -= left * max(0.0, 1.0 - x / (self.w * 0.45)) ** 1.5
            if right is not None:
                crest -= right * max(0.0, (x - self.w * 0.55) / (self.w * 0.45)) ** 1.5
            for y in range(max(0, int(crest)), self.h):
                c = colour
                if shade:
                    c = mix(colour, (0, 0, 0), shade * value_noise(x, y, 9.0, seed + 3))
                if snow and y - crest < snow * (0.6 + 0.8 * value_noise(x, y, 6.0, seed + 5)):
                    c = mix(c, (228, 232, 240), 0.85)
                self.put(x, y, c, min(1.0, y - crest + 1.0))

    def water(self, top, colour, reflect=None, seed=4):
        for y in range(int(top), self.h):
            depth = (y - top) / max(1.0, self.h - top)
            for x in range(self.w):
                ripple = value_noise(x * 0.35, y * 3.0, 5.0, seed)
                c = mix(colour, (0, 0, 0), 0.35 * depth)
                if reflect is not None:
                    mirror = int(2 * top - y)
                    if 0 <= mirror < self.h:
                        c = mix(c, self.px[mirror][x], 0.35 * (1 - depth))
                c = mix(c, (230, 235, 245), max(0.0, ripple - 0.72) * 1.6)
                self.put(x, y, c)

    def ground(self, top, a, b, seed=6, slope=0.0):
        for x in range(self.w):
            edge = top + slope * (x - self.w / 2) + 6 * value_noise(x, 0, 40.0, seed)
            for y in range(max(0, int(edge)), self.h):
                n = value_noise(x, y, 7.0, seed) * 0.6 + hash_noise(x, y, seed) * 0.4
                self.put(x, y, mix(a, b, n))

    def poly(self, points, colour, alpha=1.0, texture=None):
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        for y in range(max(0, int(min(ys))), min(self.h, int(max(ys)) + 1)):
            cy = y + 0.5
            hits = []
            for i in range(len(points)):
                (x1, y1), (x2, y2) = points[i], points[(i + 1) % len(points)]
                if (y1 <= cy < y2) or (y2 <= cy < y1):
                    hits.append(x1 + (cy - y1) * (x2 - x1) / (y2 - y1))
            hits.sort()
            for i in range(0, len(hits) - 1, 2):
                for x in range(max(0, int(hits[i] + 0.5)), min(self.w, int(hits[i + 1] + 0.5))):
                    c = texture(x, y) if texture else colour
                    self.put(x, y, c, alpha)

    def rect(self, x0, y0, x1, y1, colour, texture=None):
        self.poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], colour, texture=texture)

    def glow(self, cx, cy, radius, colour, strength=0.6):
        for y in range(max(0, int(cy - radius)), min(self.h, int(cy + radius) + 1)):
            for x in range(max(0, int(cx - radius)), min(self.w, int(cx + radius) + 1)):
                d = math.hypot(x - cx, y - cy) / radius
                if d < 1.0:
                    self.put(x, y, colour, strength * (1 - d) ** 2)

    def fog(self, top, bottom, colour, strength, seed=9):
        for y in range(max(0, int(top)), min(self.h, int(bottom))):
            t = 1.0 - abs((y - top) / max(1.0, bottom - top) * 2 - 1)
            for x in range(self.w):
                n = value_noise(x, y * 2.5, 30.0, seed)
                self.put(x, y, colour, strength * t * (0.4 + 0.6 * n))

    def vignette(self, strength=0.45):
        for y in range(self.h):
            for x in range(self.w):
                dx, dy = (x / self.w - 0.5) * 2, (y / self.h - 0.5) * 2
                self.put(x, y, (0, 0, 0), strength * max(0.0, (dx * dx + dy * dy) / 2 - 0.1))

    def save(self, path):
        px = self.px
        write_png(path, self.w, self.h, lambda x, y: (clamp8(px[y][x][0]), clamp8(px[y][x][1]), clamp8(px[y][x][2]), 255))


# ---- painters of recurring things ------------------------------------------------------------------------------

def wood(seed, light=(120, 82, 50), dark=(72, 46, 28)):
    return lambda x, y: mix(dark, light, value_noise(x * 3.0, y * 0.4, 4.0, seed))


def turf(seed):
    return lambda x, y: mix((52, 78, 36), (96, 118, 52), value_noise(x, y, 3.0, seed))


def longhouse(cv, x, y, w, h, seed, burned=False, window=True):
    """A longhouse seen from the side: log walls, a turf roof over them, a door and a lit smoke hole."""
    roof = h * 0.55
    if burned:
        for k in range(6):
            px = x + k * w / 5.0
            top = y - roof * (0.3 + 0.7 * hash_noise(k, seed, 3))
            cv.rect(px - 2, top, px + 2, y + h, (22, 18, 16))
        cv.poly([(x - 4, y + h * 0.7), (x + w * 0.4, y + h * 0.45), (x + w + 4, y + h * 0.75), (x + w + 4, y + h),
                 (x - 4, y + h)], (30, 26, 24))
        return
    cv.rect(x, y, x + w, y + h, (0, 0, 0), texture=wood(seed))
    cv.poly([(x - 6, y + 2), (x + w * 0.5, y - roof), (x + w + 6, y + 2)], (0, 0, 0), texture=turf(seed))
    cv.rect(x + w * 0.45, y + h * 0.35, x + w * 0.55, y + h, (38, 24, 14))
    if window:
        cv.rect(x + w * 0.18, y + h * 0.35, x + w * 0.26, y + h * 0.55, (250, 190, 90))
        cv.glow(x + w * 0.22, y + h * 0.45, 10, (255, 180, 80), 0.35)


def pine(cv, x, base, height, colour=(26, 52, 34), seed=1):
    for k in range(4):
        top = base - height * (1.0 - k * 0.22)
        half = height * (0.16 + k * 0.07)
        cv.poly([(x, top), (x - half, top + height * 0.38), (x + half, top + height * 0.38)],
                mix(colour, (10, 20, 14), hash_noise(k, seed, 2) * 0.4))
    cv.rect(x - 1.5, base - height * 0.12, x + 1.5, base, (50, 34, 22))


def standing_stone(cv, x, base, w, h, seed, colour=(110, 112, 110)):
    tex = lambda px, py: mix(mix(colour, (0, 0, 0), 0.35), colour,
                             0.7 * value_noise(px, py, 12.0, seed) + 0.3 * value_noise(px, py, 3.0, seed + 1))
    cv.poly([(x - w * 0.5, base), (x - w * 0.42, base - h * 0.8), (x - w * 0.1, base - h),
             (x + w * 0.35, base - h * 0.9), (x + w * 0.5, base)], colour, texture=tex)


def fire(cv, x, base, size, seed):
    cv.glow(x, base - size * 0.4, size * 4.0, (255, 140, 50), 0.55)
    for k in range(7):
        dx = (hash_noise(k, seed, 1) - 0.5) * size * 0.9
        h = size * (0.7 + hash_noise(k, seed, 2) * 0.9)
        cv.poly([(x + dx - size * 0.25, base), (x + dx * 0.6, base - h), (x + dx + size * 0.25, base)],
                mix((250, 90, 20), (255, 220, 120), hash_noise(k, seed, 3)))
    for k in range(18):
        cv.put(int(x + (hash_noise(k, seed, 4) - 0.5) * size * 3),
               int(base - size * (1.2 + hash_noise(k, seed, 5) * 3.5)), (255, 200, 110), 0.9)


def smoke(cv, x, base, height, seed, colour=(80, 78, 80), strength=0.6):
    for y in range(max(0, int(base - height)), int(base)):
        t = (base - y) / height
        cx = x + math.sin(t * 4.0 + seed) * 10 * t + 30 * t * t
        r = 4 + 24 * t
        for px in range(int(cx - r), int(cx + r) + 1):
            d = abs(px - cx) / r
            n = value_noise(px, y, 8.0, seed)
            cv.put(px, y, colour, strength * (1 - d) * (1 - t * 0.8) * (0.5 + 0.5 * n))


def birch(cv, x, base, height, width, seed):
    for y in range(int(base - height), int(base)):
        for px in range(int(x - width / 2), int(x + width / 2) + 1):
            shade = (px - (x - width / 2)) / max(1.0, width)
            c = mix((238, 236, 228), (150, 150, 145), shade * 0.8)
            if hash_noise(px // 2, y // 3, seed) < 0.12:
                c = (30, 30, 30)
            cv.put(px, y, c)


def boat(cv, x, y, length, seed, sail=True, wreck=False):
    tex = wood(seed, (110, 76, 46), (60, 40, 24))
    if wreck:
        cv.poly([(x, y), (x + length * 0.45, y + 6), (x + length, y - 10), (x + length * 0.9, y + 2),
                 (x + length * 0.4, y + 14), (x + 4, y + 8)], (0, 0, 0), texture=tex)
        for k in range(5):
            rx = x + length * (0.15 + k * 0.17)
            cv.poly([(rx, y + 6), (rx + 2, y - 14 + 4 * k), (rx + 4, y + 6)], (40, 28, 18))
        return
    cv.poly([(x, y - 6), (x + length * 0.12, y + 5), (x + length * 0.88, y + 5), (x + length, y - 6),
             (x + length * 0.95, y - 1), (x + length * 0.05, y - 1)], (0, 0, 0), texture=tex)
    if sail:
        mx = x + length * 0.5
        cv.rect(mx - 1, y - length * 0.55, mx + 1, y, (50, 34, 20))
        stripes = lambda px, py: (170, 40, 30) if int((px - mx) // 5) % 2 == 0 else (228, 216, 190)
        cv.poly([(mx - length * 0.3, y - length * 0.5), (mx + length * 0.3, y - length * 0.5),
                 (mx + length * 0.27, y - length * 0.15), (mx - length * 0.27, y - length * 0.15)], (0, 0, 0),
                texture=stripes)


# ---- the pictures ----------------------------------------------------------------------------------------------

def farmstead():
    cv = Canvas(*WIDE)
    cv.sky((70, 110, 160), (236, 196, 150), seed=11, clouds=0.5)
    cv.ridge(120, 70, (92, 104, 126), 12, snow=10)
    cv.ridge(150, 40, (58, 78, 70), 13, scale=40, shade=0.3)
    cv.ground(150, (70, 104, 46), (118, 132, 62), seed=14)
    for k in range(4):
        pine(cv, 20 + k * 14, 156 + k % 2 * 3, 40 + 6 * (k % 3), seed=k)
    longhouse(cv, 110, 118, 120, 44, seed=15)
    longhouse(cv, 250, 140, 44, 24, seed=16, window=False)
    smoke(cv, 170, 96, 70, 3, colour=(200, 200, 205), strength=0.4)
    for k in range(12):  # the fence
        fx = 40 + k * 22
        cv.rect(fx, 178 + k % 2, fx + 3, 196, (80, 56, 34))
    cv.rect(36, 184, 300, 187, (96, 68, 40))
    cv.vignette(0.35)
    return cv


def burned_hall():
    cv = Canvas(*WIDE)
    cv.sky((70, 64, 66), (170, 120, 96), seed=21, clouds=0.7)
    cv.ridge(130, 50, (64, 62, 66), 22)
    cv.ground(150, (40, 36, 34), (74, 66, 58), seed=23)
    longhouse(cv, 60, 120, 150, 50, seed=24, burned=True)
    longhouse(cv, 230, 138, 60, 30, seed=25, burned=True)
    for k, (x, y) in enumerate([(90, 168), (150, 164), (260, 166)]):
        cv.glow(x, y, 30, (255, 90, 30), 0.5)
        fire(cv, x, y, 6 + k * 2, 26 + k)
    smoke(cv, 110, 150, 140, 5, colour=(56, 52, 54), strength=0.75)
    smoke(cv, 250, 160, 120, 9, colour=(70, 66, 66), strength=0.6)
    cv.vignette(0.5)
    return cv


def fjord():
    cv = Canvas(*WIDE)
    cv.sky((46, 70, 120), (244, 180, 120), seed=31, clouds=0.35)
    cv.disc(200, 112, 12, (255, 228, 170), glow=30)
    cv.ridge(120, 40, (96, 100, 132), 32, snow=8, left=70, right=80)
    cv.ridge(135, 20, (52, 64, 80), 33, scale=30, left=60, right=50, shade=0.35)
    cv.water(135, (52, 82, 118), reflect=True, seed=34)
    boat(cv, 150, 170, 70, 35)
    cv.vignette(0.35)
    return cv


def tournament_ring():
    cv = Canvas(*WIDE)
    cv.sky((8, 10, 28), (40, 46, 78), seed=41)
    cv.stars(42, 120)
    cv.disc(256, 44, 14, (236, 236, 220), glow=26)
    cv.ridge(130, 36, (20, 24, 36), 43)
    cv.ground(140, (26, 34, 30), (48, 58, 46), seed=44)
    ring = []
    for k in range(9):
        a = math.pi * 2 * k / 9 + 0.3
        ring.append((160 + math.cos(a) * 120, 176 + math.sin(a) * 30, math.sin(a)))
    for x, y, depth in sorted(ring, key=lambda r: r[2]):
        if depth < 0:
            standing_stone(cv, x, y, 18, 38 + 8 * hash_noise(int(x), 1, 45), 46, (90, 96, 104))
    cv.glow(160, 170, 90, (110, 200, 255), 0.45)
    for k in range(2):  # two pale shapes of fighters in the middle
        sx = 138 + k * 44
        cv.poly([(sx - 8, 196), (sx - 5, 158), (sx, 150), (sx + 5, 158), (sx + 8, 196)], (170, 220, 240), 0.55)
        cv.disc(sx, 146, 5, (190, 230, 245), soft=2.0)
        cv.poly([(sx + (10 if k == 0 else -10), 160), (sx + (24 if k == 0 else -24), 140),
                 (sx + (26 if k == 0 else -26), 142), (sx + (12 if k == 0 else -12), 163)], (220, 240, 255), 0.8)
    for x, y, depth in sorted(ring, key=lambda r: r[2]):
        if depth >= 0:
            standing_stone(cv, x, y, 22, 48 + 10 * hash_noise(int(x), 2, 45), 47, (96, 102, 110))
    cv.fog(160, 215, (150, 190, 220), 0.3)
    cv.vignette(0.55)
    return cv


def birch_forest():
    cv = Canvas(*WIDE)
    cv.sky((176, 190, 206), (226, 230, 234), seed=51, clouds=0.3)
    cv.ridge(110, 20, (150, 160, 170), 52, scale=30)
    cv.ground(150, (214, 220, 228), (244, 246, 250), seed=53)
    for k in range(14):
        x = 10 + k * 23 + 8 * hash_noise(k, 5, 54)
        depth = hash_noise(k, 7, 54)
        birch(cv, x, 156 + depth * 40, 150 + depth * 60, 4 + depth * 7, 55 + k)
    for k in range(20):  # footprints in the snow
        cv.disc(60 + k * 11, 206 - k * 1.5 + (k % 2) * 4, 2.2, (170, 180, 196))
    cv.vignette(0.3)
    return cv


def bathhouse():
    cv = Canvas(*WIDE)
    cv.sky((96, 118, 160), (222, 210, 206), seed=61, clouds=0.4)
    cv.ridge(110, 30, (120, 130, 152), 62, snow=12)
    cv.water(140, (70, 92, 118), reflect=True, seed=63)
    cv.ground(150, (222, 228, 236), (246, 248, 252), seed=64, slope=0.12)
    cv.rect(60, 120, 150, 170, (0, 0, 0), texture=wood(65, (112, 70, 40), (64, 38, 22)))
    cv.poly([(52, 124), (105, 96), (158, 124)], (0, 0, 0), texture=turf(66))
    cv.poly([(52, 122), (105, 94), (158, 122), (158, 126), (105, 99), (52, 126)], (236, 240, 246))
    cv.rect(96, 134, 112, 170, (40, 26, 16))
    smoke(cv, 120, 98, 80, 7, colour=(210, 210, 214), strength=0.5)
    for k in range(3):  # steam through the door
        cv.glow(104, 138 - k * 8, 14, (240, 240, 244), 0.3)
    pine(cv, 210, 160, 70, seed=67)
    pine(cv, 240, 158, 54, seed=68)
    cv.vignette(0.35)
    return cv


def rune_stone():
    cv = Canvas(*WIDE)
    cv.sky((98, 140, 186), (210, 222, 226), seed=71, clouds=0.6)
    cv.ridge(140, 40, (100, 120, 112), 72)
    cv.ground(150, (76, 114, 48), (126, 150, 66), seed=73)
    standing_stone(cv, 160, 200, 60, 140, 74, (132, 128, 120))
    # The carved serpent band: a red curve up the stone's face.
    for k in range(220):
        t = k / 220.0
        x = 160 + math.sin(t * math.pi * 3.0) * 16 * (1 - t * 0.4)
        y = 192 - t * 120
        cv.disc(x, y, 2.2, (160, 40, 30), soft=1.0)
    for k in range(7):  # runes cut along the serpent
        cv.rect(150 + (k % 2) * 14, 90 + k * 13, 153 + (k % 2) * 14, 97 + k * 13, (62, 44, 38))
    cv.vignette(0.3)
    return cv


def longhouse_hearth():
    cv = Canvas(*WIDE, colour=(20, 14, 10))
    for y in range(cv.h):  # the far wall and the rafters in the dark
        for x in range(cv.w):
            n = value_noise(x * 2.0, y * 0.5, 6.0, 81)
            cv.px[y][x] = mix((22, 15, 10), (52, 36, 24), n * (0.4 + 0.6 * y / cv.h))
    for k in range(5):
        x = 20 + k * 70
        cv.rect(x, 0, x + 10, 224, (0, 0, 0), texture=wood(82 + k, (90, 60, 36), (40, 26, 14)))
    cv.rect(0, 190, 320, 224, (0, 0, 0), texture=lambda x, y: mix((36, 28, 20), (60, 46, 32), value_noise(x, y, 5.0, 83)))
    cv.rect(100, 182, 220, 196, (70, 66, 62))
    fire(cv, 160, 186, 14, 84)
    cv.glow(160, 170, 150, (255, 150, 70), 0.35)
    for sx in (70, 250):  # benches and a shield on the post
        cv.rect(sx - 40, 170, sx + 40, 178, (0, 0, 0), texture=wood(85, (110, 74, 44), (60, 40, 22)))
    cv.disc(235, 90, 16, (150, 40, 30))
    cv.disc(235, 90, 5, (180, 180, 184))
    cv.vignette(0.5)
    return cv


def campfire():
    cv = Canvas(*WIDE)
    cv.sky((10, 14, 30), (40, 44, 70), seed=91)
    cv.stars(92, 130)
    for k in range(9):
        pine(cv, 10 + k * 38 + 10 * hash_noise(k, 1, 93), 150, 90 + 40 * hash_noise(k, 2, 93), (12, 22, 18), seed=k)
    cv.ground(150, (26, 24, 22), (50, 44, 38), seed=94)
    fire(cv, 160, 184, 16, 95)
    for k in range(4):  # figures around the fire
        a = math.pi * (0.15 + 0.7 * k / 3)
        fx, fy = 160 + math.cos(a) * 70, 190 - math.sin(a) * 8
        cv.poly([(fx - 9, fy + 10), (fx - 6, fy - 20), (fx + 6, fy - 20), (fx + 9, fy + 10)], (24, 18, 16))
        cv.disc(fx, fy - 25, 6, (28, 20, 18))
    cv.vignette(0.45)
    return cv


def crooked_pine():
    """The tall picture: the bent pine on the headland over the fjord, from the clouds down to the water."""
    cv = Canvas(*TALL)
    cv.sky((60, 90, 150), (230, 196, 160), seed=101, clouds=0.5)
    cv.ridge(260, 80, (98, 104, 136), 102, snow=14, scale=40)
    cv.water(300, (50, 78, 112), reflect=True, seed=103)
    cv.poly([(0, 250), (120, 270), (150, 300), (160, 448), (0, 448)], (0, 0, 0),
            texture=lambda x, y: mix((60, 58, 54), (110, 104, 96),
                                     0.7 * value_noise(x, y, 18.0, 104) + 0.3 * value_noise(x, y, 4.0, 105)))
    # The trunk bends out over the water in a curve of discs.
    for k in range(160):
        t = k / 160.0
        x = 70 + 100 * t ** 1.6
        y = 262 - 190 * t + 60 * t * t
        cv.disc(x, y, 6.5 - 3.5 * t, (78, 52, 32), soft=1.0)
    # Wind-flattened crowns: clusters of needles in dark and light greens along the upper trunk.
    for k in range(70):
        t = 0.4 + 0.6 * hash_noise(k, 1, 106)
        x = 70 + 100 * t ** 1.6 + (hash_noise(k, 2, 106) - 0.3) * 40
        y = 262 - 190 * t + 60 * t * t - 6 - hash_noise(k, 3, 106) * 14
        r = 5 + 7 * hash_noise(k, 4, 106)
        cv.disc(x, y, r, mix((20, 46, 28), (52, 90, 50), hash_noise(k, 5, 106)), soft=2.0)
    cv.vignette(0.35)
    return cv


def ruined_village():
    cv = Canvas(*WIDE)
    cv.sky((96, 100, 112), (196, 176, 156), seed=111, clouds=0.8)
    cv.ridge(116, 40, (92, 96, 110), 112, snow=6)
    cv.water(128, (64, 80, 96), reflect=True, seed=113)
    cv.ground(140, (64, 70, 52), (100, 98, 74), seed=114, slope=-0.1)
    longhouse(cv, 30, 140, 80, 34, 115, burned=True)
    longhouse(cv, 140, 150, 100, 40, 116, burned=True)
    longhouse(cv, 250, 136, 50, 26, 117)
    smoke(cv, 190, 170, 110, 11, colour=(110, 106, 106), strength=0.5)
    cv.vignette(0.45)
    return cv


def harbor():
    cv = Canvas(*WIDE)
    cv.sky((120, 130, 150), (214, 208, 196), seed=121, clouds=0.7)
    cv.ridge(112, 28, (110, 116, 130), 122)
    cv.water(120, (60, 84, 104), reflect=True, seed=123)
    for k in range(9):  # the broken jetty: posts and a few planks
        x = 30 + k * 24
        top = 150 + k * 4 - (14 if k % 3 else 2)
        cv.rect(x, top, x + 4, 200 + k * 2, (54, 38, 24))
        if k < 6:
            cv.rect(x - 2, top + 2, x + 26, top + 6, (96, 70, 44))
    boat(cv, 200, 180, 90, 124, wreck=True)
    boat(cv, 120, 128, 36, 125)
    cv.vignette(0.4)
    return cv


def barrow_night():
    cv = Canvas(*WIDE)
    cv.sky((6, 8, 18), (34, 40, 60), seed=131)
    cv.stars(132, 130, 0.006)
    cv.disc(80, 50, 18, (220, 226, 236), glow=40)
    cv.ground(160, (20, 28, 24), (36, 44, 36), seed=133)
    for y in range(80, 200):  # the mound
        for x in range(60, 300):
            d = ((x - 180) / 110.0) ** 2 + ((y - 176) / 70.0) ** 2
            if d < 1.0 and y < 176 + 20:
                cv.put(x, y, mix((24, 34, 28), (46, 58, 44), value_noise(x, y, 14.0, 134)))
    cv.rect(168, 156, 192, 190, (4, 4, 6))  # the open door of the mound
    cv.glow(180, 172, 40, (110, 190, 170), 0.5)
    for k in range(5):
        standing_stone(cv, 90 + k * 50, 204 + (k % 2) * 6, 12, 26, 135 + k, (80, 86, 92))
    cv.fog(150, 224, (140, 170, 180), 0.45)
    cv.vignette(0.55)
    return cv


def well_spring():
    cv = Canvas(*WIDE)
    cv.sky((30, 60, 50), (90, 130, 100), seed=141)
    for k in range(10):
        pine(cv, 8 + k * 34, 120, 110, (18, 44, 30), seed=k + 20)
    cv.ground(120, (40, 66, 40), (70, 96, 56), seed=142)
    for k in range(12):  # the ring of stones around the spring
        a = math.pi * 2 * k / 12
        cv.disc(160 + math.cos(a) * 60, 172 + math.sin(a) * 20, 9, (110, 112, 104))
    cv.poly([(104, 172), (130, 156), (190, 156), (216, 172), (190, 188), (130, 188)], (60, 140, 160))
    cv.glow(160, 168, 80, (210, 255, 230), 0.6)
    for k in range(30):
        cv.put(int(120 + hash_noise(k, 1, 143) * 80), int(100 + hash_noise(k, 2, 143) * 60), (240, 255, 220), 0.9)
    cv.vignette(0.45)
    return cv


PICTURES = {
    "farmstead": farmstead, "burned_hall": burned_hall, "fjord": fjord, "tournament_ring": tournament_ring,
    "birch_forest": birch_forest, "bathhouse": bathhouse, "rune_stone": rune_stone,
    "longhouse_hearth": longhouse_hearth, "campfire": campfire, "crooked_pine": crooked_pine,
    "ruined_village": ruined_village, "harbor": harbor, "barrow_night": barrow_night, "well_spring": well_spring,
}
TALL_PICTURES = {"crooked_pine"}


def make(out_dir):
    folder = Path(out_dir) / "AdventureScreens"
    folder.mkdir(parents=True, exist_ok=True)
    for name, painter in PICTURES.items():
        painter().save(folder / f"{name}.png")
        if name in TALL_PICTURES:
            (folder / f"{name}.json").write_text(json.dumps({"wrapMode": "Clamp"}) + "\n")


if __name__ == "__main__":
    make(Path(__file__).resolve().parent.parent / "data" / "Textures")
