"""The adventure overlay's pictures: the page behind every screen, the fight mark, the pre-fight
decoration, the level-up ornament, the ageing page's hourglass, a white bar for tinting and the
character-sheet button. Drawn with make-textures.py's helpers (Python 3 standard library only)."""
import importlib.util
import math
from pathlib import Path

_spec = importlib.util.spec_from_file_location("make_textures", Path(__file__).with_name("make-textures.py"))
_mt = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_mt)
write_png, value_noise, hash_noise, clamp8 = _mt.write_png, _mt.value_noise, _mt.hash_noise, _mt.clamp8


def page(width, height):
    """Dark oiled leather with a soft vignette, so light text reads anywhere on it."""
    def pixel(x, y):
        grain = 0.6 * value_noise(x, y, 18.0, 41) + 0.25 * value_noise(x, y, 5.0, 43) + 0.15 * hash_noise(x, y, 47)
        u, v = x / (width - 1) - 0.5, y / (height - 1) - 0.5
        vignette = 1.0 - 0.9 * (u * u + v * v)
        shade = (0.55 + 0.3 * grain) * vignette
        return (clamp8(74 * shade), clamp8(50 * shade), clamp8(32 * shade), 255)
    return pixel


def crossed_swords(size):
    """Two blades crossed in an X with hilts below, on a clear ground."""
    def covered(px, py):
        nx, ny = px / size - 0.5, py / size - 0.5
        for sign in (-1.0, 1.0):
            # Distance from the blade's line y = sign * x, measured along the normal.
            d = abs(ny - sign * nx) / math.sqrt(2.0)
            along = (nx * sign + ny) / math.sqrt(2.0) * sign
            if d < 0.035 and -0.42 < along < 0.28:
                return (0.85, 0.86, 0.88)
            if d < 0.11 and 0.28 <= along < 0.32:
                return (0.75, 0.58, 0.2)
            if d < 0.04 and 0.32 <= along < 0.44:
                return (0.45, 0.28, 0.14)
        return None

    def pixel(x, y):
        hits = [covered(x + sx, y + sy) for sx, sy in ((0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75))]
        inked = [h for h in hits if h]
        if not inked:
            return (0, 0, 0, 0)
        rgb = [sum(c[i] for c in inked) / len(inked) for i in range(3)]
        return (clamp8(255 * rgb[0]), clamp8(255 * rgb[1]), clamp8(255 * rgb[2]), clamp8(255 * len(inked) / 4))
    return pixel


def knotwork(width, height, seed):
    """An interlaced band of gilded strands over a dark ground, for frames and ornaments."""
    def pixel(x, y):
        u, v = x / width, y / height
        a = math.sin(2 * math.pi * (u * width / 32.0) + 3.0 * v)
        b = math.sin(2 * math.pi * (u * width / 32.0) - 3.0 * v + math.pi / 2)
        strand = max(0.0, 1.0 - 6.0 * min(abs(a - (v * 2 - 1)), abs(b - (1 - v * 2))))
        if strand <= 0.05:
            return (0, 0, 0, 0)
        glint = 0.75 + 0.25 * value_noise(x, y, 6.0, seed)
        return (clamp8(214 * glint), clamp8(172 * glint), clamp8(80 * glint), clamp8(255 * min(1.0, strand)))
    return pixel


def hourglass(size):
    """An hourglass of sand running low, for the ageing page."""
    def pixel(x, y):
        nx, ny = (x + 0.5) / size - 0.5, (y + 0.5) / size - 0.5
        if abs(ny) > 0.44:
            return (120, 80, 40, 255) if abs(nx) < 0.3 else (0, 0, 0, 0)
        half_width = 0.05 + 0.55 * abs(ny)
        if abs(nx) > half_width:
            return (0, 0, 0, 0)
        if abs(nx) > half_width - 0.025:
            return (200, 190, 170, 230)
        sand = (ny > 0.2) or (-0.18 < ny < -0.05 and abs(nx) < half_width) or (abs(nx) < 0.012)
        if sand:
            g = 0.85 + 0.15 * hash_noise(x, y, 53)
            return (clamp8(222 * g), clamp8(184 * g), clamp8(110 * g), 255)
        return (190, 205, 215, 70)
    return pixel


def helmet(size):
    """A round helmet with a nose guard on a bronze disc: the character-sheet button."""
    def pixel(x, y):
        nx, ny = (x + 0.5) / size - 0.5, (y + 0.5) / size - 0.5
        r = math.hypot(nx, ny)
        if r > 0.48:
            return (0, 0, 0, 0)
        if r > 0.43:
            return (150, 104, 46, 255)
        dome = ny < 0.1 and math.hypot(nx, ny + 0.02) < 0.3
        nose = abs(nx) < 0.035 and -0.05 < ny < 0.28
        rim = abs(ny - 0.1) < 0.03 and abs(nx) < 0.3
        if dome or nose or rim:
            shine = 0.7 + 0.3 * max(0.0, -nx - ny)
            return (clamp8(170 * shine), clamp8(175 * shine), clamp8(182 * shine), 255)
        return (58, 40, 26, 235)
    return pixel


def make(out_dir):
    overlay = Path(out_dir) / "Overlay"
    overlay.mkdir(parents=True, exist_ok=True)
    write_png(overlay / "background.png", 320, 180, page(320, 180))
    write_png(overlay / "fightSymbol.png", 64, 64, crossed_swords(64))
    write_png(overlay / "previewImage.png", 96, 192, knotwork(96, 192, 61))
    write_png(overlay / "topOrnament.png", 256, 32, knotwork(256, 32, 67))
    write_png(overlay / "whiteImage.png", 8, 8, lambda x, y: (255, 255, 255, 255))
    write_png(overlay / "agingScreenImage.png", 128, 128, hourglass(128))
    write_png(overlay / "characterButton.png", 64, 64, helmet(64))
