#!/usr/bin/env python3
"""Synthesises the game's sound effects and music into data/Sounds (Python 3 standard library only).

Every clip is 16-bit mono PCM WAV. Nothing depends on the clock or on Python's own random
generator: each sound draws from its own seeded stream, so every run writes the same bytes.

Run from the repository root:
    tools/make-sounds.py            writes every clip
    tools/make-sounds.py --check    rebuilds in memory and reports clips that differ from data/Sounds
"""
import array
import cmath
import math
import struct
import sys
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "data" / "Sounds"
EFFECT_RATE = 22050
MUSIC_RATE = 16000
MIN_TRACK_SECONDS = 20.0
TAU = 2.0 * math.pi


# ---- deterministic noise --------------------------------------------------------------------------------------

class Stream:
    """xorshift64*: a small seeded generator whose values are the same on every Python."""

    def __init__(self, seed):
        self.state = (seed * 0x9E3779B97F4A7C15 + 0x2545F4914F6CDD1D) & 0xFFFFFFFFFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= x >> 12
        x ^= (x << 25) & 0xFFFFFFFFFFFFFFFF
        x ^= x >> 27
        self.state = x
        return ((x * 0x2545F4914F6CDD1D) & 0xFFFFFFFFFFFFFFFF) >> 11

    def uniform(self, lo=0.0, hi=1.0):
        return lo + (hi - lo) * (self.next() / float(1 << 53))

    def noise(self):
        return self.uniform(-1.0, 1.0)

    def choice(self, items):
        return items[self.next() % len(items)]


# ---- buffers, filters and output ----------------------------------------------------------------------------------

def buffer(seconds, rate):
    return array.array("d", bytes(8 * int(seconds * rate)))


def mix_into(dest, src, start, gain=1.0):
    end = min(len(dest), start + len(src))
    for i in range(max(0, start), end):
        dest[i] += src[i - start] * gain


def lowpass(samples, cutoff, rate):
    a = 1.0 - math.exp(-TAU * cutoff / rate)
    y = 0.0
    out = array.array("d", samples)
    for i, x in enumerate(samples):
        y += a * (x - y)
        out[i] = y
    return out


def highpass(samples, cutoff, rate):
    low = lowpass(samples, cutoff, rate)
    return array.array("d", (x - l for x, l in zip(samples, low)))


def bandpass(samples, centre, q, rate):
    """Biquad band-pass (constant peak gain)."""
    w = TAU * centre / rate
    alpha = math.sin(w) / (2.0 * q)
    cw = math.cos(w)
    b0, b2 = alpha, -alpha
    a0, a1, a2 = 1.0 + alpha, -2.0 * cw, 1.0 - alpha
    b0, b2, a1, a2 = b0 / a0, b2 / a0, a1 / a0, a2 / a0
    x1 = x2 = y1 = y2 = 0.0
    out = array.array("d", samples)
    for i, x in enumerate(samples):
        y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1 = x1, x
        y2, y1 = y1, y
        out[i] = y
    return out


def reverb(samples, rate, wet=0.22, room=0.78):
    """A small Schroeder hall: four combs in parallel, two all-passes in series."""
    combs = [int(rate * t) for t in (0.0297, 0.0371, 0.0411, 0.0437)]
    out = array.array("d", bytes(8 * len(samples)))
    for delay in combs:
        line = [0.0] * delay
        j = 0
        for i, x in enumerate(samples):
            y = line[j]
            line[j] = x + y * room
            out[i] += y
            j += 1
            if j == delay:
                j = 0
    for delay, g in ((int(rate * 0.005), 0.7), (int(rate * 0.0017), 0.7)):
        line = [0.0] * delay
        j = 0
        for i, x in enumerate(out):
            buf = line[j]
            y = -g * x + buf
            line[j] = x + g * y
            out[i] = y
            j += 1
            if j == delay:
                j = 0
    return array.array("d", (d + wet * 0.25 * w for d, w in zip(samples, out)))


