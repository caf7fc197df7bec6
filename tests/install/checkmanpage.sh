#!/usr/bin/env bash
# Renders the manual page the build wrote, as `man` and lintian do, and checks
# that it documents what the program's own help lists.
# Usage: checkmanpage.sh MANPAGE_FILE SNAPDREDGE_BINARY
set -euo pipefail
page="$1"
binary="$2"
command -v man >/dev/null || { echo "missing man (scripts/deps installs man-db)" >&2; exit 1; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# groff's warnings are what lintian reports as errors in a manual page.
LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" >/dev/null 2>"$out/warnings"
if [ -s "$out/warnings" ]; then
  echo "man reports:" >&2
  cat "$out/warnings" >&2
  exit 1
fi
LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null | col -b >"$out/page"
grep -q '^NAME' "$out/page" || { echo "the page has no NAME section" >&2; exit 1; }
grep -q "snapdredge - harvest" "$out/page" || { echo "the NAME line is not 'snapdredge - ...'" >&2; exit 1; }

# Every command the usage names, and every option of its help, is on the page.
failed=0
commands="$("$binary" --help | sed -n 's/^  snapdredge \([a-z][a-z]*\).*/\1/p' | sort -u)"
[ -n "$commands" ] || { echo "the usage names no command" >&2; exit 1; }
for command in $commands; do
  grep -q "^   $command\$" "$out/page" || { echo "no section for $command" >&2; failed=1; }
  for option in $("$binary" "$command" --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p'); do
    grep -q -- "^       $option\b" "$out/page" || { echo "$command $option is not on the page" >&2; failed=1; }
  done
done
[ "$failed" = 0 ] && echo "manual page check passed"
exit "$failed"
