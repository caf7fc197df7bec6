#!/usr/bin/env bash
# Times `snapdredge get` against wget (one connection) and wget2 (8 threads)
# harvesting the same generated sites from a local nginx, and checks that
# each saved the same set of pictures: a gallery of 1200 JPEGs, a
# documentation site of the shape of a real manual (713 pages, 1964
# pictures: small PNGs, shared navigation pictures, a few large JPEGs), and
# (without --quick) a gallery of 10000 JPEGs. Each tool runs ROUNDS times
# (default 5), alternating; the medians are compared. Then the resume case:
# a search stopped with many queued addresses, continued.
#
# Usage: bench/crawl.sh [--quick] [ROUNDS]
# Needs a Release build in build/ (scripts/run or scripts/test makes one).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/deps" nginx wget wget2 time bc >/dev/null
build="$top/build"
cmake --build "$build" --target snapdredge sd_makesite sd_makedocsite sd_resumebench >/dev/null
# SNAPDREDGE=path times another build (an older one, say) against the same peers.
snapdredge="${SNAPDREDGE:-$build/snapdredge}"
makesite="$build/tests/sd_makesite"
makedocsite="$build/tests/sd_makedocsite"
quick=""
rounds=5
for a in "$@"; do
  case "$a" in
    --quick) quick=1 ;;
    *) rounds="$a" ;;
  esac
done

work="$(mktemp -d /tmp/snapdredge-bench.XXXXXX)"
nginx_pid=""
cleanup() {
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

port=$((20000 + RANDOM % 20000))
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
    listen 127.0.0.1:$port;
    root $work/site;
  }
}
CONF

# One timed run: appends "wall_s cpu_s peak_kb" to result.NAME and keeps the
# folder it filled. Wall and CPU are read to the millisecond (GNU time gives
# hundredths only); GNU time gives the peak memory.
measure() {
  local name="$1"; shift
  local rc=0 t0 t1 c0 peak
  read_children_cpu; c0=$CPU; t0=$EPOCHREALTIME
  /usr/bin/time -f "%M" -o "$work/time.$name" "$@" >"$work/out.$name" 2>&1 || rc=$?
  t1=$EPOCHREALTIME; read_children_cpu
  # wget and wget2 end with 8 when any link of the site answered with an error.
  if [ "$rc" -ne 0 ] && [ "$rc" -ne 8 ]; then
    echo "$name failed ($rc):"; tail -5 "$work/out.$name"; return 1
  fi
  peak=$(grep -v '^Command exited' "$work/time.$name" | tail -1)
  echo "$(echo "$t1 - $t0" | bc) $(echo "$CPU - $c0" | bc) $peak" >>"$work/result.$name"
}

# Sets CPU to the user and system seconds of this shell's finished children,
# read by the builtin in this shell (a subshell would count its own).
read_children_cpu() {
  times >"$work/times"
  CPU=$(awk 'NR == 2 { n = 0; for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); n += p[1] * 60 + p[2] } printf "%.6f", n }' "$work/times")
}

# The median of column N of a result file.
median() {
  cut -d' ' -f"$2" "$1" | sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'
}

# name:size of every picture a folder holds, sorted.
pictures_in() {
  find "$1" -type f \( -name '*.jpg' -o -name '*.png' -o -name '*.gif' \) -printf '%f:%s\n' | sort
}

tools=(snapdredge wget wget2)

# run_tool NAME DEPTH URL: one timed harvest by that tool into its own folder.
# The disk is brought to rest before each run (sync): the previous run's
# files are still being written out, and its deletions still journaled, when
# the next tool starts. That work would otherwise land in whichever run
# comes next, and weigh most on a tool that syncs its own files (snapdredge
# syncs its search's database; wget and wget2 sync nothing).
run_tool() {
  local tool="$1" depth="$2" url="$3"
  case "$tool" in
    snapdredge)
      rm -rf "$work/out/snap-data" "$work/out/snap-config"
      sync
      XDG_DATA_HOME="$work/out/snap-data" XDG_CONFIG_HOME="$work/out/snap-config" \
        measure snapdredge "$snapdredge" get --threads 8 --original-names --max-size 100000 \
        --depth "$depth" --within-site "$url" ;;
    wget)
      rm -rf "$work/out/wget"
      sync
      measure wget wget -q -r -l "$depth" -nd -e robots=off -A jpg,png,gif,html -P "$work/out/wget" "$url" ;;
    wget2)
      rm -rf "$work/out/wget2"
      sync
      measure wget2 wget2 -q -r -l "$depth" -nd -e robots=off --max-threads 8 -A jpg,png,gif,html \
        -P "$work/out/wget2" "$url" ;;
  esac
}

