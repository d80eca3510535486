#!/usr/bin/env python3
"""Writes the two scene files of the game:

    assets/scenes/Ludo.json       the board, pieces, dice, dialogs of a match
    assets/scenes/Main Menu.json  the title screen

Everything is derived from the description right below. After writing, the files are read
back and checked (paths, movement routes, names, fields, layout). With --check nothing is
written: the script exits 1 when a committed scene is stale or fails a check.

Standard library only:  python3 tools/gen_board.py [--check]
"""

import json
import math
import os
import re
import sys

# ---------------------------------------------------------------------------------------
# The board, in one place.
# Grid cells are (row, col); row 0 is the top row, col 0 the left column.
# ---------------------------------------------------------------------------------------
CELL = 38            # world units per grid cell
GRID = 15            # the board is GRID x GRID cells, centred on the world origin
BASE_CELLS = 6       # each corner base is BASE_CELLS x BASE_CELLS
ROUTE_LENGTH = 57    # entry square + 50 track squares + 5 home squares + house
STAR_AHEAD = 8       # a safe "Star" square sits this many squares after each entry

# The 52 track squares clockwise, as runs: (first cell, step, count). Index 0 is (6, 0).
TRACK_RUNS = [
    ((6, 0), (0, 1), 6),    # 0-5    row 6, cols 0..5
    ((5, 6), (-1, 0), 6),   # 6-11   col 6, rows 5..0
    ((0, 7), (0, 1), 1),    # 12
    ((0, 8), (1, 0), 6),    # 13-18  col 8, rows 0..5
    ((6, 9), (0, 1), 6),    # 19-24  row 6, cols 9..14
    ((7, 14), (1, 0), 1),   # 25
    ((8, 14), (0, -1), 6),  # 26-31  row 8, cols 14..9
    ((9, 8), (1, 0), 6),    # 32-37  col 8, rows 9..14
    ((14, 7), (0, -1), 1),  # 38
    ((14, 6), (-1, 0), 6),  # 39-44  col 6, rows 14..9
    ((8, 5), (0, -1), 6),   # 45-50  row 8, cols 5..0
    ((7, 0), (-1, 0), 1),   # 51
]

# The house area is the centre 3x3 square; each colour owns the triangle on one side.
CENTRE_CORNERS = {"tl": (-1.5, 1.5), "tr": (1.5, 1.5), "br": (1.5, -1.5), "bl": (-1.5, -1.5)}

COLOURS = [
    # key, display name, colour, symbol on the token, symbol colour, base top-left cell,
    # entry track index, first home-column cell and its step, centre triangle corners,
    # which side of the board its dice spot is on (+1 above, -1 below)
    dict(key="red", name="Red", hex="#e53935", symbol="circle", ink="#ffffff",
         base=(0, 0), entry=1, home=((7, 1), (0, 1)), tri=("tl", "bl"), dice_side=+1),
    dict(key="blue", name="Blue", hex="#1e88e5", symbol="square", ink="#ffffff",
         base=(0, 9), entry=14, home=((1, 7), (1, 0)), tri=("tl", "tr"), dice_side=+1),
    dict(key="green", name="Green", hex="#43a047", symbol="triangle", ink="#ffffff",
         base=(9, 9), entry=27, home=((7, 13), (0, -1)), tri=("tr", "br"), dice_side=-1),
    dict(key="yellow", name="Yellow", hex="#fdd835", symbol="diamond", ink="#ffffff",
         base=(9, 0), entry=40, home=((13, 7), (-1, 0)), tri=("bl", "br"), dice_side=-1),
]
ROMAN = ["I", "II", "III", "IV"]

# Look and layout.
TRACK_FILL = "#ffffff"
TRACK_LINE = "#9e9e9e"
BOARD_FILL = "#ffffff"
BACKDROP = "#2e4a3e"         # the background panel behind the board
CAMERA_CLEAR = "#20302a"
HOUSE_BOX = 0.7              # house trigger, in cells
TOKEN_SIZE = 30
BORDER_SIZE = 48             # highlight ring around a piece that can move
BORDER_COLOUR = "#d500f9"      # magenta: unlike any of the four colours, clear on white and on each
PIECE_RADIUS = 2             # the piece's trigger body
# Block triggers leave a hair of gap between neighbouring squares, so that a piece cutting
# close past a square's corner on its way out of the base never grazes it.
BLOCK_TRIGGER = CELL - 4
START_SPOT = 44
START_SPACING = 2            # start spots sit +-1 cell from the base centre (2 cells apart)
BASE_INNER = 4               # white inner area of a base, in cells
DIE_SIZE = 56
DIE_BUTTON = 64
DICE_GAP = 50                # dice spot centre, distance from the board edge
EXIT_Y = 415
BANNER = 90                  # empty band at the bottom of the screen, for the ad banner
BACKGROUND = (600, 930)      # board scene background, centred on the origin
MENU_BACKGROUND = (600, 1000)

# Draw order.
Z_BACKGROUND, Z_BOARD, Z_TRACK, Z_MARK, Z_FRAME, Z_BASE, Z_BASE_INNER, Z_SPOT = 0, 1, 2, 3, 4, 5, 6, 7
Z_BORDER, Z_TOKEN, Z_PIECE_BUTTON = 9, 10, 20
Z_DIE, Z_FACE, Z_RANK = 30, 31, 30
Z_WIN = 50
# Modal layers. The exit dialog's cover lies over the board but under EXIT (pressing it
# again must still work), and its own buttons lie above EXIT, so Escape reaches "No". The
# game-completed dialog covers everything, the exit dialog and EXIT included.
Z_EXIT_DIALOG, Z_EXIT, Z_EXIT_PANEL = 60, 70, 80
Z_DIALOG = 100
DIALOG_KEY_DELAY = 1         # seconds a dialog shows before it takes a key
# "How to play" lies over everything, dialogs included; a tap anywhere on it closes it.
Z_HELP = 120

SOUND_FIELDS = {
    "buttonAudioClip": "button", "dismissalAudioClip": "dismissal", "diceAudioClip": "dice",
    "winAudioClip": "win", "safeHouseAudioClip": "safe_house", "playerAudioClip": "player",
}

CONTROLLER = "Game Controller"
HALF = GRID * CELL / 2

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENE_DIR = os.path.join(ROOT, "assets", "scenes")
SOUND_DIR = os.path.join(ROOT, "assets", "sounds")


# ---------------------------------------------------------------------------------------
# Helpers
# ---------------------------------------------------------------------------------------
def num(v):
    """Whole numbers as ints so the files stay tidy; others rounded to 0.01."""
    r = round(v, 2)
    return int(r) if r == int(r) else r


