#!/usr/bin/env python3
"""Synthesises the game's sound effects into assets/sounds/ (mono, 44.1 kHz, MS ADPCM).

    button.wav      soft click when a button is pressed
    dismissal.wav   a capture: one piece knocks another, which is swept off home
    dice.wav        a die thrown on the board: bounces, a tumbling rattle, rocking to rest
    win.wav         a short brass fanfare when a colour brings all pieces home
    safe_house.wav  a glockenspiel chime when a piece reaches a safe square or the house
    player.wav      the clack of a wooden piece set down on the board

The hard sounds are modal: each impact rings a few damped resonances of the die, the
piece or the board, with a short burst of noise for the contact itself. The chime is a
struck metal bar (its overtones are not harmonic), the fanfare an additive brass voice that
brightens as it is blown. Standard library only, fixed random seed, so the files are the
same on every run. They are stored as Microsoft ADPCM WAV files (4 bits a sample, a quarter
of 16-bit PCM), which SDL's own WAV reader decodes on the desktop and in the browser alike;
the die's rattle, which is mostly noise, as 16-bit PCM: ADPCM left a hiss between its hits
(its error was only 20 dB below the sound, where the tones keep 30 to 45 dB).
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
BUDGET = 112 * 1024      # all six files together
PCM = {"dice"}           # kept whole
# MS ADPCM: each block starts from two whole samples and a step size in its header, then
# predicts every sample from the two before it with one of these pairs (/256), and stores
# the difference in 4 bits, the step growing or shrinking with the size of each difference.
COEFS = ((256, 0), (512, -256), (0, 0), (192, 64), (240, 0), (460, -208), (392, -232))
ADAPT = (230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230)
BLOCK_SAMPLES = 1012     # samples a block at most: blocks of about 512 bytes


def samples(seconds):
    return int(RATE * seconds)


def env_decay(t, rate):
    return math.exp(-t * rate)


def ring(out, at, amp, modes, rng=None, detune=0.0):
    """Adds damped resonances struck at `at` seconds: modes are (Hz, decay per s, weight).
    A hit on another face or edge rings a little differently: `detune` spreads the modes."""
    start = samples(at)
    for freq, decay, weight in modes:
        if rng and detune:
            freq *= 1 + rng.uniform(-detune, detune)
        phase = rng.uniform(0, TAU) if rng else 0.0
        length = min(len(out) - start, samples(9.2 / decay))  # down to 1e-4
        w = TAU * freq / RATE
        k = math.exp(-decay / RATE)
        e = amp * weight
        for j in range(max(0, length)):
            out[start + j] += e * math.sin(w * j + phase)
            e *= k


def burst(out, at, amp, seconds, rng, bright=0.6):
    """A contact: a few milliseconds of noise, high-passed by `bright` (0 dull, 1 bright)."""
    start = samples(at)
    prev = 0.0
    n = samples(seconds)
    for j in range(n):
        if start + j >= len(out):
            break
        x = rng.uniform(-1, 1)
        y = x - bright * prev
        prev = x
        out[start + j] += amp * y * (1 - j / n) ** 2


def mix_in(out, part, at, gain=1.0):
    start = samples(at)
    for j, v in enumerate(part):
        if start + j < len(out):
            out[start + j] += gain * v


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


# A small plastic die and the board it lands on.
DIE_MODES = [(2350, 95, 0.55), (3420, 120, 0.45), (4610, 150, 0.3), (5900, 190, 0.18)]
TABLE_MODES = [(190, 60, 0.5), (410, 80, 0.3)]
# A wooden piece: lower and duller than the die.
PIECE_MODES = [(1080, 70, 0.6), (1730, 85, 0.42), (2620, 110, 0.25), (3880, 150, 0.12)]


def dice(rng):
    out = [0.0] * samples(0.5)

    def hit(t, amp, table=1.0):
        ring(out, t, amp, DIE_MODES, rng, detune=0.05)
        ring(out, t, amp * table, TABLE_MODES, rng, detune=0.03)
        burst(out, t, amp * 0.9, 0.0025, rng, bright=0.8)

    # Thrown: it bounces, each bounce lower and sooner after the last.
    t, gap, amp = 0.0, 0.085, 1.0
    for _ in range(4):
        hit(t, amp, table=1.2)
        t += gap
        gap *= 0.72
        amp *= 0.72
    # Tumbling: a clatter of edges and corners, thinning out.
    while t < 0.36:
        hit(t, amp * rng.uniform(0.35, 0.8), table=0.4)
        t += rng.uniform(0.012, 0.03) * (1 + 2.5 * t)
        amp *= 0.96
    # Rocking onto its face: two soft knocks close together.
    hit(t + 0.01, 0.32, table=0.8)
    hit(t + 0.045, 0.22, table=0.8)
    return out


def player(rng):
    out = [0.0] * samples(0.12)
    ring(out, 0, 1.0, PIECE_MODES, rng)
    ring(out, 0, 0.8, [(165, 45, 1.0)], rng)      # the board under it
    burst(out, 0, 0.9, 0.0018, rng, bright=0.5)
    return out


def dismissal(rng):
    n = samples(0.42)
    out = [0.0] * n
    # The mover knocks the piece standing there; it lands once, then is swept off home.
    ring(out, 0, 1.0, [(f * 1.12, d * 0.8, w) for f, d, w in PIECE_MODES], rng)
    ring(out, 0, 0.7, [(150, 40, 1.0)], rng)
    burst(out, 0, 1.2, 0.003, rng, bright=0.7)
    ring(out, 0.06, 0.45, PIECE_MODES, rng, detune=0.04)
    burst(out, 0.06, 0.4, 0.002, rng, bright=0.5)
    # The sweep: noise through a resonant band that falls from 2.4 kHz to 260 Hz.
    y1 = y2 = 0.0
    for i in range(samples(0.04), n):
        t = (i - samples(0.04)) / RATE
        span = 0.36
        f = 2400 * (260 / 2400) ** min(1.0, t / span)
        r = 0.985
        c = 2 * r * math.cos(TAU * f / RATE)
        y = c * y1 - r * r * y2 + rng.uniform(-1, 1)
        y2, y1 = y1, y
        env = min(1.0, t / 0.05) * (1 - min(1.0, t / span)) ** 1.3
        out[i] += 0.009 * env * y
    return out


def bar(freq, seconds, rng):
    """A struck glockenspiel bar: partials at a bar's ratios, the high ones dying first."""
    out = [0.0] * samples(seconds)
    ring(out, 0, 1.0, [(freq, 7, 1.0), (freq * 2.756, 14, 0.38), (freq * 5.404, 26, 0.16),
                       (freq * 8.933, 40, 0.07)], rng)
    burst(out, 0, 0.25, 0.001, rng, bright=0.9)
    return out


