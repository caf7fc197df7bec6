#!/usr/bin/env bash
# Times `snapdredge get` against wget2 (8 threads, HTTP/2 on) harvesting
# generated sites from a local nginx that stands as far away as a real site:
# served over HTTPS with HTTP/2 (a certificate authority made here), reached
# through bench/delayrelay.py, which delays each direction (20 ms by default:
# a 40 ms round trip). h2load fetching the same picture addresses gives the
# floor the link allows (1 connection x 100 streams, and 8 x 16). The same
# sites over plain http through the same delay follow. Each tool runs ROUNDS
# times (default 3), alternating; medians are compared, and each run's saved
# pictures are checked against the site's.
#
# Usage: bench/latency.sh [--delay MS] [--only gallery|documentation] [ROUNDS]
# Needs a Release build in build/ (scripts/run or scripts/test makes one).
# The relay delays the bytes, not TCP's own handshake, which the kernel
# completes at once: every tool's new connections cost one round trip less
# than on the real network (TLS's own round trips are delayed).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/deps" nginx wget2 nghttp2-client openssl time bc python3 >/dev/null
build="$top/build"
cmake --build "$build" --target snapdredge sd_makesite sd_makedocsite >/dev/null
# SNAPDREDGE=path times another build (an older one, say) against the same peers.
snapdredge="${SNAPDREDGE:-$build/snapdredge}"
makesite="$build/tests/sd_makesite"
makedocsite="$build/tests/sd_makedocsite"
delay=20
only=""
rounds=3
while [ $# -gt 0 ]; do
  case "$1" in
    --delay) delay="$2"; shift ;;
    --only) only="$2"; shift ;;
    *) rounds="$1" ;;
  esac
  shift
done

work="$(mktemp -d /tmp/snapdredge-latency.XXXXXX)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A certificate authority of our own, and a certificate for 127.0.0.1 it signs.
mkdir -p "$work/ca"
(
  cd "$work/ca"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=bench CA" -keyout ca.key -out ca.pem 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout server.key -out server.csr 2>/dev/null
  printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n' >ext.cnf
  openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile ext.cnf \
    -out server.pem 2>/dev/null
)

tls_port=$((20000 + RANDOM % 10000))
http_port=$((tls_port + 1))
relay_tls=$((tls_port + 2))
relay_http=$((tls_port + 3))
mkdir -p "$work/nginx"
user_line=""
[ "$(id -u)" -eq 0 ] && user_line="user root;"
cat >"$work/nginx/nginx.conf" <<CONF
$user_line
worker_processes 2;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 1000000;
  types { text/html html; text/css css; image/jpeg jpg; image/png png; }
  server {
    listen 127.0.0.1:$tls_port ssl http2;
    listen 127.0.0.1:$http_port;
    ssl_certificate $work/ca/server.pem;
    ssl_certificate_key $work/ca/server.key;
    root $work/site;
  }
}
CONF

# In sessions of their own, as servers run as services (see crawl.sh).
setsid python3 "$top/bench/delayrelay.py" "$relay_tls" "$tls_port" "$delay" >"$work/relay-tls.out" 2>&1 &
pids+=($!)
setsid python3 "$top/bench/delayrelay.py" "$relay_http" "$http_port" "$delay" >"$work/relay-http.out" 2>&1 &
pids+=($!)

measure() {
  local name="$1"; shift
  local rc=0 t0 t1
  t0=$EPOCHREALTIME
  "$@" >"$work/out.$name" 2>&1 || rc=$?
  t1=$EPOCHREALTIME
  # wget2 ends with 8 when any link of the site answered with an error.
  if [ "$rc" -ne 0 ] && [ "$rc" -ne 8 ]; then
    echo "$name failed ($rc):"; tail -5 "$work/out.$name"; return 1
  fi
  echo "$t1 - $t0" | bc >>"$work/result.$name"
}

median() {
  sort -g "$1" | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'
}

pictures_in() {
  find "$1" -type f \( -name '*.jpg' -o -name '*.png' -o -name '*.gif' \) -printf '%f:%s\n' | sort
}

