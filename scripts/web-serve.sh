#!/usr/bin/env bash
# Serves the browser build (build/web/, made by scripts/web-build.sh) over HTTP.
#
#   scripts/web-serve.sh                 http://127.0.0.1:8080/ on this machine only
#   scripts/web-serve.sh --lan           on every interface: open it from a phone on the same
#                                        network at the address printed
#   scripts/web-serve.sh --port 9000     another port (0: any free one, printed)
#   scripts/web-serve.sh --quiet         no line per request
# Files go out brotli- or gzip-compressed as the build made them (scripts/web-serve.py).
# Offline play and installing need a secure page: http://127.0.0.1 counts as one, a LAN
# address does not (the game still plays there, without its service worker).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DIR="$ROOT/build/web"
BIND=127.0.0.1
PORT=8080
QUIET=()
while [ $# -gt 0 ]; do
  case "$1" in
    --lan) BIND=0.0.0.0 ;;
    --port) PORT="${2:?--port needs a number}"; shift ;;
    --dir) DIR="${2:?--dir needs a folder}"; shift ;;
    --quiet) QUIET=(--quiet) ;;
    -h|--help) sed -n 2,12p "$0"; exit 0 ;;
    *) echo "web-serve: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

if [ ! -f "$DIR/index.html" ]; then
  echo "web-serve: $DIR/index.html is missing; run scripts/web-build.sh first" >&2
  exit 1
fi

if [ "$BIND" = 0.0.0.0 ]; then
  for ip in $(hostname -I 2>/dev/null); do
    case "$ip" in *:*) ;; *) echo "web-serve: on the phone, open http://$ip:$PORT/" ;; esac
  done
fi
exec python3 "$ROOT/scripts/web-serve.py" --dir "$DIR" --bind "$BIND" --port "$PORT" ${QUIET[@]+"${QUIET[@]}"}
