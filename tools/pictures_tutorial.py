"""The fight's four help pictures (4:3): the two buttons, attacking, guarding and bashing, and how an
exchange is won. Drawn with make-textures.py's helpers and a small built-in letter set (Python 3
standard library only)."""
import importlib.util
import math
from pathlib import Path

_spec = importlib.util.spec_from_file_location("make_textures", Path(__file__).with_name("make-textures.py"))
_mt = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_mt)
write_png, value_noise, hash_noise, clamp8 = _mt.write_png, _mt.value_noise, _mt.hash_noise, _mt.clamp8

WIDTH, HEIGHT = 480, 360

# 5 x 7 letters, one string of five marks per row.
GLYPHS = {
    "A": ".###.#...##...#######...##...##...#", "B": "####.#...#####.#...##...##...#####.",
    "C": ".###.#...##....#....#....#...#.###.", "D": "####.#...##...##...##...##...#####.",
    "E": "######....####.#....#....#....#####", "F": "######....####.#....#....#....#....",
    "G": ".###.#...##....#.####...##...#.####", "H": "#...##...#######...##...##...##...#",
    "I": ".###...#....#....#....#....#...###.", "J": "..###...#....#....#....##..#..##...",
    "K": "#...##..#.###..#..#.#...##...##...#", "L": "#....#....#....#....#....#....#####",
    "M": "#...###.###.#.##...##...##...##...#", "N": "#...###..##.#.##..###...##...##...#",
    "O": ".###.#...##...##...##...##...#.###.", "P": "####.#...##...#####.#....#....#....",
    "Q": ".###.#...##...##...##.#.##..#..##.#", "R": "####.#...##...#####.#.#..#..#.#...#",
    "S": ".####.....#.....###.....#....#####.", "T": "#####..#....#....#....#....#....#..",
    "U": "#...##...##...##...##...##...#.###.", "V": "#...##...##...##...#.#.#..#.#...#..",
    "W": "#...##...##...##.#.##.#.###.###...#", "X": "#...##...#.#.#...#...#.#.#...##...#",
    "Y": "#...##...#.#.#...#....#....#....#..", "Z": "#####....#...#...#...#...#....#####",
    "0": ".###.#...##..###.#.###..##...#.###.", "1": "..#...##....#....#....#....#...###.",
    "2": ".###.#...#....#...#...#...#...#####", "3": "####.....#....#.###.....#....#####.",
    "4": "...#...##..#.#.#..#.#####...#....#.", "5": "######....####.....#....#....#####.",
    " ": "...................................", ".": "..............................#....",
    ",": "...........................#...#...", "!": "..#....#....#....#....#.........#..",
    "'": "..#....#...........................", "-": "...............###.................",
    ":": "..........#..............#.........", "+": ".......#....#..#####..#....#.......",
    ">": ".#.....#.....#.....#...#...#...#...", "<": "...#...#...#...#.....#.....#.....#.",
    "=": "..........#####.....#####..........", "/": "....#....#...#...#...#...#....#....",
    "?": ".###.#...#....#...#...#.........#..", "(": "...#...#...#....#....#.....#.....#.",
    ")": ".#.....#.....#....#....#...#...#...",
}

INK = (238, 222, 186)
GOLD = (217, 164, 65)
RED = (196, 44, 32)
SHADOW = (20, 12, 8)


