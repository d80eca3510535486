#!/usr/bin/env bash
# Measures the game's performance figures and prints them as rows of the table in
# bench/README.md. Every step is bounded (fixed repetitions, timeouts); nothing here fails
# on a figure, it only reports.
#
#   bench/run.sh [all | headless | load | startup | cpu | memory | size | peer | web]...
#
# `peer` prints a second table: the goals, ours beside Debian's `biloba` (installed with
# `apt-get install biloba` when missing and run as root), each program in its own Xvfb, in
# the same run, with ratios.
#
# Environment:
#   BUILD_DIR   the build to measure (default: build/default, built with the default preset)
#   RUNS        start-up repetitions (default 21)
#   SPAN        seconds of each CPU run (default 20)
#   SETTLE      seconds of start-up left out of the steady-state CPU figures (default 5)
#   NO_BUILD=1  measure the binaries as they are
#   OUT         directory for raw outputs (default: $BUILD_DIR/bench-out)
#   PLAY_SECONDS  length of the long play for the memory figure (default 600)
#   PROCS       separate headless processes for the matches-a-second figure (default 100)
#   REPS        timed runs of each matches-a-second figure, the median taken (default 11)
#   PIN         cores to run on, as taskset -c takes them (default: any)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
BUILD_DIR=${BUILD_DIR:-build/default}
RUNS=${RUNS:-21}
SPAN=${SPAN:-20}
SETTLE=${SETTLE:-5}
OUT=${OUT:-$BUILD_DIR/bench-out}
LUDO=$BUILD_DIR/ludo
BENCH=$BUILD_DIR/ludo_bench
TOOLS=$OUT/tools
export SDL_AUDIODRIVER=dummy
# PIN=12-14: every timed command on those cores only (the machine may be shared).
PIN=${PIN:-}
PINNED=()
[ -n "$PIN" ] && PINNED=(taskset -c "$PIN")

