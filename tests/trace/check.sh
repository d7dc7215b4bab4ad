#!/usr/bin/env bash
# Runs an example through `zrtool test --trace` and compares the trace with its fixture. The
# fixture's first line holds the actions ("args: ..."), the rest the expected trace; the
# transcript must be the one the same run gives without the trace.
#   bash check.sh [--write] TOOL... EXAMPLE FIXTURE
# TOOL is zrtool, or a command that runs it (such as wine zrtool.exe). With --write the
# fixture is written from the trace instead, keeping its args line (none for a new one).
set -u
write=
if [ "${1:-}" = --write ]; then
  write=1
  shift
fi
# Paths given relative to where the script starts stay valid after it changes directory.
absolute() { if [[ $1 != /* ]]; then echo "$PWD/$1"; else echo "$1"; fi; }
tool=()
for word in "${@:1:$#-2}"; do
  if [ -e "$word" ]; then tool+=("$(absolute "$word")"); else tool+=("$word"); fi
done
example=$(absolute "${*: -2:1}")
fixture=$(absolute "${*: -1}")
args=()
[ -f "$fixture" ] && eval "args+=($(sed -n '1s/^args://p' "$fixture"))"
[ -n "$write" ] || expected=$(sed '1d' "$fixture")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/system"
cd "$(dirname "$example")" || exit 1
name=$(basename "$example")
export ZR_TEST_TIME="2026-12-20 15:07:05" ZR_SYSTEM_DIR="$scratch/system"
plain=$("${tool[@]}" test "$name" "${args[@]}" 2>/dev/null)
traced=$("${tool[@]}" test "$name" "${args[@]}" --trace 2>"$scratch/trace")
trace=$(grep '^trace:' "$scratch/trace")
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
