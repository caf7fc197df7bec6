#!/usr/bin/env bash
# A `get` killed (-9) in its first 50 ms: between the provisional search
# "None" being made and its rename after the start page's title, or just
# after. Afterwards the history and the search files must agree (no "The file
# ... is missing", no None.dat without a history entry), and every search
# must continue to its end.
#
# The server delays each answer by 20 ms so the start page (and the rename)
# falls inside the kill window. Five trials share a data folder, so what one
# kill leaves behind meets the next get.
ATTACK="07-kill-early"
source "$(dirname "$0")/lib.sh"
attack_init 40 "" -- "$@"

make_gallery "$WORK/site" 2 5
start_testserver site --dir "$WORK/site" --delay-ms 20

faults=0 ghosts=0 strays=0 missing_msg=0 cont_failed=0 get_failed=0
for t in $(seq "$TRIALS"); do
  if [ $(((t - 1) % 5)) -eq 0 ]; then use_profile "$WORK/p$t"; : >"$WORK/reported"; fi
  problems=()
  ms=$(random_ms 0 50)
  "$SD" get "$TS_BASE/index.html" >"$WORK/t$t.get" 2>&1 &
  pid=$!
  sleep "$(ms_to_s "$ms")"
  kill -9 "$pid" 2>/dev/null || true
  rc=0; wait "$pid" 2>/dev/null || rc=$?
  # A get that ended by itself before the kill must have ended well.
  if [ "$rc" -ne 0 ] && [ "$rc" -ne 137 ]; then
    problems+=("get rc $rc: $(grep -v '^pages:' "$WORK/t$t.get" | head -1)"); get_failed=$((get_failed + 1))
  fi
  # The program mends what a kill left at its next start: one start (list) first.
  sd list >/dev/null 2>&1 || true
  # What a kill left stays for the next trials of the folder: each is counted once.
  ghost_searches | new_only ghost >"$WORK/ghosts"; stray_searches | new_only stray >"$WORK/strays"
  g=$(short_list <"$WORK/ghosts"); st=$(short_list <"$WORK/strays")
  [ -z "$g" ] || { problems+=("history entries without a file: $g"); ghosts=$((ghosts + $(grep -c . "$WORK/ghosts" || true))); }
  [ -z "$st" ] || { problems+=("files without a history entry: $st"); strays=$((strays + $(grep -c . "$WORK/strays" || true))); }
  while IFS=$'\t' read -r name _ state _; do
    [ -n "$name" ] && [ "$state" != finished ] || continue
    crc=0; sd continue "$name" >"$WORK/t$t.cont" 2>&1 || crc=$?
    [ "$crc" -ne 0 ] && [ -z "$(echo "$name" | new_only continue)" ] && continue
    if grep -q 'is missing' "$WORK/t$t.cont"; then
      missing_msg=$((missing_msg + 1)); problems+=("continue \"$name\": $(grep -m1 'is missing' "$WORK/t$t.cont")")
    elif [ "$crc" -ne 0 ]; then
      cont_failed=$((cont_failed + 1)); problems+=("continue \"$name\" rc $crc: $(grep -v '^pages:' "$WORK/t$t.cont" | head -1)")
    fi
  done < <(sd list 2>/dev/null)
  if [ ${#problems[@]} -gt 0 ]; then
    faults=$((faults + 1))
    note "trial $t (kill at $ms ms): $(IFS=';'; echo "${problems[*]}")"
  fi
done
verdict "$faults" "$TRIALS kills at 0-50 ms, $faults faulty: $ghosts history entries without a file, $strays files without an entry, $missing_msg \"is missing\" on continue, $cont_failed other continue failures, $get_failed gets failed before the kill"
