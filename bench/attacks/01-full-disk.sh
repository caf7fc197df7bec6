#!/usr/bin/env bash
# A disk that fills up during a `get` must stop the run without harm: the
# history keeps every search, and once there is room again `continue` ends
# with exactly the site's pictures and exact counters.
#
# For each free-space size (KB; $FREE_KB, default below) a fresh 5 MB tmpfs
# holds the data folder (searches and pictures); one search finishes first,
# then the disk is filled to leave that much room and a second `get` runs.
# --trials N repeats the whole list of sizes N times.
ATTACK="01-full-disk"
source "$(dirname "$0")/lib.sh"
attack_init 1 "" -- "$@"
FREE_KB="${FREE_KB:-24 64 112 160 240 400 800}"

make_gallery "$WORK/site" 2 10
start_nginx "$WORK/site"
base="http://127.0.0.1:$NGINX_PORT"
sha1_of_files "$WORK/site/p001" >"$WORK/expect1"
sha1_of_files "$WORK/site/p002" >"$WORK/expect2"
n2=$(wc -l <"$WORK/expect2")

faults=0 runs=0 empty_his=0 lost=0 wrong=0 failed_get=0 unreadable=0 strays=0 most_strays=0 first_broken=0
details=()
opts=(--max-size 100000 --original-names)
for round in $(seq "$TRIALS"); do
  for kb in $FREE_KB; do
    runs=$((runs + 1))
    fs="$WORK/fs.$round.$kb"
    mkdir -p "$fs"
    mount -t tmpfs -o size=5m tmpfs "$fs"
    track_mount "$fs"
    use_profile "$WORK/cfg.$round.$kb"
    export XDG_DATA_HOME="$fs"
    his="$(search_dir)/his.dat"
    problems=()
    his_hit="" wrong_hit=""

    sd get "${opts[@]}" --subdir first "$base/page-001.html" >"$fs.get1" 2>&1 || problems+=("first get failed")
    name1=$(summary_name "$fs.get1")
    counters1=$(list_field "$name1" 4)

    avail=$(df -B1 --output=avail "$fs" | tail -1)
    fallocate -l $((avail - kb * 1024)) "$fs/filler"
    rc=0
    sd get "${opts[@]}" --subdir second "$base/page-002.html" >"$fs.get2" 2>&1 || rc=$?
    [ "$rc" -ne 0 ] && failed_get=$((failed_get + 1))
    # The second search: named by the summary, else whatever the history or
    # the search folder holds besides the first (a refused start leaves none).
    name2=$(summary_name "$fs.get2")
    if [ -z "$name2" ]; then
      name2=$(sd list 2>/dev/null | awk -F'\t' -v n="$name1" '$1 != n { print $1; exit }')
    fi
    if [ -z "$name2" ]; then
      (cd "$(search_dir)" && ls -- *.dat 2>/dev/null | grep -vx -e his.dat -e "$name1.dat" || true) >"$fs.strays"
      if [ -s "$fs.strays" ]; then
        problems+=("search files without a history entry: $(short_list <"$fs.strays")")
        strays=$((strays + 1))
        n_st=$(wc -l <"$fs.strays"); [ "$n_st" -gt "$most_strays" ] && most_strays=$n_st
      fi
    fi

    # While the disk is still full: the history and every search stay known.
    his_size=$(stat -c %s "$his" 2>/dev/null || echo missing)
    if [ "$his_size" = 0 ] || [ "$his_size" = missing ]; then
      problems+=("his.dat $his_size after the failed get"); his_hit=1
    fi
    sd list >"$fs.list" 2>&1 || true
    for n in "$name1" "$name2"; do
      [ -n "$n" ] || continue
      awk -F'\t' -v n="$n" '$1 == n { f = 1 } END { exit !f }' "$fs.list" || { problems+=("list lacks \"$n\""); lost=$((lost + 1)); }
      if ! sd show "$n" >/dev/null 2>"$fs.show"; then
        problems+=("show \"$n\" on the full disk: $(head -1 "$fs.show")")
        grep -q 'There is no search named' "$fs.show" || unreadable=$((unreadable + 1))
      fi
    done
    if [ -n "$name2" ]; then
      sd continue "$name2" >"$fs.cont-full" 2>&1 || true
      grep -q 'There is no search named' "$fs.cont-full" && problems+=("continue while full: $(grep -m1 'There is no search' "$fs.cont-full")")
      his_size=$(stat -c %s "$his" 2>/dev/null || echo missing)
      if [ "$his_size" = 0 ] || [ "$his_size" = missing ]; then
        problems+=("his.dat $his_size after continue on a full disk"); his_hit=1
      fi
    fi

    # Room again: continue to the end (or, when the start was refused, get
    # again), then the files and the counters must match the site.
    rm -f "$fs/filler"
    if [ -z "$name2" ]; then
      if sd get "${opts[@]}" --subdir second "$base/page-002.html" >"$fs.get3" 2>&1; then
        name2=$(summary_name "$fs.get3")
      else
        problems+=("get after freeing: $(grep -v '^pages:' "$fs.get3" | head -1)")
      fi
    else
      ok=""
      for try in 1 2 3; do
        if sd continue "$name2" >"$fs.cont" 2>&1; then ok=1; break; fi
      done
      [ -n "$ok" ] || problems+=("continue after freeing: $(grep -v '^pages:' "$fs.cont" | head -1)")
    fi
    if [ -n "$name2" ]; then
      sha1_of_files "$(pictures_dir)/second" >"$fs.got2"
      on_disk=$(find "$(pictures_dir)/second" -type f | wc -l)
      counters=$(sd list 2>/dev/null | awk -F'\t' -v n="$name2" '$1 == n { print $4 }')
      saved=$(echo "$counters" | sed -n 's/.*->\([0-9]*\):.*/\1/p')
      failed=$(echo "$counters" | sed -n 's/.*:\([0-9]*\)$/\1/p')
      if ! cmp -s "$fs.got2" "$WORK/expect2"; then
        problems+=("second folder: $(comm -12 "$fs.got2" "$WORK/expect2" | wc -l) of $n2 site pictures, $(comm -23 "$fs.got2" "$WORK/expect2" | wc -l) foreign")
        wrong_hit=1
      fi
      if [ "$saved" != "$on_disk" ] || [ "$failed" != 0 ] || [ "${counters%%->*}" != "0:0" ]; then
        problems+=("counters \"$counters\" with $on_disk files on disk (want 0:0->$n2:0)")
        wrong_hit=1
      fi
    fi
    if [ -n "$name1" ] && ! sha1_of_files "$(pictures_dir)/first" | cmp -s - "$WORK/expect1"; then
      problems+=("the first search's pictures changed")
    fi
    c1=$(list_field "$name1" 4)
    # With room again, the first search (when the history still has it) reads
    # as it did before the disk filled.
    if [ -n "$name1" ] && [ -n "$c1" ]; then
      bad1=""
      [ "$c1" = "$counters1" ] || { problems+=("after freeing, \"$name1\" lists $c1, was $counters1"); bad1=1; }
      sd show "$name1" >/dev/null 2>"$fs.show1" || { problems+=("after freeing, show \"$name1\": $(head -1 "$fs.show1")"); bad1=1; }
      [ -z "$bad1" ] || first_broken=$((first_broken + 1))
    fi

    [ -n "$his_hit" ] && empty_his=$((empty_his + 1))
    [ -n "$wrong_hit" ] && wrong=$((wrong + 1))
    if [ ${#problems[@]} -gt 0 ]; then
      faults=$((faults + 1))
      msg="$(grep -v -m1 -e '^pages:' -e '^Saved ' "$fs.get2" | cut -c1-90 || true)"
      note "free ${kb} KB: get rc $rc (${msg:-no message}); $(IFS=';'; echo "${problems[*]}")"
    fi
    umount "$fs"
  done
done
verdict "$faults" "$runs runs (free KB: $FREE_KB), $faults faulty; get failed on the full disk in $failed_get; his.dat emptied in $empty_his; searches lost from list $lost; search files left without a history entry in $strays (at most $most_strays files); show unable to open on the full disk $unreadable; the first search unreadable after freeing in $first_broken; wrong pictures or counters after continue $wrong"
