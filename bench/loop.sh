#!/usr/bin/env bash
# The cost of one iteration of a counting loop in zr (the headless runner), tclsh and bash,
# measured side by side in one run, and the ratios. Each loop counts to N by adding 1 and
# compares with N at every step:
#   zr     repeat / %I = @sum(%I, 1) / until @equal(%I, %N)
#   tclsh  while {$i != $n} { set i [expr {$i + 1}] }
#   bash   while [ $i -ne $n ]; do i=$((i + 1)); done
# Usage: bash bench/loop.sh [BUILD_DIR]   (default build; N=1000000 RUNS=5 in the environment)
# Each figure is the fastest of the runs, start-up (a loop of no iterations) subtracted.
# Targets: zr / tclsh at most 1.0, bash / zr at least 10.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
n=${N:-1000000}
runs=${RUNS:-5}
command -v tclsh >/dev/null || { echo "tclsh is missing (Debian package tcl)"; exit 2; }
[ -x "$build/zrtool" ] || cmake --build "$build" --target zrtool >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for count in 0 "$n"; do
  printf '%%N = %s\r\n%%I = 0\r\nif @greater(%%N, 0)\r\n  repeat\r\n    %%I = @sum(%%I, 1)\r\n  until @equal(%%I, %%N)\r\nend\r\n' \
    "$count" >"$work/loop$count.zr"
done
printf 'set n [lindex $argv 0]; set i 0\nwhile {$i != $n} { set i [expr {$i + 1}] }\n' >"$work/loop.tcl"
# bash is slow: a tenth of the iterations is enough.
bashN=$((n / 10))

python3 - "$build/zrtool" "$work" "$n" "$bashN" "$runs" <<'PY'
import subprocess, sys, time
tool, work, n, bash_n, runs = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
programs = {
    "zr": (lambda c: [tool, "test", f"{work}/loop{c}.zr"], n),
    "tclsh": (lambda c: ["tclsh", f"{work}/loop.tcl", str(c)], n),
    "bash": (lambda c: ["bash", "-c", 'i=0; n=$1; while [ $i -ne $n ]; do i=$((i + 1)); done', "loop", str(c)], bash_n),
}
def once(command):
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if done.returncode != 0:
        sys.exit(f"failed: {' '.join(command)}: {done.stderr.decode(errors='replace')}")
    return time.perf_counter() - start
samples = {name: {"empty": [], "full": []} for name in programs}
for _ in range(runs):  # interleaved, so that the machine's mood falls on all alike
    for name, (make, count) in programs.items():
        samples[name]["empty"].append(once(make(0)))
        samples[name]["full"].append(once(make(count)))
per = {}
# Other work on the machine only ever adds time: the fastest of the runs is the measure.
print(f"counting loop, {n} iterations ({bash_n} for bash), fastest of {runs} runs, start-up subtracted")
for name, (make, count) in programs.items():
    full = min(samples[name]["full"])
    empty = min(samples[name]["empty"])
    per[name] = (full - empty) / count * 1e6
    print(f"  {name:6} {per[name]:8.3f} us per iteration   (run {full * 1000:8.1f} ms, start-up {empty * 1000:6.1f} ms)")
print(f"  zr / tclsh: {per['zr'] / per['tclsh']:.2f}   (target <= 1.0: {'met' if per['zr'] <= per['tclsh'] else 'MISSED'})")
print(f"  bash / zr:  {per['bash'] / per['zr']:.1f}   (target >= 10: {'met' if per['bash'] >= 10 * per['zr'] else 'MISSED'})")
PY
