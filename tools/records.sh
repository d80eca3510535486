#!/usr/bin/env bash
# Saves the records of seeded whole matches, or compares a build's records with saved ones,
# so that a change that must keep behaviour can show it did.
#   tools/records.sh save DIR [LUDO]             write DIR/p{2,3,4}-s{1..4}.jsonl
#   tools/records.sh compare DIR [LUDO] [--ignore REGEX] [--ops]
#                                                make them again and diff line for line;
#                                                lines matching REGEX are set aside on both sides;
#                                                --ops compares only the operation lines, their
#                                                frame numbers aside (frame lengths and inputs out)
# LUDO defaults to build/default/ludo. Exit 1 when any record differs.
set -euo pipefail
mode=${1:?usage: tools/records.sh save|compare DIR [LUDO] [--ignore REGEX]}
dir=${2:?usage: tools/records.sh save|compare DIR [LUDO] [--ignore REGEX]}
shift 2
ludo=build/default/ludo
ignore=
ops=0
while [ $# -gt 0 ]; do
  case $1 in
    --ignore) ignore=$2; shift 2 ;;
    --ops) ops=1; shift ;;
    *) ludo=$1; shift ;;
  esac
done
[ -x "$ludo" ] || { echo "records: no game binary at $ludo" >&2; exit 2; }

make_records() { # $1: output folder
  mkdir -p "$1"
  for p in 2 3 4; do
    for s in 1 2 3 4; do
      "$ludo" --headless --quiet --players "$p" --seed "$s" --autoplay --games 3 \
        --max-seconds 20000 --record "$1/p$p-s$s.jsonl"
    done
  done
}

filter() {
  if [ -n "$ignore" ]; then grep -Ev -- "$ignore" "$1" || true; else cat "$1"; fi |
    if [ $ops -eq 1 ]; then grep '"op":' | sed -E 's/"frame":[0-9]+,//'; else cat; fi
}

case $mode in
  save) make_records "$dir"; echo "records: saved $(ls "$dir" | wc -l) records in $dir" ;;
  compare)
    tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
    make_records "$tmp"
    status=0
    for f in "$dir"/*.jsonl; do
      name=$(basename "$f")
      if diff <(filter "$f") <(filter "$tmp/$name") >"$tmp/$name.diff"; then
        echo "same     $name"
      else
        echo "DIFFERS  $name ($(grep -c '^[<>]' "$tmp/$name.diff") lines)"; head -20 "$tmp/$name.diff"
        status=1
      fi
    done
    exit $status ;;
  *) echo "records: unknown mode $mode (save or compare)" >&2; exit 2 ;;
esac