def fade(samples, rate, fade_in=0.002, fade_out=0.01):
    n = len(samples)
    fi = max(1, int(fade_in * rate))
    fo = max(1, int(fade_out * rate))
    for i in range(min(fi, n)):
        samples[i] *= i / fi
    for i in range(min(fo, n)):
        samples[n - 1 - i] *= i / fo
    return samples


def wav_bytes(samples, rate, peak=0.89):
    top = max((abs(x) for x in samples), default=0.0)
    scale = peak * 32767.0 / top if top > 0.0 else 0.0
    pcm = array.array("h", (max(-32768, min(32767, int(round(x * scale)))) for x in samples))
    if sys.byteorder != "little":
        pcm.byteswap()
    data = pcm.tobytes()
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16)
    header += b"data" + struct.pack("<I", len(data))
    return header + data


# ---- sound sources ------------------------------------------------------------------------------------------

def partials(seconds, rate, freq, parts, attack=0.002):
    """Decaying sine partials: parts = [(ratio, amplitude, decay per second)]. A rotating phasor per partial."""
    n = int(seconds * rate)
    out = array.array("d", bytes(8 * n))
    atk = max(1, int(attack * rate))
    for ratio, amp, decay in parts:
        f = freq * ratio
        if f >= rate / 2:
            continue
        step = cmath.exp(complex(-decay / rate, TAU * f / rate))
        z = complex(amp, 0.0)
        for i in range(n):
            out[i] += z.imag
            z *= step
    for i in range(min(atk, n)):
        out[i] *= i / atk
    return out


def noise_burst(seconds, rate, stream, decay):
    n = int(seconds * rate)
    k = math.exp(-decay / rate)
    env = 1.0
    out = array.array("d", bytes(8 * n))
    for i in range(n):
        out[i] = stream.noise() * env
        env *= k
    return out


def sweep_tone(seconds, rate, f_start, f_end, decay, shape=1.0):
    """A sine whose pitch glides from f_start to f_end (drum heads, grunts)."""
    n = int(seconds * rate)
    out = array.array("d", bytes(8 * n))
    phase = 0.0
    k = math.exp(-decay / rate)
    env = 1.0
    for i in range(n):
        t = i / n
        f = f_end + (f_start - f_end) * (1.0 - t) ** (shape * 4.0)
        phase += TAU * f / rate
        out[i] = math.sin(phase) * env
        env *= k
    return out


def voice(seconds, rate, f_start, f_end, formants, stream, breath=0.15):
    """A short vocal grunt: a buzzing pulse shaped by formant band-passes, with a little breath."""
    n = int(seconds * rate)
    src = array.array("d", bytes(8 * n))
    phase = 0.0
    for i in range(n):
        t = i / n
        f = f_start + (f_end - f_start) * t
        phase += f / rate
        phase -= int(phase)
        saw = 2.0 * phase - 1.0
        env = min(1.0, t * 12.0) * (1.0 - t) ** 1.5
        src[i] = (saw + breath * stream.noise()) * env
    out = array.array("d", bytes(8 * n))
    for centre, q, gain in formants:
        mix_into(out, bandpass(src, centre, q, rate), 0, gain)
    return out


def metal(seconds, rate, f0, stream, bright=1.0):
    """Struck iron: inharmonic partials of a bar, each with its own decay."""
    ratios = (1.0, 2.756, 5.404, 8.933, 13.34)
    parts = []
    for k, r in enumerate(ratios):
        parts.append((r * stream.uniform(0.985, 1.015), (0.9 ** k) * (bright if k else 1.0), 4.0 + 3.0 * k))
    return partials(seconds, rate, f0, parts, attack=0.0005)


# ---- effects ----------------------------------------------------------------------------------------------------

def fx_click(rate, big=False):
    s = Stream(11 if not big else 12)
    length = 0.09 if big else 0.045
    knock = partials(length, rate, 820.0 if not big else 420.0, [(1.0, 1.0, 90.0), (2.3, 0.5, 140.0), (3.9, 0.25, 200.0)])
    tick = highpass(noise_burst(length, rate, s, 260.0), 2000.0, rate)
    mix_into(knock, tick, 0, 0.6)
    if big:
        body = partials(length, rate, 140.0, [(1.0, 0.8, 45.0)])
        mix_into(knock, body, 0, 1.0)
    return fade(knock, rate, 0.0005, 0.005)


