#!/usr/bin/env bash
# A password typed into a start address (http://user:pass@host/) must not be
# kept anywhere: not in the search's database, the history, the address
# history, the settings, nor printed by `get`, `list`, `show` or
# `show --failed`. Searched for plainly, as "user:pass" in base64, and
# byte-complemented as the settings file keeps its hidden values.
#
# The search is stopped with Ctrl-C and continued, so the record is written
# at every moment it is written. Then a new search on another host
# (127.0.0.2, which asks for a login) must not be sent these credentials.
ATTACK="09-password-leak"
source "$(dirname "$0")/lib.sh"
attack_init 1 "" -- "$@"

user="harvester"
password="Pw9xQz7unique"
start_recorder site; port=$REC_PORT
start_recorder other 127.0.0.2; other_port=$REC_PORT
echo '{"/": {"require_auth": "someone:else", "body": "<html><head><title>Other</title></head></html>"}}' >"$WORK/other.routes"
jpeg="$(small_jpeg)"
pics=""
for i in $(seq 1 12); do pics="$pics<img src=\\\"/p$i.jpg\\\"><a href=\\\"/gone$i.html\\\">x</a>"; done
cat >"$WORK/site.routes" <<JSON
{"/": {"body": "<html><head><title>Private gallery</title></head><body>$pics</body></html>"},
 "*": {"file": "$jpeg", "type": "image/jpeg", "delay_ms": 150}}
JSON

forms=$(python3 - "$user" "$password" <<'PY'
import base64, sys
user, pw = sys.argv[1:]
print(pw)
print(base64.b64encode(f"{user}:{pw}".encode()).decode())
print("".join(chr(~b & 0xFF) for b in pw.encode()))
PY
)

faults=0
for t in $(seq "$TRIALS"); do
  use_profile "$WORK/t$t"
  out="$WORK/t$t.out"
  "$SD" get --threads 2 "http://$user:$password@127.0.0.1:$port/" >"$out" 2>&1 &
  pid=$!
  sleep 0.6
  kill -INT "$pid" 2>/dev/null || true
  wait "$pid" || true
  name=$(summary_name "$out")
  if [ -z "$name" ]; then note "trial $t: no search was made: $(head -1 "$out")"; faults=$((faults + 1)); continue; fi
  sd continue "$name" >>"$out" 2>&1 || true
  sd list >>"$out" 2>&1 || true
  sd show "$name" >>"$out" 2>&1 || true
  sd show --failed "$name" >>"$out" 2>&1 || true
  sd get "http://127.0.0.2:$other_port/" >>"$out" 2>&1 || true
  sent=$(python3 "$ATTACKS_DIR/servers/reqlog.py" "$WORK/other.log" --header Authorization)
  : >"$WORK/other.log"
  where=()
  [ "$sent" -eq 0 ] || where+=("Authorization sent $sent times to a later search's other host")
  while IFS= read -r form; do
    while IFS= read -r f; do where+=("${f#"$WORK/t$t/"}"); done < <(grep -rlaF -- "$form" "$WORK/t$t" 2>/dev/null || true)
    grep -qaF -- "$form" "$out" && where+=("program output")
  done <<<"$forms"
  if [ ${#where[@]} -gt 0 ]; then
    faults=$((faults + 1))
    note "trial $t: the password is in: $(printf '%s\n' "${where[@]}" | sort -u | tr '\n' ' ')"
    kept=$(printf '%s\n' "${where[@]}" | sort -u | tr '\n' ' ')
  fi
done
verdict "$faults" "$TRIALS trials, $faults with the password kept, printed or sent elsewhere${kept:+ (in: $kept)}"
