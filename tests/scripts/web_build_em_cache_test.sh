#!/usr/bin/env bash
# An EM_CACHE that Debian's frozen emscripten cannot use: one line naming the cause and the
# fix, at once, before any library is configured.
set -uo pipefail
root="$1"
export PATH="/usr/lib/emscripten:$PATH"
if ! command -v emcc >/dev/null; then
  echo "no emcc: skipped"
  exit 77
fi
empty="$(mktemp -d)"
trap 'rm -rf "$empty"' EXIT
err="$(EM_CACHE="$empty" "$root/scripts/web-build.sh" 2>&1 >/dev/null)"
rc=$?
fail() { echo "FAIL: $*"; echo "$err"; exit 1; }
[ $rc -ne 0 ] || fail "exit 0"
[ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "more than one line"
case "$err" in
  *"EM_CACHE=$empty"*"unset EM_CACHE"*EM_FROZEN_CACHE=*) ;;
  *) fail "the line does not name the cause and the fix" ;;
esac
[ -z "$(ls -A "$empty")" ] || fail "it wrote into the cache folder"
echo ok