def fx_block(rate, seed, weight):
    """A blow caught on a wooden round shield: thud of the boards, the boss rings a little with weight."""
    s = Stream(seed)
    length = 0.25 + 0.12 * weight
    out = partials(length, rate, s.uniform(95.0, 125.0), [(1.0, 1.0, 16.0), (1.6, 0.6, 22.0), (2.3, 0.35, 30.0)])
    thud = lowpass(noise_burst(length, rate, s, 24.0 - 6.0 * weight), 900.0 + 500.0 * weight, rate)
    mix_into(out, thud, 0, 1.4)
    if weight > 0.4:
        ring = metal(length, rate, s.uniform(520.0, 640.0), s, bright=0.6)
        mix_into(out, ring, 0, 0.25 * weight)
    if weight > 0.8:
        crunch = bandpass(noise_burst(0.08, rate, s, 40.0), 2400.0, 1.2, rate)
        mix_into(out, crunch, int(0.004 * rate), 1.2)
    return fade(out, rate, 0.0005, 0.03)


def fx_shield_break(rate):
    s = Stream(31)
    out = fx_block(rate, 32, 1.0)
    out.extend(array.array("d", bytes(8 * int(0.45 * rate))))
    # Splinters: a rattle of short cracks after the hit.
    t = 0.02
    while t < 0.55:
        crack = bandpass(noise_burst(0.03, rate, s, 120.0), s.uniform(1500.0, 4200.0), 2.0, rate)
        mix_into(out, crack, int(t * rate), s.uniform(0.5, 1.3) * (1.0 - t))
        t += s.uniform(0.012, 0.05)
    return fade(out, rate, 0.0005, 0.05)


def fx_step(rate, seed):
    s = Stream(seed)
    out = lowpass(noise_burst(0.14, rate, s, 32.0), s.uniform(500.0, 800.0), rate)
    grit = bandpass(noise_burst(0.06, rate, s, 70.0), s.uniform(1800.0, 2600.0), 1.5, rate)
    mix_into(out, grit, int(0.01 * rate), 0.35)
    heel = partials(0.14, rate, s.uniform(70.0, 90.0), [(1.0, 0.5, 40.0)])
    mix_into(out, heel, 0, 1.0)
    return fade(out, rate, 0.001, 0.02)


def fx_attack(rate, seed):
    """A swing: the whoosh of the blade and the fighter's grunt."""
    s = Stream(seed)
    length = 0.42
    n = int(length * rate)
    air = array.array("d", (s.noise() for _ in range(n)))
    out = array.array("d", bytes(8 * n))
    # The whoosh: noise through a band that sweeps up and falls away.
    pieces = 12
    for p in range(pieces):
        t0 = p / pieces
        centre = 500.0 + 2200.0 * math.sin(math.pi * t0)
        seg = air[int(t0 * n): int((t0 + 1.0 / pieces) * n)]
        band = bandpass(seg, centre, 1.4, rate)
        env = math.sin(math.pi * min(1.0, t0 * 1.3)) ** 2
        mix_into(out, band, int(t0 * n), env)
    pitch = s.uniform(105.0, 140.0)
    grunt = voice(0.28, rate, pitch * 1.15, pitch * 0.8, [(600.0, 4.0, 1.0), (1100.0, 5.0, 0.6), (2500.0, 6.0, 0.25)], s)
    mix_into(out, grunt, int(0.02 * rate), 1.3)
    return fade(out, rate, 0.002, 0.04)


def fx_wound(rate):
    s = Stream(41)
    out = lowpass(noise_burst(0.2, rate, s, 20.0), 600.0, rate)
    out.extend(array.array("d", bytes(8 * int(0.35 * rate))))
    groan = voice(0.45, rate, 165.0, 95.0, [(700.0, 3.5, 1.0), (1200.0, 4.5, 0.7), (2600.0, 6.0, 0.2)], s, breath=0.3)
    mix_into(out, groan, int(0.04 * rate), 1.6)
    return fade(out, rate, 0.001, 0.06)


