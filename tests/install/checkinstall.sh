#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks what a desktop needs
# of it: the program, its help pages where it looks for them, a valid desktop
# entry, valid AppStream metainfo and the icons the entry names.
# Usage: checkinstall.sh BUILD_DIR APP_ID
set -euo pipefail
build="$1"
id="$2"
for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/deps installs it)" >&2; exit 1; }
done
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null

usr="$root/usr"
failed=0
need() {
  if [ ! -e "$usr/$1" ]; then
    echo "not installed: /usr/$1" >&2
    failed=1
  fi
}
need bin/snapdredge
need lib/snapdredge/libsnapdredge-desktop.so
need lib/snapdredge/libsnapdredge-render.so
need share/snapdredge/help/index.html
need share/snapdredge/help/subdirectory.html
need share/snapdredge/help/substring.html
need "share/applications/$id.desktop"
need "share/metainfo/$id.metainfo.xml"
need "share/icons/hicolor/scalable/apps/$id.svg"
need "share/icons/hicolor/48x48/apps/$id.png"
need share/man/man1/snapdredge.1.gz
need share/bash-completion/completions/snapdredge
[ "$failed" = 0 ] || exit 1

[ -x "$usr/bin/snapdredge" ] || { echo "bin/snapdredge is not executable" >&2; exit 1; }
desktop-file-validate "$usr/share/applications/$id.desktop"
appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml"

# The entry names the installed icon and program.
grep -qx "Icon=$id" "$usr/share/applications/$id.desktop" || { echo "Icon= is not $id" >&2; exit 1; }
grep -qx "Exec=snapdredge" "$usr/share/applications/$id.desktop" || { echo "Exec= is not snapdredge" >&2; exit 1; }
# The installed program prints its version without a display.
"$usr/bin/snapdredge" --version | grep -q '^snapdredge [0-9]'
# The installed program finds its page renderer: a search that must render
# every page starts (and fails at its unreachable start page, status 1)
# instead of being refused for want of one (status 2).
status=0
XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" SNAPDREDGE_RENDER_MODULE= \
  "$usr/bin/snapdredge" get --render always http://127.0.0.1:9/ >/dev/null 2>"$root/render.err" || status=$?
[ "$status" = 1 ] || { echo "get --render always with the installed renderer ended with $status:" >&2; cat "$root/render.err" >&2; exit 1; }
echo "install check passed"
