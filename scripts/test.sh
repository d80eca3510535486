#!/usr/bin/env bash
# Fresh Debian machine to a passing test suite: install what is missing, build, run every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
python3 tools/gen_sounds.py --check
python3 tools/gen_board.py --check
cmake --preset default >/dev/null
cmake --build --preset default
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LUDO_SOFTWARE_RENDER=1
ctest --preset default
# The browser build, played by touch in headless Chromium; skipped (with a line saying why)
# when emscripten or chromium is not installed. LUDO_WEB_TURNS=0 plays a whole match.
LUDO_WEB_TURNS=${LUDO_WEB_TURNS:-25} bash scripts/web-test.sh