class Canvas:
    """An RGB picture held in memory, so shapes and letters can be drawn over one another."""

    def __init__(self, width, height, ground):
        self.width, self.height = width, height
        self.rgb = [ground(x, y) for y in range(height) for x in range(width)]

    def put(self, x, y, colour, alpha=1.0):
        if 0 <= x < self.width and 0 <= y < self.height:
            i = y * self.width + x
            old = self.rgb[i]
            self.rgb[i] = tuple(old[c] + (colour[c] - old[c]) * alpha for c in range(3))

    def box(self, x0, y0, x1, y1, colour, alpha=1.0):
        for y in range(int(y0), int(y1)):
            for x in range(int(x0), int(x1)):
                self.put(x, y, colour, alpha)

    def disc(self, cx, cy, radius, colour, alpha=1.0, ring=0.0):
        for y in range(int(cy - radius - 1), int(cy + radius + 2)):
            for x in range(int(cx - radius - 1), int(cx + radius + 2)):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                cover = max(0.0, min(1.0, radius - d + 0.5))
                if ring:
                    cover = min(cover, max(0.0, min(1.0, d - (radius - ring) + 0.5)))
                if cover > 0:
                    self.put(x, y, colour, alpha * cover)

    def line(self, x0, y0, x1, y1, width, colour):
        steps = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for s in range(steps + 1):
            t = s / steps
            self.disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, colour)

    def text(self, x, y, words, scale, colour, centre=False):
        words = words.upper()
        width = len(words) * 6 * scale - scale
        if centre:
            x = x - width // 2
        for pass_colour, shift in ((SHADOW, scale // 2 or 1), (colour, 0)):
            for n, letter in enumerate(words):
                marks = GLYPHS.get(letter, GLYPHS["?"])
                for row in range(7):
                    for col in range(5):
                        if marks[row * 5 + col] == "#":
                            gx, gy = x + (n * 6 + col) * scale + shift, y + row * scale + shift
                            self.box(gx, gy, gx + scale, gy + scale, pass_colour)

    def pixel(self, x, y):
        r, g, b = self.rgb[y * self.width + x]
        return (clamp8(r), clamp8(g), clamp8(b), 255)


def leather(x, y):
    """The overlay's dark leather, a little lighter at the middle."""
    grain = 0.6 * value_noise(x, y, 18.0, 71) + 0.25 * value_noise(x, y, 5.0, 73) + 0.15 * hash_noise(x, y, 79)
    u, v = x / (WIDTH - 1) - 0.5, y / (HEIGHT - 1) - 0.5
    shade = (0.55 + 0.3 * grain) * (1.0 - 0.9 * (u * u + v * v))
    return (74 * shade, 50 * shade, 32 * shade)


def frame(canvas, title, number):
    canvas.box(0, 0, WIDTH, 6, GOLD)
    canvas.box(0, HEIGHT - 6, WIDTH, HEIGHT, GOLD)
    canvas.box(0, 0, 6, HEIGHT, GOLD)
    canvas.box(WIDTH - 6, 0, WIDTH, HEIGHT, GOLD)
    canvas.text(WIDTH // 2, 22, title, 4, GOLD, centre=True)
    canvas.text(WIDTH - 70, HEIGHT - 28, f"{number} / 4", 2, INK)
    canvas.text(24, HEIGHT - 28, "TAP TO GO ON", 2, INK)


def button(canvas, cx, cy, label, colour):
    canvas.disc(cx, cy, 44, SHADOW, 0.6)
    canvas.disc(cx, cy, 40, colour)
    canvas.disc(cx, cy, 40, GOLD, ring=4)
    canvas.text(cx, cy - 7, label, 2, INK, centre=True)


def finger(canvas, cx, cy):
    canvas.disc(cx, cy, 11, (232, 196, 160))
    canvas.box(cx - 11, cy, cx + 11, cy + 46, (232, 196, 160))
    canvas.disc(cx, cy - 4, 5, (246, 226, 204))


def screen_controls():
    c = Canvas(WIDTH, HEIGHT, leather)
    frame(c, "THE TWO BUTTONS", 1)
    c.text(WIDTH // 2, 84, "PRESS FIGHT, THEN STRIKE!", 2, GOLD, centre=True)
    button(c, 120, 160, "SHIELD", (70, 84, 104))
    button(c, 360, 160, "ATTACK", (140, 42, 30))
    c.text(120, 218, "LEFT SIDE", 2, INK, centre=True)
    c.text(360, 218, "RIGHT SIDE", 2, INK, centre=True)
    c.text(WIDTH // 2, 256, "ON A KEYBOARD: 1 IS THE", 2, INK, centre=True)
    c.text(WIDTH // 2, 278, "SHIELD, 2 THE ATTACK.", 2, INK, centre=True)
    return c


def screen_attacks():
    c = Canvas(WIDTH, HEIGHT, leather)
    frame(c, "ATTACKING", 2)
    button(c, 90, 130, "TAP", (140, 42, 30))
    c.text(150, 116, "FAST ATTACK: QUICK,", 2, INK)
    c.text(150, 136, "LIGHT AND CHEAP.", 2, INK)
    button(c, 90, 230, "HOLD", (140, 42, 30))
    c.text(150, 216, "POWER ATTACK: SLOW,", 2, INK)
    c.text(150, 236, "HARD, COSTS STAMINA.", 2, INK)
    c.text(WIDTH // 2, 278, "ATTACK WITH THE SHIELD UP FOR", 2, GOLD, centre=True)
    c.text(WIDTH // 2, 298, "A CAREFUL ATTACK.", 2, GOLD, centre=True)
    return c


def screen_shield():
    c = Canvas(WIDTH, HEIGHT, leather)
    frame(c, "THE SHIELD", 3)
    button(c, 90, 130, "HOLD", (70, 84, 104))
    c.text(150, 116, "GUARD: BLOWS LAND ON", 2, INK)
    c.text(150, 136, "THE SHIELD, NOT ON YOU.", 2, INK)
    button(c, 90, 230, "TAP", (70, 84, 104))
    c.text(150, 216, "SHIELD BASH: WEARS", 2, INK)
    c.text(150, 236, "DOWN THE ENEMY'S GUARD.", 2, INK)
    c.text(WIDTH // 2, 278, "ONCE THE GUARD BREAKS, THE", 2, GOLD, centre=True)
    c.text(WIDTH // 2, 298, "NEXT BLOW WOUNDS.", 2, GOLD, centre=True)
    return c


def screen_rules():
    c = Canvas(WIDTH, HEIGHT, leather)
    frame(c, "WINNING THE FIGHT", 4)
    for i in range(3):
        heart(c, 60 + i * 34, 104, i < 2)
    c.text(170, 88, "A WOUND EMPTIES", 2, INK)
    c.text(170, 108, "A HEART. THE LAST", 2, INK)
    c.text(170, 128, "ONE KILLS.", 2, INK)
    c.box(40, 162, 150, 176, (110, 20, 14))
    c.box(40, 162, 110, 176, (230, 180, 70))
    c.text(170, 156, "EVERY BLOW COSTS", 2, INK)
    c.text(170, 176, "STAMINA: REST A LITTLE.", 2, INK)
    c.text(WIDTH // 2, 212, "POWER > FAST > CAREFUL > POWER", 2, GOLD, centre=True)
    c.text(WIDTH // 2, 240, "WHEN LIKE BLOWS MEET, THE ONE", 2, INK, centre=True)
    c.text(WIDTH // 2, 260, "WITH MORE DOMINANCE WINS.", 2, INK, centre=True)
    c.text(WIDTH // 2, 288, "MIND THE EDGE: A FALL KILLS.", 2, INK, centre=True)
    return c


def heart(canvas, cx, cy, full):
    colour = RED if full else (59, 42, 38)
    canvas.disc(cx - 7, cy - 4, 9, colour)
    canvas.disc(cx + 7, cy - 4, 9, colour)
    for row in range(16):
        half = 16 - row
        canvas.box(cx - half, cy + row - 2, cx + half, cy + row - 1, colour)


def make(out_dir):
    folder = Path(out_dir) / "TutorialScreens"
    folder.mkdir(parents=True, exist_ok=True)
    for number, draw in enumerate((screen_controls, screen_attacks, screen_shield, screen_rules), start=1):
        canvas = draw()
        write_png(folder / f"tutorial_screen_{number}.png", WIDTH, HEIGHT, canvas.pixel)