sections=("$@")
[ ${#sections[@]} -eq 0 ] && sections=(all)
wants() {
    local s
    for s in "${sections[@]}"; do [ "$s" = all ] || [ "$s" = "$1" ] && return 0; done
    return 1
}
row() { printf '| %s | %s | %s | `%s` |\n' "$1" "$2" "$3" "$4"; }
median() { sort -g | awk '{v[NR]=$1} END {if (NR==0) print "n/a"; else if (NR%2) print v[(NR+1)/2]; else printf "%.3f\n", (v[NR/2]+v[NR/2+1])/2}'; }

# --- build ---------------------------------------------------------------------------------
if [ "${INSIDE_XVFB:-0}" != 1 ]; then
    if [ "${NO_BUILD:-0}" != 1 ]; then
        if [ "$BUILD_DIR" = build/default ]; then
            [ -f build/default/build.ninja ] || cmake --preset default >/dev/null
            cmake --build --preset default --target ludo_bench ludo >&2 ||
                echo "bench: build failed, measuring the binaries already there" >&2
        else
            cmake --build "$BUILD_DIR" --target ludo_bench ludo >&2 ||
                echo "bench: build failed, measuring the binaries already there" >&2
        fi
    fi
    mkdir -p "$TOOLS"
    cc -O2 -shared -fPIC -o "$TOOLS/present_probe.so" bench/present_probe.c -ldl
    cc -O2 -o "$TOOLS/launch_timer" bench/launch_timer.c
    echo "# $(date -u +%Y-%m-%dT%H:%MZ) on $(nproc) x $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), load $(cut -d' ' -f1-3 /proc/loadavg)"
    echo "| Figure | Measured | Budget | Command |"
    echo "|---|---|---|---|"
fi

# --- in-process figures (Google Benchmark) -------------------------------------------------
if [ "${INSIDE_XVFB:-0}" != 1 ] && { wants headless || wants load; }; then
    filter='BM_Match|BM_Load'
    wants load || filter='BM_Match'
    wants headless || filter='BM_Load'
    # Three repetitions; the table takes their median (the machine may be shared).
    timeout 900 "$BENCH" --benchmark_filter="$filter" --benchmark_repetitions=3 \
        --benchmark_out="$OUT/bench.json" --benchmark_out_format=json >"$OUT/bench.txt" 2>&1 || true
    get() { jq -r --arg n "$1" --arg k "$2" '.benchmarks[] | select((.name|startswith($n)) and (.name|endswith("_median"))) | .[$k]' "$OUT/bench.json" | head -1; }
    fmt() { awk -v v="$1" -v d="${2:-1}" 'BEGIN { if (v == "" || v == "null") print "n/a"; else printf "%.*f\n", d, v }'; }
    if wants headless; then
        cmd="$BENCH --benchmark_filter=BM_Match"
        f=BM_MatchFreshEngine/ r=BM_MatchReusedEngine/
        row "Headless 4-player autoplay matches/s, fresh engine per match" "$(fmt "$(get $f matches/s)")" ">= 400" "$cmd"
        row "Headless 4-player autoplay matches/s, one engine, board reloaded" "$(fmt "$(get $r matches/s)")" ">= 400" "$cmd"
        row "Headless cost per frame (whole match time / frames)" "$(fmt "$(get $f ns/frame)" 0) ns ($(fmt "$(get $f frames/match)" 0) frames/match)" "-" "$cmd"
        row "Headless cost per turn (whole match time / DiceRoll)" "$(fmt "$(get $f us/turn)") µs ($(fmt "$(get $f turns/match)" 0) turns/match)" "-" "$cmd"
        row "Headless cost per InitializeDice operation" "$(fmt "$(get $f us/initDice)") µs ($(fmt "$(get $f initDice/match)" 0)/match)" "-" "$cmd"
    fi
    if wants load; then
        cmd="$BENCH --benchmark_filter=BM_Load"
        us() { awk -v t="$(get "$1" real_time)" -v u="$(get "$1" time_unit)" 'BEGIN{ if (u=="ms") t*=1000; if (u=="ns") t/=1000; printf "%.0f\n", t }'; }
        row "Board scene load (previous board torn down)" "$(us BM_LoadBoardScene_) µs, $(fmt "$(get BM_LoadBoardScene_ allocs/load)" 0) allocations, $(awk -v b="$(get BM_LoadBoardScene_ bytes/load)" 'BEGIN{printf "%.2f MiB", b/1048576}')" "-" "$cmd"
        row "Board scene load, first in a new engine" "$(us BM_LoadBoardSceneFreshEngine) µs, $(fmt "$(get BM_LoadBoardSceneFreshEngine allocs/load)" 0) allocations" "-" "$cmd"
        row "Menu scene load" "$(us BM_LoadMenuScene) µs, $(fmt "$(get BM_LoadMenuScene allocs/load)" 0) allocations" "-" "$cmd"
    fi
fi

# --- size of the installation --------------------------------------------------------------
if [ "${INSIDE_XVFB:-0}" != 1 ] && wants size; then
    prefix=$(mktemp -d /tmp/ludo-prefix.XXXXXX)
    cmake --install "$BUILD_DIR" --prefix "$prefix" >/dev/null
    bin=$(du -sb "$prefix/bin/ludo" | cut -f1)
    module=$(find "$prefix" -name ludo-window.so -exec du -sb {} + | cut -f1)
    bin=$((bin + ${module:-0}))
    share=$(du -sb "$prefix/share/ludo" | cut -f1)
    cp "$prefix/bin/ludo" "$OUT/ludo.stripped" && strip "$OUT/ludo.stripped"
    stripped=$(du -sb "$OUT/ludo.stripped" | cut -f1)
    modulePath=$(find "$prefix" -name ludo-window.so | head -1)
    if [ -n "$modulePath" ]; then
        strip -o "$OUT/ludo-window.stripped" "$modulePath"
        stripped=$((stripped + $(du -sb "$OUT/ludo-window.stripped" | cut -f1)))
    fi
    mb() { awk -v b="$1" 'BEGIN{printf "%.2f MB", b/1e6}'; }
    row "Installed bin/ludo + lib/ludo + share/ludo" "$(mb $((bin + share))) ($(mb "$bin") + $(mb "$share"))" "-" "cmake --install $BUILD_DIR --prefix P && du -sb P/bin/ludo P/lib/ludo P/share/ludo"
    row "Installed, binary and window module stripped (fonts from fonts-dejavu-core)" "$(mb $((stripped + share))) (programs $(mb "$stripped"))" "< 2 MB" "strip P/bin/ludo P/lib/ludo/ludo-window.so"
    rm -rf "$prefix"
fi

# --- headless peak memory ------------------------------------------------------------------
if [ "${INSIDE_XVFB:-0}" != 1 ] && wants memory; then
    /usr/bin/time -v -o "$OUT/time-headless.txt" timeout 120 \
        "$LUDO" --headless --players 4 --seed 1 --autoplay --quiet >/dev/null || true
    rss=$(awk -F': ' '/Maximum resident/ {print $2}' "$OUT/time-headless.txt")
    row "Peak RSS, headless autoplay match" "$((rss / 1024)) MiB ($rss kB)" "-" "/usr/bin/time -v $LUDO --headless --players 4 --seed 1 --autoplay --quiet"
fi

# --- side by side with the peer ------------------------------------------------------------
if [ "${INSIDE_XVFB:-0}" != 1 ] && wants peer; then
    # The peer is Debian's biloba, an SDL board game for people sharing one screen.
    PEER=${PEER:-/usr/games/biloba}
    if [ ! -x "$PEER" ]; then
        if [ "$(id -u)" = 0 ]; then
            apt-get install -y biloba >"$OUT/peer-install.txt" 2>&1 ||
                { apt-get update >/dev/null 2>&1 && apt-get install -y biloba >>"$OUT/peer-install.txt" 2>&1; } ||
                echo "bench: could not install biloba (see $OUT/peer-install.txt)" >&2
        else
            echo "bench: biloba is missing; as root: apt-get install biloba" >&2
        fi
    fi
    PLAY_SECONDS=${PLAY_SECONDS:-600}
    PROCS=${PROCS:-100}
    REPS=${REPS:-11}
    WATCH=bench/watch.sh
    # Each program in an Xvfb of its own that is not reset when a client leaves (a reset
    # reloads the keymap, one xkbcomp per run, and would be timed as start-up).
    xvfb() { # WxH, then the command
        local size=$1
        shift
        timeout $((PLAY_SECONDS + 300)) xvfb-run -a -s "-noreset -screen 0 ${size}x24" "${PINNED[@]}" "$@"
    }
    have_peer() { [ -x "$PEER" ]; }
    ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == "" || b + 0 == 0 || a == "") print "-"; else printf "%.2f\n", a / b }'; }
    prow() { printf '| %s | %s | %s | %s | %s |\n' "$1" "$2" "$3" "$4" "$5"; }
    kib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

    # The long plays run in Xvfbs of their own while the other figures are taken: peak memory
    # after a minute and at the end, autoplay at 1080x1920 with the advert stand-in on.
    xvfb 1080x1920 "$WATCH" 60 $((PLAY_SECONDS - 60)) "$LUDO" --players 4 --seed 1 --autoplay \
        --games 1000 --ads on --quiet --window 1080x1920 >"$OUT/peer-play-ours.txt" 2>/dev/null &
    playOurs=$!
    if have_peer; then
        xvfb 1080x1920 "$WATCH" 60 $((PLAY_SECONDS - 60)) "$PEER" >"$OUT/peer-play-peer.txt" 2>/dev/null &
        playPeer=$!
    fi

    # Idle: the board waiting for a roll, and the peer at its first screen, 1080x1920.
    read -r oCpu oWake oBig _ < <(xvfb 1080x1920 "$WATCH" "$SETTLE" "$SPAN" "$LUDO" --players 4 --ads off --quiet --window 1080x1920)
    read -r aCpu aWake aBig _ < <(xvfb 1080x1920 "$WATCH" "$SETTLE" "$SPAN" "$LUDO" --players 4 --ads on --quiet --window 1080x1920)
    pCpu="" pWake=""
    have_peer && read -r pCpu pWake _ _ < <(xvfb 1080x1920 "$WATCH" "$SETTLE" "$SPAN" "$PEER")
    # Peak memory, waiting, 540x960, advert stand-in on.
    read -r _ _ oRss _ < <(xvfb 540x960 "$WATCH" "$SETTLE" "$SPAN" "$LUDO" --players 4 --ads on --quiet --window 540x960)
    pRss=""
    have_peer && read -r _ _ pRss _ < <(xvfb 540x960 "$WATCH" "$SETTLE" "$SPAN" "$PEER")
    # Walking, 1080x1920, software renderer (the default).
    read -r wCpu _ _ _ < <(xvfb 1080x1920 "$WATCH" "$SETTLE" "$SPAN" "$LUDO" --players 4 --seed 1 --autoplay --ads off --quiet --window 1080x1920)
    # Start-up: exec to the first present of the menu (the probe), 540x960.
    starts=$OUT/peer-startup.txt
    : >"$starts"
    xvfb 540x960 bash -c 'for _ in $(seq '"$RUNS"'); do timeout 20 "$0" env LD_PRELOAD="$1" LUDO_PROBE_OUT="$2" LUDO_PROBE_EXIT=1 "$3" --ads off --quiet >/dev/null 2>&1; done' \
        "$TOOLS/launch_timer" "$TOOLS/present_probe.so" "$starts" "$LUDO" || true
    oStart=$(sed -n 's/first_present_ms=\([0-9.]*\) .*/\1/p' "$starts" | median)
    # Start-up to a mapped window, the same way for both: polled by window class, at most
    # 10 s a run.
    mapped() { # class, then the command
        xvfb 540x960 bash -c 'cls=$1; shift; for _ in $(seq '"$RUNS"'); do
            t0=$(date +%s%N); "$@" >/dev/null 2>&1 & p=$!
            for _ in $(seq 2000); do
                xdotool search --onlyvisible --class "$cls" >/dev/null 2>&1 && break
                kill -0 $p 2>/dev/null || break
            done
            t1=$(date +%s%N); kill -KILL $p 2>/dev/null; wait $p 2>/dev/null
            echo $(( (t1 - t0) / 1000 )); done' _ "$@" | awk '{printf "%.1f\n", $1 / 1000}' | median || true
    }
    oMapped=$(mapped ludo "$LUDO" --ads off --quiet)
    pMapped=""
    have_peer && pMapped=$(mapped biloba "$PEER")
    # Simulation, each figure the median of REPS timed runs: one process playing 300 matches,
    # and PROCS processes playing one match each.
    rate() { # matches, then the command; prints matches a second
        local n=$1 t0 t1
        shift
        t0=$(date +%s%N)
        "$@" >/dev/null
        t1=$(date +%s%N)
        awk -v ns=$((t1 - t0)) -v n="$n" 'BEGIN { printf "%.1f\n", n / (ns / 1e9) }'
    }
    inProc=$(for _ in $(seq "$REPS"); do
        rate 300 "${PINNED[@]}" "$LUDO" --headless --quiet --players 4 --seed 1 --autoplay --games 300
    done | median)
    perProc=$(for _ in $(seq "$REPS"); do
        t0=$(date +%s%N)
        "${PINNED[@]}" bash -c 'for i in $(seq "$1"); do "$2" --headless --quiet --players 4 --seed "$i" --autoplay >/dev/null; done' _ "$PROCS" "$LUDO"
        t1=$(date +%s%N)
        awk -v ns=$((t1 - t0)) -v n="$PROCS" 'BEGIN { printf "%.1f\n", n / (ns / 1e9) }'
    done | median)
    # Instructions (callgrind): a match in one process (five matches, less the first's
    # loading, over five), and a whole process of one match.
    irefs() { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
        sed -n 's/.*refs: *//p' | tr -d ,; }
    insFive=$(irefs "$LUDO" --headless --quiet --players 4 --seed 1 --autoplay --games 5)
    insOne=$(irefs "$LUDO" --headless --quiet --players 4 --seed 1 --autoplay)
    mega() { awk -v n="$1" 'BEGIN { if (n == "") print "n/a"; else printf "%.1f M", n / 1e6 }'; }
    insMatch=$(awk -v f="$insFive" -v o="$insOne" 'BEGIN { if (f == "" || o == "") print ""; else print (f - o) / 4 }')
    libs=$(LD_TRACE_LOADED_OBJECTS=1 "$LUDO" | grep -c '=>' || true)
    load=$("${PINNED[@]}" "$BENCH" --benchmark_filter='BM_LoadBoardScene$' --benchmark_repetitions=3 \
        --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null |
        jq -r '.benchmarks[] | select(.aggregate_name == "median") | "\(.real_time * 10 | round / 10) \(.time_unit), \(.["allocs/load"]) allocations"')

    wait "$playOurs" 2>/dev/null || true
    [ -n "${playPeer:-}" ] && { wait "$playPeer" 2>/dev/null || true; }
    read -r _ _ oPlay _ oPlay60 <"$OUT/peer-play-ours.txt" || true
    pPlay=""
    [ -s "$OUT/peer-play-peer.txt" ] && read -r _ _ pPlay _ _ <"$OUT/peer-play-peer.txt"
    # What the window's own pixels grow by from 540x960 to 1080x1920: one 32-bit framebuffer.
    fb=$(( (1080 * 1920 - 540 * 960) * 4 / 1024 ))

    echo
    echo "| Figure | ours | peer (biloba) | ours / peer | goal |"
    echo "|---|---|---|---|---|"
    prow "Idle board, CPU, 1080x1920 (advert stand-in off / on)" "$oCpu % / $aCpu %" "${pCpu:--} %" "$(ratio "$oCpu" "$pCpu")" "< 0.05 %"
    prow "Idle board, wake-ups a second (off / on)" "$oWake / $aWake" "${pWake:--}" "$(ratio "$oWake" "$pWake")" "< 5"
    prow "Peak memory, 540x960, board waiting, advert stand-in on" "$(kib "$oRss") MiB" "$(kib "${pRss:-0}") MiB" "$(ratio "$oRss" "$pRss")" "below the peer"
    prow "Peak memory, 1080x1920, board waiting (off / on); beyond 540x960 less one framebuffer ($(kib $fb) MiB)" "$(kib "$oBig") / $(kib "$aBig") MiB; $(kib $((aBig - oRss - fb))) MiB" "-" "-" "<= 2 MiB beyond"
    prow "Peak memory, autoplay 1080x1920, advert stand-in on, after 60 s / after $PLAY_SECONDS s (peer: its first screen)" "$(kib "${oPlay60:-0}") / $(kib "${oPlay:-0}") MiB" "$(kib "${pPlay:-0}") MiB" "$(ratio "$oPlay" "$pPlay")" "no growth"
    prow "Walking, 1080x1920, software renderer, CPU" "$wCpu %" "-" "-" "< 3 %"
    prow "Start to the first presented frame (median of $RUNS)" "$oStart ms" "-" "-" "< 30 ms"
    prow "Start to a mapped window, polled (median of $RUNS)" "$oMapped ms" "${pMapped:--} ms" "$(ratio "$oMapped" "$pMapped")" "-"
    prow "Headless matches a second, --games 300 in one process (median of $REPS)" "$inProc ($(mega "$insMatch") instructions a match)" "-" "-" ">= 400"
    prow "Headless matches a second, one process each ($PROCS, median of $REPS)" "$perProc ($(mega "$insOne") instructions a process, $libs shared libraries)" "-" "-" ">= 150"
    prow "Board load (median of 3; time, allocations)" "${load:-n/a}" "-" "-" "< 0.3 ms"
