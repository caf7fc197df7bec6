#!/usr/bin/env bash
# A big-picture pass killed early (kill -9 within its first 1.5 s) and then
# continued must still end with every big picture behind the ticked
# thumbnails, and the search must stay a big-picture search.
#
# Each trial: `get --thumbnails` on a gallery whose thumbnails link straight
# to the big JPEGs, `tick NAME all`, `big NAME` killed after a random
# 0.05-1.5 s, `continue NAME`. The server delays each answer (100 ms) so the
# pass lasts about as long as the kill window.
ATTACK="02-big-killed"
source "$(dirname "$0")/lib.sh"
attack_init 10 "" -- "$@"

make_gallery "$WORK/site" 4 20
start_testserver site --dir "$WORK/site" --delay-ms 100
sha1_of_files "$WORK/site" ! -name '*-t.jpg' >"$WORK/bigs"
nbig=$(wc -l <"$WORK/bigs")

# The files a search's rows name, by content.
row_sha1s() {
  sd show "$1" | awk -F'\t' '{ print $5 $4 }' | while IFS= read -r f; do
    if [ -f "$f" ]; then sha1sum "$f" | cut -d' ' -f1; else echo "missing:$f"; fi
  done | sort
}

faults=0 killed_in_run=0 incomplete=0 wrong_mode=0 missing_files=0
min_got=$nbig
for t in $(seq "$TRIALS"); do
  use_profile "$WORK/t$t"
  problems=()
  sd get --thumbnails --max-size 100000 "$TS_BASE/index.html" >"$WORK/t$t.get" 2>&1 || { note "trial $t: thumbnails get failed"; faults=$((faults + 1)); continue; }
  name=$(summary_name "$WORK/t$t.get")
  sd tick "$name" all
  ms=$(random_ms 50 1500)
  "$SD" big "$name" >"$WORK/t$t.big" 2>&1 &
  pid=$!
  sleep "$(ms_to_s "$ms")"
  if kill -9 "$pid" 2>/dev/null; then killed_in_run=$((killed_in_run + 1)); fi
  wait "$pid" 2>/dev/null || true
  rc=0
  sd continue "$name" >"$WORK/t$t.cont" 2>&1 || rc=$?
  # A pass that had ended before the kill is finished, and continue says so.
  if [ "$rc" -ne 0 ] && ! grep -qi 'finished' "$WORK/t$t.cont"; then
    problems+=("continue rc $rc: $(grep -v '^pages:' "$WORK/t$t.cont" | head -1)")
  fi
  mode=$(list_field "$name" 2)
  if [ "$mode" != big ]; then problems+=("mode \"$mode\""); wrong_mode=$((wrong_mode + 1)); fi
  row_sha1s "$name" >"$WORK/t$t.rows"
  got=$(comm -12 "$WORK/t$t.rows" "$WORK/bigs" | wc -l)
  miss=$(grep -c '^missing:' "$WORK/t$t.rows" || true)
  [ "$got" -lt "$min_got" ] && min_got=$got
  if [ "$got" -ne "$nbig" ]; then problems+=("$got of $nbig big pictures"); incomplete=$((incomplete + 1)); fi
  if [ "$miss" -gt 0 ]; then problems+=("$miss rows without their file"); missing_files=$((missing_files + 1)); fi
  if [ ${#problems[@]} -gt 0 ]; then
    faults=$((faults + 1))
    note "trial $t (kill at ${ms} ms, list: $(sd list | cut -f2- | tr '\t' ' ')): $(IFS=';'; echo "${problems[*]}")"
  fi
done
verdict "$faults" "$TRIALS trials ($killed_in_run killed while running), $faults faulty: $incomplete incomplete (fewest $min_got of $nbig big pictures), $wrong_mode not in big mode, $missing_files with rows lacking files"
