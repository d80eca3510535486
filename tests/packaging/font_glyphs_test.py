#!/usr/bin/python3
"""Cuts the game's fonts down as the browser build does and checks that every string the
game can show has its glyphs in both cuts: every string value of the scene files and every
string literal of the code (a superset of what is drawn, read from where the strings live).

    font_glyphs_test.py SOURCE_DIR
"""
import json
import pathlib
import re
import subprocess
import sys
import tempfile

from fontTools.ttLib import TTFont

src = pathlib.Path(sys.argv[1])
args = [l.strip() for l in (src / "web/font-subset.args").read_text().splitlines()
        if l.strip() and not l.startswith("#")]

# Where each character is used, for the message.
used = {}


def note(text, where):
    for ch in text:
        if ord(ch) >= 0x20:
            used.setdefault(ch, where)


def strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for v in value.values():
            yield from strings(v)
    elif isinstance(value, list):
        for v in value:
            yield from strings(v)


for scene in sorted((src / "assets/scenes").glob("*.json")):
    for s in strings(json.loads(scene.read_text(encoding="utf-8"))):
        note(s, f"{scene.name}: {s!r}")

literal = re.compile(r'(?<![\w\'])(?:u8)?"((?:[^"\\\n]|\\.)*)"')
escape = re.compile(r"\\(u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8}|x[0-9a-fA-F]+|[0-7]{1,3}|.)")


def unescape(body):
    def one(m):
        e = m.group(1)
        if e[0] in "uU":
            return chr(int(e[1:], 16))
        return {"n": "\n", "t": "\t", "r": "\r", "0": "\0"}.get(e, "\0" if e[0] in "x01234567" else e)
    return escape.sub(one, body)


files = sorted(p for p in (src / "src").rglob("*") if p.suffix in (".cpp", ".h"))
count = 0
for path in files:
    for n, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if line.lstrip().startswith("#include"):
            continue
        for m in literal.finditer(line):
            count += 1
            note(unescape(m.group(1)), f"{path.relative_to(src)}:{n}")

if count < 100 or len(used) < 60:
    sys.exit(f"font_glyphs: read only {count} literals and {len(used)} characters; the scan is broken")

failures = 0
with tempfile.TemporaryDirectory() as tmp:
    for name in ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf"):
        out = pathlib.Path(tmp) / name
        subprocess.run([sys.executable, "-m", "fontTools.subset", str(src / "assets/fonts" / name),
                        f"--output-file={out}", *args], check=True, capture_output=True, timeout=120)
        cmap = TTFont(out).getBestCmap()
        for ch, where in sorted(used.items()):
            if ord(ch) not in cmap:
                print(f"FAIL: {name} cut for the browser has no glyph for U+{ord(ch):04X} {ch!r}, "
                      f"used at {where}: add it to web/font-subset.args")
                failures += 1
if failures:
    sys.exit(1)
print(f"font_glyphs: {len(used)} characters of {count} literals and the scenes, all in both fonts")