fi

# --- the browser build ----------------------------------------------------------------------
if [ "${INSIDE_XVFB:-0}" != 1 ] && wants web; then
    if [ -f build/web/index.html ] && command -v node >/dev/null; then
        read -r fps avg busy slices < <(timeout 300 "${PINNED[@]}" node bench/web_walk.mjs "$SPAN" || true)
        row "Browser, autoplay on a phone screen in headless Chromium: frames drawn a second (median of the 250 ms slices that drew; average)" "${fps:-n/a} (${avg:-n/a}; $busy of $slices slices drew)" ">= 24" "node bench/web_walk.mjs $SPAN"
    else
        echo "bench: no build/web (scripts/web-build.sh) or no node: no browser figure" >&2
    fi
fi

# --- window figures: one Xvfb for all of them ----------------------------------------------
if [ "${INSIDE_XVFB:-0}" != 1 ]; then
    if wants startup || wants cpu || wants memory; then
        INSIDE_XVFB=1 timeout 900 xvfb-run -a -s "-noreset -screen 0 540x960x24" "${PINNED[@]}" "$0" "${sections[@]}"
    fi
    exit 0
fi

# From here on: inside xvfb-run.
PROBE=$TOOLS/present_probe.so
TIMER=$TOOLS/launch_timer

if wants startup; then
    args=(--max-seconds 0.001 --ads off --quiet)
    "$LUDO" "${args[@]}" >/dev/null 2>&1 || true # warm the file cache
    : >"$OUT/startup-wall.txt"
    : >"$OUT/startup-probe.txt"
    : >"$OUT/startup-first.txt"
    : >"$OUT/startup-first.txt.wall"
    for _ in $(seq "$RUNS"); do
        # Plain run: start to exit, teardown included.
        timeout 20 "$TIMER" "$LUDO" "${args[@]}" >>"$OUT/startup-wall.txt" 2>/dev/null || true
        # Probed run: when the first frame was presented, and how many were.
        timeout 20 "$TIMER" env LD_PRELOAD="$PROBE" LUDO_PROBE_OUT="$OUT/startup-probe.txt" \
            "$LUDO" "${args[@]}" >/dev/null 2>&1 || true
        # Start to the return of the first present, the process left right there.
        timeout 20 "$TIMER" env LD_PRELOAD="$PROBE" LUDO_PROBE_OUT="$OUT/startup-first.txt" \
            LUDO_PROBE_EXIT=1 "$LUDO" --ads off --quiet >>"$OUT/startup-first.txt.wall" 2>/dev/null || true
    done
    wall=$(median <"$OUT/startup-wall.txt")
    presented() { sed -n 's/first_present_ms=\([0-9.]*\) .*/\1/p' "$1"; }
    first=$(presented "$OUT/startup-first.txt" | median)
    firstObserved=$(presented "$OUT/startup-probe.txt" | median)
    noFrame=$(grep -c 'presents=0$' "$OUT/startup-probe.txt" || true)
    row "Start-up to first presented menu frame (median of $RUNS)" "$first ms" "< 30 ms" "LD_PRELOAD=present_probe.so LUDO_PROBE_EXIT=1 $LUDO --ads off --quiet"
    row "Same, with --max-seconds 0.001 (runs that drew a frame)" "$firstObserved ms; $noFrame of $RUNS runs quit before drawing any frame" "<= 100 ms" "LD_PRELOAD=present_probe.so $LUDO ${args[*]}"
    row "Start to exit, teardown and idle wait included: upper bound (median of $RUNS)" "$wall ms" "<= 100 ms" "$LUDO ${args[*]}"
