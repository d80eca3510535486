#!/usr/bin/env python3
"""Renders the README's screenshots with the real binary (offscreen, no display needed).

Each picture is a moment of a seeded autoplay match: a first run records the match, the
moments are picked from its record, and a second run renders each of them.
    python3 tools/docs_screenshots.py [build/default/ludo]
"""
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LUDO = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "default", "ludo")
DOCS = os.path.join(ROOT, "docs")
ENV = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
           LUDO_SOFTWARE_RENDER="1")


def shot(name, players, seed, at, extra=()):
    out = os.path.join(DOCS, name)
    args = [LUDO, "--quiet", "--ads", "off", "--seed", str(seed),
            "--screenshot", out, "--at", "%.17g" % at] + list(extra)
    if players:  # the menu's pictures have nobody choosing, and so no autoplay
        args += ["--autoplay", "--players", str(players)]
    subprocess.run(args, check=True, env=ENV, stdout=subprocess.DEVNULL)
    print("wrote", os.path.relpath(out, ROOT), "at", round(at, 2), "s")


def record(players, seed, until=100000):
    path = tempfile.mktemp(suffix=".jsonl")
    subprocess.run([LUDO, "--autoplay", "--quiet", "--ads", "off", "--seed", str(seed),
                    "--players", str(players), "--screenshot", os.devnull + ".png",
                    "--at", str(until), "--record", path], check=True, env=ENV,
                   stdout=subprocess.DEVNULL)
    lines = [json.loads(l) for l in open(path)][1:]
    os.unlink(path)
    return [l for l in lines if "op" in l]


def main():
    os.makedirs(DOCS, exist_ok=True)
    shot("menu.png", 0, 1, 0.5)
    for n in (2, 3, 4):
        # The board as it starts, before the first roll.
        start = next(l for l in record(n, 3, 1) if l["op"] == "start")
        shot("board-%d.png" % n, n, 3, start["t"])

    seed = 3
    ops = record(4, seed)
    six = next(l for l in ops if l["op"] == "PlayersNotInitialized"
               and l["state"]["dice"] == 6 and len(l["state"]["borders"]) >= 2)
    shot("six.png", 4, seed, six["t"])

    prev = None
    for l in ops:
        if prev and l["op"] == "InitializeDice" and any(
                v == 0 and prev["state"]["steps"][k] > 0 for k, v in l["state"]["steps"].items()):
            shot("capture-before.png", 4, seed, l["t"] - 0.35)
            shot("capture.png", 4, seed, l["t"] + 0.05)
            # The frame the capture lands: the mover on top of the piece it sends home.
            shot("capture-landing.png", 4, seed, l["t"])
            break
        prev = l

    walk = next(l for i, l in enumerate(ops) if l["op"].endswith("_UI")
                and ops[i - 1]["state"]["dice"] == 6 and
                max(ops[i - 1]["state"]["steps"].values()) > 0)
    for k in range(4):
        shot("walk-%d.png" % (k + 1), 4, seed, walk["t"] + 0.25 + k * 0.45)

    # A colour finishing: the burst over its win screen, 0.4 s in.
    win = next(l for l in ops if l["state"].get("winScreens"))
    shot("look-finish-360x640.png", 4, seed, win["t"] + 0.4, ["--window", "360x640"])

    done = next(l for l in ops if l["op"] == "GameCompletedRoutine")
    shot("game-completed.png", 4, seed, done["t"] + 0.05)
    shot("exit-dialog.png", 4, seed, 30, ["--press", "Exit Button"])
    look_shots(ops, seed, done)
    control_shots(seed)
    fan_shot()


def control_shots(seed):
    """How to play, on the board at two phone sizes and over the menu, and the board muted."""
    for w, h in ((360, 640), (540, 960)):
        shot("help-%dx%d.png" % (w, h), 4, seed, 30,
             ["--window", "%dx%d" % (w, h), "--press", "Help Button"])
    shot("help-menu.png", 0, 1, 0.5, ["--press", "How To Play"])
    shot("muted.png", 4, seed, 30, ["--press", "Sound Button"])


def fan_shot():
    """Two yellow pieces fanned on their starting star on a small phone: numerals and star."""
    entry = {"RED": 1, "BLUE": 14, "GREEN": 27, "YELLOW": 40}
    seed = 1
    for l in record(4, seed):
        on = {}
        for piece, steps in l["state"].get("steps", {}).items():
            if 1 <= steps <= 51:
                on.setdefault((entry[piece.split()[0]] + steps - 1) % 52, []).append(piece)
        if l["op"] == "InitializeDice" and any(len(p) > 1 and t in entry.values()
                                               for t, p in on.items()):
            shot("look-fan-360x640.png", 4, seed, l["t"], ["--window", "360x640"])
            return


def look_shots(ops, seed, done):
    """The board's look at three phone sizes: a shared square, a tumbling dice, a side that
    cannot move, and the winner's dialog; and the high-contrast board."""
    def shared(l):
        names = [v for k, v in l["state"]["recorded"].items()
                 if v.startswith("Track") and 0 < l["state"]["steps"][k]]
        return len(names) != len(set(names))
    stacked = next(l for l in ops if l["op"] == "InitializeDice" and shared(l))
    roll = next(l for l in ops if l["op"] == "DiceRoll" and l["t"] > 20)
    stuck = next(l for i, l in enumerate(ops) if l["op"] == "PlayersNotInitialized" and
                 not l["state"]["borders"] and l["t"] > 10)
    for w, h in ((360, 640), (540, 960), (1080, 1920)):
        size = ["--window", "%dx%d" % (w, h)]
        shot("look-stacked-%dx%d.png" % (w, h), 4, seed, stacked["t"], size)
        # Mid-tumble: the frame of the roll, its tumble drawn a quarter second on.
        shot("look-tumble-%dx%d.png" % (w, h), 4, seed, roll["t"] + 0.25, size)
        shot("look-cannot-move-%dx%d.png" % (w, h), 4, seed, stuck["t"], size)
        shot("look-winner-%dx%d.png" % (w, h), 4, seed, done["t"] + 0.05, size)
    # The high-contrast theme on the smallest phone.
    shot("look-high-contrast-360x640.png", 4, seed, stacked["t"],
         ["--window", "360x640", "--high-contrast"])


if __name__ == "__main__":
    main()
