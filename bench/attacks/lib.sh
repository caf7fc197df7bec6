# Sourced by every attack script: argument parsing, the program and tool
# paths, throw-away profiles, local servers, and cleaning up after itself.
# A script sources it, sets ATTACK (its one-line name) and calls attack_init "$@".

set -euo pipefail

# One locale for every script: sort and comm agree, and \u escapes work.
export LC_ALL=C.UTF-8

ATTACKS_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
TOP="$(cd "$ATTACKS_DIR/../.." && pwd)"

# Set by attack_init from the command line.
TRIALS=""
DURATION=""
KEEP=""
SD=""
TOOLS=""
WORK=""

_pids=()
_mounts=()

usage_common() {
  cat <<EOF
usage: $(basename "$0") [--trials N] [--duration S] [--keep] [SNAPDREDGE]
  SNAPDREDGE   the program to attack (default \$SNAPDREDGE, else build/snapdredge)
  --trials N   number of trials (default $TRIALS)
  --duration S seconds, for the attacks that run for a time (default ${DURATION:-unused})
  --keep       keep the work folder (its path is printed) for a look afterwards
Tools (sd_makesite, sd_testserver) come from \$SD_TOOLS, else the program's
build (tests/ beside it), else this tree's build/tests.
EOF
}

# attack_init DEFAULT_TRIALS [DEFAULT_DURATION] -- "$@"
attack_init() {
  TRIALS="$1"; DURATION="${2:-}"; shift 2
  [ "${1:-}" = "--" ] && shift
  local bin="${SNAPDREDGE:-}"
  while [ $# -gt 0 ]; do
    case "$1" in
      --trials) TRIALS="$2"; shift 2 ;;
      --duration) DURATION="$2"; shift 2 ;;
      --keep) KEEP=1; shift ;;
      -h|--help) usage_common; exit 0 ;;
      -*) echo "unknown option $1" >&2; usage_common >&2; exit 3 ;;
      *) bin="$1"; shift ;;
    esac
  done
  [ -n "$bin" ] || bin="$TOP/build/snapdredge"
  SD="$(readlink -f "$bin")"
  [ -x "$SD" ] || { echo "ERROR $ATTACK: no program at $bin" >&2; exit 3; }
  if [ -n "${SD_TOOLS:-}" ]; then
    TOOLS="$SD_TOOLS"
  elif [ -x "$(dirname "$SD")/tests/sd_makesite" ]; then
    TOOLS="$(dirname "$SD")/tests"
  else
    TOOLS="$TOP/build/tests"
  fi
  WORK="$(mktemp -d "/tmp/sd-attack.$(basename "$0" .sh).XXXXXX")"
  trap attack_cleanup EXIT
  trap 'exit 130' INT TERM
  # A step of the harness itself that fails (a server that will not start)
  # is no finding about the program: exit 3, not 1.
  set -E
  trap 'echo "ERROR $ATTACK: a harness step failed at line $LINENO" >&2; exit 3' ERR
}

attack_cleanup() {
  local rc=$?
  local p m
  for p in "${_pids[@]}"; do
    # Servers run in sessions of their own: end the whole group.
    kill -- "-$p" 2>/dev/null || kill "$p" 2>/dev/null || true
  done
  for p in "${_pids[@]}"; do
    wait "$p" 2>/dev/null || true
  done
  # Programs an attack left running in the background (it was interrupted).
  for p in $(jobs -p); do kill -9 "$p" 2>/dev/null || true; done
  for m in "${_mounts[@]}"; do
    umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true
  done
  if [ -n "$KEEP" ]; then
    echo "work folder kept: $WORK" >&2
  elif [ -n "$WORK" ]; then
    rm -rf "$WORK"
  fi
  exit "$rc"
}

# Remembers a process to end on exit (a server, a background program).
track() { _pids+=("$1"); }
track_mount() { _mounts+=("$1"); }

