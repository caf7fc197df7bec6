#!/usr/bin/env bash
# A data folder copied elsewhere (a backup, a second profile) is a world of
# its own: `delete NAME` run on the copy must remove the copy's pictures and
# never the original's.
#
# Each trial harvests a small gallery (once with the default subfolder, once
# with --subdir), copies the whole data folder, deletes the search in the
# copy, and counts the original's pictures afterwards.
ATTACK="08-delete-copy"
source "$(dirname "$0")/lib.sh"
attack_init 2 "" -- "$@"

make_gallery "$WORK/site" 1 6
start_nginx "$WORK/site"

faults=0 lost_total=0 left_in_copy=0
for t in $(seq "$TRIALS"); do
  use_profile "$WORK/orig$t"
  sub=(); [ $((t % 2)) -eq 0 ] && sub=(--subdir "kept$t")
  sd get "${sub[@]}" "http://127.0.0.1:$NGINX_PORT/page-001.html" >"$WORK/t$t.get" 2>&1
  name=$(summary_name "$WORK/t$t.get")
  orig_pics="$(pictures_dir)"
  before=$(find "$orig_pics" -type f | wc -l)
  cp -a "$WORK/orig$t/data" "$WORK/copy$t"
  XDG_DATA_HOME="$WORK/copy$t" sd delete "$name" >"$WORK/t$t.del" 2>&1 || note "trial $t: delete in the copy: $(head -1 "$WORK/t$t.del")"
  after=$(find "$orig_pics" -type f | wc -l)
  in_copy=$(find "$WORK/copy$t/Brelmark/Snapdredge/Pictures" -type f | wc -l)
  lost=$((before - after))
  lost_total=$((lost_total + lost))
  left_in_copy=$((left_in_copy + in_copy))
  if [ "$lost" -ne 0 ]; then
    faults=$((faults + 1))
    note "trial $t (${sub[*]:-default subfolder}): delete in the copy removed $lost of the original's $before pictures; the copy still has $in_copy"
  fi
done
verdict "$faults" "$TRIALS trials, $faults faulty: $lost_total of the original's pictures removed by delete in a copy; $left_in_copy pictures left in the copies"
