#!/usr/bin/env bash
# Runs one example of examples/ through `zrtool test` and compares its transcript with the
# expected one, NAME.out beside this file (NAME.windows.out, when there is one, for the
# Windows runtime's). The example runs in a copy of examples/ in a temporary folder, with the
# system directory there too, so that what it writes stays out of the source tree. The
# actions are the words of NAME.args; NAME.before, when there is one, is run in the copy
# first. "{dir}" in the transcript stands for the copy's folder, "{work}" for the folder
# above it.
#   bash check.sh [--platform windows] TOOL... EXAMPLE.zr
# TOOL is zrtool, or a command that runs it (such as wine zrtool.exe).
set -u
platform=
if [ "${1:-}" = --platform ]; then
  platform=$2
  shift 2
fi
tool=("${@:1:$#-1}")
example=${*: -1}
here=$(cd "$(dirname "$0")" && pwd)
name=$(basename "$example" .zr)
source "$here/copy.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy_examples "$work" "$example"
dir=$work/examples
args=()
[ -f "$here/$name.args" ] && eval "args=($(cat "$here/$name.args"))"
expected_file=$here/$name.out
[ "$platform" = windows ] && [ -f "$here/$name.windows.out" ] && expected_file=$here/$name.windows.out
shown=$(shown_folder "$platform" "$dir")
shown_work=$(shown_folder "$platform" "$work")
actual=$(cd "$dir" && ZR_TEST_TIME="2026-12-20 15:07:05" ZR_SYSTEM_DIR="$work/system" \
  "${tool[@]}" test "$dir/$name.zr" "${args[@]}" 2>/dev/null; echo "status: $?")
for folder in "$shown" "$dir"; do actual=${actual//"$folder"/\{dir\}}; done
for folder in "$shown_work" "$work"; do actual=${actual//"$folder"/\{work\}}; done
transcript=$(cat "$expected_file")
expected=$([ -z "$transcript" ] || printf '%s\n' "$transcript"; echo "status: $(sed -n 's/^exit: //p' <<<"$transcript" | tail -n 1)")
if [ "$actual" != "$expected" ]; then
  echo "transcript of $example differs (< actual, > expected):"
  diff <(printf '%s\n' "$actual") <(printf '%s\n' "$expected")
  exit 1
fi
