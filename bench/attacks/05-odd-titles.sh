#!/usr/bin/env bash
# Searches are named after their start page's title, and the name becomes a
# file in the search folder beside his.dat. Pages titled like the folder's
# own files (his.dat, his.dat.lock, his, None), or ".." and ".hidden", are
# harvested by six `get`s at once; afterwards `list` must show every search as
# finished, his.dat must still be a well-formed history, and nothing may be
# written outside the data folder's own places.
#
# --trials N runs the two sets of six titles N times each (fresh data folder).
ATTACK="05-odd-titles"
source "$(dirname "$0")/lib.sh"
attack_init 1 "" -- "$@"

sets=(
  'his.dat|.hidden|his.dat.lock|..|his|None'
  '.|../his.dat|his.dat-wal|mysearch|Same|Same'
)
start_recorder site; port=$REC_PORT
jpeg="$(small_jpeg)"
python3 - "$WORK/site.routes" "$jpeg" "${sets[@]}" <<'PY'
import html, json, sys
path, jpeg, *sets = sys.argv[1:]
routes = {}
for s, titles in enumerate(sets):
    for i, title in enumerate(titles.split("|")):
        p = f"/s{s}/t{i}/"
        routes[p] = {"body": f"<html><head><title>{html.escape(title)}</title></head><body>"
                             f"<img src=\"a.jpg\"><img src=\"b.jpg\"></body></html>"}
        routes[p + "a.jpg"] = {"file": jpeg, "type": "image/jpeg"}
        routes[p + "b.jpg"] = {"file": jpeg.replace("000000", "000001"), "type": "image/jpeg"}
json.dump(routes, open(path, "w"))
PY

# his.dat as the program writes it: pairs of lines (a state icon from 12 to 20,
# then a name), each ended by CR LF.
his_problem() {
  python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
if not data:
    print("empty"); sys.exit()
if not data.endswith(b"\r\n"):
    print("does not end with CR LF"); sys.exit()
lines = data[:-2].split(b"\r\n")
if len(lines) % 2:
    print(f"{len(lines)} lines, not pairs"); sys.exit()
for icon in lines[0::2]:
    if not icon.isdigit() or not 12 <= int(icon) <= 20:
        print(f"bad icon line {icon[:20]!r}"); sys.exit()
PY
}

faults=0 runs=0 unfinished=0 missing=0 bad_his=0 escaped=0 ghosts=0 failed=0
for t in $(seq "$TRIALS"); do
  for s in "${!sets[@]}"; do
    runs=$((runs + 1))
    use_profile "$WORK/r$t.$s"
    problems=()
    IFS='|' read -r -a titles <<<"${sets[$s]}"
    pids=()
    for i in "${!titles[@]}"; do
      "$SD" get "http://127.0.0.1:$port/s$s/t$i/" >"$WORK/r$t.$s.get$i" 2>&1 &
      pids+=($!)
    done
    names=()
    for i in "${!pids[@]}"; do
      rc=0; wait "${pids[$i]}" || rc=$?
      [ "$rc" -eq 0 ] || failed=$((failed + 1))
      [ "$rc" -eq 0 ] || problems+=("\"${titles[$i]}\": get rc $rc: $(grep -v '^pages:' "$WORK/r$t.$s.get$i" | head -1)")
      names+=("$(summary_name "$WORK/r$t.$s.get$i")")
    done
    sd list >"$WORK/r$t.$s.list" 2>&1 || problems+=("list failed: $(head -1 "$WORK/r$t.$s.list")")
    for i in "${!names[@]}"; do
      n="${names[$i]}"
      [ -n "$n" ] || continue
      state=$(awk -F'\t' -v n="$n" '$1 == n { print $3 }' "$WORK/r$t.$s.list")
      if [ -z "$state" ]; then
        problems+=("\"${titles[$i]}\" (search \"$n\") not in list"); missing=$((missing + 1))
      elif [ "$state" != finished ]; then
        problems+=("\"${titles[$i]}\" (search \"$n\") $state"); unfinished=$((unfinished + 1))
      fi
    done
    listed=$(grep -c . "$WORK/r$t.$s.list" || true)
    [ "$listed" -eq "${#titles[@]}" ] || problems+=("list shows $listed searches for ${#titles[@]} gets")
    g=$(ghost_searches | short_list); st=$(stray_searches | short_list)
    [ -z "$g" ] || { problems+=("history entries without a file: $g"); ghosts=$((ghosts + 1)); }
    [ -z "$st" ] || { problems+=("search files without a history entry: $st"); ghosts=$((ghosts + 1)); }
    hp=$(his_problem "$(search_dir)/his.dat" 2>&1 || true)
    [ -z "$hp" ] || { problems+=("his.dat: $hp"); bad_his=$((bad_his + 1)); }
    # Only the program's own places, in the data folder and above it.
    extra=$(cd "$XDG_DATA_HOME" && find . -mindepth 1 -maxdepth 3 ! -path ./Brelmark ! -path ./Brelmark/Snapdredge \
      ! -path './Brelmark/Snapdredge/mysearch' ! -path './Brelmark/Snapdredge/Pictures' ! -path './Brelmark/Snapdredge/Pictures/*' \
      ! -path './Brelmark/Snapdredge/sites' ! -path './Brelmark/Snapdredge/sites/*' ! -path './Brelmark/Snapdredge/Favorites' | tr '\n' ' ')
    [ -z "$extra" ] || { problems+=("written outside the search folder: $extra"); escaped=$((escaped + 1)); }
    if [ ${#problems[@]} -gt 0 ]; then
      faults=$((faults + 1))
      note "set $s (${sets[$s]}): $(IFS=';'; echo "${problems[*]}")"
    fi
  done
done
verdict "$faults" "$runs runs of six gets at once, $faults faulty: $failed gets failed, $missing searches missing from list, $unfinished not finished, his.dat malformed $bad_his times, history and files disagreeing $ghosts times, writes outside the folders $escaped times"
