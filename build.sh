#!/usr/bin/env bash
# Builds zr and runs its demo or its tests, installing the Debian packages that are missing.
#   bash build.sh demo   build, then run examples/demo.zr: in the real window when a display
#                        is there, else headless, printing the transcript
#   bash build.sh test   build, then run every test
#   bash build.sh windows       cross-build the Windows programs (i686 and x86_64)
#   bash build.sh test-windows  cross-build them, then run their tests under wine
# Environment: BUILD_DIR (default build), JOBS (parallel jobs, default all cores),
# ZR_SANITIZE=1 (AddressSanitizer and UndefinedBehaviorSanitizer build, default build dir
# build-sanitize; the Windows builds go to build-windows/i686 and build-windows/x86_64).
# Compiler warnings are errors here (-DZR_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ python3 libgtest-dev nlohmann-json3-dev qt6-base-dev libgl-dev libuemf-dev xvfb xauth)

install_missing() { bash tools/install-missing.sh "${packages[@]}"; }

# The Windows builds: Debian's mingw-w64, GoogleTest's sources, and for the tests wine (its
# 32-bit half needs the i386 architecture) with an X server.
windows_packages=(cmake ninja-build nlohmann-json3-dev g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix googletest)
windows_test_packages=(wine wine64 wine32:i386 xvfb xauth)
windows_arches=(i686 x86_64)

install_missing_windows() {
  local wanted=("${windows_packages[@]}")
  if [ "${1:-}" = tests ]; then
    wanted+=("${windows_test_packages[@]}")
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
      local sudo=()
      [ "$(id -u)" -eq 0 ] || sudo=(sudo)
      "${sudo[@]}" dpkg --add-architecture i386
    fi
  fi
  bash tools/install-missing.sh "${wanted[@]}"
}

build_windows() {
  for arch in "${windows_arches[@]}"; do
    # As cmake/WindowsRuntimes.cmake configures them, so that a package build reuses them.
    build "${BUILD_DIR:-build-windows}/$arch" -- -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-$arch.cmake" \
      -DZR_WITH_QT=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZR_WERROR=ON
  done
  # The sizes of the runtimes as built, which the manual does not repeat.
  for arch in "${windows_arches[@]}"; do
    echo "zr.exe ($arch): $(wc -c <"${BUILD_DIR:-build-windows}/$arch/zr.exe") bytes"
  done
}

# build DIR [TARGET...] -- [CMAKE OPTION...]: configures DIR and builds the targets (all of
# them when none are named).
build() {
  local dir=$1 targets=(); shift
  while [ $# -gt 0 ] && [ "$1" != -- ]; do targets+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  CMAKE_BUILD_PARALLEL_LEVEL=$jobs ninja -C "$dir" -j "$jobs" "${targets[@]}"
}

jobs=${JOBS:-$(nproc)}

sanitize=${ZR_SANITIZE:-0}
if [ "$sanitize" = 1 ]; then
  dir=${BUILD_DIR:-build-sanitize}
  flags=(-DZR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DZR_WERROR=ON)
else
  dir=${BUILD_DIR:-build}
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZR_WERROR=ON)
fi

case "${1:-}" in
  demo)
    install_missing
    # The demo needs the runtime and zrtool only, not the tests.
    build "$dir" zr zrtool -- "${flags[@]}"
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      out=$(mktemp -d)
      "$dir/zrtool" pack examples/demo.zr "$out/demo" --no-relaunch
      cp examples/*.bmp "$out/" 2>/dev/null || true
      "$out/demo"
    else
      echo "No display: running the demo headless."
      "$dir/zrtool" test examples/demo.zr --click install --select parts=1 --check shortcut=0 --click install --click readme --dump
    fi
    ;;
  test)
    install_missing
    build "$dir" -- "${flags[@]}"
    export QT_QPA_PLATFORM=offscreen
    if [ "$sanitize" = 1 ]; then
      export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
      export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
      export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    fi
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
    ;;
  windows)
    install_missing_windows
    build_windows
    ;;
  test-windows)
    install_missing_windows tests
    build_windows
    # One wine prefix of their own for both builds' tests.
    export WINEPREFIX=${WINEPREFIX:-$PWD/${BUILD_DIR:-build-windows}/wineprefix}
    for arch in "${windows_arches[@]}"; do
      bash tools/test-windows.sh "${BUILD_DIR:-build-windows}/$arch" "$jobs"
    done
    ;;
  *)
    sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
