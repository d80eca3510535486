#!/usr/bin/env python3
"""Synthesises the game's sound effects into assets/sounds/ (16-bit mono, 44.1 kHz).

    button.wav      soft blip when a button is pressed
    dismissal.wav   falling "boing" when a piece is sent back to its base
    dice.wav        rattle of a rolling die
    win.wav         rising arpeggio when a colour brings all pieces home
    safe_house.wav  gentle chime when a piece reaches a safe square or the house
    player.wav      short pop for each step of a piece

Standard library only, fixed random seed, so the files are the same on every run.
Usage: python3 tools/gen_sounds.py [--check]   (--check: exit 1 if a file is stale)
"""

import io
import math
import os
import random
import struct
import sys
import wave

RATE = 44100
PEAK = 10 ** (-3 / 20)   # -3 dBFS
FADE = 0.004             # seconds of fade at both ends, against clicks
OUT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                   "assets", "sounds")
TAU = 2 * math.pi


def samples(seconds):
    return int(RATE * seconds)


def env_decay(t, rate):
    return math.exp(-t * rate)


def button():
    out = []
    phase = 0.0
    for i in range(samples(0.08)):
        t = i / RATE
        f = 1500 - 600 * t / 0.08            # a short downward blip
        phase += TAU * f / RATE
        out.append(math.sin(phase) * env_decay(t, 55) + 0.3 * math.sin(phase * 2) *
                   env_decay(t, 120))
    return out


def dismissal():
    out = []
    phase = 0.0
    n = samples(0.35)
    for i in range(n):
        t = i / RATE
        f = 620 * (2 ** (-2.2 * t / 0.35))   # slides down a bit over two octaves
        f *= 1 + 0.06 * math.sin(TAU * 18 * t)  # wobble: the "boing"
        phase += TAU * f / RATE
        amp = min(1.0, t / 0.02) * (1 - t / 0.35) ** 1.5
        out.append(amp * (math.sin(phase) + 0.25 * math.sin(3 * phase)))
    return out


def dice(rng):
    n = samples(0.4)
    out = [0.0] * n
    # Clicks that come closer together and then settle, like a die tumbling to rest.
    t = 0.0
    gap = 0.018
    while t < 0.36:
        start = samples(t)
        f = rng.uniform(1800, 3200)
        loud = rng.uniform(0.55, 1.0) * (1 - 0.5 * t / 0.4)
        for j in range(samples(0.012)):
            if start + j >= n:
                break
            u = j / RATE
            click = (math.sin(TAU * f * u) * 0.6 + rng.uniform(-1, 1) * 0.4)
            out[start + j] += loud * click * env_decay(u, 420)
        t += gap * rng.uniform(0.7, 1.4)
        gap *= 1.09
    return out


def note(freq, seconds, decay):
    return [env_decay(i / RATE, decay) * (math.sin(TAU * freq * i / RATE) +
            0.35 * math.sin(TAU * 2 * freq * i / RATE) * env_decay(i / RATE, decay * 2) +
            0.12 * math.sin(TAU * 3 * freq * i / RATE))
            for i in range(samples(seconds))]


def mix_in(out, part, at):
    start = samples(at)
    for j, v in enumerate(part):
        if start + j < len(out):
            out[start + j] += v


def win():
    out = [0.0] * samples(0.9)
    # C major arpeggio up to the top C, the last note held and ringing.
    freqs = [523.25, 659.25, 783.99, 1046.5]
    for k, f in enumerate(freqs):
        last = k == len(freqs) - 1
        mix_in(out, note(f, 0.9 - k * 0.1, 4 if last else 9), k * 0.1)
    mix_in(out, [0.5 * v for v in note(1318.5, 0.5, 6)], 0.3)
    return out


def safe_house():
    out = [0.0] * samples(0.3)
    mix_in(out, note(1174.66, 0.3, 11), 0)     # D6
    mix_in(out, [0.7 * v for v in note(1567.98, 0.24, 13)], 0.06)   # G6
    return out


def player():
    out = []
    phase = 0.0
    for i in range(samples(0.12)):
        t = i / RATE
        f = 300 + 500 * env_decay(t, 60)     # a quick upward-then-settling pop
        phase += TAU * f / RATE
        out.append(math.sin(phase) * env_decay(t, 38))
    return out


def finish(raw):
    """Fade both ends, then bring the peak to -3 dBFS."""
    fade = samples(FADE)
    n = len(raw)
    faded = [v * min(1.0, i / fade, (n - 1 - i) / fade) for i, v in enumerate(raw)]
    top = max(abs(v) for v in faded) or 1.0
    return [max(-32767, min(32767, round(v / top * PEAK * 32767))) for v in faded]


def encode(pcm):
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack("<%dh" % len(pcm), *pcm))
    return buf.getvalue()


def build():
    rng = random.Random(20240611)
    return {
        "button": button(), "dismissal": dismissal(), "dice": dice(rng), "win": win(),
        "safe_house": safe_house(), "player": player(),
    }


def main(argv):
    only_check = "--check" in argv[1:]
    stale = False
    total = 0
    for name, raw in build().items():
        data = encode(finish(raw))
        total += len(data)
        path = os.path.join(OUT, name + ".wav")
        if only_check:
            try:
                with open(path, "rb") as f:
                    same = f.read() == data
            except OSError:
                same = False
            if not same:
                print("%s.wav is out of date; run python3 tools/gen_sounds.py" % name)
                stale = True
        else:
            os.makedirs(OUT, exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
            print("%-14s %6d bytes %4d ms" % (name + ".wav", len(data),
                                              round(len(raw) * 1000 / RATE)))
    if total > 200 * 1024:
        print("sounds take %d bytes, more than 200 KB" % total)
        return 1
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