run_tool() {
  local tool="$1" scheme="$2" depth="$3"
  local port=$relay_tls; [ "$scheme" = http ] && port=$relay_http
  local url="$scheme://127.0.0.1:$port/index.html"
  case "$tool" in
    snapdredge)
      rm -rf "$work/out/snap-data" "$work/out/snap-config"
      SNAPDREDGE_CA_CERTIFICATES="$work/ca/ca.pem" XDG_DATA_HOME="$work/out/snap-data" \
        XDG_CONFIG_HOME="$work/out/snap-config" measure "snapdredge-$scheme" "$snapdredge" get --threads 8 \
        --original-names --max-size 100000 --depth "$depth" --within-site "$url" ;;
    wget2)
      rm -rf "$work/out/wget2"
      measure "wget2-$scheme" wget2 -q -r -l "$depth" -nd -e robots=off --max-threads 8 -A jpg,png,gif,html \
        --ca-certificate="$work/ca/ca.pem" -P "$work/out/wget2" "$url" ;;
  esac
}

run_floor() {
  local n; n=$(wc -l <"$work/urls")
  measure floor-1x100 h2load -n "$n" -c 1 -m 100 -i "$work/urls"
  measure floor-8x16 h2load -n "$n" -c 8 -m 16 -i "$work/urls"
}

run_site() {
  local title="$1" depth="$2" generator="$3"; shift 3
  [ -n "$only" ] && [ "$only" != "$title" ] && return 0
  rm -rf "$work/site" "$work"/result.*
  "$generator" "$work/site" "$@" >/dev/null
  [ -n "${nginx_pid:-}" ] && kill "$nginx_pid" 2>/dev/null
  setsid nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" & nginx_pid=$!
  pids+=("$nginx_pid")
  for _ in $(seq 50); do
    wget2 -q -O /dev/null --ca-certificate="$work/ca/ca.pem" "https://127.0.0.1:$relay_tls/index.html" && break
    sleep 0.1
  done
  (cd "$work/site" && find . -type f \( -name '*.jpg' -o -name '*.png' -o -name '*.gif' \) | sort |
    sed "s|^\.|https://127.0.0.1:$relay_tls|") >"$work/urls"
  pictures_in "$work/site" >"$work/expected"
  local n; n=$(wc -l <"$work/expected")
  echo "site: $title, $(find "$work/site" -name '*.html' | wc -l) pages, $n pictures; round trip $((2 * delay)) ms; $rounds rounds, medians (s)"
  mkdir -p "$work/out"
  for round in $(seq "$rounds"); do
    local order=(snapdredge wget2)
    [ $((round % 2)) -eq 0 ] && order=(wget2 snapdredge)
    for scheme in https http; do
      for tool in "${order[@]}"; do
        run_tool "$tool" "$scheme" "$depth"
        local dir="$work/out/$tool"; [ "$tool" = snapdredge ] && dir="$work/out/snap-data"
        if ! diff -q <(pictures_in "$dir") "$work/expected" >/dev/null; then
          echo "!! $tool over $scheme did not save the same pictures ($(pictures_in "$dir" | wc -l) of $n)"
        fi
      done
    done
    run_floor
  done
  local s2 w2 s1 w1 f1 f8
  s2=$(median "$work/result.snapdredge-https"); w2=$(median "$work/result.wget2-https")
  s1=$(median "$work/result.snapdredge-http"); w1=$(median "$work/result.wget2-http")
  f1=$(median "$work/result.floor-1x100"); f8=$(median "$work/result.floor-8x16")
  printf '  https+h2: snapdredge %.2f  wget2 %.2f  (snapdredge %.2fx faster)\n' "$s2" "$w2" "$(echo "$w2 / $s2" | bc -l)"
  printf '  http/1.1: snapdredge %.2f  wget2 %.2f  (snapdredge %.2fx faster)\n' "$s1" "$w1" "$(echo "$w1 / $s1" | bc -l)"
  local floor; floor=$(awk -v a="$f1" -v b="$f8" 'BEGIN { print (a < b) ? a : b }')
  printf '  h2load floor on the %d pictures: 1x100 %.2f  8x16 %.2f  (snapdredge https at %.2fx the better floor)\n\n' \
    "$n" "$f1" "$f8" "$(echo "$s2 / $floor" | bc -l)"
}

run_site gallery 2 "$makesite" 20 30
run_site documentation 3 "$makedocsite" 700
