#!/usr/bin/env bash
# Starts a command, lets it settle, then watches it for a span: prints
#   cpu_percent wakeups_per_second peak_rss_kB threads peak_rss_kB_before_the_span
# CPU is utime+stime of all its threads over the span; wake-ups are the context switches
# (voluntary and not) of all its threads over the span; the peak is VmHWM at the end, and
# once more as it was when the span began (so that growth over the span shows).
#   watch.sh SETTLE SPAN CMD [ARGS...]
set -u
settle=$1 span=$2
shift 2
"$@" >/dev/null 2>&1 &
pid=$!
switches() {
    local t=0 f n
    for f in /proc/"$pid"/task/*/status; do
        n=$(awk '/^(non)?voluntary_ctxt_switches/ {s += $2} END {print s + 0}' "$f" 2>/dev/null)
        t=$((t + ${n:-0}))
    done
    echo "$t"
}
ticks() { awk '{print $14 + $15}' /proc/"$pid"/stat 2>/dev/null || echo 0; }
sleep "$settle"
c0=$(ticks) w0=$(switches)
hwm0=$(awk '/^VmHWM/ {print $2}' /proc/"$pid"/status 2>/dev/null)
sleep "$span"
c1=$(ticks) w1=$(switches)
hwm=$(awk '/^VmHWM/ {print $2}' /proc/"$pid"/status 2>/dev/null)
threads=$(ls /proc/"$pid"/task 2>/dev/null | wc -l)
kill -INT "$pid" 2>/dev/null
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -KILL "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
awk -v a="$c0" -v b="$c1" -v hz="$(getconf CLK_TCK)" -v s="$span" -v w0="$w0" -v w1="$w1" \
    -v m="${hwm:-0}" -v t="$threads" -v m0="${hwm0:-0}" \
    'BEGIN { printf "%.3f %.1f %d %d %d\n", (b - a) / hz / s * 100, (w1 - w0) / s, m, t, m0 }'
