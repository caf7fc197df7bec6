#!/usr/bin/env bash
# Builds the Debian package, installs it with apt as a user would, and runs
# the installed program: its version, its manual page, its completion, and a
# search against a site served on 127.0.0.1. The package is removed again
# unless it was installed before. Needs root or sudo: CI runs it.
# Usage: checkpackage.sh BUILD_DIR
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath "$1")"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

deb="$("$top/scripts/package" "$build" | tail -1)"
echo "built $(basename "$deb")"
was_installed=0
dpkg-query -W -f='${Status}' snapdredge 2>/dev/null | grep -q 'install ok installed' && was_installed=1
work="$(mktemp -d)"
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$work"
  if [ "$was_installed" = 0 ]; then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq snapdredge >/dev/null 2>&1 || true
  fi
}
trap cleanup EXIT
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$deb" >/dev/null

[ "$(command -v snapdredge)" = /usr/bin/snapdredge ] || { echo "snapdredge is not /usr/bin/snapdredge" >&2; exit 1; }
snapdredge --version | grep -qx "snapdredge [0-9.]*" || { echo "snapdredge --version printed no version" >&2; exit 1; }
man -w snapdredge | grep -q '/usr/share/man/man1/snapdredge.1.gz' || { echo "man does not find snapdredge(1)" >&2; exit 1; }
[ -f /usr/share/bash-completion/completions/snapdredge ] || { echo "no bash completion installed" >&2; exit 1; }

# A gallery of three pictures on a local server, fetched by the installed program.
mkdir -p "$work/site" "$work/home"
python3 - "$work/site" <<'PY'
import struct, sys, zlib
def png(path, rgb):
    size = 48
    raw = b"".join(b"\0" + bytes(rgb) * size for _ in range(size))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
folder = sys.argv[1]
for name, rgb in (("red", (200, 0, 0)), ("green", (0, 160, 0)), ("blue", (0, 0, 220))):
    png(f"{folder}/{name}.png", rgb)
with open(f"{folder}/index.html", "w") as f:
    f.write("<html><head><title>PackageCheck</title></head><body>"
            + "".join(f'<img src="{n}.png">' for n in ("red", "green", "blue")) + "</body></html>")
PY
port=$((20000 + RANDOM % 20000))
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/site" >/dev/null 2>&1 &
server=$!
for _ in $(seq 50); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 0.2)" 2>/dev/null && break
  sleep 0.1
done
export XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" XDG_CACHE_HOME="$work/home/cache"
snapdredge get --depth 1 "http://127.0.0.1:$port/index.html" >"$work/get.out" 2>&1 || {
  echo "the installed snapdredge get failed:" >&2
  cat "$work/get.out" >&2
  exit 1
}
saved="$(find "$XDG_DATA_HOME" -name '*.png' | wc -l)"
[ "$saved" = 3 ] || { echo "the installed program saved $saved of 3 pictures" >&2; cat "$work/get.out" >&2; exit 1; }
snapdredge list | grep -q "^PackageCheck	any	finished" || { echo "the search is not in the list:" >&2; snapdredge list >&2; exit 1; }
# The desktop program starts from the package too (its module and Qt's
# plugins load): still running after three seconds, without a display.
QT_QPA_PLATFORM=offscreen snapdredge >"$work/desktop.out" 2>&1 &
desktop=$!
sleep 3
if ! kill -0 "$desktop" 2>/dev/null; then
  echo "the installed desktop program did not start:" >&2
  cat "$work/desktop.out" >&2
  exit 1
fi
kill "$desktop"
wait "$desktop" 2>/dev/null || true
echo "package check passed: $(basename "$deb") installed, ran, and saved $saved pictures"
