#!/usr/bin/env bash
# Runs every attack in order against one program and prints each verdict
# line with its time; the details each attack notes go to LOGDIR/NN-name.log.
# Exits 1 when any attack found a fault, 3 when one could not run.
#
# Usage: bench/attacks/run-all.sh [--quick] [--skip-trap] [--log DIR] [SNAPDREDGE]
#   --quick      the crawler trap runs 60 s instead of 300 s
#   --skip-trap  leave the crawler trap out (the rest takes about 6 minutes)
#   --log DIR    where the details go (default: a new folder under /tmp)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
duration=300 skip_trap="" logdir="" bin=()
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) duration=60; shift ;;
    --skip-trap) skip_trap=1; shift ;;
    --log) logdir="$2"; shift 2 ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) bin=("$1"); shift ;;
  esac
done
[ -n "$logdir" ] || logdir="$(mktemp -d /tmp/sd-attacks.XXXXXX)"
mkdir -p "$logdir"
program="$(readlink -f "${bin[0]:-${SNAPDREDGE:-$here/../../build/snapdredge}}")"
echo "program: $program ($("$program" --version 2>&1 | head -1)), details in $logdir"

failed=0 broken=0
for script in "$here"/[0-9][0-9]-*.sh; do
  name="$(basename "$script" .sh)"
  args=("${bin[@]}")
  case "$name" in
    11-*) [ -n "$skip_trap" ] && continue; args+=(--duration "$duration") ;;
  esac
  t0=$SECONDS
  rc=0
  "$script" "${args[@]}" >"$logdir/$name.out" 2>"$logdir/$name.log" || rc=$?
  line="$(grep -E '^(PASS|FAIL|ERROR) ' "$logdir/$name.out" | tail -1 || true)"
  printf '%4ss  %s\n' "$((SECONDS - t0))" "${line:-ERROR $name: no verdict (rc $rc), see $logdir/$name.log}"
  if [ "$rc" -eq 1 ]; then failed=$((failed + 1)); elif [ "$rc" -ne 0 ]; then broken=$((broken + 1)); fi
done
echo "faults in $failed attacks, $broken could not run"
[ "$broken" -eq 0 ] || exit 3
[ "$failed" -eq 0 ]
