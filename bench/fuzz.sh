#!/usr/bin/env bash
# A fuzzing campaign: every fuzzer of tests/fuzz runs SECONDS with JOBS worker processes,
# TOGETHER targets at a time (default 1), from the corpus the last campaign left. Then the
# corpus of each is minimised (only inputs that add coverage stay) and every failing input
# is minimised too. Prints per target: inputs executed, coverage (edges and features),
# corpus size before and after minimising, what failed, and the inputs slower than 10 s.
#   bash bench/fuzz.sh SECONDS JOBS [TOGETHER]
# SECONDS 0 only minimises and reports what the last runs left. Environment as
# tests/fuzz/run.sh (BUILD_DIR, default build-fuzz; FUZZ_DIR), and TARGETS (the fuzzers to
# run, all by default).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?seconds per target}
jobs=${2:?worker processes per target}
together=${3:-1}
read -r -a targets <<<"${TARGETS:-zr_fuzz zr_fuzz_picture zr_fuzz_ini zr_fuzz_container zr_fuzz_check zr_fuzz_lsp}"
build=$(realpath -m "${BUILD_DIR:-build-fuzz}")
fuzz=$(realpath -m "${FUZZ_DIR:-$build/fuzzing}")
export BUILD_DIR=$build FUZZ_DIR=$fuzz

FUZZ_STEP=build bash tests/fuzz/run.sh 0 1 "${targets[@]}"
mkdir -p "$fuzz"
status=0
[ "$seconds" -gt 0 ] || together=${#targets[@]}
for ((i = 0; seconds > 0 && i < ${#targets[@]}; i += together)); do
  pids=()
  for target in "${targets[@]:i:together}"; do
    FUZZ_STEP=run bash tests/fuzz/run.sh "$seconds" "$jobs" "$target" >"$fuzz/$target.summary" 2>&1 &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
done

export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
printf '%-18s %12s %8s %8s %8s %10s %9s %5s\n' target inputs edges features corpus minimised failures slow
for target in "${targets[@]}"; do
  corpus=$fuzz/corpus/$target
  minimised=$fuzz/minimised/$target
  rm -rf "$minimised"
  mkdir -p "$minimised"
  "$build/tests/fuzz/$target" -merge=1 -timeout=30 -rss_limit_mb=2048 "$minimised" "$corpus" \
    >"$fuzz/logs/$target.merge.log" 2>&1 || status=1
  for artifact in "$fuzz/artifacts/$target"/*; do
    [ -f "$artifact" ] || continue
    case "$artifact" in *minimised* | */slow-unit-*) continue ;; esac
    "$build/tests/fuzz/$target" -minimize_crash=1 -max_total_time=300 -timeout=30 \
      -exact_artifact_path="$artifact.minimised" "$artifact" >/dev/null 2>&1 || true
  done
  last=$(grep -E '^#[0-9]+: cov:' "$fuzz/logs/$target.log" | tail -n 1 || true)
  inputs=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$last")
  edges=$(sed -E 's/.* cov: ([0-9]+).*/\1/' <<<"$last")
  features=$(sed -E 's/.* ft: ([0-9]+).*/\1/' <<<"$last")
  failures=$(find "$fuzz/artifacts/$target" -type f ! -name '*.minimised' ! -name 'slow-unit-*' | wc -l)
  slow=$(find "$fuzz/artifacts/$target" -type f -name 'slow-unit-*' | wc -l)
  printf '%-18s %12s %8s %8s %8s %10s %9s %5s\n' "$target" "${inputs:--}" "${edges:--}" \
    "${features:--}" "$(find "$corpus" -type f | wc -l)" "$(find "$minimised" -type f | wc -l)" \
    "$failures" "$slow"
done
exit $status
