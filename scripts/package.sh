#!/usr/bin/env bash
# Builds the game for /usr and packs it as a Debian package: build/package/ludo_<version>_<arch>.deb
# Needs dpkg-dev for the library dependencies (dpkg-shlibdeps); without it they are listed by hand.
#   scripts/package.sh [extra cmake -D options]
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=build/package
# Optimised as Debian builds its packages (-O2, dpkg-buildflags' default): -O3 made the
# programs a sixth larger for nothing a player sees.
cmake -S . -B "$OUT" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_INSTALL_PREFIX=/usr \
  -DLUDO_BUILD_TESTS=OFF -DLUDO_BUILD_BENCH=OFF -DLUDO_FUZZ=OFF \
  "$@" >/dev/null
cmake --build "$OUT"
rm -f "$OUT"/*.deb
cpack --config "$OUT/CPackConfig.cmake" -B "$OUT" -G DEB
rm -rf "$OUT/_CPack_Packages"
deb=$(ls "$OUT"/*.deb)
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends Section
# A binary with packed relocations starts only on glibc 2.36 or later, a need that no symbol
# carries and so dpkg-shlibdeps can't see: the package must ask for it some other way.
if readelf -V "$OUT/ludo" | grep -q GLIBC_ABI_DT_RELR &&
  ! dpkg-deb --field "$deb" Depends | grep -Eq 'libc6 \(>= 2\.(3[6-9]|[4-9][0-9])'; then
  echo "package: $OUT/ludo needs glibc 2.36 for its packed relocations, but the package does not depend on it" >&2
  exit 1
fi
