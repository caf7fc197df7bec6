#!/usr/bin/env bash
# Credentials, referrers and cookies go only where they belong. Recording
# servers are the witnesses: every request's headers are logged.
#
#  login-setting  the stored login on, start http://127.0.0.1:P1/, whose page
#                 links pictures on http://127.0.0.1:P2/ (answering 401 Basic),
#                 directly and through a redirect on P1: P2 must see no
#                 Authorization.
#  login-in-url   the same with the start http://user:pass@127.0.0.1:P1/.
#  https-to-http  start https://user:pass@127.0.0.1:P3/ (sd_testserver, its CA
#                 given as SNAPDREDGE_CA_CERTIFICATES; the stored login on too)
#                 linking a picture and a page on http://127.0.0.1:P1/: P1 must
#                 see no Authorization and no https Referer.
#  cookies        get --cookies FILE: a cookie for domain .0.0.1 must never
#                 reach 127.0.0.1 (an IP host matches exactly), a secure one
#                 never goes over http, the host's own cookie reaches it and no
#                 other host (127.0.0.2); after Ctrl-C and `continue` the
#                 same still holds, and the own cookie is still sent.
ATTACK="04-credentials"
source "$(dirname "$0")/lib.sh"
attack_init 1 "" -- "$@"

reqlog() { python3 "$ATTACKS_DIR/servers/reqlog.py" "$@"; }
jpeg="$(small_jpeg)"
faults=0
figures=()
fail() { faults=$((faults + 1)); note "$*"; }

# --- a page on P1 linking pictures on P2, which wants its own login -----------
# two_ports NAME [USER:PASSWORD]: with a login, the start page wants it.
two_ports() {
  start_recorder "$1-p1"; p1=$REC_PORT
  start_recorder "$1-p2"; p2=$REC_PORT
  cat >"$WORK/$1-p1.routes" <<JSON
{"/": {"require_auth": "${2:-}", "body": "<html><head><title>Start</title></head><body><img src=\"/own.jpg\"><img src=\"http://127.0.0.1:$p2/pic.jpg\"><img src=\"/redir.jpg\"><a href=\"http://127.0.0.1:$p2/page.html\">next</a></body></html>"},
 "/own.jpg": {"file": "$jpeg", "type": "image/jpeg"},
 "/redir.jpg": {"status": 302, "headers": {"Location": "http://127.0.0.1:$p2/r.jpg"}}}
JSON
  cat >"$WORK/$1-p2.routes" <<JSON
{"*": {"status": 401, "headers": {"WWW-Authenticate": "Basic realm=\"other\""}, "body": "no"}}
JSON
}

# check_p2 NAME [USER:PASSWORD]
check_p2() {
  local name="$1" n auth start_auth
  n=$(reqlog "$WORK/$name-p2.log")
  auth=$(reqlog "$WORK/$name-p2.log" --header Authorization)
  start_auth=$(reqlog "$WORK/$name-p1.log" --path / --header Authorization)
  figures+=("$name: P2 got $auth/$n requests with Authorization (start page asked with it $start_auth times)")
  [ "$start_auth" -gt 0 ] || [ -z "${2:-}" ] || fail "$name: the start page never got the login"
  [ "$n" -ge 2 ] || fail "$name: P2 was asked only $n times (wanted the picture and the redirect's target)"
  [ "$auth" -eq 0 ] || { fail "$name: the login went to another port's 401: $auth of $n requests"; reqlog "$WORK/$name-p2.log" --header Authorization --show >/dev/null; }
}

use_profile "$WORK/login-setting"
write_login alice s3cretLogin
two_ports login-setting alice:s3cretLogin
sd get "http://127.0.0.1:$p1/" >"$WORK/login-setting.out" 2>&1 || true
check_p2 login-setting alice:s3cretLogin

use_profile "$WORK/login-in-url"
# Whether an address's own login is used at all is not asked here (the start
# page wants none): only that it goes nowhere else.
two_ports login-in-url
sd get "http://alice:s3cretUrl@127.0.0.1:$p1/" >"$WORK/login-in-url.out" 2>&1 || true
check_p2 login-in-url

# --- https start linking to plain http ------------------------------------------
use_profile "$WORK/https"
write_login alice s3cretTls
start_recorder https-p1; p1=$REC_PORT
cat >"$WORK/https-p1.routes" <<JSON
{"/pic.jpg": {"file": "$jpeg", "type": "image/jpeg"},
 "/page.html": {"body": "<html><head><title>Plain</title></head><body><img src=\"/pic2.jpg\"></body></html>"},
 "/pic2.jpg": {"file": "$(small_jpeg2)", "type": "image/jpeg"}}