def fx_sword_clang(rate, seed):
    s = Stream(seed)
    out = metal(0.75, rate, s.uniform(880.0, 1180.0), s, bright=1.1)
    scrape = bandpass(noise_burst(0.12, rate, s, 30.0), s.uniform(3000.0, 5000.0), 1.8, rate)
    mix_into(out, scrape, 0, 0.8)
    return fade(out, rate, 0.0003, 0.08)


def note_freq(midi):
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


def chime(rate, notes, spacing, length, bright=1.0):
    total = spacing * (len(notes) - 1) + length
    out = buffer(total, rate)
    for k, midi in enumerate(notes):
        f = note_freq(midi)
        tone = partials(length, rate, f, [(1.0, 1.0, 3.5), (2.0, 0.35 * bright, 6.0), (3.01, 0.2 * bright, 9.0),
                                          (4.2, 0.1 * bright, 14.0)])
        mix_into(out, tone, int(k * spacing * rate), 1.0)
    return fade(reverb(out, rate, wet=0.35), rate, 0.001, 0.08)


def fx_coins(rate, seed, count, rising):
    s = Stream(seed)
    out = buffer(0.18 + 0.06 * count, rate)
    for k in range(count):
        base = s.uniform(2600.0, 3400.0) * (1.0 + (0.04 * k if rising else 0.0))
        clink = partials(0.18, rate, base, [(1.0, 1.0, 28.0), (1.48, 0.6, 34.0), (2.31, 0.4, 45.0)], attack=0.0003)
        mix_into(out, clink, int((k * 0.055 + s.uniform(0.0, 0.015)) * rate), s.uniform(0.6, 1.0))
    bag = lowpass(noise_burst(0.08, rate, s, 45.0), 700.0, rate)
    mix_into(out, bag, 0 if not rising else int(0.05 * count * rate), 0.5)
    return fade(out, rate, 0.0005, 0.04)


def horn_note(seconds, rate, freq, vibrato=0.0, brass=1.0):
    """A lur-like horn: rich harmonics that open after the attack, with a little vibrato."""
    n = int(seconds * rate)
    out = array.array("d", bytes(8 * n))
    harmonics = [(1, 1.0), (2, 0.6 * brass), (3, 0.42 * brass), (4, 0.25 * brass), (5, 0.15 * brass), (6, 0.08 * brass)]
    phase = 0.0
    atk = 0.06
    rel = min(0.2, seconds * 0.4)
    for i in range(n):
        t = i / rate
        env = min(1.0, t / atk) * min(1.0, (seconds - t) / rel)
        f = freq * (1.0 + vibrato * math.sin(TAU * 5.2 * t) * min(1.0, t / 0.3))
        phase += TAU * f / rate
        open_up = min(1.0, t / 0.12)
        v = 0.0
        for h, a in harmonics:
            if h * f < rate / 2:
                v += a * (open_up if h > 2 else 1.0) * math.sin(h * phase)
        out[i] = v * env
    return out


def fx_fanfare(rate):
    # D major pentatonic call: a horn over a drum, rising to the fifth and home.
    line = [(62, 0.22), (66, 0.22), (69, 0.44), (66, 0.22), (69, 0.22), (74, 0.9)]
    total = sum(d for _, d in line) + 0.6
    out = buffer(total, rate)
    t = 0.0
    for midi, d in line:
        mix_into(out, horn_note(d + 0.05, rate, note_freq(midi), vibrato=0.004), int(t * rate), 0.6)
        mix_into(out, horn_note(d + 0.05, rate, note_freq(midi - 12), brass=0.6), int(t * rate), 0.3)
        t += d
    s = Stream(51)
    for beat in (0.0, 0.44, 0.88, 1.32):
        mix_into(out, frame_drum(rate, s, 85.0, 0.35), int(beat * rate), 0.5)
    return fade(reverb(out, rate, wet=0.4), rate, 0.002, 0.2)