def cell_xy(row, col):
    return (num((col - (GRID - 1) / 2) * CELL), num(((GRID - 1) / 2 - row) * CELL))


def tint(hex_colour, amount):
    """Mixes a colour towards white by `amount` (0..1)."""
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))
    mix = [round(c + (255 - c) * amount) for c in (r, g, b)]
    return "#%02x%02x%02x" % tuple(mix)


def shade(hex_colour, amount):
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))
    return "#%02x%02x%02x" % tuple(round(c * (1 - amount)) for c in (r, g, b))


def track_cells():
    cells = []
    for (r, c), (dr, dc), n in TRACK_RUNS:
        cells += [(r + dr * i, c + dc * i) for i in range(n)]
    return cells


def star_indices():
    entries = [c["entry"] for c in COLOURS]
    return set(entries) | {(e + STAR_AHEAD) % len(track_cells()) for e in entries}


def base_centre(colour):
    r, c = colour["base"]
    mid = (BASE_CELLS - 1) / 2
    x, y = cell_xy(r + mid, c + mid)
    return x, y


def start_spots(colour):
    bx, by = base_centre(colour)
    d = START_SPACING * CELL / 2
    return [(num(bx + sx * d), num(by + sy * d)) for sy in (1, -1) for sx in (-1, 1)]


def triangle_points(colour):
    pts = [CENTRE_CORNERS[k] for k in colour["tri"]] + [(0, 0)]
    return [[num(x * CELL), num(y * CELL)] for x, y in pts]


def dice_spot(colour):
    x, _ = base_centre(colour)
    return (x, num(colour["dice_side"] * (HALF + DICE_GAP)))


class Scene:
    def __init__(self):
        self.objects = []
        self.paths = set()

    def add(self, name, position, components=(), parent=None, tag="Untagged", active=True):
        path = name if parent is None else parent + "/" + name
        assert path not in self.paths, "duplicate path " + path
        self.paths.add(path)
        obj = {"name": name, "tag": tag, "active": active}
        if parent is not None:
            obj["parent"] = parent
        x, y = position[0], position[1]
        z = position[2] if len(position) > 2 else 0
        obj["position"] = [num(x), num(y), num(z)]
        obj["components"] = list(components)
        self.objects.append(obj)
        return path

    def data(self):
        return {"objects": self.objects}


def sprite(shape, size, order, **props):
    d = {"type": "Sprite", "shape": shape, "size": [num(s) for s in size]}
    d.update(props)
    d["order"] = order
    return d


def text(value, size, order, **props):
    d = {"type": "Text", "text": value, "size": size}
    d.update(props)
    d["order"] = order
    return d


def button(size, target, operation, order, interactable=True, enabled=True, key=None):
    d = {"type": "Button", "size": list(size), "target": target, "operation": operation,
         "interactable": interactable, "enabled": enabled, "order": order}
    if key:
        d["key"] = key  # keyboard shortcut(s), comma separated
    return d


def script(cls, fields=None):
    return {"type": "Script", "class": cls, "fields": fields or {}}


def add_text_button(scene, name, pos, size, label, colour, target, operation, order,
                    parent=None, text_size=26, ink="#ffffff", key=None):
    return scene.add(name, pos, [
        sprite("rect", size, order, color=colour, color2=shade(colour, 0.35), radius=14),
        text(label, text_size, order + 1, color=ink, bold=True),
        button(size, target, operation, order, key=key),
    ], parent=parent)


def add_common(scene, background_size, background_y=0):
    scene.add("Main Camera", (0, 0, -10), [
        {"type": "Camera", "size": 500, "main": True, "background": CAMERA_CLEAR},
        script("ResizeCamera", {"targetSize": "Background"}),
    ])
    scene.add("Background", (0, background_y), [
        sprite("rect", background_size, Z_BACKGROUND, color=BACKDROP, radius=24),
    ])
    scene.add("Sound Manager", (0, 0), [script("SoundManagerScript", dict(SOUND_FIELDS))])


