#!/usr/bin/env bash
# Six `get`s started at once on one data folder: every one must run, none
# may trip over another creating the folders or the provisional search file
# ("Cannot create ... File exists", "Cannot create .../mysearch/"), and the
# history must hold exactly the searches that have a file (no ghost "None").
#
# --trials N rounds (default 5); odd rounds start on an empty data folder,
# even rounds add six more searches to the previous round's.
ATTACK="06-six-gets"
source "$(dirname "$0")/lib.sh"
attack_init 5 "" -- "$@"

make_gallery "$WORK/site" 6 3
start_nginx "$WORK/site"

faults=0 failed=0 cannot=0 ghosts=0 strays=0 missing=0
for r in $(seq "$TRIALS"); do
  if [ $((r % 2)) -eq 1 ]; then use_profile "$WORK/r$r"; : >"$WORK/reported"; fi
  problems=()
  before=$(sd list 2>/dev/null | grep -c . || true)
  pids=()
  for i in 1 2 3 4 5 6; do
    "$SD" get --subdir "s$i" "http://127.0.0.1:$NGINX_PORT/page-00$i.html" >"$WORK/r$r.get$i" 2>&1 &
    pids+=($!)
  done
  names=()
  for i in "${!pids[@]}"; do
    rc=0; wait "${pids[$i]}" || rc=$?
    out="$WORK/r$r.get$((i + 1))"
    if [ "$rc" -ne 0 ]; then
      failed=$((failed + 1)); problems+=("get $((i + 1)) rc $rc: $(grep -v '^pages:' "$out" | head -1)")
    fi
    grep -q 'Cannot create' "$out" && cannot=$((cannot + 1))
    names+=("$(summary_name "$out")")
  done
  for n in "${names[@]}"; do
    [ -z "$n" ] || [ "$(list_field "$n" 3)" = finished ] || { problems+=("\"$n\" not finished in list"); missing=$((missing + 1)); }
  done
  # A leftover of the previous round counts once.
  ghost_searches | new_only ghost >"$WORK/ghosts"; stray_searches | new_only stray >"$WORK/strays"
  g=$(short_list <"$WORK/ghosts"); st=$(short_list <"$WORK/strays")
  [ -z "$g" ] || { problems+=("history entries without a file: $g"); ghosts=$((ghosts + $(grep -c . "$WORK/ghosts" || true))); }
  [ -z "$st" ] || { problems+=("files without a history entry: $st"); strays=$((strays + $(grep -c . "$WORK/strays" || true))); }
  after=$(sd list 2>/dev/null | grep -c . || true)
  [ "$after" -eq $((before + 6)) ] || problems+=("list grew from $before to $after searches for 6 gets")
  if [ ${#problems[@]} -gt 0 ]; then
    faults=$((faults + 1))
    note "round $r: $(IFS=';'; echo "${problems[*]}")"
  fi
done
verdict "$faults" "$TRIALS rounds of six gets at once, $faults faulty: $failed gets failed ($cannot with \"Cannot create\"), $missing searches not finished in list, $ghosts ghost history entries, $strays files without an entry"
