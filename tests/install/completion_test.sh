#!/usr/bin/env bash
# The bash completion of zrtool: commands, each command's options, and for the actions of
# `zrtool test` the names of the controls the demo creates.
#   bash completion_test.sh COMPLETION_FILE DEMO_SCRIPT
set -uo pipefail
export LC_ALL=C
source "$1"
demo=$2
failures=0

# Completes the words of [1] (the last one possibly empty) and compares with [2].
expect() {
  local line=$1 want=$2
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _zrtool 2>/dev/null
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' ')
  if [ "$got" != "$want" ]; then
    echo "FAIL: '$line' completes to '$got', expected '$want'"
    failures=$((failures + 1))
  fi
}

expect "zrtool " "--help --version check debug lsp pack preview run test unpack"
expect "zrtool p" "pack preview"
expect "zrtool pr" "preview"
expect "zrtool preview --" "--help"
expect "zrtool lsp " "--help"
expect "zrtool --v" "--version"
expect "zrtool pack --" "--embed --force --help --no-relaunch --runtime --target"
expect "zrtool pack --target w" "windows windows-x86_64"
expect "zrtool pack --target windows $demo out --e" "--embed"
expect "zrtool pack --runtime $demo" "$demo"
expect "zrtool pack --runtime $demo $demo out --n" "--no-relaunch"
expect "zrtool check --" "--help"
expect "zrtool pack $demo out --n" "--no-relaunch"
expect "zrtool unpack --" "--help"
expect "zrtool test $demo --c" "--check --click"
expect "zrtool test $demo --click " "install quit readme"
expect "zrtool test $demo --click inst" "install"
expect "zrtool test $demo --select " "parts="
expect "zrtool test $demo --check " "shortcut="
expect "zrtool test $demo --select parts=1 --click install --answer " "= cancel no ok yes"
expect "zrtool test $demo --dump --" "--answer --check --click --dump --help --screenshot --select --strict --timeout --trace --trace= --type"
expect "zrtool test $demo --timeout 5 --c" "--check --click"
expect "zrtool debug --" "--help"
expect "zrtool test $demo --s" "--screenshot --select --strict"
pictures=$(mktemp -d)
trap 'rm -rf "$pictures"' EXIT
touch "$pictures/shot.png" "$pictures/notes.txt"
expect "zrtool test $demo --screenshot $pictures/" "$pictures/shot.png"
expect "zrtool test $demo --screenshot shot.png --click " "install quit readme"
[ "$failures" -eq 0 ] && echo "completion: all cases complete as expected"
exit "$failures"
