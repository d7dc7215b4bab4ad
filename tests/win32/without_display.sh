#!/usr/bin/env bash
# The Windows programs where no window can be made (wine without a display, as a Windows
# session without a desktop): zrtool.exe test --screenshot says which picture it cannot write
# and why, status 2, no picture; a packed zr.exe says why it cannot make its window, status 1.
# Neither aborts.
#   bash without_display.sh EMULATOR ZRTOOL RUNTIME SCRIPT
set -u
emulator=$1 tool=$2 runtime=$3 script=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $1"; echo "standard error: $2"; status=1; }
bare() { env -u DISPLAY -u WAYLAND_DISPLAY "$emulator" "$@"; }

picture=$work/shot.png
errors=$(bare "$tool" test "$script" --screenshot "$picture" 2>&1 >/dev/null)
code=$?
[ "$code" = 2 ] || fail "zrtool test --screenshot ended with status $code, not 2" "$errors"
grep -q '^zrtool test: cannot write the screenshot .*: ' <<<"$errors" ||
  fail "zrtool test --screenshot names no cause" "$errors"
[ ! -e "$picture" ] || fail "zrtool test --screenshot wrote a picture" "$errors"
echo "zrtool test --screenshot: $errors"

"$emulator" "$tool" pack "$script" "$work/program.exe" --runtime "$runtime" --no-relaunch >/dev/null 2>&1 ||
  { echo "FAIL: cannot pack $script"; exit 1; }
errors=$(cd "$work" && bare ./program.exe 2>&1 >/dev/null)
code=$?
[ "$code" = 1 ] || fail "the packed program ended with status $code, not 1" "$errors"
grep -q '^zr: cannot make the window: ' <<<"$errors" || fail "the packed program names no cause" "$errors"
echo "the packed program: $errors"
! grep -q -i 'terminate' <<<"$errors" || fail "a program aborted" "$errors"
exit $status