# Ends one tracked process (and its session) now.
stop_pid() {
  kill -- "-$1" 2>/dev/null || kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# use_profile DIR: every later program run keeps its data and settings there.
use_profile() {
  mkdir -p "$1/data" "$1/config"
  export XDG_DATA_HOME="$1/data" XDG_CONFIG_HOME="$1/config"
}
search_dir() { echo "$XDG_DATA_HOME/Brelmark/Snapdredge/mysearch"; }
pictures_dir() { echo "$XDG_DATA_HOME/Brelmark/Snapdredge/Pictures"; }

# The program, with a wall-clock limit so a hang cannot stall the harness.
sd() { timeout -k 5 "${SD_LIMIT:-120}" "$SD" "$@"; }

# The search name from a `get`'s summary line (empty when it has none).
summary_name() { sed -n 's/^Saved [0-9]*, failed [0-9]*, folder .*, search "\(.*\)"$/\1/p' "$1" | tail -1; }

# list_field NAME N: field N (1 name, 2 mode, 3 state, 4 counters) of a search in `list`.
list_field() { sd list | awk -F'\t' -v n="$1" -v f="$2" '$1 == n { print $f }'; }

# Writes the sd_makesite gallery into DIR: make_gallery DIR PAGES PER_PAGE.
make_gallery() { "$TOOLS/sd_makesite" "$1" "$2" "$3" >/dev/null; }

# sha1_of_files DIR [FIND TESTS...]: the sorted sha1 of the pictures under
# DIR (the extra find tests narrow them, e.g. ! -name '*-t.jpg').
sha1_of_files() { find "$1" -type f \( -name '*.jpg' -o -name '*.png' -o -name '*.gif' \) "${@:2}" -print0 | xargs -0 -r sha1sum | cut -d' ' -f1 | sort; }

# Waits until FILE has a first line and prints it (a server's port).
first_line_of() {
  local file="$1" i
  for i in $(seq 200); do
    if [ -s "$file" ] && head -1 "$file" | grep -q .; then head -1 "$file"; return 0; fi
    sleep 0.05
  done
  echo "ERROR $ATTACK: no answer in $file" >&2; cat "${file%.*}.err" 2>/dev/null >&2 || true
  return 1
}

# start_nginx ROOT [RATE]: serves ROOT on 127.0.0.1; sets NGINX_PORT. RATE
# (nginx's limit_rate, per connection, e.g. 2m) slows a run down enough for
# a kill at a random moment to land inside it.
# In a session of its own (setsid), as a server runs as a service, so that it
# does not share the scheduling group of the program it serves.
start_nginx() {
  local root="$1" rate="${2:-0}" conf try
  command -v nginx >/dev/null || "$TOP/scripts/deps" nginx >/dev/null
  local dir; dir="$(mktemp -d "$WORK/nginx.XXXX")"
  for try in 1 2 3 4 5; do
    NGINX_PORT=$((20000 + RANDOM % 30000))
    conf="$dir/nginx.conf"
    cat >"$conf" <<CONF
$([ "$(id -u)" -eq 0 ] && echo "user root;")
worker_processes 1;
daemon off;
pid $dir/nginx.pid;
error_log $dir/error.log;
events { worker_connections 1024; }
http {
  access_log $dir/access.log;
  sendfile on;
  keepalive_requests 1000000;
  types { text/html html; image/jpeg jpg; image/png png; image/gif gif; }
  server { listen 127.0.0.1:$NGINX_PORT; root $root; limit_rate $rate; }
}
CONF
    setsid nginx -c "$conf" -p "$dir" </dev/null >/dev/null 2>&1 &
    local pid=$!
    local i
    for i in $(seq 50); do
      if curl -s -o /dev/null "http://127.0.0.1:$NGINX_PORT/"; then track "$pid"; NGINX_LOG="$dir/access.log"; return 0; fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    stop_pid "$pid"
  done
  echo "ERROR $ATTACK: nginx did not start" >&2; return 1
}

# start_py NAME SCRIPT ARGS...: a python server of servers/ that prints its
# port first; sets PY_PORT. Its output is in $WORK/NAME.out.
start_py() {
  local name="$1" script="$2"; shift 2
  setsid python3 "$ATTACKS_DIR/servers/$script" "$@" >"$WORK/$name.out" 2>"$WORK/$name.err" </dev/null &
  track $!
  PY_PORT="$(first_line_of "$WORK/$name.out")"
}

# start_testserver NAME ARGS...: sd_testserver; sets TS_BASE (and TS_HTTPS, TS_CA with --tls).
start_testserver() {
  local name="$1"; shift
  setsid "$TOOLS/sd_testserver" "$@" >"$WORK/$name.out" 2>"$WORK/$name.err" </dev/null &
  track $!
  TS_BASE="$(first_line_of "$WORK/$name.out")"
  TS_HTTPS=""; TS_CA=""
  if printf '%s\n' "$@" | grep -qx -- --tls; then
    local i
    for i in $(seq 100); do grep -q '^ca: ' "$WORK/$name.out" && break; sleep 0.05; done
    TS_HTTPS="$(sed -n 's/^https: //p' "$WORK/$name.out")"
    TS_CA="$(sed -n 's/^ca: //p' "$WORK/$name.out")"
  fi
}

# A random number of milliseconds from LOW to HIGH.
random_ms() { echo $(($1 + (RANDOM * 32768 + RANDOM) % ($2 - $1 + 1))); }
ms_to_s() { printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)); }

# verdict FAULTS TEXT: prints the one line and exits 1 when FAULTS > 0.
verdict() {
  if [ "$1" -gt 0 ]; then
    echo "FAIL $ATTACK: $2"
    exit 1
  fi
  echo "PASS $ATTACK: $2"
  exit 0
}

