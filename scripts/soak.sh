#!/usr/bin/env bash
# The long soak: seeded random input over many whole sessions, split over the cores.
#   scripts/soak.sh [SESSIONS] [BUILD_DIR]    (default 10000 sessions, build/default)
# Run it on the asan build (build/asan) for the sanitizer and leak check.
set -euo pipefail
cd "$(dirname "$0")/.."
sessions=${1:-10000}
build=${2:-build/default}
jobs=$(nproc)
chunk=$(( (sessions + jobs - 1) / jobs ))
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
start=$(date +%s)
seq 0 $((jobs - 1)) | xargs -P "$jobs" -I{} sh -c \
  "n=\$(( $sessions - {} * $chunk )); [ \$n -gt $chunk ] && n=$chunk; [ \$n -le 0 ] && exit 0;
   $build/ludo --quiet --monkey \$n --seed \$(( {} * $chunk + 1 ))" | tee /tmp/soak.$$.log
echo "soak: $sessions sessions on $jobs cores in $(( $(date +%s) - start )) s"
awk '/^monkey:/ {s+=$2; f+=$7; l+=$9; sc+=$12; c+=$15}
     END {printf "soak: %d sessions, %d frames, %d record lines, %d scene loads, %d matches completed\n", s, f, l, sc, c}' /tmp/soak.$$.log
rm -f /tmp/soak.$$.log