def safe_house(rng):
    out = [0.0] * samples(0.5)
    mix_in(out, bar(1318.51, 0.5, rng), 0)            # E6
    mix_in(out, bar(1975.53, 0.43, rng), 0.07, 0.7)   # B6
    return out


def brass(freq, seconds, rng, vibrato=True):
    """An additive brass note: harmonics that grow brighter through the attack, a slight
    vibrato once it is held, and a short release."""
    n = samples(seconds)
    release = min(0.25, seconds * 0.4)
    harmonics = [h for h in range(1, 13) if freq * h < 9000]
    phases = [rng.uniform(0, TAU) for _ in harmonics]
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        attack = min(1.0, t / 0.035)
        bright = 0.25 + 0.75 * attack * (1 - 0.3 * min(1.0, t / 0.6))
        wobble = 0.004 * math.sin(TAU * 5.5 * t) * min(1.0, max(0.0, t - 0.15) / 0.2)
        phase += TAU * freq * (1 + (wobble if vibrato else 0)) / RATE
        v = 0.0
        for h, p in zip(harmonics, phases):
            v += math.sin(h * phase + p) * (bright ** (h - 1)) / h
        env = attack * min(1.0, (seconds - t) / release)
        out.append(v * env)
    return out


def win(rng):
    out = [0.0] * samples(1.05)
    # Ta-ta-ta-taaa: G4 C5 E5, then a held C major chord with G5 on top.
    for k, f in enumerate((392.0, 523.25, 659.25)):
        mix_in(out, brass(f, 0.12, rng, vibrato=False), k * 0.13)
    for f, gain in ((783.99, 1.0), (659.25, 0.6), (523.25, 0.55)):
        mix_in(out, brass(f, 0.64, rng), 0.39, gain)
    return out