def fx_reward(rate):
    # A lyre run up the pentatonic scale.
    notes = [62, 64, 67, 69, 71, 74, 76]
    out = buffer(0.09 * len(notes) + 1.0, rate)
    for k, midi in enumerate(notes):
        mix_into(out, pluck(1.0, rate, note_freq(midi)), int(k * 0.09 * rate), 0.8)
    return fade(reverb(out, rate, wet=0.35), rate, 0.001, 0.1)


def fx_perk(rate, up):
    notes = [69, 73, 76, 81] if up else [81, 76, 72, 69]
    out = chime(rate, notes, 0.06, 0.4, bright=1.3 if up else 0.6)
    if not up:
        out = lowpass(out, 2500.0, rate)
    return out


# ---- instruments of the music ------------------------------------------------------------------------------------

def pluck(seconds, rate, freq, bright=1.0):
    """A plucked lyre or kantele string."""
    parts = [(1.0, 1.0, 2.2), (2.0, 0.55 * bright, 3.6), (3.0, 0.32 * bright, 5.5), (4.0, 0.18 * bright, 8.0),
             (5.0, 0.1 * bright, 11.0)]
    out = partials(seconds, rate, freq, parts, attack=0.003)
    return fade(out, rate, 0.0, 0.08)


def flute(seconds, rate, freq, stream, breathiness=0.06):
    """A bone flute: near-sine with breath, a soft swell and late vibrato."""
    n = int(seconds * rate)
    out = array.array("d", bytes(8 * n))
    phase = 0.0
    atk = min(0.08, seconds * 0.3)
    rel = min(0.15, seconds * 0.35)
    breath = 0.0
    for i in range(n):
        t = i / rate
        env = min(1.0, t / atk) * min(1.0, max(0.0, seconds - t) / rel)
        vib = 0.006 * math.sin(TAU * 5.0 * t) * min(1.0, max(0.0, t - 0.15) / 0.3)
        phase += TAU * freq * (1.0 + vib) / rate
        breath += 0.2 * (stream.noise() - breath)
        out[i] = (math.sin(phase) + 0.18 * math.sin(2.0 * phase) + 0.06 * math.sin(3.0 * phase)
                  + breathiness * breath) * env
    return out


def frame_drum(rate, stream, pitch, weight):
    """A hand-held frame drum: a falling thump and the skin's slap."""
    length = 0.35 + 0.3 * weight
    out = sweep_tone(length, rate, pitch * 1.8, pitch, 7.0 + 6.0 * (1.0 - weight), shape=0.6)
    slap = lowpass(noise_burst(0.05, rate, stream, 80.0), 1500.0, rate)
    mix_into(out, slap, 0, 0.35 * (1.2 - weight))
    return out


def drone(seconds, rate, root, fifth=True, pulse=0.1, bright=1.0):
    """A held tone on the root (and fifth) like a bowed lyre or a hurdy-gurdy, slowly breathing."""
    n = int(seconds * rate)
    out = array.array("d", bytes(8 * n))
    tones = [(note_freq(root), 1.0)] + ([(note_freq(root + 7), 0.55)] if fifth else [])
    for f, amp in tones:
        for h, a in ((1, 1.0), (2, 0.45 * bright), (3, 0.25 * bright), (4, 0.12 * bright)):
            if h * f >= rate / 2:
                continue
            step = cmath.exp(complex(0.0, TAU * h * f * (1.0 + 0.0007 * h) / rate))
            z = complex(amp * a, 0.0)
            for i in range(n):
                out[i] += z.imag
                z *= step
    lfo_step = cmath.exp(complex(0.0, TAU * 0.23 / rate))
    z = complex(1.0, 0.0)
    for i in range(n):
        out[i] *= 1.0 - pulse + pulse * z.real
        z *= lfo_step
    return fade(out, rate, 1.5, 2.0)


# ---- composition --------------------------------------------------------------------------------------------

