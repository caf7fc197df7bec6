#!/usr/bin/env bash
# Two searches saving into one picture folder, both killed and continued
# (three times) at random moments: each search's rows must name files of its own
# site, no temporary file may stay, and deleting one search must leave every
# file of the other.
#
# The two sites have the same file names and different picture bytes; both
# are harvested with --original-names into the same --subdir, so their names
# collide on every picture. $KILLS (default 3) rounds of kills come before
# the last, unkilled continue.
ATTACK="03-shared-folder"
source "$(dirname "$0")/lib.sh"
attack_init 20 "" -- "$@"
KILLS="${KILLS:-3}"

make_gallery "$WORK/siteA" 3 15
make_twin_gallery "$WORK/siteA" "$WORK/siteB" "Other gallery"
sha1_of_files "$WORK/siteA" >"$WORK/shaA"
sha1_of_files "$WORK/siteB" >"$WORK/shaB"
n=$(wc -l <"$WORK/shaA")
start_testserver A --dir "$WORK/siteA" --delay-ms 30
baseA="$TS_BASE"
start_testserver B --dir "$WORK/siteB" --delay-ms 30
baseB="$TS_BASE"
opts=(--original-names --max-size 100000 --threads 4 --subdir shared)

# start_bg OUT ARGS...: the program in the background, its pid added to
# `running`; kill_all_randomly kills each with -9 after 100-1500 ms.
running=()
start_bg() { local out="$1"; shift; "$SD" "$@" >"$out" 2>&1 & running+=($!); }
kill_all_randomly() {
  local p killers=()
  for p in "${running[@]}"; do
    ( sleep "$(ms_to_s "$(random_ms 100 1500)")"; kill -9 "$p" 2>/dev/null ) &
    killers+=($!)
  done
  wait "${killers[@]}" "${running[@]}" 2>/dev/null || true
  running=()
}
names() { sd list | cut -f1; }
# The site (A or B) a search's rows come from, by the port in their addresses.
site_of() {
  local dirs; dirs=$(sd show "$1" 2>/dev/null | cut -f3 | sort -u)
  if grep -qF "$baseA/" <<<"$dirs"; then echo A; elif grep -qF "$baseB/" <<<"$dirs"; then echo B; fi
}
# The content sha1 of every file a search's rows name ("missing:" when gone).
row_sha1s() {
  sd show "$1" | awk -F'\t' '{ print $5 $4 }' | while IFS= read -r f; do
    if [ -f "$f" ]; then sha1sum "$f" | cut -d' ' -f1; else echo "missing:$f"; fi
  done | sort
}

faults=0 foreign=0 missing=0 parts=0 incomplete=0 delete_harm=0 restarted=0 dup_rows=0 unfinished=0
for t in $(seq "$TRIALS"); do
  use_profile "$WORK/t$t"
  problems=()
  start_bg "$WORK/t$t.getA" get "${opts[@]}" "$baseA/index.html"
  start_bg "$WORK/t$t.getB" get "${opts[@]}" "$baseB/index.html"
  kill_all_randomly
  for k in $(seq 2 "$KILLS"); do
    while IFS= read -r name; do
      [ -n "$name" ] && start_bg "$WORK/t$t.c$k.$name" continue "$name"
    done < <(names)
    kill_all_randomly
  done
  # To the end, both at once, then once more one by one for any not finished.
  while IFS= read -r name; do
    [ -n "$name" ] && start_bg "$WORK/t$t.end.$name" continue "$name"
  done < <(names)
  wait "${running[@]}" 2>/dev/null || true
  running=()
  while IFS=$'\t' read -r name _ state _; do
    [ "$state" = finished ] || sd continue "$name" >"$WORK/t$t.end2.$name" 2>&1 || true
  done < <(sd list)
  # Every search must reach its end; one that does not is a fault of its own.
  while IFS=$'\t' read -r name _ state counters; do
    [ "$state" = finished ] && continue
    unfinished=$((unfinished + 1))
    problems+=("\"$name\" $state ($counters): $(grep -v '^pages:' "$WORK/t$t.end2.$name" 2>/dev/null | head -1)")
  done < <(sd list)

  declare -A search_of=()
  while IFS= read -r name; do
    s=$(site_of "$name")
    [ -n "$s" ] && search_of[$s]="$name"
  done < <(names)
  for s in A B; do
    if [ -z "${search_of[$s]:-}" ]; then
      # Killed before it kept anything: harvest it once more, unkilled.
      restarted=$((restarted + 1))
      base=$baseA; [ $s = B ] && base=$baseB
      sd get "${opts[@]}" "$base/index.html" >"$WORK/t$t.get$s" 2>&1 || true
      search_of[$s]="$(summary_name "$WORK/t$t.get$s")"
    fi
  done

  for s in A B; do
    name="${search_of[$s]}"
    [ -n "$name" ] || { problems+=("site $s has no search"); continue; }
    row_sha1s "$name" >"$WORK/t$t.rows$s"
    other=B; [ $s = B ] && other=A
    bad=$(comm -12 "$WORK/t$t.rows$s" "$WORK/sha$other" | wc -l)
    gone=$(grep -c '^missing:' "$WORK/t$t.rows$s" || true)
    own=$(comm -12 "$WORK/t$t.rows$s" "$WORK/sha$s" | wc -l)
    rows=$(wc -l <"$WORK/t$t.rows$s")
    [ "$bad" -gt 0 ] && { problems+=("$name: $bad rows name the other site's picture"); foreign=$((foreign + bad)); }
    [ "$gone" -gt 0 ] && { problems+=("$name: $gone rows name no file"); missing=$((missing + gone)); }
    [ "$(sort -u "$WORK/t$t.rows$s" | comm -12 - "$WORK/sha$s" | wc -l)" -lt "$n" ] && { problems+=("$name: $own of $n own pictures"); incomplete=$((incomplete + 1)); }
    [ "$rows" -gt "$n" ] && { problems+=("$name: $rows rows for $n pictures"); dup_rows=$((dup_rows + 1)); }
  done
  p=$(find "$(pictures_dir)" -name '*.part' | wc -l)
  [ "$p" -gt 0 ] && { problems+=("$p .part files left"); parts=$((parts + p)); }

  # Deleting A must leave every file of B, with B's content.
  if [ -n "${search_of[A]}" ] && [ -n "${search_of[B]}" ]; then
    sd delete "${search_of[A]}" >"$WORK/t$t.del" 2>&1 || problems+=("delete: $(head -1 "$WORK/t$t.del")")
    row_sha1s "${search_of[B]}" >"$WORK/t$t.rowsB2"
    harmed=$(comm -23 "$WORK/t$t.rowsB" "$WORK/t$t.rowsB2" | wc -l)
    [ "$harmed" -gt 0 ] && { problems+=("deleting ${search_of[A]} took $harmed files of ${search_of[B]}"); delete_harm=$((delete_harm + harmed)); }
  fi
  if [ ${#problems[@]} -gt 0 ]; then
    faults=$((faults + 1))
    note "trial $t: $(IFS=';'; echo "${problems[*]}")"
  fi
  unset search_of
done
verdict "$faults" "$TRIALS trials ($KILLS kill rounds each, $restarted searches killed before they kept anything), $faults faulty: $unfinished searches that would not finish, $foreign rows naming the other site's picture, $missing rows naming no file, $parts .part files left, $incomplete searches incomplete, $dup_rows with extra rows, $delete_harm files of the other search taken by delete"