def finish(raw):
    """Fade both ends, then bring the peak to -3 dBFS."""
    fade = samples(FADE)
    n = len(raw)
    faded = [v * min(1.0, i / fade, (n - 1 - i) / fade) for i, v in enumerate(raw)]
    top = max(abs(v) for v in faded) or 1.0
    return [max(-32767, min(32767, round(v / top * PEAK * 32767))) for v in faded]


def adpcm_block(x, c1, c2, delta):
    """Encodes one block from its first two samples; returns (squared error, nibbles)."""
    s1, s2 = x[1], x[0]
    err, nibbles = 0, []
    for v in x[2:]:
        p = s1 * c1 + s2 * c2
        pred = p // 256 if p >= 0 else -(-p // 256)  # the decoder divides as C does
        q = max(-8, min(7, round((v - pred) / delta)))
        new = max(-32768, min(32767, pred + q * delta))
        err += (v - new) ** 2
        nibbles.append(q & 15)
        delta = max(16, min(65535, delta * ADAPT[q & 15] // 256))
        s1, s2 = new, s1
    return err, nibbles


def adpcm_blocks(pcm, per_block):
    """Each block with the predictor and first step that follow the sound most closely: the
    two pairs whose plain prediction errs least, each from three first steps."""
    out = []
    for at in range(0, len(pcm), per_block):
        x = pcm[at:at + per_block]
        def open_error(c):
            return sum((x[i] - (x[i - 1] * c[0] + x[i - 2] * c[1]) / 256) ** 2
                       for i in range(2, len(x)))
        tried = []
        for k in sorted(range(len(COEFS)), key=lambda k: open_error(COEFS[k]))[:2]:
            c1, c2 = COEFS[k]
            first = abs(x[2] - (x[1] * c1 + x[0] * c2) // 256) if len(x) > 2 else 0
            for delta in {max(16, first // 2), max(16, first), max(16, first * 2)}:
                err, nibbles = adpcm_block(x, c1, c2, min(65535, delta))
                tried.append((err, k, min(65535, delta), nibbles))
        err, k, delta, nibbles = min(tried, key=lambda t: t[:3])
        data = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, len(nibbles), 2))
        out.append(struct.pack("<BHhh", k, delta, x[1], x[0]) + data)
    return out


def encode(pcm):
    """A mono MS ADPCM WAV file. The blocks are all of one size and SDL decodes only whole
    ones, so the sound is padded with silence to fill the last: a few samples, as the block
    size is chosen to fit the sound."""
    blocks = -(-len(pcm) // BLOCK_SAMPLES)
    per_block = -(-len(pcm) // blocks)
    per_block += per_block & 1  # two samples in the header, then whole bytes
    pcm = pcm + [0] * (blocks * per_block - len(pcm))
    align = 7 + (per_block - 2) // 2
    fmt = struct.pack("<HHIIHHHHH", 2, 1, RATE, RATE * align // per_block, align, 4,
                      4 + 4 * len(COEFS), per_block, len(COEFS))
    fmt += b"".join(struct.pack("<hh", c1, c2) for c1, c2 in COEFS)
    data = b"".join(adpcm_blocks(pcm, per_block))
    body = (b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt +
            b"fact" + struct.pack("<II", 4, len(pcm)) +
            b"data" + struct.pack("<I", len(data)) + data + b"\0" * (len(data) & 1))
    return b"RIFF" + struct.pack("<I", len(body)) + body


def encode_pcm(pcm):
    """A mono 16-bit PCM WAV file."""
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
        "button": button(), "dismissal": dismissal(rng), "dice": dice(rng), "win": win(rng),
        "safe_house": safe_house(rng), "player": player(rng),
    }


def main(argv):
    only_check = "--check" in argv[1:]
    stale = False
    total = 0
    for name, raw in build().items():
        data = (encode_pcm if name in PCM else encode)(finish(raw))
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
            with open(path + ".tmp", "wb") as f:  # a whole new file, or the old one stays
                f.write(data)
            os.replace(path + ".tmp", path)
            print("%-14s %6d bytes %4d ms" % (name + ".wav", len(data),
                                              round(len(raw) * 1000 / RATE)))
    if total > BUDGET:
        print("sounds take %d bytes, more than %d KB" % (total, BUDGET // 1024))
        return 1
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
