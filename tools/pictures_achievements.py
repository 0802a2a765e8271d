"""The achievements' 64-pixel medallions, Achievements/64/<id>_64.png, named after the ids of
data/GameServices/ids.json: a gilded ring around a ground of the achievement's kind and its sign."""
import json
import math
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# The ground of each kind of deed, and the sign drawn on it.
DEATH = (0.32, 0.12, 0.12)
LIFE = (0.16, 0.3, 0.18)
GLORY = (0.18, 0.2, 0.38)
WEALTH = (0.36, 0.28, 0.1)

KINDS = {
    "Mortality": (DEATH, "skull"), "LearnToFly": (DEATH, "fall"), "VictimOfStagPeak": (DEATH, "peak"),
    "SmoteHisRuin": (GLORY, "fall"), "Spartan": (DEATH, "shield"), "Survivor": (LIFE, "hourglass"),
    "FamilyMan": (LIFE, "ring"), "TheLegend": (GLORY, "star"), "HomeBoy": (LIFE, "house"),
    "SantaClaus": (LIFE, "beard"), "TribalKing": (GLORY, "crown"), "BrotherInLaw": (LIFE, "ring"),
    "LadiesMan": (LIFE, "ring"), "SeeMiklagardAndDie": (DEATH, "dome"), "Adulthood": (GLORY, "bar1"),
    "Mastery": (GLORY, "bar2"), "StuffOfLegends": (GLORY, "bar3"), "Collector": (GLORY, "star"),
    "FlamingPassion": (DEATH, "flame"), "ForAFewSilverCoins": (WEALTH, "coin"), "Vainglorious": (GLORY, "crown"),
    "EternalTournamentVeteran": (GLORY, "sword"), "EternalTournamentChampion": (GLORY, "swords"),
    "BrotherSlayer": (DEATH, "sword"), "RuneSinger": (LIFE, "rune"), "Hoarder": (WEALTH, "coins"),
    "WhatDidYouDoThatFor": (DEATH, "flame"), "Hunter": (LIFE, "arrow"), "HuntedBear": (LIFE, "paw"),
    "Thickwood": (WEALTH, "chest"), "RuinedVillage": (LIFE, "house"), "ForeignStronghold": (GLORY, "peak"),
    "LynxBanner": (GLORY, "banner"),
}