# run_site TITLE DEPTH GENERATOR ARGS...: the site the generator writes, harvested
# DEPTH levels deep (snapdredge's --depth; wget's -l counts the pictures of the
# deepest pages as one hop further, so the same number takes the same files).
run_site() {
  local title="$1" depth="$2" generator="$3"; shift 3
  rm -rf "$work/site" "$work"/result.*
  "$generator" "$work/site" "$@" >/dev/null
  # The last site's server lets go of the port before the next one binds it.
  if [ -n "$nginx_pid" ]; then kill "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; fi
  # In a session of its own, as a server runs as a service: with the kernel's
  # autogroup scheduling (on by default) a server started in this script's
  # session would share one group's CPU with the tool measured, thread by
  # thread, which favours a tool with many threads over one with few.
  setsid nginx -c "$work/nginx/nginx.conf" -p "$work/nginx" & nginx_pid=$!
  for _ in $(seq 50); do wget -q -O /dev/null "http://127.0.0.1:$port/index.html" && break; sleep 0.1; done
  local url="http://127.0.0.1:$port/index.html"
  pictures_in "$work/site" >"$work/expected"
  local n; n=$(wc -l <"$work/expected")
  echo "site: $title, $(find "$work/site" -name '*.html' | wc -l) pages, $n pictures, $(du -sh "$work/site" | cut -f1); $rounds rounds, medians"
  mkdir -p "$work/out"
  for round in $(seq "$rounds"); do
    # Each tool clears only its own last output, just before it runs, and the
    # order turns each round: the file system's work after a large delete,
    # or a warmer cache, then falls on every tool alike.
    for i in 0 1 2; do
      run_tool "${tools[$(((i + round) % 3))]}" "$depth" "$url"
    done
    for tool in snapdredge wget wget2; do
      local dir="$work/out/$tool"; [ "$tool" = snapdredge ] && dir="$work/out/snap-data"
      if ! diff -q <(pictures_in "$dir") "$work/expected" >/dev/null; then
        echo "!! $tool did not save the same pictures ($(pictures_in "$dir" | wc -l) of $n)"
      fi
    done
  done
  printf '%-12s %8s %8s %10s\n' tool wall_s cpu_s peak_kb
  for tool in snapdredge wget wget2; do
    printf '%-12s %8.3f %8.3f %10.0f\n' "$tool" "$(median "$work/result.$tool" 1)" \
      "$(median "$work/result.$tool" 2)" "$(median "$work/result.$tool" 3)"
  done
  local sw sc sp w2w w2c ww
  sw=$(median "$work/result.snapdredge" 1); sc=$(median "$work/result.snapdredge" 2)
  sp=$(median "$work/result.snapdredge" 3); ww=$(median "$work/result.wget" 1)
  w2w=$(median "$work/result.wget2" 1); w2c=$(median "$work/result.wget2" 2)
  printf 'ratio to wget2: wall %.2f  cpu %.2f    ratio to wget: wall %.2f\n' "$(echo "$sw / $w2w" | bc -l)" \
    "$(echo "$sc / $w2c" | bc -l)" "$(echo "$sw / $ww" | bc -l)"
  printf 'snapdredge: %.0f pictures/s, %.0f us cpu per picture, peak %.1f MB\n\n' "$(echo "$n / $sw" | bc -l)" \
    "$(echo "$sc * 1000000 / $n" | bc -l)" "$(echo "$sp / 1024" | bc -l)"
}

run_site "gallery" 2 "$makesite" 20 30
run_site "documentation" 3 "$makedocsite" 700
if [ -z "$quick" ]; then
  run_site "big gallery" 2 "$makesite" 100 50
fi

# Resume: a search whose queues hold 50 000 addresses, continued. The time
# to the first request handed out is what the database costs.
echo "resume: a stopped search with 50000 queued pictures"
"$build/tests/sd_resumebench" "$work/resume" 50000