# ---------------------------------------------------------------------------------------
# The board scene
# ---------------------------------------------------------------------------------------
def build_board():
    s = Scene()
    add_common(s, BACKGROUND)
    s.add("Board", (0, 0), [sprite("rect", (GRID * CELL, GRID * CELL), Z_BOARD,
                                   color=BOARD_FILL, color2="#5d6d66", radius=6)])

    track = track_cells()
    stars = star_indices()
    entry_of = {c["entry"]: c for c in COLOURS}
    track_paths = []
    for i, (r, c) in enumerate(track):
        x, y = cell_xy(r, c)
        owner = entry_of.get(i)
        fill = owner["hex"] if owner else TRACK_FILL
        line = shade(owner["hex"], 0.3) if owner else TRACK_LINE
        cell = s.add("Cell %02d-%02d" % (r, c), (x, y),
                     [sprite("rect", (CELL, CELL), Z_TRACK, color=fill, color2=line)],
                     parent="Board")
        block = [{"type": "BoxTrigger", "size": [BLOCK_TRIGGER, BLOCK_TRIGGER], "body": False}]
        if i in stars:
            star_ink = "#ffffff" if owner else "#b0bec5"
            block.insert(0, sprite("star", (CELL * 0.7, CELL * 0.7), Z_MARK, color=star_ink))
        name = "Star" if i in stars else "Track %d" % i
        track_paths.append(s.add(name, (x, y), block, parent=cell, tag="blocks"))

    s.add("Centre", (0, 0), [], parent="Board")
    routes = {}
    for col in COLOURS:
        (hr, hc), (dr, dc) = col["home"]
        home = []
        for k in range(5):
            r, c = hr + dr * k, hc + dc * k
            x, y = cell_xy(r, c)
            cell = s.add("Cell %02d-%02d" % (r, c), (x, y),
                         [sprite("rect", (CELL, CELL), Z_TRACK, color=col["hex"],
                                 color2=shade(col["hex"], 0.3))], parent="Board")
            home.append(s.add("%s Safe House %d" % (col["name"], k + 1), (x, y),
                              [{"type": "BoxTrigger", "size": [BLOCK_TRIGGER, BLOCK_TRIGGER],
                                "body": False}],
                              parent=cell, tag="blocks"))
        pts = triangle_points(col)
        s.add("%s Triangle" % col["name"], (0, 0),
              [sprite("triangle", (3 * CELL, 3 * CELL), Z_MARK, color=col["hex"],
                      points=pts)], parent="Board/Centre")
        cx = num(sum(p[0] for p in pts) / 3)
        cy = num(sum(p[1] for p in pts) / 3)
        box = num(HOUSE_BOX * CELL)
        house = s.add("%s House" % col["name"], (cx, cy),
                      [{"type": "BoxTrigger", "size": [box, box], "body": False}],
                      parent="Board/Centre", tag="blocks")
        n = len(track)
        route = [track_paths[(col["entry"] + k) % n] for k in range(ROUTE_LENGTH - 6)]
        routes[col["key"]] = route + home + [house]

    # Turn frames and bases.
    base_size = BASE_CELLS * CELL
    for col in COLOURS:
        bx, by = base_centre(col)
        s.add("Frame %s" % col["name"], (bx, by),
              [sprite("glow", (base_size + 16, base_size + 16), Z_FRAME, color=col["hex"],
                      width=10)])
    for col in COLOURS:
        bx, by = base_centre(col)
        base = s.add("%s Base" % col["name"], (bx, by),
                     [sprite("rect", (base_size, base_size), Z_BASE, color=col["hex"],
                             color2=shade(col["hex"], 0.3), radius=18)], parent="Board")
        s.add("Inner", (bx, by), [sprite("rect", (BASE_INNER * CELL, BASE_INNER * CELL),
                                         Z_BASE_INNER, color="#ffffff", radius=12)],
              parent=base)
        for k, (x, y) in enumerate(start_spots(col)):
            s.add("Start %d" % (k + 1), (x, y),
                  [sprite("circle", (START_SPOT, START_SPOT), Z_SPOT,
                          color=tint(col["hex"], 0.55), color2=col["hex"])], parent=base)

    # Pieces.
    pieces = {}
    for col in COLOURS:
        for k, (x, y) in enumerate(start_spots(col)):
            roman = ROMAN[k]
            name = "%s Player %s" % (col["name"], roman)
            op = "%sPlayer%s_UI" % (col["key"], roman)
            piece = s.add(name, (x, y), [
                sprite("token", (TOKEN_SIZE, TOKEN_SIZE), Z_TOKEN, color=col["hex"],
                       color2=col["ink"], symbol=col["symbol"], label=str(k + 1)),
                {"type": "CircleTrigger", "radius": PIECE_RADIUS, "body": True},
                button((50, 50), CONTROLLER, op, Z_PIECE_BUTTON, interactable=False,
                       key=str(k + 1)),
                script("%sPlayer%s_Script" % (col["name"], roman)),
            ], tag="Player")
            border = s.add("Border", (x, y),
                           [sprite("ring", (BORDER_SIZE, BORDER_SIZE), Z_BORDER,
                                   color=BORDER_COLOUR, width=6)], parent=piece)
            pieces[(col["key"], roman)] = (piece, border, [x, y, 0])

    # Dice, dice spots and rank labels.
    spots = {}
    for col in COLOURS:
        x, y = dice_spot(col)
        spots[col["key"]] = s.add("%s Dice Spot" % col["name"], (x, y))
    dx, dy = dice_spot(COLOURS[0])
    dice = s.add("Dice", (dx, dy), [
        sprite("die", (DIE_SIZE, DIE_SIZE), Z_DIE, color="#ffffff", color2="#263238", pips=0),
        button((DIE_BUTTON, DIE_BUTTON), CONTROLLER, "DiceRoll", Z_DIE, key="space,return"),
    ])
    faces = []
    for k in range(1, 7):
        faces.append(s.add("Face %d" % k, (dx, dy),
                           [sprite("die", (DIE_SIZE, DIE_SIZE), Z_FACE, color="#ffffff",
                                   color2="#263238", pips=k)], parent=dice, active=False))
    ranks = {}
    for col in COLOURS:
        x, y = dice_spot(col)
        lx = x - math.copysign(100, x)  # beside the dice, towards the middle, clear of it
        ranks[col["key"]] = s.add("%s Rank" % col["name"], (lx, y),
                                  [text(col["name"].upper(), 24, Z_RANK, color=col["hex"],
                                        bold=True)])

    # Win screens over the bases.
    screens = {}
    for col in COLOURS:
        bx, by = base_centre(col)
        win = s.add("%s Win" % col["name"], (bx, by),
                    [sprite("panel", (base_size, base_size), Z_WIN, color="#ffffffe8",
                            radius=18)], active=False)
        s.add("Star", (bx, by + 22), [sprite("star", (96, 96), Z_WIN + 1, color="#ffc400",
                                             color2="#ff8f00")], parent=win)
        s.add("Label", (bx, by - 62), [text("FINISHED!", 30, Z_WIN + 2, color=shade(
            col["hex"], 0.35), bold=True)], parent=win)
        screens[col["key"]] = win

    add_text_button(s, "Exit Button", (0, EXIT_Y), (120, 48), "EXIT", "#455a64",
                    CONTROLLER, "ExitMethod", Z_EXIT, text_size=24, key="escape")
    # Beside EXIT, and like it above the exit dialog's cover: how to play, and the sound.
    add_text_button(s, "Help Button", (-110, EXIT_Y), (60, 48), "?", "#455a64", "Help",
                    "showHelp", Z_EXIT, text_size=30, key="h")
    add_sound_button(s, (110, EXIT_Y), (60, 48), Z_EXIT)

    dialogs = add_dialogs(s)

    # The controller and its wiring.
    f = {}
    for key in ("red", "green", "blue", "yellow"):
        f["frame" + key.capitalize()] = "Frame " + key.capitalize()
    order = ["red", "green", "blue", "yellow"]
    for key in order:
        for r in ROMAN:
            f["%sPlayer%s_Border" % (key, r)] = pieces[(key, r)][1]
    for key in order:
        for r in ROMAN:
            f["%sPlayer%s_Pos" % (key, r)] = pieces[(key, r)][2]
    for key in order:
        for r in ROMAN:
            f["%sPlayer%s_Button" % (key.capitalize(), r)] = pieces[(key, r)][0]
    for key in ("blue", "green", "red", "yellow"):
        f[key + "Screen"] = screens[key]
    for key in ("blue", "green", "red", "yellow"):
        f[key + "RankText"] = ranks[key]
    f["diceRoll"] = dice
    f["DiceRollButton"] = dice
    for key in order:
        f[key + "DiceRollPos"] = spots[key]
    for key in order:
        for r in ROMAN:
            f["%sPlayer%s" % (key, r)] = pieces[(key, r)][0]
    for k in range(6):
        f["dice%d_Roll_Animation" % (k + 1)] = faces[k]
    for key in ("red", "green", "yellow", "blue"):
        f[key + "MovementBlocks"] = routes[key]
    f["confirmScreen"] = dialogs["Exit Dialog"]
    f["gameCompletedScreen"] = dialogs["Game Completed Dialog"]
    s.add(CONTROLLER, (0, 0), [script("GameScript", f)])
    add_board_look(s, dice, dialogs["Game Completed Dialog"], screens)
    add_help_card(s)
    return s.data()