fi

# CPU share of one core over a run: (user + sys) / wall, from /usr/bin/time -v.
cpu_run() {
    local name=$1
    shift
    rm -f "$OUT/probe-$name.txt"
    # The probe goes into the game only (the last word before the binary is env).
    local cmd=("$@") i
    for i in "${!cmd[@]}"; do
        if [ "${cmd[$i]}" = "$LUDO" ]; then
            cmd=("${cmd[@]:0:$i}" env LD_PRELOAD="$PROBE" LUDO_PROBE_OUT="$OUT/probe-$name.txt" "${cmd[@]:$i}")
            break
        fi
    done
    /usr/bin/time -v -o "$OUT/time-$name.txt" "${cmd[@]}" >/dev/null 2>&1 || true
    awk -F': ' '
        /User time/ {u=$2} /System time/ {s=$2} /Maximum resident/ {m=$2}
        /Elapsed \(wall clock\)/ {n=split($2, p, ":"); w=0; for (i=1;i<=n;i++) w=w*60+p[i]}
        END {printf "%.2f %.2f %.2f %d\n", (u+s)/w*100, u+s, w, m}' "$OUT/time-$name.txt"
}
# CPU share of one core once start-up is over: the game's utime+stime (all its threads) from
# /proc/PID/stat, SETTLE seconds after the start, over the next SPAN seconds. Prints the
# percentage and the frames presented a second over that span.
steady_cpu() {
    local name=$1
    shift
    rm -f "$OUT/probe-$name.txt"
    env LD_PRELOAD="$PROBE" LUDO_PROBE_OUT="$OUT/probe-$name.txt" LUDO_PROBE_COUNT_FILE="$OUT/count-$name.txt" \
        "$LUDO" "$@" >/dev/null 2>&1 &
    local pid=$! hz t0 t1 n0 n1
    hz=$(getconf CLK_TCK)
    sleep "$SETTLE"
    t0=$(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo 0)
    n0=$(cat "$OUT/count-$name.txt" 2>/dev/null || echo 0)
    sleep "$SPAN"
    t1=$(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo 0)
    n1=$(cat "$OUT/count-$name.txt" 2>/dev/null || echo 0)
    kill -INT "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$SPAN" -v n0="$n0" -v n1="$n1" \
        'BEGIN { printf "%.2f %.1f\n", (b - a) / hz / s * 100, (n1 - n0) / s }'
}
presents_of() { sed -n 's/.*presents=\([0-9]*\)/\1/p' "$OUT/probe-$1.txt" 2>/dev/null | tail -1; }