def inside(sign, x, y):
    """Whether the point (x, y in -1..1, y down) is on the sign."""
    r = math.hypot(x, y)
    if sign == "skull":
        head = math.hypot(x, (y + 0.1) * 1.1) < 0.45
        jaw = abs(x) < 0.25 and 0.2 < y < 0.45
        eyes = math.hypot(abs(x) - 0.18, y + 0.12) < 0.1
        return (head or jaw) and not eyes
    if sign == "fall":
        return (abs(x + 0.2 - y * 0.3) < 0.08 and -0.5 < y < 0.4) or (y > 0.35 and abs(x) < 0.5 and y < 0.45)
    if sign == "peak":
        return y > -0.5 + abs(x) * 1.4 and y < 0.45
    if sign == "shield":
        return abs(x) < 0.4 * (1.0 - max(0.0, y) ** 2) and -0.45 < y < 0.5
    if sign == "hourglass":
        return abs(y) < 0.45 and abs(x) < 0.05 + abs(y) * 0.8
    if sign == "ring":
        return 0.25 < r < 0.4
    if sign == "star":
        angle = math.atan2(y, x)
        return r < 0.22 + 0.22 * (0.5 + 0.5 * math.cos(5 * angle))
    if sign == "house":
        return (abs(x) < 0.35 and -0.05 < y < 0.45) or (y < -0.05 and y > -0.5 + abs(x) * 1.2)
    if sign == "beard":
        return y > -0.2 and math.hypot(x * 1.3, (y - 0.1) * 0.9) < 0.45 and not (abs(x) < 0.15 and y < 0.05)
    if sign == "crown":
        teeth = y > -0.35 + 0.25 * abs(math.cos(x * math.pi * 1.5))
        return abs(x) < 0.45 and teeth and y < 0.3
    if sign == "dome":
        return (y < 0.2 and math.hypot(x, y - 0.2) < 0.4) or (abs(x) < 0.45 and 0.2 <= y < 0.4)
    if sign.startswith("bar"):
        n = int(sign[3])
        return any(abs(y - (0.3 - i * 0.3)) < 0.1 and abs(x) < 0.4 for i in range(n))
    if sign == "flame":
        return y < 0.45 and math.hypot(x * (1.6 + y), y - 0.15) < 0.32 + 0.15 * (0.45 - y)
    if sign in ("coin", "coins"):
        centres = [(0.0, 0.0)] if sign == "coin" else [(-0.2, 0.15), (0.2, 0.15), (0.0, -0.2)]
        return any(0.0 < math.hypot(x - cx, y - cy) < 0.22 for cx, cy in centres)
    if sign in ("sword", "swords"):
        def blade(u, v):
            return (abs(u) < 0.06 and -0.5 < v < 0.25) or (abs(v - 0.25) < 0.05 and abs(u) < 0.2) or (abs(u) < 0.05 and v < 0.45)
        if sign == "sword":
            return blade(x, y)
        c, s = math.cos(0.6), math.sin(0.6)
        return blade(c * x - s * y, s * x + c * y) or blade(c * x + s * y, -s * x + c * y)
    if sign == "rune":
        return (abs(x + 0.15) < 0.06 and abs(y) < 0.45) or abs((x + 0.15) - (y + 0.45) * 0.6) < 0.06 and -0.45 < y < 0.1
    if sign == "arrow":
        return (abs(x - y) < 0.07 and -0.4 < x < 0.4) or (x > 0.2 and y > 0.2 and x + y < 0.9 and min(x, y) > 0.2)
    if sign == "paw":
        toes = any(math.hypot(x - tx, y - ty) < 0.1 for tx, ty in ((-0.28, -0.2), (-0.1, -0.35), (0.1, -0.35), (0.28, -0.2)))
        return toes or math.hypot(x, (y - 0.15) * 1.2) < 0.25
    if sign == "chest":
        return abs(x) < 0.45 and -0.25 < y < 0.35 and not (abs(y + 0.02) < 0.03) or (abs(x) < 0.45 and -0.4 < y <= -0.25 and math.hypot(x, y + 0.25) < 0.5)
    if sign == "banner":
        return (abs(x + 0.35) < 0.04 and abs(y) < 0.5) or (-0.31 < x < 0.4 and -0.45 < y < 0.1 - 0.3 * (x + 0.31))
    return False


def medallion(size, ground, sign):
    half = size / 2.0

    def colour(px, py):
        x, y = (px - half) / half, (py - half) / half
        r = math.hypot(x, y)
        if r > 0.98:
            return 0.0, (0, 0, 0)
        if r > 0.84:
            shine = 0.8 + 0.2 * math.cos(math.atan2(y, x) * 2 + 0.8)
            return 1.0, (0.82 * shine, 0.64 * shine, 0.27 * shine)
        if inside(sign, x / 0.84, y / 0.84):
            return 1.0, (0.95, 0.88, 0.7)
        shade = 0.8 + 0.2 * (1.0 - r)
        return 1.0, tuple(c * shade for c in ground)

    def pixel(x, y):
        cover = 0.0
        rgb = [0.0, 0.0, 0.0]
        for sx, sy in ((0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75)):
            a, c = colour(x + sx, y + sy)
            cover += a
            for i in range(3):
                rgb[i] += a * c[i]
        if cover == 0.0:
            return (0, 0, 0, 0)
        return (int(255 * rgb[0] / cover), int(255 * rgb[1] / cover), int(255 * rgb[2] / cover), int(255 * cover / 4))

    return pixel


def make(out, write_png):
    ids = json.loads((ROOT / "data" / "GameServices" / "ids.json").read_text())["achievementIdDict"]
    folder = out / "Achievements" / "64"
    folder.mkdir(parents=True, exist_ok=True)
    for name, achievement_id in ids.items():
        ground, sign = KINDS[name]
        write_png(folder / f"{achievement_id}_64.png", 64, 64, medallion(64, ground, sign))
