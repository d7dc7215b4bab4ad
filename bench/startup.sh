#!/usr/bin/env bash
# Start-up benchmark: the packed demo against a minimal Qt program and wish, offscreen and
# under Xvfb. Prints median and min wall time, median peak RSS and the instructions of one run
# (callgrind), and zr's targets, judged on the median of the ratios of interleaved pairs.
#   bash bench/startup.sh [BUILD_DIR]   (default build; RUNS=N runs each, default 20)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
runs=${RUNS:-20}
packages=(xvfb xauth tk valgrind)

install_missing() { bash tools/install-missing.sh "${packages[@]}"; }

tmp=$(mktemp -d -t zr-startup-XXXXXX)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

install_missing
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake -S . -B "$build" -DZR_BENCH=ON >/dev/null
cmake --build "$build" --target zr zrtool zr_bench_minimal_qt >/dev/null

"$build/zrtool" pack examples/demo.zr "$tmp/demo" --no-relaunch >/dev/null
find examples -maxdepth 1 -type f ! -name '*.zr' -exec cp {} "$tmp/" \;
mkdir "$tmp/system"
export ZR_EXIT_AFTER_SHOW=1 ZR_SYSTEM_DIR="$tmp/system"

zr="zr=$tmp/demo"
qt="minimal Qt=$build/bench/zr_bench_minimal_qt"
wish="wish=wish bench/minimal.tcl"
measure() { python3 bench/startup_measure.py --runs "$runs" "$@"; }

status=0
echo "zr start-up benchmark ($(nproc) cores, $(uname -r))"
echo
QT_QPA_PLATFORM=offscreen measure --title "offscreen (QT_QPA_PLATFORM=offscreen; wish needs a display)" \
  "$zr" "$qt" || status=1
echo

# One X server for the whole run, on a display number nobody uses, with its own cookie.
display=
for n in $(seq 90 199); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { display=$n; break; }
done
[ -n "$display" ] || { echo "FAILED: no free X display number in 90-199"; exit 1; }
export XAUTHORITY="$tmp/Xauthority"
touch "$XAUTHORITY"
xauth -q add ":$display" . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp -auth "$XAUTHORITY" >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -S "/tmp/.X11-unix/X$display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -S "/tmp/.X11-unix/X$display" ]; then
  echo "FAILED: Xvfb :$display did not start"; cat "$tmp/xvfb.log"; exit 1
fi
QT_QPA_PLATFORM=xcb DISPLAY=":$display" measure --title "Xvfb :$display (QT_QPA_PLATFORM=xcb, no window manager)" \
  "$zr" "$qt" "$wish" || status=1
exit "$status"
