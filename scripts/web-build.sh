#!/usr/bin/env bash
# Builds the browser version of the game into build/web/ (index.html, .js, .wasm, .data).
#
#   scripts/web-build.sh            build (the SDL libraries once, then the game)
#   scripts/web-build.sh --clean    rebuild the game from scratch (keeps the libraries)
#
# Needs Debian's emscripten. SDL2 and freetype are built
# for the web from Debian's source packages into build/web-deps/prefix, once; delete that
# folder to rebuild them. As root, missing tools and source packages are installed.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DEPS="$ROOT/build/web-deps"
PREFIX="$DEPS/prefix"
GAME_BUILD="$ROOT/build/web-cmake"
OUT="$ROOT/build/web"
JOBS="$(nproc 2>/dev/null || echo 2)"
export NODE_PATH=/usr/share/nodejs
export PATH="/usr/lib/emscripten:$PATH"

clean=0
for a in "$@"; do
  case "$a" in
    --clean) clean=1 ;;
    -h|--help) sed -n 2,9p "$0"; exit 0 ;;
    *) echo "web-build: unknown option $a" >&2; exit 2 ;;
  esac
done

log() { echo "web-build: $*"; }

as_root_or_explain() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "web-build: $1; as root, run:" >&2
    echo "  $2" >&2
    exit 1
  fi
}

# --- emcc itself, once: the libraries' configure checks would each fail on it for minutes ---
check="$(mktemp -d)"
trap 'rm -rf "$check"' EXIT
echo 'int main(void) { return 0; }' >"$check/t.c"
if command -v emcc >/dev/null && ! emcc "$check/t.c" -o "$check/t.js" >"$check/log" 2>&1; then
  if [ -n "${EM_CACHE:-}" ] && grep -q 'FROZEN_CACHE is set' "$check/log"; then
    echo "web-build: emcc finds nothing in EM_CACHE=$EM_CACHE (Debian's emscripten has a frozen cache elsewhere): unset EM_CACHE, or also set EM_FROZEN_CACHE= to fill that folder" >&2
  else
    echo "web-build: emcc cannot build a test program: $(grep -v '^[[:space:]]' "$check/log" | tail -1)" >&2
  fi
  exit 1
fi

