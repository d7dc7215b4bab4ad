#!/usr/bin/env bash
# Runs an example through `zrtool test --trace` and compares the trace with its fixture. The
# fixture's first line holds the actions ("args: ..."), the rest the expected trace; the
# transcript must be the one the same run gives without the trace. As in tests/examples, each
# run is in a fresh copy of the example's folder (NAME.before of tests/examples, when there
# is one, run in it first), so that what the example writes stays out of the source tree;
# "{dir}" in the trace stands for the copy's folder. The Windows runtime's trace is
# NAME.windows.trace when there is one.
#   bash check.sh [--platform windows] [--write] TOOL... EXAMPLE FIXTURE
# TOOL is zrtool, or a command that runs it (such as wine zrtool.exe). With --write the
# fixture is written from the trace instead, keeping its args line (a new one takes the
# actions of tests/examples/NAME.args).
set -u
platform= write=
while :; do
  case ${1:-} in
    --platform) platform=$2; shift 2 ;;
    --write) write=1; shift ;;
    *) break ;;
  esac
done
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/examples/copy.sh"
# Paths given relative to where the script starts stay valid after it changes directory.
absolute() { if [[ $1 != /* ]]; then echo "$PWD/$1"; else echo "$1"; fi; }
tool=()
for word in "${@:1:$#-2}"; do
  if [ -e "$word" ]; then tool+=("$(absolute "$word")"); else tool+=("$word"); fi
done
example=$(absolute "${*: -2:1}")
fixture=$(absolute "${*: -1}")
name=$(basename "$example" .zr)
if [ -z "$write" ] && [ "$platform" = windows ] && [ -f "${fixture%.trace}.windows.trace" ]; then
  fixture=${fixture%.trace}.windows.trace
fi
args=()
if [ -f "$fixture" ]; then
  eval "args+=($(sed -n '1s/^args://p' "$fixture"))"
elif [ -f "$here/examples/$name.args" ]; then
  eval "args+=($(cat "$here/examples/$name.args"))"
fi
[ -n "$write" ] || expected=$(sed '1d' "$fixture")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# One run in a fresh copy of the example's folder: its standard output, then its trace in
# $scratch/trace.
run() {
  rm -rf "$scratch/system"
  mkdir "$scratch/system"
  copy_examples "$scratch" "$example"
  (cd "$scratch/examples" && ZR_TEST_TIME="2026-12-20 15:07:05" ZR_SYSTEM_DIR="$scratch/system" \
    "${tool[@]}" test "$name.zr" "${args[@]}" "$@")
}
dir=$scratch/examples
shown=$(shown_folder "$platform" "$dir")
hide() {
  local text
  text=$(cat)
  for folder in "$shown" "$dir"; do text=${text//"$folder"/\{dir\}}; done
  printf '%s\n' "$text"
}
plain=$(run 2>/dev/null | hide)
traced=$(run --trace 2>"$scratch/trace" | hide)
trace=$(grep '^trace:' "$scratch/trace" | hide)
if [ -n "$write" ]; then
  line=args:
  for arg in "${args[@]}"; do line+=" $(printf '%q' "$arg")"; done
  { echo "$line"; printf '%s\n' "$trace"; } >"$fixture"
  exit 0
fi
status=0
if [ "$traced" != "$plain" ]; then
  echo "the transcript of $name changes with --trace (< with, > without):"
  diff <(printf '%s\n' "$traced") <(printf '%s\n' "$plain")
  status=1
fi
if [ "$trace" != "$expected" ]; then
  echo "the trace of $name differs from $(basename "$fixture") (< actual, > expected):"
  diff <(printf '%s\n' "$trace") <(printf '%s\n' "$expected")
  status=1
fi
exit $status