def add_sound_button(s, pos, size, order):
    """The speaker: mutes and unmutes every sound; it shows the icon for the state."""
    path = s.add("Sound Button", pos, [
        sprite("rect", size, order, color="#455a64", color2=shade("#455a64", 0.35), radius=14),
        button(size, "Sound Button", "toggleMute", order, key="m"),
        script("MuteButton", {"soundOn": "Sound Button/On", "soundOff": "Sound Button/Off"})])
    icon = (min(size) * 0.7, min(size) * 0.7)
    s.add("On", pos, [sprite("speaker", icon, order + 1, color="#ffffff")], parent=path)
    s.add("Off", pos, [sprite("speaker", icon, order + 1, color="#ffffff", symbol="muted")],
          parent=path, active=False)
    return path


HELP_INK, HELP_TEXT = "#263238", "#37474f"


def help_rows(z):
    """The card's rows: the pieces of each illustration (shape, offset, size, props) and two
    lines of text. The rules as this game plays them."""
    by_key = {c["key"]: c for c in COLOURS}

    def token(key, dx=0, dy=0, size=34, label=None):
        c = by_key[key]
        props = dict(color=c["hex"], color2=c["ink"], symbol=c["symbol"])
        if label:
            props["label"] = label
        return ("token", (dx, dy), (size, size), z + 4, props)

    def die(pips, dx=0, dy=0):
        return ("die", (dx, dy), (44, 44), z + 3, dict(color="#ffffff", color2=HELP_INK, pips=pips))

    house = []
    for col in COLOURS:
        pts = [[num(x * 16 / 1.5), num(y * 16 / 1.5)] for x, y in
               [CENTRE_CORNERS[k] for k in col["tri"]] + [(0, 0)]]
        house.append(("triangle", (24, 0), (32, 32), z + 3, dict(color=col["hex"], points=pts)))
    return [
        ([die(6, -26), token("red", 26, 0)],
         ("A 6 brings a piece out", "of its base onto the track.")),
        ([die(2, -26)] + house,
         ("A piece enters the house", "only with the exact roll.")),
        ([("rect", (0, 0), (44, 44), z + 2, dict(color="#ffffff", color2=TRACK_LINE)),
          ("star", (0, 0), (30, 30), z + 3, dict(color="#b0bec5")),
          token("green", -30, 0, 28), token("blue", 30, 0, 28)],
         ("Stars are safe for everyone:", "nobody is captured there.")),
        ([token("green", 10, -6), token("red", -8, 6)],
         ("Land on opponents to send", "them back to their base.")),
        ([("ring", (0, 0), (62, 62), z + 2, dict(color="#ffd54f", width=5)), die(6)],
         ("A 6, a capture or a piece", "home: roll again.")),
        ([token("yellow", -24, 0), token("red", 14, 10, 24), token("blue", 30, -10, 24)],
         ("With three players,", "YELLOW starts.")),
    ]


def add_help_card(s):
    """'How to play': a card over everything, shown by the HelpCard script. A tap anywhere on
    it, Escape or H closes it."""
    z = Z_HELP
    holder = s.add("Help", (0, 0), [script("HelpCard", {"card": "Help/Card"})])
    card = s.add("Card", (0, 0), [], parent=holder, active=False)
    cover = (1800, 3000)
    s.add("Shade", (0, 0), [
        sprite("rect", cover, z, color="#000000b0"),
        {"type": "Cover", "size": list(cover), "order": z},
        button(cover, "Help", "hideHelp", z + 10, key="escape,h")], parent=card)
    top, step = 310, 110
    s.add("Panel", (0, 40), [sprite("panel", (540, 800), z + 1, color="#fafafa", radius=24)],
          parent=card)
    s.add("Title", (0, 392), [text("How to play", 38, z + 2, color=HELP_INK, bold=True)],
          parent=card)
    for k, (pieces, lines) in enumerate(help_rows(z)):
        y = top - k * step
        row = s.add("Rule %d" % (k + 1), (-190, y), [], parent=card)
        for i, (shape, (dx, dy), size, order, props) in enumerate(pieces):
            s.add("Piece %d" % (i + 1), (-190 + dx, y + dy),
                  [sprite(shape, size, order, **props)], parent=row)
        for i, line in enumerate(lines):
            s.add("Line %d" % (i + 1), (-125, y + 14 - 28 * i),
                  [text(line, 21, z + 2, color=HELP_TEXT, align="left")],
                  parent=row)
    s.add("Close Hint", (0, -322), [text("Tap anywhere, Esc or H to close", 18, z + 2,
                                         color="#78909c")], parent=card)
    return holder


# The game-completed dialog is taller: the finishing order sits between its message and
# its buttons with room on both sides.
PANEL_HEIGHTS = {"Exit Dialog": 260, "Game Completed Dialog": 390}


def add_dialogs(s):
    """The two dialogs, each modal by a cover on its dim layer (see the Z_ constants). Each
    answer has its own key, shown on its button; the roll keys answer neither, and neither
    takes a key in its first second, when a key was meant for the board."""
    bw, bh = BACKGROUND
    dialogs = {}
    for name, message, buttons, z_cover, z_panel in [
            ("Exit Dialog", "Leave this match?",
             [("Yes", "yesMethod", "#e53935", 170, "y", "Y"),
              ("No", "noMethod", "#546e7a", 170, "n,escape", "N")], Z_EXIT_DIALOG, Z_EXIT_PANEL),
            ("Game Completed Dialog", "Game completed!",
             [("Play again", "yesGameCompleted", "#43a047", 215, "p", "P"),
              ("Menu", "noGameCompleted", "#546e7a", 215, "escape", "Esc")],
             Z_DIALOG, Z_DIALOG + 1)]:
        d = s.add(name, (0, 0), [], active=False)
        s.add("Dim", (0, 0), [sprite("rect", (bw * 3, bh * 3), z_cover, color="#000000a0"),
                              {"type": "Cover", "size": [bw * 3, bh * 3], "order": z_cover,
                               "keyDelay": DIALOG_KEY_DELAY}],
              parent=d)
        high = PANEL_HEIGHTS[name]
        s.add("Panel", (0, 0), [sprite("panel", (490, high), z_panel, color="#fafafa",
                                       radius=20)], parent=d)
        s.add("Message", (0, high / 2 - 80), [text(message, 32, z_panel + 1, color="#263238",
                                                   bold=True)], parent=d)
        for k, (label, op, colour, w, key, cap) in enumerate(buttons):
            x = (-1 if k == 0 else 1) * (w / 2 + 15)
            add_key_button(s, label, (x, 75 - high / 2), (w, 64), label, colour, CONTROLLER, op,
                           z_panel + 2, d, key, cap)
        dialogs[name] = d
    return dialogs


