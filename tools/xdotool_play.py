#!/usr/bin/env python3
"""Plays a whole match in a real window with mouse clicks alone, under Xvfb, with xdotool.

The game is started on a virtual display; this script reads the match record the game
writes (to know whose turn it is and which pieces glow) and clicks where a person would:
the menu's player button, the dice, a glowing piece, and finally "Menu" on the
game-completed dialog. Screenshots of the way are saved with ImageMagick's import.
    python3 tools/xdotool_play.py [--players 2] [--seed 7] [--shots DIR]
Needs xvfb, xdotool and imagemagick (Debian packages).
"""
import argparse
import json
import os
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
W, H = 540, 960


def scene(name):
    with open(os.path.join(ROOT, "assets", "scenes", name + ".json")) as f:
        return json.load(f)["objects"]


def positions(objects):
    """World position of every object by path."""
    names, out = {}, {}
    for o in objects:
        path = (o["parent"] + "/" if o.get("parent") else "") + o["name"]
        pos = o.get("position") or (out[o["parent"]] if o.get("parent") else [0, 0, 0])
        out[path] = pos
        names[path] = o
    return out, names


def view(objects, pos):
    """The camera fit: the background fills the window's width or height."""
    bg = next(o for o in objects if o["name"] == "Background")
    w, h = next(c for c in bg["components"] if c["type"] == "Sprite")["size"]
    aspect, board = W / H, w / h
    ortho = h / 2 if aspect >= board else (board / aspect) * (h / 2)
    scale = H / (2 * ortho)
    cx, cy = pos["Main Camera"][:2]
    return lambda x, y: (round(W / 2 + (x - cx) * scale), round(H / 2 - (y - cy) * scale))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--players", type=int, default=2)
    ap.add_argument("--seed", type=int, default=7)
    ap.add_argument("--shots", default="")
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "default", "ludo"))
    ap.add_argument("--limit", type=float, default=1500, help="give up after this many seconds")
    a = ap.parse_args()

    # Xvfb picks a free display and writes its number once it takes connections.
    ready_r, ready_w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(ready_w), "-screen", "0", "%dx%dx24" % (W, H)],
                            pass_fds=(ready_w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(ready_w)
    with os.fdopen(ready_r) as ready:
        number = ready.readline().strip()
    if not number:
        xvfb.terminate()
        sys.exit("xdotool: Xvfb did not start")
    env = dict(os.environ, DISPLAY=":" + number, SDL_AUDIODRIVER="dummy")
    record = "/tmp/xdotool-play-%d.jsonl" % os.getpid()
    game = subprocess.Popen([a.binary, "--seed", str(a.seed), "--ads", "off", "--quiet",
                             "--window", "%dx%d" % (W, H), "--record", record], env=env)
    clicks, shots = 0, 0

    def click(xy):
        nonlocal clicks
        subprocess.run(["xdotool", "mousemove", str(xy[0]), str(xy[1]), "click", "1"], env=env,
                       check=True)
        clicks += 1

    def shoot(name):
        nonlocal shots
        if a.shots:
            os.makedirs(a.shots, exist_ok=True)
            subprocess.run(["import", "-window", "root", os.path.join(a.shots, name)], env=env)
            shots += 1

    def states():
        """The record's state lines so far; a line the game is still writing waits."""
        try:
            with open(record) as f:
                text = f.read()
        except FileNotFoundError:
            return [], [], 0
        lines = [json.loads(l) for l in text.split("\n")[:-1]]
        ops = [l["op"] for l in lines if "op" in l]
        return [l for l in lines if "op" in l and "steps" in l.get("state", {})], ops, len(lines)

    try:
        # The game's window, once it is on the screen: the menu is loaded before any click
        # in it is read.
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Ludo$"],
                       env=env, check=True, stdout=subprocess.DEVNULL, timeout=a.limit)
        menu = scene("Main Menu")
        mpos, _ = positions(menu)
        to_px = view(menu, mpos)
        shoot("xdotool-menu.png")
        click(to_px(*mpos["%d Players" % a.players][:2]))

        board = scene("Ludo")
        bpos, bobj = positions(board)
        to_px = view(board, bpos)
        controller = next(o for o in board if o["name"] == "Game Controller")
        fields = next(c for c in controller["components"] if c["type"] == "Script")["fields"]
        colours = {"RED": "red", "GREEN": "green", "BLUE": "blue", "YELLOW": "yellow"}

        def piece_xy(name, steps):
            colour, _, numeral = name.split(" ")
            key = colours[colour]
            if steps == 0:
                return bpos[fields["%sPlayer%s" % (key, numeral)]][:2]
            return bpos[fields["%sMovementBlocks" % key][steps - 1]][:2]

        start, last, finished = time.time(), None, False
        while time.time() - start < a.limit and game.poll() is None:
            time.sleep(0.3)  # how often the record is read; nothing waits on the game's speed
            seen, _, count = states()
            if not seen:
                continue
            st = seen[-1]["state"]
            if st["gameCompleted"]:
                shoot("xdotool-completed.png")
                dialog = bpos["Game Completed Dialog/Menu"][:2]
                click(to_px(*dialog))
                finished = True
                break
            key = (count, st["rollButton"], tuple(st["buttons"]))
            if key == last:
                continue
            if st["buttons"]:
                name = st["buttons"][0]
                click(to_px(*piece_xy(name, st["steps"][name])))
            elif st["rollButton"] and st["playerTurn"] != "NONE":
                spot = fields["%sDiceRollPos" % colours[st["playerTurn"]]]
                click(to_px(*bpos[spot][:2]))
                if clicks == 3:
                    shoot("xdotool-board.png")
            last = key
        # The game took the click on "Menu" and is still running.
        while finished and time.time() - start < a.limit and game.poll() is None:
            if "noGameCompleted" in states()[1]:
                break
            time.sleep(0.3)
        ok = finished and game.poll() is None and "noGameCompleted" in states()[1]
        print("xdotool: %s after %d clicks in %.0f s" %
              ("match played to the end" if ok else "did NOT finish", clicks, time.time() - start))
        return 0 if ok else 1
    finally:
        game.terminate()
        game.wait(timeout=10)
        xvfb.terminate()


if __name__ == "__main__":
    sys.exit(main())
