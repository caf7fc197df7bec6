#!/usr/bin/env bash
# Completes command lines with the bash completion the build wrote, as bash
# would on Tab, and compares what it offers.
# Usage: checkcompletion.sh COMPLETION_FILE SNAPDREDGE_BINARY
set -uo pipefail
completion="$1"
binary="$2"
# shellcheck source=/dev/null
source "$completion"
failed=0

# complete WORD... : runs the completion with the cursor at the end of the last word.
complete_line() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _snapdredge
}

expect() {
  local want="$1"
  shift
  complete_line "$@"
  local got="${COMPREPLY[*]}"
  if [ "$got" != "$want" ]; then
    echo "completing '$*': want '$want', got '$got'" >&2
    failed=1
  fi
}

expect "continue" snapdredge co
expect "delete" snapdredge de
expect "--help --version" snapdredge --
expect "--render" snapdredge get --ren
expect "--min-size --min-width --min-height" snapdredge get --min-
expect "auto always" snapdredge get --render a
expect "" snapdredge get --depth ""
expect "--extended-depth" snapdredge big Gallery --ex
expect "--keep-pictures" snapdredge delete --k

# Search names come from `snapdredge list`; a name with blanks comes quoted.
snapdredge() {
  printf 'Cats and dogs\tany\tfinished\t0:0->3:0\nCars\tthumbnails\tstopped\t1:2->3:4\nGallery\tbig\tfinished\t0:0->9:0\n'
}
expect 'Cats\ and\ dogs Cars' snapdredge continue Ca
expect "Gallery" snapdredge show --failed G
# Only the first operand of tick is a search; the rows after it are not.
expect "" snapdredge tick Gallery ""
unset -f snapdredge

# The program's own list, on an empty history, offers nothing and says nothing.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
COMP_WORDS=("$binary" continue "")
COMP_CWORD=2
COMPREPLY=()
XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" _snapdredge 2>"$home/err"
if [ "${#COMPREPLY[@]}" != 0 ] || [ -s "$home/err" ]; then
  echo "completing a search name on an empty history offered '${COMPREPLY[*]}'" >&2
  cat "$home/err" >&2
  failed=1
fi

# The script also loads the way bash-completion loads it: by name, in a new shell.
bash -c "source '$completion'; complete -p snapdredge" | grep -q -- '-F _snapdredge snapdredge' || {
  echo "the completion does not register itself for snapdredge" >&2
  failed=1
}
[ "$failed" = 0 ] && echo "completion check passed"
exit "$failed"
