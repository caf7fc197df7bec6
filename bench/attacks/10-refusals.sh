#!/usr/bin/env bash
# Odd answers and inputs that must be refused, or recorded, plainly:
#  loop       a start page redirecting to itself: exit status 1, a message
#             that says so (mentions the redirect)
#  file       a start page redirecting to file:///etc/passwd: exit status 1
#             and a message mentioning the redirect or the file address
#  ca         SNAPDREDGE_CA_CERTIFICATES naming a missing file: refused (not
#             0) with the file's name in the message
#  once       a picture address answering 404, linked from 13 pages, is asked
#             for once in the run (counted at the server)
#  status     a 404 without a Content-Type shows as "HTTP status 404" in
#             `show --failed`
#  names      saved names never start with "." and never hold U+202E (right-to-
#             left override), with original and with stamped names
# Also shown, not counted: saved names not ending with a picture extension.
ATTACK="10-refusals"
source "$(dirname "$0")/lib.sh"
attack_init 1 "" -- "$@"

start_recorder s; port=$REC_PORT
base="http://127.0.0.1:$port"
jpeg="$(small_jpeg)"
jpeg2="$(small_jpeg2)"
python3 - "$WORK/s.routes" "$jpeg" "$jpeg2" <<'PY'
import json, sys
path, jpeg, jpeg2 = sys.argv[1:]
r = {
    "/loop.html": {"status": 302, "headers": {"Location": "/loop.html"}},
    "/file.html": {"status": 302, "headers": {"Location": "file:///etc/passwd"}},
    "/once/": {"body": "<html><head><title>Once</title></head><body>" +
               "".join(f'<a href="p{i}.html">{i}</a>' for i in range(13)) + "</body></html>"},
    "/once/nt404.jpg": {"status": 404, "no_type": True, "body": "nope"},
    "/names/": {"body": "<html><head><title>Names</title></head><body>"
                "<img src=\"/.hidden.jpg\"><img src=\"/%E2%80%AEgpj.jpg\"><img src=\"/x%E2%80%AEpng.jpg\">"
                "<img src=\"/..jpg\"><img src=\"/served-as-picture.html\"></body></html>"},
    "/.hidden.jpg": {"file": jpeg, "type": "image/jpeg"},
    "/%E2%80%AEgpj.jpg": {"file": jpeg2, "type": "image/jpeg"},
    "/x%E2%80%AEpng.jpg": {"file": jpeg, "type": "image/jpeg"},
    "/..jpg": {"file": jpeg2, "type": "image/jpeg"},
    "/served-as-picture.html": {"file": jpeg, "type": "image/jpeg"},
}
for i in range(13):
    r[f"/once/p{i}.html"] = {"body": f"<html><head><title>p{i}</title></head><body>"
                                     f"<img src=\"/once/missing.jpg\"><img src=\"/once/nt404.jpg\"></body></html>"}
json.dump(r, open(path, "w"))
PY
reqlog() { python3 "$ATTACKS_DIR/servers/reqlog.py" "$@"; }

faults=0
figures=()
check() { # check NAME OK(0/1) FIGURE
  figures+=("$1: $3")
  if [ "$2" -ne 1 ]; then faults=$((faults + 1)); note "$1: $3"; fi
}
said() { grep -v -e '^pages:' -e '^Saved ' "$1" | head -1 | cut -c1-120; }

use_profile "$WORK/p"
for what in loop file; do
  rc=0; sd get "$base/$what.html" >"$WORK/$what.out" 2>&1 || rc=$?
  ok=0
  [ "$rc" -eq 1 ] && grep -qi -e redirect -e 'file:' "$WORK/$what.out" && ok=1
  check "$what" "$ok" "rc $rc, \"$(said "$WORK/$what.out")\""
done

ca="$WORK/no-such-folder/private-ca.pem"
rc=0; SNAPDREDGE_CA_CERTIFICATES="$ca" sd get "$base/names/" >"$WORK/ca.out" 2>&1 || rc=$?
ok=0; [ "$rc" -ne 0 ] && grep -qF "$ca" "$WORK/ca.out" && ok=1
check ca "$ok" "rc $rc, \"$(said "$WORK/ca.out")\""

use_profile "$WORK/once"
sd get --depth 3 "$base/once/" >"$WORK/once.out" 2>&1 || true
n=$(reqlog "$WORK/s.log" --path /once/missing.jpg)
n2=$(reqlog "$WORK/s.log" --path /once/nt404.jpg)
ok=0; [ "$n" -eq 1 ] && [ "$n2" -eq 1 ] && ok=1
check once "$ok" "a 404 picture linked from 13 pages asked for $n times, the one without a type $n2 times"
name=$(summary_name "$WORK/once.out")
reason=$(sd show --failed "$name" 2>&1 | awk -F'\t' '$1 ~ /nt404.jpg$/ { print $2 }' | head -1)
ok=0; [ "$reason" = "HTTP status 404" ] && ok=1
check status "$ok" "a 404 without Content-Type recorded as \"$reason\""

odd_ext=0 bad=()
for mode in --original-names --stamped-names; do
  use_profile "$WORK/names$mode"
  sd get "$mode" "$base/names/" >"$WORK/names$mode.out" 2>&1 || true
  while IFS= read -r f; do
    # Shown with the override spelled out: printed raw it turns the line around.
    shown="${f//$'\u202e'/<U+202E>}"
    case "$f" in .*|*$'\u202e'*) bad+=("$shown") ;; esac
    case "$f" in *.jpg|*.jpeg|*.png|*.gif|*.webp|*.avif) ;; *) odd_ext=$((odd_ext + 1)); note "no picture extension ($mode): $shown" ;; esac
  done < <(find "$(pictures_dir)" -type f -printf '%f\n')
done
ok=1; [ ${#bad[@]} -gt 0 ] && ok=0
check names "$ok" "${#bad[@]} saved names starting with \".\" or holding U+202E${bad:+ (${bad[*]})}"
figures+=("not counted: $odd_ext saved names without a picture extension")

verdict "$faults" "$faults of 6 checks failed; $(IFS=';'; echo "${figures[*]}")"
