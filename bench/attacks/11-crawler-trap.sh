#!/usr/bin/env bash
# A crawler trap: every page offers 5,000 new pages and 5,000 new pictures
# (one in fifty a tiny JPEG, the rest 404s). `get --depth 10` runs on it for
# --duration seconds (default 300), then gets Ctrl-C. The program's memory
# must stay bounded: the queues belong in the search's database, not in
# memory.
#
# Prints the resident size every 15 s on standard error; the verdict gives
# the peak (VmHWM), the growth after the first minute, and how long the stop
# took. A fault: growth above $GROWTH_LIMIT MB/s (default 0.25), a peak above
# $PEAK_LIMIT MB (default 400), or a stop slower than 60 s.
ATTACK="11-crawler-trap"
source "$(dirname "$0")/lib.sh"
attack_init 1 300 -- "$@"
GROWTH_LIMIT="${GROWTH_LIMIT:-0.25}"
PEAK_LIMIT="${PEAK_LIMIT:-400}"

start_py trap trap.py --jpeg "$(small_jpeg)"
# The search folder grows by a megabyte or two a second and the pictures
# folder by thousands of files: on a tmpfs they go at once with the unmount,
# where removing them from a disk took minutes.
mkdir -p "$WORK/p"
if [ "$(id -u)" -eq 0 ]; then
  mount -t tmpfs -o size=4g tmpfs "$WORK/p"
  track_mount "$WORK/p"
fi
use_profile "$WORK/p"
"$SD" get --depth 10 "http://127.0.0.1:$PY_PORT/" >"$WORK/get.out" 2>&1 &
pid=$!
track "$pid"

kb() { awk -v k="$1:" '$1 == k { print $2 }' "/proc/$pid/status" 2>/dev/null || true; }
t0=$(date +%s)
# Growth is measured after the first minute (the start fills caches once),
# or after the first fifth of a shorter run.
warm=60; [ "$DURATION" -lt 300 ] && warm=$((DURATION / 5 / 15 * 15))
samples=()
rss60="" t60=""  # the first sample after the warm-up
next=0
while :; do
  now=$(( $(date +%s) - t0 ))
  kill -0 "$pid" 2>/dev/null || break
  if [ "$now" -ge "$next" ]; then
    rss=$(kb VmRSS); [ -n "$rss" ] || break
    samples+=("${now}s:$((rss / 1024))MB")
    echo "  $ATTACK: ${now}s rss $((rss / 1024)) MB, $(tail -1 "$WORK/trap.out")" >&2
    if [ -z "$rss60" ] && [ "$now" -ge "$warm" ]; then rss60=$rss; t60=$now; fi
    next=$((next + 15))
  fi
  [ "$now" -ge "$DURATION" ] && break
  sleep 1
done
rss_end=$(kb VmRSS); hwm=$(kb VmHWM); t_end=$(( $(date +%s) - t0 ))
faults=0
if [ -z "$rss_end" ]; then
  rc=0; wait "$pid" || rc=$?
  verdict 1 "the program ended by itself after ${t_end}s (rc $rc): $(grep -v '^pages:' "$WORK/get.out" | head -1)"
fi
growth=$(awk -v a="$rss60" -v b="$rss_end" -v t="$((t_end - t60))" 'BEGIN { printf "%.2f", (t > 0) ? (b - a) / 1024 / t : 0 }')

stop_start=$(date +%s.%N)
kill -INT "$pid" 2>/dev/null || true
stopped=""
for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || { stopped=1; break; }; sleep 0.1; done
stop_s=$(awk -v a="$stop_start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
[ -n "$stopped" ] || { kill -9 "$pid" 2>/dev/null || true; faults=$((faults + 1)); note "Ctrl-C did not stop it within 60 s"; }
wait "$pid" 2>/dev/null || true
served=$(tail -1 "$WORK/trap.out")
counters=$(sd list 2>/dev/null | cut -f4 | head -1)
db=$(du -sm "$(search_dir)" 2>/dev/null | cut -f1)

awk -v g="$growth" -v l="$GROWTH_LIMIT" 'BEGIN { exit !(g > l) }' && { faults=$((faults + 1)); note "memory grows $growth MB/s"; }
[ $((hwm / 1024)) -gt "$PEAK_LIMIT" ] && { faults=$((faults + 1)); note "peak $((hwm / 1024)) MB"; }
verdict "$faults" "${t_end}s: peak RSS $((hwm / 1024)) MB, RSS $((rss60 / 1024)) MB at ${t60}s -> $((rss_end / 1024)) MB at ${t_end}s (growth $growth MB/s), stop took ${stop_s}s; server: $served; counters $counters, search folder ${db} MB; samples ${samples[*]}"
