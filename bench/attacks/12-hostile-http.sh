#!/usr/bin/env bash
# Hostile HTTP answers (servers/hostile.py): malformed and huge chunk sizes,
# a 1 MB header, 100,000 headers, headers that never end, endless bodies, a
# gzip bomb (1 GiB of zeros), lying lengths, a drip of one byte every 2 s.
# The server keeps every connection open after its answer, so the program
# has to end each one itself.
#
# One `get --timeout 5` per case and scheme (plain http goes over the
# program's own client, https over Qt's network access, which, unlike the
# own client, asks for and unpacks gzip), started on an ordinary page that
# links the case as a page and as a picture. A fault: a crash (killed by a signal), no
# end within $CASE_LIMIT s (default 90), or a peak resident size above
# $PEAK_LIMIT MB (default 300). $CASES chooses cases (default: all).
ATTACK="12-hostile-http"
source "$(dirname "$0")/lib.sh"
attack_init 1 "" -- "$@"
CASE_LIMIT="${CASE_LIMIT:-90}"
PEAK_LIMIT="${PEAK_LIMIT:-300}"
CASES="${CASES:-$(python3 "$ATTACKS_DIR/servers/hostile.py" --list | tr '\n' ' ')}"

make_test_ca "$WORK/ca"
start_py hostile hostile.py --tls-cert "$WORK/ca/server.pem" --tls-key "$WORK/ca/server.key"
for _ in $(seq 50); do [ "$(wc -l <"$WORK/hostile.out")" -ge 2 ] && break; sleep 0.1; done
export SNAPDREDGE_CA_CERTIFICATES="$WORK/ca/ca.pem"
http_port=$PY_PORT
https_port=$(sed -n 2p "$WORK/hostile.out")

faults=0 results=() worst_peak=0
for run in $CASES; do
 for scheme in http https; do
  c="$run"
  port=$http_port; [ "$scheme" = https ] && port=$https_port
  use_profile "$WORK/$c.$scheme"
  t0=$(date +%s.%N)
  rc=0
  /usr/bin/time -f '%M' -o "$WORK/$c.$scheme.time" timeout -k 5 "$CASE_LIMIT" \
    "$SD" get --timeout 5 "$scheme://127.0.0.1:$port/start/$c.html" >"$WORK/$c.$scheme.out" 2>&1 || rc=$?
  secs=$(awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN { printf "%.0f", b - a }')
  peak=$(($(grep -v '^Command' "$WORK/$c.$scheme.time" | tail -1) / 1024))
  [ "$peak" -gt "$worst_peak" ] && worst_peak=$peak
  counters=$(sd list 2>/dev/null | cut -f4 | head -1)
  problem=""
  if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then problem="no end within ${CASE_LIMIT}s"
  elif [ "$rc" -gt 128 ]; then problem="killed by signal $((rc - 128))"
  elif [ "$rc" -gt 2 ]; then problem="exit status $rc"
  fi
  [ "$peak" -gt "$PEAK_LIMIT" ] && problem="${problem:+$problem, }peak ${peak} MB"
  results+=("$c/$scheme ${secs}s ${peak}MB rc$rc${problem:+ FAULT}")
  if [ -n "$problem" ]; then
    faults=$((faults + 1))
    note "$c over $scheme: $problem (rc $rc, ${secs}s, peak ${peak} MB, counters ${counters:-none}): $(grep -v '^pages:' "$WORK/$c.$scheme.out" | head -1 | cut -c1-120)"
  fi
 done
done
verdict "$faults" "$(wc -w <<<"$CASES") cases on http and https, $faults faulty, worst peak ${worst_peak} MB: $(IFS=','; echo "${results[*]}")"