MODES = {
    "minor_pentatonic": [0, 3, 5, 7, 10],
    "major_pentatonic": [0, 2, 4, 7, 9],
    "dorian": [0, 2, 3, 5, 7, 9, 10],
    "aeolian": [0, 2, 3, 5, 7, 8, 10],
    "mixolydian": [0, 2, 4, 5, 7, 9, 10],
    "phrygian": [0, 1, 3, 5, 7, 8, 10],
}

RHYTHMS = [
    [1.0, 1.0, 1.0, 1.0],
    [1.5, 0.5, 1.0, 1.0],
    [0.5, 0.5, 1.0, 2.0],
    [1.0, 0.5, 0.5, 2.0],
    [2.0, 1.0, 1.0],
    [0.5, 0.5, 0.5, 0.5, 2.0],
    [1.0, 1.0, 2.0],
]


def degree_to_midi(root, scale, degree):
    octave, step = divmod(degree, len(scale))
    return root + 12 * octave + scale[step]


def phrase(stream, scale_len, bars, start, end_on):
    """A phrase of scale degrees and lengths in beats: mostly steps, a leap now and then, landing on end_on."""
    notes = []
    degree = start
    for bar in range(bars):
        rhythm = stream.choice(RHYTHMS)
        for k, beats in enumerate(rhythm):
            last = bar == bars - 1 and k == len(rhythm) - 1
            if last:
                degree = end_on
            elif notes:
                move = stream.choice([-1, -1, 1, 1, -2, 2, 0, 1, -1, 3, -3])
                degree = max(-2, min(scale_len + 3, degree + move))
            notes.append((degree, beats))
    return notes


def vary(stream, notes, scale_len):
    """The same phrase again with a few notes moved, the way a player would not repeat exactly."""
    out = []
    for i, (d, b) in enumerate(notes):
        if 0 < i < len(notes) - 1 and stream.uniform() < 0.3:
            d = max(-2, min(scale_len + 3, d + stream.choice([-1, 1])))
        out.append((d, b))
    return out


class Track:
    def __init__(self, name, seed, seconds, root, mode, bpm, lead, drums, drone_root=None, bright=1.0,
                 harmony=True, swell=False):
        self.name, self.seed, self.seconds, self.root, self.mode = name, seed, seconds, root, mode
        self.bpm, self.lead, self.drums, self.bright, self.harmony, self.swell = bpm, lead, drums, bright, harmony, swell
        self.drone_root = drone_root if drone_root is not None else root - 24