# --- Tools -----------------------------------------------------------------------------------
need=()
command -v emcc >/dev/null || need+=(emscripten)
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v dpkg-source >/dev/null || need+=(dpkg-dev)
[ -f /usr/include/nlohmann/json.hpp ] || need+=(nlohmann-json3-dev)
[ -f /usr/include/CLI/CLI.hpp ] || need+=(libcli11-dev)
[ -f /usr/include/stb/stb_image_write.h ] || need+=(libstb-dev)
/usr/bin/python3 -c 'import fontTools.subset' 2>/dev/null || need+=(python3-fonttools) # trims the fonts
command -v rsvg-convert >/dev/null || need+=(librsvg2-bin) # draws the app's icons
command -v gzip >/dev/null || need+=(gzip)
# brotli compresses a quarter better than gzip; without it the build sends gzip only.
if ! command -v brotli >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then need+=(brotli); else log "no brotli: files are compressed with gzip only"; fi
fi
# optipng recompresses the app's icons without loss, a quarter smaller; without it they stay
# as drawn.
if ! command -v optipng >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then need+=(optipng); else log "no optipng: the icons are not recompressed"; fi
fi
if [ ${#need[@]} -gt 0 ]; then
  as_root_or_explain "missing ${need[*]}" "apt-get update && apt-get install -y ${need[*]}"
  log "installing ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${need[@]}"
fi

# --- The SDL libraries, from Debian's sources ----------------------------------------------
SOURCE_PACKAGES=(libsdl2 freetype)
# Bump when the libraries' options below change: the prefix is rebuilt once.
DEPS_RECIPE="3 (MinSizeRel, SDL2 and freetype, no joystick/haptic/sensor, no build paths)"

have_deb_src() {
  grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/
}

fetch_sources() {
  mkdir -p "$DEPS/src"
  local missing=()
  for p in "${SOURCE_PACKAGES[@]}"; do
    compgen -G "$DEPS/src/$p-*/" >/dev/null || compgen -G "$DEPS/src/${p#lib}-*/" >/dev/null ||
      missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if ! have_deb_src; then
    as_root_or_explain "no deb-src entry for the source packages" \
      "add 'deb-src' to the Types: lines of /etc/apt/sources.list.d/debian.sources; apt-get update"
    log "adding deb-src to the configured Debian mirror"
    local f=/etc/apt/sources.list.d/debian.sources
    if [ -f "$f" ]; then
      sed -i -E 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb deb-src/' "$f"
    else
      sed -n -E 's/^deb (.*)$/deb-src \1/p' /etc/apt/sources.list >/etc/apt/sources.list.d/deb-src.list
    fi
    apt-get update -qq
  fi
  log "fetching the source packages: ${missing[*]}"
  (cd "$DEPS/src" && apt-get source -qq "${missing[@]}")
}

src_dir() { # the unpacked tree of a source package
  local d
  for d in "$DEPS/src/$1"-*/ "$DEPS/src/${1#lib}"-*/; do
    [ -d "$d" ] && { echo "${d%/}"; return 0; }
  done
  echo "web-build: no unpacked source for $1 under $DEPS/src" >&2
  exit 1
}

cmake_dep() { # name, then configure options
  local name="$1"; shift
  local src; src="$(src_dir "$name")"
  log "building $name for the web ($(basename "$src"))"
  rm -rf "$DEPS/build/$name"
  emcmake cmake -S "$src" -B "$DEPS/build/$name" -G Ninja \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_C_FLAGS_MINSIZEREL="-Oz -DNDEBUG -ffile-prefix-map=$DEPS/=" \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$DEPS/build/$name.log" 2>&1 ||
    { tail -40 "$DEPS/build/$name.log"; exit 1; }
  cmake --build "$DEPS/build/$name" -j "$JOBS" >>"$DEPS/build/$name.log" 2>&1 &&
    cmake --install "$DEPS/build/$name" >>"$DEPS/build/$name.log" 2>&1 ||
    { tail -40 "$DEPS/build/$name.log"; exit 1; }
}

if [ "$(cat "$PREFIX/.complete" 2>/dev/null)" != "$DEPS_RECIPE" ]; then
  fetch_sources
  rm -rf "$PREFIX" "$DEPS/build"
  mkdir -p "$DEPS/build"
  # Only what the game uses: video, render, audio, events, timers, files.
  cmake_dep libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
    -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF \
    -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF
  cmake_dep freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  echo "$DEPS_RECIPE" >"$PREFIX/.complete"
else
  log "SDL libraries already built in $PREFIX"
fi

# --- The game --------------------------------------------------------------------------------
[ $clean -eq 1 ] && rm -rf "$GAME_BUILD"
log "building the game"
# FreeType's source, when it is one of the libraries: the game registers its modules itself.
ft_src="$(compgen -G "$DEPS/src/freetype-*/src/base/ftinit.c" | head -1 || true)"
emcmake cmake -S "$ROOT/web" -B "$GAME_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DLUDO_WEB_PREFIX="$PREFIX" -DLUDO_WEB_OUT="$OUT" \
  -DLUDO_WEB_FREETYPE_SRC="${ft_src%/src/base/ftinit.c}" >/dev/null
cmake --build "$GAME_BUILD" -j "$JOBS"

# What a first visit downloads, as scripts/web-serve.sh sends it (brotli, else gzip, else as
# it is): the page, the files it asks for (which its service worker keeps, from the list in
# sw.js) and the worker. The icons only an installing browser takes are not among them.
total=0 sent=0
for f in index.html index.js index.wasm index.data icon.svg manifest.webmanifest sw.js \
         icon-192.png icon-512.png icon-maskable-512.png apple-touch-icon.png; do
  [ -f "$OUT/$f" ] || { echo "web-build: $OUT/$f was not produced" >&2; exit 1; }
  total=$((total + $(stat -c %s "$OUT/$f")))
done
visit="$(sed -n 's/^const FILES = \[\(.*\)\];$/\1/p' "$OUT/sw.js" | tr -d '" ' | tr ',' '\n')"
[ -n "$visit" ] || { echo "web-build: $OUT/sw.js lists no files" >&2; exit 1; }
for f in $visit sw.js; do
  [ "$f" = ./ ] && f=index.html
  for c in "$OUT/$f.br" "$OUT/$f.gz" "$OUT/$f"; do
    if [ -f "$c" ]; then sent=$((sent + $(stat -c %s "$c"))); break; fi
  done
done
mb() { awk -v b="$1" 'BEGIN { printf "%.2f MB (%d bytes)", b / 1e6, b }'; }
log "built $OUT: $(mb $total); a first visit downloads $(mb $sent) compressed"
