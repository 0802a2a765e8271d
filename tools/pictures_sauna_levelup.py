"""The sauna's picture: a smoke-dark log room, the stone heater glowing, steam rising past the small window.

Called from make-textures.py's main(); reuses its PNG writer and noise.
"""
import importlib.util
import math
from pathlib import Path

_spec = importlib.util.spec_from_file_location("make_textures", Path(__file__).resolve().parent / "make-textures.py")
_tex = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_tex)

SIZE = 224


def sauna(size):
    """pixel(x, y) of the sauna room, size x size."""
    mix, value_noise, hash_noise = _tex.mix, _tex.value_noise, _tex.hash_noise
    log_height = size / 9.0
    window = (0.62 * size, 0.16 * size, 0.84 * size, 0.34 * size)
    heater_cx, heater_top = 0.34 * size, 0.56 * size
    bench_y = 0.6 * size

    def wall(x, y):
        row = int(y // log_height)
        v = (y % log_height) / log_height
        roundness = math.sin(v * math.pi)  # each log bulges toward the light
        grain = 0.6 * value_noise(x + row * 37, y * 4, 18.0, 21) + 0.4 * hash_noise(x, y, 5)
        base = (70, 44, 26)
        shade = 0.45 + 0.5 * roundness + 0.12 * grain
        return tuple(c * shade for c in base)

    def heater(x, y):
        """An iron stove with a glowing door, stones heaped in a dome on top."""
        box_top, half = 0.72 * size, 0.15 * size
        if abs(x - heater_cx) <= half and box_top <= y <= 0.97 * size:
            door = abs(x - heater_cx) < 0.07 * size and 0.8 * size < y < 0.9 * size
            if door:
                flicker = value_noise(x, y, 4.0, 71)
                return mix((200, 70, 20), (255, 200, 80), flicker)
            rivet = hash_noise(int(x) // 6, int(y) // 6, 3) > 0.93
            return (58, 52, 50) if rivet else (34, 30, 30)
        dx, dy = (x - heater_cx) / (0.19 * size), (y - box_top) / (0.16 * size)
        if dy <= 0 and dx * dx + dy * dy <= 1.0:
            cell = value_noise(x, y, 7.0, 33)
            if abs(cell - 0.5) < 0.05:
                return (30, 26, 24)  # the dark gaps between the stones
            grey = 90 + 70 * value_noise(x, y, 6.0, 41)
            heat = max(0.0, 1.0 + dy * 2.5)  # the lowest stones glow
            return mix((grey, grey * 0.96, grey * 0.9), (235, 120, 50), 0.5 * heat * heat)
        return None

    def pixel(x, y):
        colour = wall(x, y)
        wx0, wy0, wx1, wy1 = window
        if wx0 <= x <= wx1 and wy0 <= y <= wy1:
            frame = min(x - wx0, wx1 - x, y - wy0, wy1 - y) < 3 or abs(x - (wx0 + wx1) / 2) < 1.5
            colour = (58, 38, 22) if frame else mix((250, 236, 200), (190, 214, 235), (y - wy0) / (wy1 - wy0))
        # Light from the window falls in a soft band across the room.
        beam = max(0.0, 1.0 - abs((x - 0.75 * size) + (y - 0.25 * size) * 0.8) / (0.16 * size))
        colour = mix(colour, (255, 230, 180), 0.18 * beam * (y > wy1))
        if y > bench_y and x > 0.55 * size:
            top = y - bench_y < 0.05 * size
            plank = (150, 104, 62) if top else (112, 76, 44)
            colour = tuple(c * (0.85 + 0.15 * value_noise(x * 3, y, 10.0, 7)) for c in plank)
        stones = heater(x, y)
        if stones is not None:
            colour = stones
        # A wooden bucket beside the heater.
        bx, by = x - 0.62 * size, y - 0.8 * size
        if 0 <= by <= 0.12 * size and abs(bx) <= 0.06 * size + by * 0.15:
            hoop = abs(by - 0.03 * size) < 1.5 or abs(by - 0.09 * size) < 1.5
            colour = (60, 60, 58) if hoop else (140, 96, 54)
        # Steam: soft swirls rising above the stones, thinning with height.
        rise = (heater_top - y) / heater_top
        if rise > -0.1:
            swirl = value_noise(x + 8 * math.sin(y * 0.05), y * 1.3, 22.0, 57)
            spread = max(0.0, 1.0 - abs(x - heater_cx - 10 * rise * size / 60) / (0.22 * size + 0.2 * size * rise))
            steam = max(0.0, swirl - 0.45) * 1.8 * spread * max(0.0, 1.0 - rise * 0.9)
            colour = mix(colour, (235, 235, 230), min(0.75, steam))
        # Darker corners, as the lamp-less room is.
        vignette = math.hypot(x / size - 0.5, y / size - 0.5) * 1.4
        colour = tuple(c * (1.0 - 0.45 * max(0.0, vignette - 0.3)) for c in colour)
        return tuple(_tex.clamp8(c) for c in colour) + (255,)

    return pixel


def make(out_dir):
    folder = Path(out_dir) / "AdventureScreens"
    folder.mkdir(parents=True, exist_ok=True)
    _tex.write_png(folder / "Sauna.png", SIZE, SIZE, sauna(SIZE))
