#!/usr/bin/env bash
# Runs one script through `zrtool test` and compares its transcript with the .out file
# beside it. Actions come from the script's own lines that start with "rem args:".
#   bash check.sh [--platform windows] TOOL... SCRIPT
# TOOL is zrtool, or a command that runs it (such as wine zrtool.exe). Where the language's
# rules differ by platform, the expected lines are those of platforms.txt (beside this file)
# for the platform given; without --platform they are the .out file's own.
# Both sides end with a "status:" line: the actual exit status, and the expected one
# (ZR_EXPECT_STATUS, else the last "exit:" line of the expected transcript). The diff shown
# on a mismatch is of exactly the two texts compared.
set -u
platform=
if [ "${1:-}" = --platform ]; then
  platform=$2
  shift 2
fi
tool=("${@:1:$#-1}")
script=${*: -1}
expected_file=${script%.zr}.out
args=()
while IFS= read -r line; do
  line=${line%$'\r'}
  case "$line" in
    "rem args:"*) eval "args+=(${line#rem args:})" ;;
  esac
done < "$script"
transcript=$(cat "$expected_file")
if [ -n "$platform" ]; then
  transcript=$(bash "$(dirname "$0")/platform-lines.sh" "$platform" "$script" <<<"$transcript") || exit 1
fi
actual=$(cd "$(dirname "$script")" && ZR_TEST_TIME="${ZR_TEST_TIME:-2026-12-20 15:07:05}" "${tool[@]}" test "$script" "${args[@]}" 2>/dev/null; echo "status: $?")
expected=$([ -z "$transcript" ] || printf '%s\n' "$transcript"; echo "status: ${ZR_EXPECT_STATUS:-$(sed -n 's/^exit: //p' <<<"$transcript" | tail -n 1)}")
if [ "$actual" != "$expected" ]; then
  echo "transcript of $script differs (< actual, > expected):"
  diff <(printf '%s\n' "$actual") <(printf '%s\n' "$expected")
  exit 1
fi
