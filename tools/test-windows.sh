#!/usr/bin/env bash
# Runs the tests of one Windows cross-build under wine, in the wine prefix $WINEPREFIX (default:
# wineprefix in the build folder), on an X server of its own when there is no display.
#   bash tools/test-windows.sh BUILD_DIR [JOBS]
set -euo pipefail
dir=$(cd "$1" && pwd)
jobs=${2:-$(nproc)}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
export WINEPREFIX=${WINEPREFIX:-$dir/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
# No .NET or HTML engine: nothing here needs them, and wine would offer to install them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$WINEPREFIX"
# One wine server for all the tests, kept until they are done (one that runs already is
# used as it is).
wineserver -p >/dev/null 2>&1 || true
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wineboot --init >/dev/null 2>&1
# Wine manages its windows itself: with no window manager on the X server it would wait for
# one at every window shown or hidden.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
echo "Testing $(basename "$dir") under wine ($(wine --version))"
ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
