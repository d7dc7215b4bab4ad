#!/usr/bin/env bash
# Runs one script through `zrtool test` and compares its transcript with the .out file
# beside it. Actions come from the script's own lines that start with "rem args:".
# Both sides end with a "status:" line: the actual exit status, and the expected one
# (ZR_EXPECT_STATUS, else the last "exit:" line of the .out file). The diff shown on a
# mismatch is of exactly the two texts compared.
set -u
tool=$1
script=$2
expected_file=${script%.zr}.out
args=()
while IFS= read -r line; do
  line=${line%$'\r'}
  case "$line" in
    "rem args:"*) eval "args+=(${line#rem args:})" ;;
  esac
done < "$script"
actual=$(cd "$(dirname "$script")" && ZR_TEST_TIME="${ZR_TEST_TIME:-2026-12-20 15:07:05}" "$tool" test "$script" "${args[@]}" 2>/dev/null; echo "status: $?")
expected=$(cat "$expected_file"; echo "status: ${ZR_EXPECT_STATUS:-$(sed -n 's/^exit: //p' "$expected_file" | tail -n 1)}")
if [ "$actual" != "$expected" ]; then
  echo "transcript of $script differs (< actual, > expected):"
  diff <(printf '%s\n' "$actual") <(printf '%s\n' "$expected")
  exit 1
fi
