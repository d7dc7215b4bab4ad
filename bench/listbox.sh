#!/usr/bin/env bash
# The cost of filling a list box of the real window (the Qt toolkit, offscreen) with N
# identical lines and with N distinct lines, at N = 20000, 40000 and 80000, and the growth
# factor per doubling of N, two ways:
#   loadfile   list lb,loadfile,lines.txt          (all items replaced at once)
#   add        list lb,add,... in a repeat loop     (one item appended at a time)
# Usage: bash bench/listbox.sh [BUILD_DIR]   (default build; RUNS=5 in the environment)
# Each figure is the fastest of the runs of the packed runtime (ZR_EXIT_AFTER_SHOW=1), the
# same script with N = 0 subtracted, with the instructions per line at N = 20000 beside it
# (callgrind, one run, when valgrind is installed). Target: a growth factor of at most 2.2 per
# doubling.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-5}
[ -x "$build/zrtool" ] && [ -x "$build/zr" ] || { echo "build first (bash build.sh test)"; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$build/zrtool" "$work" "$runs" <<'PY'
import os, re, shutil, subprocess, sys, time
tool, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZR_EXIT_AFTER_SHOW="1")
sizes = [20000, 40000, 80000]

def pack(name, lines):
    script = os.path.join(work, name + ".zr")
    with open(script, "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in lines))
    subprocess.run([tool, "pack", script, os.path.join(work, name), "--no-relaunch"],
                   check=True, stdout=subprocess.DEVNULL)
    return os.path.join(work, name)

def loadfile(kind, n):
    with open(os.path.join(work, f"{kind}{n}.txt"), "w", newline="") as f:
        f.write("".join(("same line" if kind == "identical" else f"line {i}") + "\r\n"
                        for i in range(n)))
    return pack(f"load-{kind}{n}", ["listbox lb;1;1;200;200", f"list lb,loadfile,{kind}{n}.txt"])

def add(kind, n):
    item = "same line" if kind == "identical" else "line %I"
    return pack(f"add-{kind}{n}", ["listbox lb;1;1;200;200", f"%N = {n}", "%I = 0",
                                   "if @greater(%N, 0)", "  repeat", f"    list lb,add,{item}",
                                   "    %I = @sum(%I, 1)", "  until @equal(%I, %N)", "end"])

def once(program):
    start = time.perf_counter()
    done = subprocess.run([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          timeout=600)
    if done.returncode != 0:
        sys.exit("the packed runtime failed: " + done.stderr.decode(errors="replace"))
    return time.perf_counter() - start

def instructions(program):
    done = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                           program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          timeout=1800)
    return int(re.search(rb"Collected : (\d+)", done.stderr).group(1))

cases = [(way, kind) for way in ("loadfile", "add") for kind in ("identical", "distinct")]
programs = {(way, kind, n): (loadfile if way == "loadfile" else add)(kind, n)
            for way, kind in cases for n in [0] + sizes}
samples = {key: [] for key in programs}
for _ in range(runs):  # interleaved, so that the machine's mood falls on all alike
    for key, program in programs.items():
        samples[key].append(once(program))
print(f"list box in the real window (offscreen), fastest of {runs} runs, N = 0 subtracted")
for way, kind in cases:
    empty = min(samples[(way, kind, 0)])
    cost = {n: max(min(samples[(way, kind, n)]) - empty, 1e-4) for n in sizes}
    figures = "   ".join(f"{n}: {cost[n] * 1000:7.1f} ms" for n in sizes)
    growth = max(cost[b] / cost[a] for a, b in zip(sizes, sizes[1:]))
    counted = ""
    if shutil.which("valgrind"):
        n = sizes[0]
        per = (instructions(programs[(way, kind, n)]) - instructions(programs[(way, kind, 0)])) / n
        counted = f"   {per:.0f} instructions per line at {n}"
    print(f"  {way:8} {kind:9}  {figures}   growth per doubling {growth:.2f} "
          f"(target <= 2.2: {'met' if growth <= 2.2 else 'MISSED'}){counted}")
PY
