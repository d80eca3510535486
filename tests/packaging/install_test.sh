#!/usr/bin/env bash
# Installs the build into a throw-away root with DESTDIR and checks what a desktop and a
# package manager see: the files in their places, the desktop entry, the AppStream file and
# the manual page agreeing with the binary, and the installed binary playing a match on the
# assets installed beside it, and opening a window through the installed window module.
#
#   install_test.sh CMAKE BUILD_DIR SOURCE_DIR APP_ID
set -uo pipefail

CMAKE=$1 BUILD=$2 SRC=$3 ID=$4
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
ROOT=$TMP/root
P=$ROOT/usr
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! DESTDIR=$ROOT "$CMAKE" --install "$BUILD" --prefix /usr >"$TMP/install.log" 2>&1; then
  cat "$TMP/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi

# Bounded like every test: the games it starts write no file over 64 MiB and stop at 3000 s
# of game time (a two-player match takes a few hundred).
ulimit -f $((64 * 1024))
BOUND=(--max-seconds 3000)
LUDO=$P/bin/ludo
[ -x "$LUDO" ] || { echo "FAIL: no executable usr/bin/ludo"; exit 1; }

# Every asset of the game is installed, byte for byte; the source icon is installed elsewhere,
# and the fonts not at all: the installed game reads those of fonts-dejavu-core.
(cd "$SRC/assets" && find . -type f ! -path ./icon.svg ! -path './fonts/*' | sort) >"$TMP/want"
[ -s "$TMP/want" ] || fail "no assets found in $SRC/assets"
while IFS= read -r f; do
  cmp -s "$SRC/assets/$f" "$P/share/ludo/assets/$f" || fail "asset $f not installed as it is"
done <"$TMP/want"
copies=$(find "$ROOT" -iname '*.ttf' -o -iname '*dejavu*')
[ -z "$copies" ] || fail "the installed tree carries fonts of its own: $copies"

version=$("$LUDO" --version | sed -n 's/^ludo //p')
[ -n "$version" ] || fail "ludo --version printed no version"

# Desktop entry and icon.
desktop=$P/share/applications/$ID.desktop
if [ -f "$desktop" ]; then
  grep -qx 'Exec=ludo' "$desktop" || fail "desktop entry does not start ludo"
  grep -qx "Icon=$ID" "$desktop" || fail "desktop entry icon is not $ID"
  grep -qx 'Categories=Game;BoardGame;' "$desktop" || fail "desktop entry categories"
  if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
  fi
else
  fail "no share/applications/$ID.desktop"
fi
cmp -s "$SRC/assets/icon.svg" "$P/share/icons/hicolor/scalable/apps/$ID.svg" ||
  fail "scalable icon not installed as $ID.svg"
png=$P/share/icons/hicolor/256x256/apps/$ID.png
if [ -e "$png" ]; then
  # PNG signature, then the IHDR width and height: 256 x 256.
  head -c 24 "$png" | od -An -tx1 | tr -d ' \n' | grep -q '^89504e470d0a1a0a.\{16\}0000010000000100$' ||
    fail "the 256x256 icon is not a 256x256 PNG"
fi

# AppStream metadata: the same id, the desktop entry as launchable, this version released.
meta=$P/share/metainfo/$ID.metainfo.xml
if [ -f "$meta" ]; then
  grep -q "<id>$ID</id>" "$meta" || fail "metainfo id is not $ID"
  grep -q "<launchable type=\"desktop-id\">$ID.desktop</launchable>" "$meta" ||
    fail "metainfo does not launch $ID.desktop"
  grep -q "<release version=\"$version\"" "$meta" || fail "metainfo has no release $version"
  grep -q '<content_rating type="oars-1.1"' "$meta" || fail "metainfo has no content rating"
  if command -v appstreamcli >/dev/null; then
    out=$(appstreamcli validate --no-net --explain "$meta" 2>&1) || fail "appstreamcli: $out"
  fi
else
  fail "no share/metainfo/$ID.metainfo.xml"
fi

# Manual page: this version, and every option that --help lists.
man=$P/share/man/man6/ludo.6
if [ -f "$man.gz" ]; then
  gzip -dc "$man.gz" >"$TMP/ludo.6"
elif [ -f "$man" ]; then
  cp "$man" "$TMP/ludo.6"
else
  fail "no share/man/man6/ludo.6 or ludo.6.gz"
  : >"$TMP/ludo.6"
fi
grep -q "^\.TH LUDO 6 .*\"ludo $version\"" "$TMP/ludo.6" || fail "manual page is not for ludo $version"
options=$("$LUDO" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ -n "$options" ] || fail "ludo --help listed no options"
for opt in $options; do
  grep -qF -- "${opt//-/\\-}" "$TMP/ludo.6" || fail "manual page does not describe $opt"
done

# The installed binary plays a whole match on the assets installed beside it...
out=$("$LUDO" --headless --players 2 --seed 1 --autoplay --quiet "${BOUND[@]}" 2>&1)
rc=$?
[ $rc -eq 0 ] || fail "installed ludo exited $rc: $out"
grep -q '^game completed; finished in order: ' <<<"$out" || fail "no completed match: $out"
# A window opens from the installed tree, its text in the system's fonts. Built as a module, the window backend is installed
# beside the binary's libraries: a headless run maps no SDL, and without the module the window
# is refused in one line while headless play goes on.
shot=$TMP/shot.png
out=$(SDL_VIDEODRIVER=offscreen "$LUDO" --players 2 --seed 1 --autoplay --screenshot "$shot" --at 2 --quiet "${BOUND[@]}" 2>&1)
[ $? -eq 0 ] && [ -s "$shot" ] || fail "installed ludo drew no screenshot: $out"
if [ "${LUDO_WINDOW_MODULE_BUILT:-1}" = 1 ]; then
  if ldd "$LUDO" | grep -q libSDL2; then fail "ludo itself links SDL: $(ldd "$LUDO" | grep SDL)"; fi
  module=$(find "$P" -name 'ludo-window.so')
  [ -n "$module" ] || fail "no window module installed"
  if [ -n "$module" ]; then
    mv "$module" "$TMP/module.so"
    out=$(SDL_VIDEODRIVER=offscreen "$LUDO" --players 2 --seed 1 --screenshot "$shot" --quiet "${BOUND[@]}" 2>&1)
    rc=$?
    [ $rc -eq 2 ] && grep -q 'cannot load the window module' <<<"$out" ||
      fail "a missing window module gave exit $rc: $out"
    "$LUDO" --headless --players 2 --seed 1 --autoplay --quiet "${BOUND[@]}" >/dev/null 2>&1 ||
      fail "headless play needs the window module"
    mv "$TMP/module.so" "$module"
  fi
fi

# ...and not on some other copy: without the installed board scene the match cannot start.
rm "$P/share/ludo/assets/scenes/Ludo.json"
out=$("$LUDO" --headless --players 2 --seed 1 --autoplay --quiet "${BOUND[@]}" 2>&1)
rc=$?
[ $rc -ne 0 ] || fail "installed ludo still plays without its installed board scene"
grep -q '^game completed' <<<"$out" && fail "installed ludo read a board scene from outside the prefix"

if [ $failures -ne 0 ]; then
  echo "$failures packaging check(s) failed"
  exit 1
fi
echo "installed tree under $ROOT is complete and runs"