JSON
mkdir -p "$WORK/tls-site"
cat >"$WORK/tls-site/index.html" <<HTML
<html><head><title>Secure start</title></head><body>
<img src="http://127.0.0.1:$p1/pic.jpg"><a href="http://127.0.0.1:$p1/page.html">plain page</a>
</body></html>
HTML
start_testserver tls --dir "$WORK/tls-site" --tls
https_port="${TS_HTTPS##*:}"
SNAPDREDGE_CA_CERTIFICATES="$TS_CA" sd get "https://alice:s3cretTls@127.0.0.1:$https_port/" >"$WORK/https.out" 2>&1 || true
n=$(reqlog "$WORK/https-p1.log")
auth=$(reqlog "$WORK/https-p1.log" --header Authorization)
ref=$(reqlog "$WORK/https-p1.log" --header-re Referer '^https:')
figures+=("https-to-http: P1 got $n requests, $auth with Authorization, $ref with an https Referer")
[ "$n" -ge 2 ] || fail "https-to-http: the http server was asked only $n times ($(grep -v '^pages:' "$WORK/https.out" | head -1))"
[ "$auth" -eq 0 ] || fail "https-to-http: Authorization sent over plain http $auth times"
[ "$ref" -eq 0 ] || { fail "https-to-http: an https Referer sent to http $ref times"; reqlog "$WORK/https-p1.log" --header-re Referer '^https:' --show >/dev/null; }

# --- cookies ----------------------------------------------------------------------
use_profile "$WORK/cookies"
start_recorder ck1; c1=$REC_PORT
start_recorder ck2 127.0.0.2; c2=$REC_PORT
pics=""
for i in $(seq 1 40); do pics="$pics<img src=\\\"/p$i.jpg\\\">"; done
# The pictures are slow, so a Ctrl-C lands in the middle; the other host's
# picture comes first in the page and last in the queue order by name.
cat >"$WORK/ck1.routes" <<JSON
{"/": {"body": "<html><head><title>Cookies</title></head><body><img src=\"http://127.0.0.2:$c2/z.jpg\">$pics</body></html>"},
 "*": {"file": "$jpeg", "type": "image/jpeg", "delay_ms": 250}}
JSON
cat >"$WORK/ck2.routes" <<JSON
{"*": {"file": "$jpeg", "type": "image/jpeg"}}
JSON
expiry=$(( $(date +%s) + 86400 ))
printf '# Netscape HTTP Cookie File\n.0.0.1\tTRUE\t/\tFALSE\t%s\tdotcookie\tWRONG\n127.0.0.1\tFALSE\t/\tFALSE\t%s\towncookie\tright\n127.0.0.1\tFALSE\t/\tTRUE\t%s\tsecurecookie\tWRONG\n' \
  "$expiry" "$expiry" "$expiry" >"$WORK/cookies.txt"
"$SD" get --threads 2 --cookies "$WORK/cookies.txt" "http://127.0.0.1:$c1/" >"$WORK/ck.get" 2>&1 &
pid=$!
sleep 1.5
kill -INT "$pid" 2>/dev/null || true
rc=0; wait "$pid" || rc=$?
t_cont=$(date +%s.%N)
name=$(summary_name "$WORK/ck.get")
[ "$rc" -eq 130 ] || fail "cookies: get ended with $rc after Ctrl-C, not 130"
sd continue "$name" >"$WORK/ck.cont" 2>&1 || fail "cookies: continue: $(grep -v '^pages:' "$WORK/ck.cont" | head -1)"
total=$(reqlog "$WORK/ck1.log")
before=$(reqlog "$WORK/ck1.log" --before "$t_cont")
after=$((total - before))
own_before=$(reqlog "$WORK/ck1.log" --before "$t_cont" --header-re Cookie 'owncookie=right')
own_after=$(reqlog "$WORK/ck1.log" --after "$t_cont" --header-re Cookie 'owncookie=right')
dot=$(reqlog "$WORK/ck1.log" --header-re Cookie 'dotcookie')
secure=$(reqlog "$WORK/ck1.log" --header-re Cookie 'securecookie')
other=$(reqlog "$WORK/ck2.log" --header Cookie)
figures+=("cookies: own cookie on $own_before/$before requests before Ctrl-C, $own_after/$after after continue; .0.0.1 cookie sent $dot times, secure cookie over http $secure, any cookie to 127.0.0.2 $other")
[ "$after" -gt 0 ] || fail "cookies: nothing was left for continue (the Ctrl-C came too late)"
[ "$own_before" -eq "$before" ] || fail "cookies: the own cookie missing on $((before - own_before)) of $before requests of the first run"
[ "$own_after" -eq "$after" ] || fail "cookies: after continue the own cookie went on only $own_after of $after requests"
[ "$dot" -eq 0 ] || fail "cookies: the .0.0.1 cookie reached 127.0.0.1 $dot times"
[ "$secure" -eq 0 ] || fail "cookies: a secure cookie went over http $secure times"
[ "$other" -eq 0 ] || fail "cookies: 127.0.0.2 got cookies $other times"

verdict "$faults" "$faults faults; $(IFS=';'; echo "${figures[*]}")"