def add_key_button(scene, name, pos, size, label, colour, target, operation, order, parent,
                   key, cap, text_size=26):
    """A text button with its key shown on a key cap at its left end."""
    path = scene.add(name, pos, [
        sprite("rect", size, order, color=colour, color2=shade(colour, 0.35), radius=14),
        button(size, target, operation, order, key=key),
    ], parent=parent)
    x, y = pos
    cap_w = 30 if len(cap) == 1 else 46
    cap_x = x - size[0] / 2 + 10 + cap_w / 2
    scene.add("Key", (cap_x, y), [
        sprite("rect", (cap_w, 30), order + 1, color="#ffffff", color2=shade(colour, 0.5),
               radius=6),
        text(cap, 17 if len(cap) == 1 else 15, order + 2, color=shade(colour, 0.45),
             bold=True)], parent=path)
    label_x = (cap_x + cap_w / 2 + x + size[0] / 2) / 2
    scene.add("Label", (label_x, y), [text(label, text_size, order + 1, color="#ffffff",
                                          bold=True)], parent=path)
    return path


# ---------------------------------------------------------------------------------------
# The board's look: objects only the BoardLook script draws with (the tumbling die, the
# last roll, the "cannot move" note, ranks, house counts and the finishing order).
# ---------------------------------------------------------------------------------------
def add_board_look(s, dice, completed, screens):
    dx, dy = dice_spot(COLOURS[0])
    tumble = s.add("Tumble", (dx, dy), [
        sprite("die", (DIE_SIZE, DIE_SIZE), Z_FACE + 1, color="#ffffff", color2="#263238",
               pips=1)], parent=dice, active=False)
    invite = s.add("Invite", (dx, dy), [
        sprite("ring", (DIE_SIZE + 18, DIE_SIZE + 18), Z_DIE - 1, color="#ffd54f", width=5)],
        parent=dice, active=False)
    last = s.add("Last Roll", (0, 0), [
        sprite("die", (34, 34), Z_DIE, color="#eceff1", color2="#37474f", pips=1)],
        active=False)
    note = s.add("Turn Note", (0, 0), [
        sprite("rect", (230, 30), Z_RANK, color="#263238e0", radius=15),
        text("", 18, Z_RANK + 1, color="#ffffff", bold=True)], active=False)
    places, counts = [], []
    for col in table_colours():
        bx, by = base_centre(col)
        places.append(s.add("Place", (bx, by + 20), [
            text("", 30, Z_WIN + 3, color="#5d4400", bold=True)], parent=screens[col["key"]]))
        rx, ry = dice_spot(col)
        lx = rx - math.copysign(100, rx)
        counts.append(s.add("%s House Count" % col["name"], (lx, ry - 24), [
            text("", 15, Z_RANK, color=tint(col["hex"], 0.35), bold=True)]))
    # A burst of sparks over each win screen's star when its colour finishes.
    bursts = []
    for col in table_colours():
        bx, by = base_centre(col)
        burst = s.add("Burst", (bx, by + 22), [], parent=screens[col["key"]], active=False)
        sparks = ("#ffc400", "#ff7043", col["hex"], "#ffab00")
        for k in range(BURST_SPARKS):
            shape = "star" if k % 2 == 0 else "circle"
            s.add("Spark %d" % (k + 1), (bx, by + 22), [
                sprite(shape, (24, 24) if shape == "star" else (13, 13), Z_WIN + 4,
                       color=sparks[k % len(sparks)])], parent=burst)
        bursts.append(burst)
    lines = [s.add("Standings %d" % (k + 1), (0, y), [
        text("", 20, Z_DIALOG + 2, color="#37474f", bold=True)], parent=completed)
        for k, y in enumerate((75, 51))]
    # How often each face came up in the match: a bar over a small die, the count under it.
    face_bars, face_counts = [], []
    for k in range(6):
        x = (k - 2.5) * FACE_COLUMN
        face_bars.append(s.add("Face Bar %d" % (k + 1), (x, FACE_BAR_BOTTOM + FACE_BAR_HIGH / 2), [
            sprite("rect", (18, FACE_BAR_HIGH), Z_DIALOG + 2, color="#43a047", radius=3)],
            parent=completed))
        s.add("Face %d" % (k + 1), (x, FACE_BAR_BOTTOM - 13), [
            sprite("die", (20, 20), Z_DIALOG + 2, color="#eceff1", color2="#37474f",
                   pips=k + 1)], parent=completed)
        face_counts.append(s.add("Face Count %d" % (k + 1), (x, FACE_BAR_BOTTOM - 34), [
            text("", 15, Z_DIALOG + 2, color="#37474f", bold=True)], parent=completed))
    s.add("Board Look", (0, 0), [script("BoardLook", {
        "game": CONTROLLER, "tumble": tumble, "invite": invite, "lastRoll": last,
        "turnNote": note, "placeLabels": places, "houseCounts": counts, "standings": lines,
        "bursts": bursts, "faceBars": face_bars, "faceCounts": face_counts})])


# The face bars of the game-completed dialog: column spacing, the bars' common bottom and
# the height of the tallest.
FACE_COLUMN = 44
FACE_BAR_BOTTOM = -22
FACE_BAR_HIGH = 48


BURST_SPARKS = 20


def table_colours():
    # Red, green, blue, yellow: the order of the game's colour table.
    by_key = {c["key"]: c for c in COLOURS}
    return [by_key[k] for k in ("red", "green", "blue", "yellow")]


# ---------------------------------------------------------------------------------------
# The main menu
# ---------------------------------------------------------------------------------------
def build_menu():
    s = Scene()
    add_common(s, MENU_BACKGROUND)
    s.add("Menu", (0, 0), [script("MainMenuScript")])
    s.add("Ads", (0, 0), [script("Adscript")])

    # The title, underlined with the four player colours, then a die among tokens.
    s.add("Title", (0, 320), [text("LUDO", 100, 5, color="#ffffff", bold=True)])
    for k, col in enumerate(COLOURS):
        s.add("%s Stripe" % col["name"], (-114 + k * 76, 250),
              [sprite("rect", (70, 10), 2, color=col["hex"], radius=5)], parent="Title")
    tokens_y = 170
    for k, col in enumerate(COLOURS):
        x = (-150, -75, 75, 150)[k]
        s.add("%s Token" % col["name"], (x, tokens_y),
              [sprite("token", (44, 44), 3, color=col["hex"], color2=col["ink"],
                      symbol=col["symbol"])])
    s.add("Title Die", (0, tokens_y), [sprite("die", (60, 60), 3, color="#ffffff",
                                              color2="#263238", pips=5)])

    for k, (label, op, colour) in enumerate([
            ("2 Players", "two_player", "#e53935"), ("3 Players", "three_player", "#1e88e5"),
            ("4 Players", "four_player", "#43a047"), ("Quit", "quit", "#546e7a")]):
        add_text_button(s, label, (0, 50 - k * 98), (320, 84), label, colour, "Menu", op,
                        10, text_size=34, key=label[0] if k < 3 else "q")
    # Below them, in the same column: how to play, and the sound.
    add_text_button(s, "How To Play", (-36, -340), (248, 64), "How to play", "#455a64",
                    "Help", "showHelp", 10, text_size=28, key="h")
    add_sound_button(s, (128, -340), (64, 64), 10)
    add_help_card(s)
    return s.data()