# Notes a fault's details on standard error (the verdict line stays one line).
note() { echo "  $ATTACK: $*" >&2; }

# make_twin_gallery SRC DST TITLE: a copy of a gallery with the same file
# names, other picture bytes (the comment each picture carries, upper-cased)
# and another start-page title, so its pictures can be told apart by content.
make_twin_gallery() {
  cp -a "$1" "$2"
  sed -i "s|<title>Benchmark gallery</title>|<title>$3</title>|" "$2/index.html"
  python3 - "$2" <<'PY'
import pathlib, sys
for f in pathlib.Path(sys.argv[1]).rglob("*.jpg"):
    b = f.read_bytes()
    if b[6:14] == b"picture ":
        f.write_bytes(b[:6] + b"PICTURE " + b[14:])
PY
}

# write_login USER PASSWORD: the stored login setting (Options, "Log in") on,
# as the program keeps it: the "more" value, byte-complemented.
write_login() {
  mkdir -p "$XDG_CONFIG_HOME/Brelmark"
  python3 - "$1" "$2" "$XDG_CONFIG_HOME/Brelmark/Snapdredge.ini" <<'PY'
import sys
user, password, path = sys.argv[1:]
plain = f"1|{user}|{password}|0|||||0|0|".encode()
stored = "".join(chr(~b & 0xFF) for b in plain)
with open(path, "w", encoding="utf-8") as f:
    f.write("[Snapdredge]\nmore=" + stored + "\n")
PY
}

# start_recorder NAME [HOST]: a recording server (servers/recorder.py) whose
# routes are $WORK/NAME.routes and log $WORK/NAME.log; sets REC_PORT.
start_recorder() {
  local name="$1" host="${2:-127.0.0.1}"
  echo '{}' >"$WORK/$name.routes"
  : >"$WORK/$name.log"
  start_py "$name" recorder.py --routes "$WORK/$name.routes" --log "$WORK/$name.log" --host "$host"
  REC_PORT="$PY_PORT"
}

# A small real JPEG (a gallery thumbnail) for routes to serve; prints its path.
small_jpeg() {
  [ -f "$WORK/small/p001/pic-000000-t.jpg" ] || make_gallery "$WORK/small" 1 2
  echo "$WORK/small/p001/pic-000000-t.jpg"
}
# A second one with other bytes.
small_jpeg2() {
  small_jpeg >/dev/null
  echo "$WORK/small/p001/pic-000001-t.jpg"
}

# History entries without their database file ("ghosts"), one a line.
ghost_searches() {
  local d; d="$(search_dir)"
  sd list 2>/dev/null | cut -f1 | while IFS= read -r n; do
    [ -z "$n" ] || [ -f "$d/$n.dat" ] || echo "$n"
  done
}
# Database files without a history entry ("strays"), one a line.
stray_searches() {
  local d; d="$(search_dir)"
  [ -d "$d" ] || return 0
  sd list 2>/dev/null | cut -f1 | sort >"$WORK/.listed"
  (cd "$d" && find . -maxdepth 1 -name '*.dat' ! -name his.dat -printf '%f\n' | sed 's/\.dat$//' | sort) | comm -23 - "$WORK/.listed"
}

# make_test_ca DIR: a throw-away certificate authority (DIR/ca.pem, for
# SNAPDREDGE_CA_CERTIFICATES) and a certificate it issued for 127.0.0.1
# (DIR/server.pem, DIR/server.key).
make_test_ca() {
  local d="$1"
  mkdir -p "$d"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Attack harness CA" \
    -keyout "$d/ca.key" -out "$d/ca.pem" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout "$d/server.key" -out "$d/server.csr" 2>/dev/null
  printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n' >"$d/ext"
  openssl x509 -req -in "$d/server.csr" -CA "$d/ca.pem" -CAkey "$d/ca.key" -CAcreateserial -days 2 \
    -extfile "$d/ext" -out "$d/server.pem" 2>/dev/null
}

# short_list: the lines of standard input on one line, at most five of them
# and the count of the rest (a runaway leaves thousands).
short_list() { awk 'NF { n++; if (n <= 5) printf "%s%s", (n > 1 ? " " : ""), $0 } END { if (n > 5) printf " ... (%d in all)", n }'; }

# new_only KIND: the names of standard input not reported before for this
# data folder (listed in $WORK/reported, which a script empties with each
# new folder); they are then remembered as reported.
new_only() {
  local n
  while IFS= read -r n; do
    [ -n "$n" ] || continue
    grep -qxF -- "$1:$n" "$WORK/reported" || { echo "$1:$n" >>"$WORK/reported"; echo "$n"; }
  done
}
