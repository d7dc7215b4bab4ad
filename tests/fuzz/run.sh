#!/usr/bin/env bash
# Builds the fuzzers (clang, libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each one from its corpus; a crash, a sanitizer report, a timeout or running out
# of memory fails the run.
#   bash tests/fuzz/run.sh SECONDS WORKERS [TARGET...]
# Each target (zr_fuzz, zr_fuzz_picture, zr_fuzz_ini, zr_fuzz_container, zr_fuzz_check,
# zr_fuzz_lsp; all by default) runs SECONDS with WORKERS worker processes. Its corpus is
# $FUZZ_DIR/corpus/TARGET, seeded from tests/fuzz/seeds/TARGET, the faults found before
# (tests/fuzz/regressions/TARGET) and the minimised corpus of a campaign
# (tests/fuzz/corpus/TARGET), and for zr_fuzz, zr_fuzz_check and zr_fuzz_lsp the scripts of
# tests/scripts and examples; what the run finds stays there for the next run. A failing
# input is saved in $FUZZ_DIR/artifacts/TARGET and its log in $FUZZ_DIR/logs/TARGET.log.
# Environment: BUILD_DIR (default build-fuzz), FUZZ_DIR (default $BUILD_DIR/fuzzing), JOBS
# (parallel build jobs, default 3), CXX (default clang++-14), FUZZ_STEP (build: only build;
# run: only run, the build being there).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:?seconds per target}
workers=${2:?worker processes per target}
shift 2
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(zr_fuzz zr_fuzz_picture zr_fuzz_ini zr_fuzz_container zr_fuzz_check
  zr_fuzz_lsp)

build=$(realpath -m "${BUILD_DIR:-build-fuzz}")
fuzz=$(realpath -m "${FUZZ_DIR:-$build/fuzzing}")
# The fuzzers work in scratch directories of their own, so every path they get is absolute.
src=$PWD
if [ "${FUZZ_STEP:-}" != run ]; then
  bash tools/install-missing.sh cmake ninja-build clang-14 libclang-rt-14-dev libgtest-dev \
    qt6-base-dev libgl-dev libuemf-dev
  CC=${CC:-clang-14} CXX=${CXX:-clang++-14} cmake -S . -B "$build" -G Ninja -DZR_FUZZ=ON \
    -DZR_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  ninja -C "$build" -j "${JOBS:-3}" "${targets[@]}"
fi
[ "${FUZZ_STEP:-}" != build ] || exit 0

# The seeds: the picture selector byte, ini and container inputs as committed, every script
# of the tests and examples for the interpreter.
mkdir -p "$fuzz/seeds/zr"
for script in tests/scripts/*/*.zr examples/*.zr; do
  cp "$script" "$fuzz/seeds/zr/$(echo "$script" | tr / _)"
done
declare -A seeds=([zr_fuzz]="$fuzz/seeds/zr" [zr_fuzz_check]="$fuzz/seeds/zr"
  [zr_fuzz_lsp]="$fuzz/seeds/zr")
declare -A options=([zr_fuzz]="-dict=$src/tests/fuzz/zr.dict -max_len=4096"
  [zr_fuzz_picture]="-dict=$src/tests/fuzz/picture.dict -max_len=65536 -detect_leaks=0"
  [zr_fuzz_ini]="-dict=$src/tests/fuzz/ini.dict -max_len=4096"
  [zr_fuzz_container]="-dict=$src/tests/fuzz/container.dict -max_len=8192"
  [zr_fuzz_check]="-dict=$src/tests/fuzz/zr.dict -max_len=8192"
  [zr_fuzz_lsp]="-dict=$src/tests/fuzz/lsp.dict -max_len=4096")

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The fuzzers' scratch directories go in a directory of this run, removed at its end.
export TMPDIR
TMPDIR=$(mktemp -d /dev/shm/zr-fuzz-run-XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$TMPDIR"' EXIT

failed=0
for target in "${targets[@]}"; do
  corpus=$fuzz/corpus/$target
  artifacts=$fuzz/artifacts/$target
  log=$fuzz/logs/$target.log
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  kept=("$src/tests/fuzz/seeds/$target")
  for more in "$src/tests/fuzz/regressions/$target" "$src/tests/fuzz/corpus/$target"; do
    [ -d "$more" ] && kept+=("$more")
  done
  # shellcheck disable=SC2086
  if "$build/tests/fuzz/$target" ${options[$target]} -fork="$workers" -max_total_time="$seconds" \
    -timeout=30 -rss_limit_mb=2048 -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0 \
    -artifact_prefix="$artifacts/" "$corpus" "${kept[@]}" ${seeds[$target]:-} >"$log" 2>&1; then
    status=ok
  else
    status=FAILED
    failed=1
  fi
  figures=$(grep -E '^#[0-9]+: cov:' "$log" | tail -n 1 || true)
  echo "$target: $status ${figures:-(no figures)}"
  # Inputs slower than 10 s are kept as slow-unit-* for a look; only a crash, a leak, a
  # timeout or running out of memory fails.
  if [ "$status" = FAILED ] || [ -n "$(find "$artifacts" -type f ! -name 'slow-unit-*')" ]; then
    failed=1
    tail -n 40 "$log"
  fi
  ls -l "$artifacts" | sed 1d
done
exit $failed