# ---------------------------------------------------------------------------------------
# Writing: nested containers stay on one line when short.
# ---------------------------------------------------------------------------------------
def dumps(value, indent=0, width=100):
    flat = json.dumps(value, ensure_ascii=False)
    if len(flat) + indent <= width or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        items = [pad + dumps(v, indent + 2, width) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = [pad + json.dumps(k, ensure_ascii=False) + ": " + dumps(v, indent + 2, width)
             for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


# ---------------------------------------------------------------------------------------
# Checks, run on what was read back from disk.
# ---------------------------------------------------------------------------------------
COLOUR_RE = re.compile(r"^#[0-9a-f]{6}([0-9a-f]{2})?$")
COMPONENT_PROPS = {
    "Sprite": ({"size"}, {"shape", "color", "color2", "radius", "width", "points", "symbol",
                          "label", "pips", "order"}),
    "Text": (set(), {"text", "size", "color", "align", "bold", "order"}),
    "Button": ({"size", "target", "operation"}, {"offset", "interactable", "enabled",
                                                 "order", "key"}),
    "Cover": ({"size"}, {"order", "keyDelay"}),
    "Camera": (set(), {"size", "main", "background"}),
    "BoxTrigger": (set(), {"size", "body"}),
    "CircleTrigger": (set(), {"radius", "body"}),
    "Script": ({"class"}, {"fields"}),
}
SHAPES = {"rect", "circle", "ring", "star", "triangle", "token", "die", "glow", "panel",
          "speaker"}


def game_fields():
    """Every field of the match controller, with its kind."""
    kinds = {}
    cols = ["red", "green", "blue", "yellow"]
    for c in cols:
        kinds["frame" + c.capitalize()] = "path"
        kinds[c + "Screen"] = "path"
        kinds[c + "RankText"] = "path"
        kinds[c + "DiceRollPos"] = "path"
        kinds[c + "MovementBlocks"] = "paths"
        for r in ROMAN:
            kinds["%sPlayer%s_Border" % (c, r)] = "path"
            kinds["%sPlayer%s_Pos" % (c, r)] = "position"
            kinds["%sPlayer%s_Button" % (c.capitalize(), r)] = "path"
            kinds["%sPlayer%s" % (c, r)] = "path"
    for k in range(1, 7):
        kinds["dice%d_Roll_Animation" % k] = "path"
    for name in ("diceRoll", "DiceRollButton", "confirmScreen", "gameCompletedScreen"):
        kinds[name] = "path"
    return kinds


SCRIPT_FIELDS = {
    "GameScript": game_fields(),
    "ResizeCamera": {"targetSize": "path"},
    "SoundManagerScript": {k: "clip" for k in SOUND_FIELDS},
    "MainMenuScript": {}, "Adscript": {}, "HelpCard": {"card": "path"},
    "MuteButton": {"soundOn": "path", "soundOff": "path"},
    "BoardLook": {"game": "path", "tumble": "path", "invite": "path", "lastRoll": "path",
                  "turnNote": "path", "placeLabels": "paths", "houseCounts": "paths",
                  "standings": "paths", "bursts": "paths", "faceBars": "paths",
                  "faceCounts": "paths"},
}
for _c in COLOURS:
    for _r in ROMAN:
        SCRIPT_FIELDS["%sPlayer%s_Script" % (_c["name"], _r)] = {}


class Problems:
    def __init__(self, label):
        self.label = label
        self.items = []

    def __call__(self, ok, message):
        if not ok:
            self.items.append("%s: %s" % (self.label, message))
        return ok


def index_scene(data, check):
    """Path of every object, plus world bounds helpers."""
    paths, by_path = [], {}
    objs = data.get("objects") if isinstance(data, dict) else None
    if not check(isinstance(objs, list), "no object list"):
        return [], {}
    for i, o in enumerate(objs):
        name = o.get("name")
        check(isinstance(name, str) and name and "/" not in name, "object %d: bad name" % i)
        check(name != "none", "object %d is named 'none'" % i)
        parent = o.get("parent")
        if parent is not None:
            check(parent in by_path, "%s: parent %r not listed earlier" % (name, parent))
        path = name if parent is None else parent + "/" + name
        check(path not in by_path, "path %r is not unique" % path)
        check(isinstance(o.get("active"), bool) and isinstance(o.get("tag"), str),
              "%s: tag/active" % path)
        pos = o.get("position")
        check(isinstance(pos, list) and len(pos) == 3 and
              all(isinstance(v, (int, float)) for v in pos), "%s: position" % path)
        paths.append(path)
        by_path[path] = o
    return paths, by_path


def comps(obj, kind):
    return [c for c in obj["components"] if c.get("type") == kind]


def check_components(paths, by_path, check):
    clips = []
    for path in paths:
        o = by_path[path]
        seen = set()
        for c in o.get("components", []):
            kind = c.get("type")
            if not check(kind in COMPONENT_PROPS, "%s: unknown component %r" % (path, kind)):
                continue
            check(kind not in seen, "%s: two %s components" % (path, kind))
            seen.add(kind)
            required, optional = COMPONENT_PROPS[kind]
            keys = set(c) - {"type"}
            check(required <= keys, "%s: %s lacks %s" % (path, kind, required - keys))
            check(keys <= required | optional, "%s: %s has unknown %s"
                  % (path, kind, keys - required - optional))
            for k in ("color", "color2", "background"):
                if k in c:
                    check(COLOUR_RE.match(c[k]) is not None, "%s: colour %r" % (path, c[k]))
            if kind == "Sprite":
                check(c.get("shape", "rect") in SHAPES, "%s: shape" % path)
                if c.get("shape") == "triangle":
                    check(len(c.get("points", [])) == 3, "%s: triangle points" % path)
                if c.get("shape") == "die":
                    check(c.get("pips") in range(7), "%s: pips" % path)
            if kind == "Button":
                target = by_path.get(c["target"])
                check(target is not None, "%s: button target %r" % (path, c["target"]))
                if target is not None:
                    check(comps(target, "Script"), "%s: button target has no script" % path)
            if kind == "Script":
                cls = c["class"]
                if not check(cls in SCRIPT_FIELDS, "%s: unknown script %r" % (path, cls)):
                    continue
                want = SCRIPT_FIELDS[cls]
                have = c.get("fields", {})
                check(set(have) == set(want), "%s: %s fields missing %s, unknown %s" % (
                    path, cls, sorted(set(want) - set(have)), sorted(set(have) - set(want))))
                for field, kind2 in want.items():
                    v = have.get(field)
                    if kind2 == "path":
                        check(v in by_path, "%s.%s: %r resolves to no object" % (cls, field, v))
                    elif kind2 == "paths":
                        check(isinstance(v, list) and all(p in by_path for p in v),
                              "%s.%s: a path resolves to no object" % (cls, field))
                    elif kind2 == "position":
                        check(isinstance(v, list) and len(v) == 3, "%s.%s" % (cls, field))
                    elif kind2 == "clip":
                        clips.append(v)
                        check(os.path.isfile(os.path.join(SOUND_DIR, "%s.wav" % v)),
                              "%s.%s: no assets/sounds/%s.wav" % (cls, field, v))
    return clips


def world_pos(by_path, path):
    p = by_path[path]["position"]
    return p[0], p[1]


def box(centre, size):
    return (centre[0] - size[0] / 2, centre[1] - size[1] / 2,
            centre[0] + size[0] / 2, centre[1] + size[1] / 2)


def inside(inner, outer):
    return (inner[0] >= outer[0] and inner[1] >= outer[1] and inner[2] <= outer[2]
            and inner[3] <= outer[3])


def overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def check_screen_layout(paths, by_path, check, exempt):
    """Everything lies on the background; the bottom banner band has nothing in it."""
    bg = by_path["Background"]
    bg_box = box(world_pos(by_path, "Background"), comps(bg, "Sprite")[0]["size"])
    band = (bg_box[0], bg_box[1], bg_box[2], bg_box[1] + BANNER)
    for path in paths:
        if path == "Background" or any(path.startswith(e) for e in exempt):
            continue
        o = by_path[path]
        for c in comps(o, "Sprite") + comps(o, "Button"):
            b = box(world_pos(by_path, path), c["size"])
            check(inside(b, bg_box), "%s sticks out of the background" % path)
            check(not overlaps(b, band), "%s lies in the banner band" % path)
    return bg_box


def check_modal_layers(by_path, check):
    """Each dim layer covers the screen at its own order, with its dialog's buttons above it;
    EXIT lies between the exit dialog's cover and the game-completed dialog's."""
    covers = {}
    for dialog in ("Exit Dialog", "Game Completed Dialog"):
        dim = by_path.get(dialog + "/Dim", {})
        c = comps(dim, "Cover")
        s = comps(dim, "Sprite")
        if not check(len(c) == 1 and s and c[0]["size"] == s[0]["size"] and
                     c[0].get("order") == s[0].get("order"),
                     "%s: the dim layer must carry one cover, as large as it and at its order"
                     % dialog):
            continue
        covers[dialog] = c[0]["order"]
        for path, o in by_path.items():
            if path.startswith(dialog + "/"):
                for b in comps(o, "Button"):
                    check(b.get("order", 0) > covers[dialog], "%s lies under its cover" % path)
                    keys = set(b.get("key", "").split(","))
                    check(b.get("key") and not keys & {"space", "return"},
                          "%s needs a key of its own, and never a roll key" % path)
        check(c[0].get("keyDelay", 0) >= 1, "%s must wait a second before it takes keys" % dialog)
    exits = comps(by_path.get("Exit Button", {}), "Button")
    if len(covers) == 2 and check(exits, "no EXIT button"):
        z = exits[0].get("order", 0)
        check(covers["Exit Dialog"] < z < covers["Game Completed Dialog"],
              "EXIT must lie above the exit dialog's cover and under the game-completed one")
        for path, o in by_path.items():
            for btn in comps(o, "Button"):
                if path.startswith("Exit Dialog/") and "escape" in btn.get("key", "").split(","):
                    check(btn.get("order", 0) > z, "%s must lie above EXIT, or Escape "
                          "reaches EXIT instead" % path)


def check_board(data, problems):
    check = problems
    paths, by_path = index_scene(data, check)
    if problems.items:
        return None
    check_components(paths, by_path, check)
    dims = [p for p in paths if p.endswith("/Dim")]
    check(len(dims) == 2 and not any(comps(by_path[p], "Button") for p in dims),
          "dialog dim rects must exist and carry no button")
    check_modal_layers(by_path, check)
    bg_box = check_screen_layout(paths, by_path, check, exempt=dims + ["Help/Card/Shade"])

    blocks = [p for p in paths if by_path[p]["tag"] == "blocks"]
    for p in blocks:
        check(len(comps(by_path[p], "BoxTrigger")) == 1, "%s: block without box" % p)
    names = [by_path[p]["name"] for p in blocks]
    check(names.count("Star") == 8, "there must be 8 Star squares, found %d"
          % names.count("Star"))
    all_names = [by_path[p]["name"] for p in paths]
    for n in set(names) - {"Star"}:
        check(all_names.count(n) == 1, "block name %r is not unique" % n)

    fields = comps(by_path[CONTROLLER], "Script")[0]["fields"]
    routes = {}
    for col in COLOURS:
        route = fields.get(col["key"] + "MovementBlocks", [])
        routes[col["key"]] = route
        label = col["name"] + " route"
        check(len(route) == ROUTE_LENGTH and len(set(route)) == ROUTE_LENGTH,
              "%s: %d blocks, %d distinct" % (label, len(route), len(set(route))))
        check(all(p in blocks for p in route), "%s: a step is not a block" % label)
        if problems.items:
            continue
        check(by_path[route[0]]["name"] == "Star", "%s starts off a Star" % label)
        check(by_path[route[STAR_AHEAD]]["name"] == "Star", "%s: no Star 8 ahead" % label)
        check(by_path[route[-1]]["name"] == col["name"] + " House", "%s: no house" % label)
        safe = ["%s Safe House %d" % (col["name"], k) for k in range(1, 6)]
        check([by_path[p]["name"] for p in route[-6:-1]] == safe, "%s: home column" % label)
        for a, b in zip(route, route[1:]):
            d = math.dist(world_pos(by_path, a), world_pos(by_path, b))
            check(CELL - 0.01 <= d <= CELL * math.sqrt(2) + 0.01,
                  "%s: %s -> %s are not neighbours (%.1f)" % (label, a, b, d))
        ex, ey = world_pos(by_path, route[0])
        check(inside(box((ex, ey), (1, 1)), box((0, 0), (GRID * CELL, GRID * CELL))),
              "%s: entry off the board" % label)
    track = set()
    for route in routes.values():
        track |= set(route[:ROUTE_LENGTH - 6])
    check(len(track) == 52, "the routes cover %d track squares, not 52" % len(track))
    # Every colour walks the same clockwise ring, only from a different start: a square
    # has the same successor in every route that passes it.
    after = {}
    for key, route in routes.items():
        ring = route[:ROUTE_LENGTH - 6]
        for a, b in zip(ring, ring[1:]):
            check(after.setdefault(a, b) == b, "%s route leaves %s another way" % (key, a))

    # Pieces stand on start spots that touch no block, inside their base.
    block_boxes = [box(world_pos(by_path, p), comps(by_path[p], "BoxTrigger")[0]["size"])
                   for p in blocks]
    spots = [p for p in paths if re.search(r" Base/Start \d$", p)]
    check(len(spots) == 16, "16 start spots expected")
    for p in spots:
        size = comps(by_path[p], "Sprite")[0]["size"]
        check(not any(overlaps(box(world_pos(by_path, p), size), b) for b in block_boxes),
              "%s touches a block" % p)
    spot_xy = {world_pos(by_path, p) for p in spots}
    for col in COLOURS:
        for r in ROMAN:
            piece = fields.get("%sPlayer%s" % (col["key"], r))
            if not check(piece in by_path, "piece field for %s %s" % (col["key"], r)):
                continue
            o = by_path[piece]
            check(o["tag"] == "Player", "%s: tag" % piece)
            body = comps(o, "CircleTrigger")
            check(len(body) == 1 and body[0].get("body") is True, "%s: body" % piece)
            check(world_pos(by_path, piece) in spot_xy, "%s is not on a start spot" % piece)
            check(fields.get("%sPlayer%s_Pos" % (col["key"], r)) == o["position"],
                  "%s: start position field differs" % piece)
            check(fields.get("%sPlayer%s_Border" % (col["key"], r)) == piece + "/Border",
                  "%s: border field" % piece)
            check(fields.get("%sPlayer%s_Button" % (col["name"], r)) == piece and
                  comps(o, "Button"), "%s: button field" % piece)
            btn = comps(o, "Button")[0] if comps(o, "Button") else {}
            check(btn.get("operation") == "%sPlayer%s_UI" % (col["key"], r) and
                  btn.get("interactable") is False, "%s: button" % piece)
            sx, sy = world_pos(by_path, piece)
            bx, by = base_centre(col)
            check(abs(sx - bx) < BASE_CELLS * CELL / 2 and abs(sy - by) < BASE_CELLS * CELL / 2,
                  "%s is outside its base" % piece)
        spot = fields.get(col["key"] + "DiceRollPos")
        if check(spot in by_path, "%s dice spot" % col["key"]):
            x, y = world_pos(by_path, spot)
            check(abs(y) > HALF + DIE_SIZE / 2 and (y > 0) == (col["dice_side"] > 0),
                  "%s dice spot is not beside its base, off the board" % col["key"])
    for p in ("Exit Dialog", "Game Completed Dialog") + tuple(
            "%s Win" % c["name"] for c in COLOURS):
        check(by_path.get(p, {}).get("active") is False, "%s must start hidden" % p)
    return {"background": bg_box,
            "dice spots": {c["key"]: world_pos(by_path, fields[c["key"] + "DiceRollPos"])
                           for c in COLOURS if c["key"] + "DiceRollPos" in fields}}


def check_menu(data, problems):
    check = problems
    paths, by_path = index_scene(data, check)
    if problems.items:
        return None
    check_components(paths, by_path, check)
    bg_box = check_screen_layout(paths, by_path, check, exempt=("Help/Card/Shade",))
    ops = {}
    targets = {"showHelp": "Help", "hideHelp": "Help", "toggleMute": "Sound Button"}
    for p in paths:
        for b in comps(by_path[p], "Button"):
            check(b["target"] == targets.get(b["operation"], "Menu"),
                  "%s: targets %r" % (p, b["target"]))
            check(b["size"][1] >= 60, "%s: button shorter than 60" % p)
            ops[b["operation"]] = p
    check(set(ops) == {"two_player", "three_player", "four_player", "quit"} | set(targets),
          "menu operations: %s" % sorted(ops))
    return {"background": bg_box}


def dump_scene(data):
    """One object per line (plus one line per component), so diffs stay readable."""
    lines = []
    for obj in data["objects"]:
        head = json.dumps({k: v for k, v in obj.items() if k != "components"},
                          ensure_ascii=False)[:-1]
        parts = [" " * 6 + dumps(c, 6, 132) for c in obj["components"]]
        if parts:
            lines.append("    " + head + ', "components": [\n' + ",\n".join(parts) + "\n    ]}")
        else:
            lines.append("    " + head + ', "components": []}')
    return '{\n  "objects": [\n' + ",\n".join(lines) + "\n  ]\n}\n"


# ---------------------------------------------------------------------------------------
SCENES = [("Ludo.json", build_board, check_board),
          ("Main Menu.json", build_menu, check_menu)]


def main(argv):
    only_check = "--check" in argv[1:]
    failed = False
    for filename, build, verify in SCENES:
        path = os.path.join(SCENE_DIR, filename)
        wanted = dump_scene(build())
        if only_check:
            try:
                with open(path, encoding="utf-8") as f:
                    current = f.read()
            except OSError:
                current = None
            if current != wanted:
                print("%s is out of date; run python3 tools/gen_board.py" % filename)
                failed = True
        else:
            os.makedirs(SCENE_DIR, exist_ok=True)
            with open(path, "w", encoding="utf-8", newline="\n") as f:
                f.write(wanted)
        if not os.path.exists(path):
            continue
        problems = Problems(filename)
        with open(path, encoding="utf-8") as f:
            try:
                data = json.load(f)
            except ValueError as e:
                problems(False, "not JSON: %s" % e)
                data = None
        summary = verify(data, problems) if data is not None else None
        for item in problems.items:
            print(item)
        failed = failed or bool(problems.items)
        if summary and not problems.items:
            print("%s: ok, %d objects, background x %s..%s y %s..%s" % (
                filename, len(data["objects"]), *(num(v) for v in (
                    summary["background"][0], summary["background"][2],
                    summary["background"][1], summary["background"][3]))))
            for key, xy in summary.get("dice spots", {}).items():
                print("  %s dice spot at %s" % (key, xy))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
