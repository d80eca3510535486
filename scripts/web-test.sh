#!/usr/bin/env bash
# The browser build's end-to-end tests: builds build/web if needed (scripts/web-build.sh), then
# in headless Chromium (node's test runner) plays it by touch (web/e2e/play.test.mjs), a whole
# two-player match by keyboard and by ear (web/e2e/ear.test.mjs), and tries it as an installed
# phone app: offline, full screen, idle, on its side (web/e2e/app.test.mjs).
# Skips, with exit code 0 and a line saying why, when emscripten, chromium or node is missing.
#
#   scripts/web-test.sh              menu, board, dialog, then 40 taps on pieces (a few minutes)
#   scripts/web-test.sh --full-match then on to the end of the match (about half an hour)
#   LUDO_WEB_TURNS=N scripts/web-test.sh
#                                    N taps on pieces
#   scripts/web-test.sh --no-build   test the build already in build/web
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
E2E="$ROOT/web/e2e"
build=1
export LUDO_WEB_TURNS="${LUDO_WEB_TURNS:-40}"
for a in "$@"; do
  case "$a" in
    --no-build) build=0 ;;
    --full-match) LUDO_WEB_TURNS=0 ;;
    -h|--help) sed -n 2,13p "$0"; exit 0 ;;
    *) echo "web-test: unknown option $a" >&2; exit 2 ;;
  esac
done

skip() { echo "web-test: skipped: $*"; exit 0; }

command -v node >/dev/null || skip "node is not installed"
command -v npm >/dev/null || skip "npm is not installed"
if [ -z "${CHROMIUM:-}" ]; then
  for c in chromium chromium-browser google-chrome; do
    if command -v "$c" >/dev/null; then CHROMIUM="$(command -v "$c")"; break; fi
  done
fi
[ -n "${CHROMIUM:-}" ] || skip "chromium is not installed (apt-get install chromium)"
export CHROMIUM

if [ $build -eq 1 ]; then
  command -v emcc >/dev/null || [ -x /usr/lib/emscripten/emcc ] ||
    skip "emscripten is not installed (apt-get install emscripten; or run scripts/web-build.sh as root)"
  "$ROOT/scripts/web-build.sh"
fi
[ -f "$ROOT/build/web/index.html" ] || skip "no browser build in build/web (run scripts/web-build.sh)"

if [ ! -d "$E2E/node_modules/puppeteer-core" ]; then
  echo "web-test: installing the test's packages"
  (cd "$E2E" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --silent)
fi

cd "$E2E"
# Every test and hook names its own time limit; this one bounds each file as a whole. The
# files run side by side: most of their time is the game's own pace, not the machine's work.
exec node --test --test-concurrency=4 --test-timeout=1200000 --test-reporter=tap play.test.mjs ear.test.mjs app.test.mjs \
  match.test.mjs
