#!/usr/bin/env bash
# Fresh Debian machine to a running game: install what is missing, build, start.
# Extra arguments go to the game (for example --players 4, or --headless --autoplay).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
exec ./build/default/ludo "$@"
