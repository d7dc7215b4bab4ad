#!/usr/bin/env bash
# Runs one script through `zrtool test` and compares its transcript with the .out file
# beside it. Actions come from the script's own lines that start with "rem args:".
set -u
tool=$1
script=$2
expected=${script%.zr}.out
args=()
while IFS= read -r line; do
  line=${line%$'\r'}
  case "$line" in
    "rem args:"*) eval "args+=(${line#rem args:})" ;;
  esac
done < "$script"
actual=$(cd "$(dirname "$script")" && ZR_TEST_TIME="${ZR_TEST_TIME:-2026-12-20 15:07:05}" "$tool" test "$script" "${args[@]}" 2>/dev/null; echo "status: $?")
if [ "$actual" != "$(cat "$expected"; echo "status: ${ZR_EXPECT_STATUS:-$(sed -n 's/^exit: //p' "$expected" | tail -n 1)}")" ]; then
  echo "transcript of $script differs:"
  diff <(printf '%s\n' "$actual") <(cat "$expected"; echo "status: $(sed -n 's/^exit: //p' "$expected" | tail -n 1)")
  exit 1
fi