def render_track(track, rate=MUSIC_RATE):
    s = Stream(track.seed)
    scale = MODES[track.mode]
    beat = 60.0 / track.bpm
    out = buffer(track.seconds, rate)
    tail = 2.5
    playable = track.seconds - tail

    # Form: A A' B A'' ... until the time is used, closing on the tonic.
    a = phrase(s, len(scale), 4, 0, len(scale) // 2)
    b = phrase(s, len(scale), 4, len(scale), 0)
    form = [a, vary(s, a, len(scale)), b, vary(s, a, len(scale)), vary(s, b, len(scale)), a]
    melody = []
    t = 1.5 * beat if track.drums != "none" else 0.5
    for part in form:
        length = sum(bt for _, bt in part) * beat
        if t + length > playable:
            break
        for degree, beats in part:
            melody.append((t, degree, beats * beat))
            t += beats * beat
    melody_end = t
    # Close on a long tonic.
    if melody_end + 2 * beat <= track.seconds - 0.5:
        melody.append((melody_end, 0, min(3 * beat, track.seconds - melody_end - 0.5)))

    lead_gain = 0.5
    for start, degree, length in melody:
        midi = degree_to_midi(track.root, scale, degree)
        f = note_freq(midi)
        i0 = int(start * rate)
        if track.lead == "flute":
            mix_into(out, flute(length * 0.95, rate, f, s), i0, lead_gain)
        elif track.lead == "horn":
            mix_into(out, horn_note(length * 0.95, rate, f, vibrato=0.004, brass=0.8), i0, lead_gain * 0.7)
        else:
            mix_into(out, pluck(min(2.2, length + 1.2), rate, f, track.bright), i0, lead_gain)
        if track.harmony and length >= beat * 1.5:
            # A lower string answers long notes with the fifth below, like a second player.
            mix_into(out, pluck(min(2.2, length + 1.0), rate, note_freq(midi - 5), 0.6), i0 + int(0.02 * rate), 0.22)

    # The lyre's broken chords under flute and horn tunes.
    if track.lead != "lyre":
        t = 0.0
        pattern = [0, 2, 4, 2] if len(scale) == 5 else [0, 4, 7, 4]
        k = 0
        while t < melody_end:
            midi = degree_to_midi(track.root - 12, scale, pattern[k % len(pattern)])
            mix_into(out, pluck(1.4, rate, note_freq(midi), 0.7), int(t * rate), 0.2)
            t += beat
            k += 1

    mix_into(out, drone(min(track.seconds, melody_end + 3 * beat), rate, track.drone_root, bright=track.bright), 0, 0.16)

    if track.drums != "none":
        t = 0.0
        bar = 0
        while t < melody_end:
            if track.drums == "march":
                hits = [(0.0, 1.0, 1.0), (1.0, 0.5, 0.5), (2.0, 0.8, 0.9), (2.5, 0.4, 0.4), (3.0, 0.5, 0.5)]
            elif track.drums == "slow":
                hits = [(0.0, 1.0, 1.0), (2.0, 0.45, 0.6)]
            elif track.drums == "war":
                hits = [(0.0, 1.0, 1.0), (0.5, 0.4, 0.4), (1.0, 0.7, 0.7), (2.0, 1.0, 1.0), (2.5, 0.4, 0.4),
                        (3.0, 0.6, 0.6), (3.5, 0.5, 0.5)]
            else:  # "soft"
                hits = [(0.0, 0.7, 0.8), (2.0, 0.4, 0.5)]
            for offset, gain, weight in hits:
                at = t + offset * beat
                if at >= melody_end:
                    break
                grow = 0.6 + 0.4 * min(1.0, at / melody_end) if track.swell else 1.0
                mix_into(out, frame_drum(rate, s, 70.0 + 20.0 * (1.0 - weight), weight), int(at * rate),
                         0.45 * gain * grow)
            t += 4 * beat
            bar += 1

    # The track ends with its music: the closing note, its ring and the room, no silence after.
    last = max(start + length for start, _, length in melody)
    out = array.array("d", out[: int(min(track.seconds, max(MIN_TRACK_SECONDS, last + tail)) * rate)])
    out = reverb(out, rate, wet=0.5, room=0.8)
    # Fade the last seconds so the track ends rather than stops.
    n = len(out)
    fo = int(tail * rate)
    for i in range(fo):
        out[n - 1 - i] *= (i / fo) ** 1.5
    return fade(out, rate, 0.01, 0.05)


TRACKS = [
    # name, seed, seconds, tonic, mode, tempo, lead, drums
    Track("music_menu", 101, 34.0, 62, "dorian", 80, "flute", "soft"),
    Track("music_funeral", 102, 36.0, 57, "aeolian", 54, "horn", "slow", bright=0.6),
    Track("music_ambient_basic", 103, 30.0, 67, "major_pentatonic", 72, "lyre", "none"),
    Track("music_ambient_eagle", 104, 28.0, 64, "dorian", 88, "flute", "none", bright=1.2),
    Track("music_ambient_elk", 105, 28.0, 62, "mixolydian", 84, "lyre", "soft"),
    Track("music_ambient_bear", 106, 28.0, 48, "minor_pentatonic", 66, "lyre", "slow", bright=0.7),
    Track("music_ambient_clanless", 107, 26.0, 59, "phrygian", 60, "flute", "none", harmony=False),
    Track("music_combat_intro", 108, 22.0, 52, "minor_pentatonic", 116, "horn", "war", swell=True),
    Track("music_combat_win", 109, 22.0, 62, "major_pentatonic", 100, "horn", "march", bright=1.2),
]


def ambient_fire(rate=MUSIC_RATE):
    """A loop of a hearth fire under a wind: crackles over a low roar, seamless at the join."""
    s = Stream(201)
    seconds = 10.0
    n = int(seconds * rate)
    roar = lowpass(lowpass(array.array("d", (s.noise() for _ in range(n))), 300.0, rate), 500.0, rate)
    wind = bandpass(array.array("d", (s.noise() for _ in range(n))), 700.0, 0.7, rate)
    out = array.array("d", bytes(8 * n))
    for i in range(n):
        t = i / rate
        gust = 0.5 + 0.5 * math.sin(TAU * t / seconds) * math.sin(TAU * 3.0 * t / seconds)
        out[i] = 1.6 * roar[i] + 0.25 * gust * wind[i]
    t = 0.05
    while t < seconds - 0.1:
        crack = bandpass(noise_burst(0.025, rate, s, 180.0), s.uniform(1200.0, 3800.0), 2.5, rate)
        mix_into(out, crack, int(t * rate), s.uniform(0.15, 0.7))
        t += s.uniform(0.04, 0.35)
    # The join: the loop's last half second blends into its start.
    blend = int(0.5 * rate)
    for i in range(blend):
        w = i / blend
        out[i] = out[i] * w + out[n - blend + i] * (1.0 - w)
    return array.array("d", out[: n - blend])


# ---- the catalogue ----------------------------------------------------------------------------------------------

def effects():
    r = EFFECT_RATE
    yield "click", lambda: fx_click(r)
    yield "click_big", lambda: fx_click(r, big=True)
    for k, w in ((1, 0.0), (2, 0.15)):
        yield f"bang_low_{k}", lambda k=k, w=w: fx_block(r, 300 + k, w)
    for k, w in ((1, 0.45), (2, 0.55), (3, 0.5)):
        yield f"bang_medium_{k}", lambda k=k, w=w: fx_block(r, 310 + k, w)
    for k, w in ((1, 0.85), (2, 0.95), (3, 0.9)):
        yield f"bang_hard_{k}", lambda k=k, w=w: fx_block(r, 320 + k, w)
    yield "shield_break", lambda: fx_shield_break(r)
    for k in (1, 2, 3):
        yield f"step_{k}", lambda k=k: fx_step(r, 400 + k)
    for k in (1, 2, 3):
        yield f"attack_{k}", lambda k=k: fx_attack(r, 500 + k)
    yield "wound", lambda: fx_wound(r)
    for k in (1, 2, 3):
        yield f"sword_clang_{k}", lambda k=k: fx_sword_clang(r, 600 + k)
    yield "perk_activate", lambda: fx_perk(r, True)
    yield "perk_deactivate", lambda: fx_perk(r, False)
    yield "coins_pay", lambda: fx_coins(r, 701, 3, False)
    yield "coins_get", lambda: fx_coins(r, 702, 6, True)
    yield "epic_pay", lambda: chime(r, [64, 57], 0.12, 0.9, bright=0.7)
    yield "epic_get", lambda: chime(r, [69, 73, 76, 81, 85], 0.07, 1.0, bright=1.2)
    yield "levelup_fanfare", lambda: fx_fanfare(r)
    yield "reward", lambda: fx_reward(r)


def catalogue():
    for name, make in effects():
        yield name, EFFECT_RATE, make
    for track in TRACKS:
        yield track.name, MUSIC_RATE, lambda track=track: render_track(track)
    yield "ambient_fire_loop", MUSIC_RATE, ambient_fire


def main(argv):
    check = "--check" in argv
    only = [a for a in argv if not a.startswith("--")]
    OUT.mkdir(parents=True, exist_ok=True)
    differing = []
    for name, rate, make in catalogue():
        if only and name not in only:
            continue
        data = wav_bytes(make(), rate)
        path = OUT / f"{name}.wav"
        if check:
            if not path.exists() or path.read_bytes() != data:
                differing.append(name)
        else:
            path.write_bytes(data)
    if check:
        if differing:
            print("differ from data/Sounds: " + ", ".join(differing))
            return 1
        print("data/Sounds matches the generator")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
