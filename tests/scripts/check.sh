#!/usr/bin/env bash
# Runs one script through `zrtool test` and compares its transcript with the .out file
# beside it. Actions come from the script's own lines that start with "rem args:".
#   bash check.sh [--platform windows] TOOL... SCRIPT
# TOOL is zrtool, or a command that runs it (such as wine zrtool.exe). Where the language's
# rules differ by platform, the expected lines are those of platforms.txt (beside this file)
# for the platform given; without --platform they are the .out file's own.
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
expected=$(cat "$expected_file")
if [ -n "$platform" ]; then
  expected=$(bash "$(dirname "$0")/platform-lines.sh" "$platform" "$script" <<<"$expected") || exit 1
fi
status=$(sed -n 's/^exit: //p' <<<"$expected" | tail -n 1)
actual=$(cd "$(dirname "$script")" && ZR_TEST_TIME="${ZR_TEST_TIME:-2026-12-20 15:07:05}" "${tool[@]}" test "$script" "${args[@]}" 2>/dev/null; echo "status: $?")
if [ "$actual" != "$(printf '%s\n' "$expected"; echo "status: ${ZR_EXPECT_STATUS:-$status}")" ]; then
  echo "transcript of $script differs:"
  diff <(printf '%s\n' "$actual") <(printf '%s\n' "$expected"; echo "status: $status")
  exit 1
fi