if wants cpu || wants memory; then
    idleCmd=(timeout -s INT "$SPAN" "$LUDO" --players 4 --ads off --quiet)
    walkCmd=(timeout 120 "$LUDO" --players 4 --seed 1 --autoplay --ads off --quiet --max-seconds "$SPAN")
    read -r idlePct idleCpu idleWall idleRss < <(cpu_run idle "${idleCmd[@]}")
    read -r walkPct _ walkWall walkRss < <(cpu_run walk "${walkCmd[@]}")
    read -r sIdlePct _ _ sIdleRss < <(LUDO_SOFTWARE_RENDER=1 cpu_run idle-sw "${idleCmd[@]}")
    read -r sWalkPct _ _ sWalkRss < <(LUDO_SOFTWARE_RENDER=1 cpu_run walk-sw "${walkCmd[@]}")
    fps() { awk -v n="$(presents_of "$1")" -v w="$2" 'BEGIN{ if (n=="") print "?"; else printf "%.1f", n/w }'; }
    if wants cpu; then
        row "CPU, board waiting for a roll (${SPAN} s, default renderer)" "${idlePct}% of a core (${idleCpu} s CPU / ${idleWall} s, $(presents_of idle) frames presented)" "< 1%" "/usr/bin/time -v ${idleCmd[*]}"
        row "CPU, autoplay with pieces walking (${SPAN} s, default renderer)" "${walkPct}% of a core ($(fps walk "$walkWall") presents/s)" "< 10%" "/usr/bin/time -v ${walkCmd[*]}"
        row "CPU, board waiting, LUDO_SOFTWARE_RENDER=1" "${sIdlePct}% of a core" "< 1%" "LUDO_SOFTWARE_RENDER=1 /usr/bin/time -v ${idleCmd[*]}"
        row "CPU, pieces walking, LUDO_SOFTWARE_RENDER=1" "${sWalkPct}% of a core ($(fps walk-sw "$walkWall") presents/s)" "< 10%" "LUDO_SOFTWARE_RENDER=1 /usr/bin/time -v ${walkCmd[*]}"
    fi
    if wants cpu; then
        read -r a b < <(steady_cpu idle-steady --players 4 --ads off --quiet)
        row "CPU, board waiting, steady state (${SPAN} s after ${SETTLE} s, default renderer)" "${a}% of a core (${b} presents/s)" "< 1%" "$LUDO --players 4 --ads off --quiet; /proc/PID/stat"
        read -r a b < <(steady_cpu walk-steady --players 4 --seed 1 --autoplay --ads off --quiet --max-seconds $((SETTLE + SPAN + 10)))
        row "CPU, pieces walking, steady state (${SPAN} s after ${SETTLE} s, default renderer)" "${a}% of a core (${b} presents/s)" "< 10%" "$LUDO --players 4 --seed 1 --autoplay --ads off --quiet; /proc/PID/stat"
        read -r a b < <(LUDO_SOFTWARE_RENDER=1 steady_cpu idle-steady-sw --players 4 --ads off --quiet)
        row "CPU, board waiting, steady state, LUDO_SOFTWARE_RENDER=1" "${a}% of a core (${b} presents/s)" "< 1%" "LUDO_SOFTWARE_RENDER=1 $LUDO --players 4 --ads off --quiet; /proc/PID/stat"
        read -r a b < <(LUDO_SOFTWARE_RENDER=1 steady_cpu walk-steady-sw --players 4 --seed 1 --autoplay --ads off --quiet --max-seconds $((SETTLE + SPAN + 10)))
        row "CPU, pieces walking, steady state, LUDO_SOFTWARE_RENDER=1" "${a}% of a core (${b} presents/s)" "< 10%" "LUDO_SOFTWARE_RENDER=1 $LUDO --players 4 --seed 1 --autoplay --ads off --quiet; /proc/PID/stat"
    fi
    if wants memory; then
        row "Peak RSS, window, board waiting (default / software renderer)" "$((idleRss / 1024)) / $((sIdleRss / 1024)) MiB" "-" "/usr/bin/time -v ${idleCmd[*]}"
        row "Peak RSS, window, pieces walking (default / software renderer)" "$((walkRss / 1024)) / $((sWalkRss / 1024)) MiB" "-" "/usr/bin/time -v ${walkCmd[*]}"
    fi
fi
