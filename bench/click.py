#!/usr/bin/env python3
"""The cost of a button click on scripts of 1000, 10000 and 100000 lines: each click reads the
script again, passes over the lines before its label and runs the label's short section.
The lines are sections of ten lines each (assignments, an if-block, list, rem and dialog
lines) under other labels; the clicked label stands at the end.
    zrtool test    K + 1 clicks from the command line (--click b) less one click, per click,
                   less the same on the script without the filler lines: the first click,
                   which meets the lines first, and the runner's own work are not counted
    packed         zr_bench_click: the runtime's runs inside one process on a packed program
                   (its section searched in the runtime's bytes, its lines unscrambled), and on
                   the plain script as zrtool test reads it; unchanged, and changed before
                   every click (two versions that differ in one line, written outside the
                   timed part)
    first run      the packed runtime zr itself (offscreen, ends once shown) on a script whose
                   first run passes over the same lines: a click on a changed script
Beside the times, the instructions (callgrind) at 10000 lines, the empty script's
subtracted. Then the peak memory of zrtool test and of the packed runtime on a script of
1000000 short lines, run through once and then clicked once.
    python3 bench/click.py [BUILD_DIR] [--runs N] [--instructions] [--no-instructions]
                           [--baseline DIR] [--quick]
Targets: a click on an unchanged script at most 40 us per 1000 lines, linear in the lines,
a packed one at the plain one's cost; a 1000000-line script peaks below 150 MB.
"""
import math
import os
import statistics
import subprocess

from benchlib import Bench, Contestant, crlf, peak_rss, tool

bench = Bench(__doc__)
sizes = [1000, 10000] if bench.args.quick else [1000, 10000, 100000]
count_size = 10000
clicks = 100
counted_clicks = 100


def filler(n):
    lines = []
    section = 0
    while len(lines) < n:
        lines += [f":s{section}", "%A = @sum(%A, 1)", "if @equal(%A, 3)", "  info three",
                  "else", "  %B = @upper(x%A)", "end", "list l,add,%A", "rem a comment line",
                  "dialog set,t,%B"]
        section += 1
    return lines[:n]


# The list and the text label that the sections name are made at the top.
top = ["button b;1;1;10;10;B", "text t;1;20;10;10;T", "list l,create", "%A = 0", "%C = 0"]


def script(n, last="%C = 1"):
    return top + filler(n) + [":b", "%C = @sum(%C, 1)", last]


for n in [0] + sizes:
    bench.write(f"click{n}.zr", crlf(script(n)))
    bench.write(f"other{n}.zr", crlf(script(n, "%C = 2")))


def pack(directory, n, name):
    program = bench.path(f"{name}{n}-{abs(hash(directory))}")
    subprocess.run([tool(directory), "pack", bench.path(f"{name}{n}.zr"), program, "--no-relaunch"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return program


def verdict(ok):
    return "met" if ok else "MISSED"


# zrtool test, clicked from its command line: a run with K + 1 clicks less a run with one
# click, on the same script, K enough for the clicks to stand out (a million lines' worth), per
# click, less the same on the script without the filler lines.
def test_clicks(n, counting=False):
    n = max(n, 1000)
    return max(5, 100000 // n) if counting else max(10, 1000000 // n)


def test_command(d, n, k):
    return [tool(d), "test", bench.path(f"click{n}.zr")] + ["--click", "b"] * k


per = {}
if bench.timing:
    samples = {}
    for _ in range(bench.runs):
        for n in [0] + sizes:
            for name, d in bench.versions:
                for k in (1, test_clicks(n) + 1):
                    samples.setdefault((name, n, k), []).append(bench.once(test_command(d, n, k)))

    def per_click(name, n, how):
        k = test_clicks(n)
        return (how(samples[(name, n, k + 1)]) - how(samples[(name, n, 1)])) / k

    print(f"zrtool test: us per click per 1000 lines (a run with {test_clicks(sizes[0])} to "
          f"{test_clicks(sizes[-1])} clicks more than one less a run with one click, per click, "
          f"less the same without the lines), fastest / median of {bench.runs} interleaved runs")
    for name, _ in bench.versions:
        cells = []
        for n in sizes:
            fast = (per_click(name, n, min) - per_click(name, 0, min)) / (n / 1000)
            median = (per_click(name, n, statistics.median) -
                      per_click(name, 0, statistics.median)) / (n / 1000)
            per[(name, n)] = max(fast, 1e-9)
            cells.append(f"{n}: {fast * 1e6:.1f} / {median * 1e6:.1f}")
        # The cost of a click grows with the lines: per doubling of them.
        growth = [((per[(name, b)] * b) / (per[(name, a)] * a)) ** (math.log(2) / math.log(b / a))
                  for a, b in zip(sizes, sizes[1:])]
        worst = max(per[(name, n)] for n in sizes) * 1e6
        print(f"  {name:22} " + "   ".join(cells) + "   growth per doubling " +
              ", ".join(f"{g:.2f}" for g in growth) +
              f" (target <= 2.2: {verdict(max(growth) <= 2.2)})")
        print(f"  {name}: at most {worst:.1f} us per 1000 lines (target <= 40: {verdict(worst <= 40)})")
    if len(bench.versions) > 1:
        a, b = bench.versions[0][0], bench.versions[1][0]
        print(f"  {a} / {b}: " + "   ".join(f"{n}: {per[(a, n)] / per[(b, n)]:.2f}" for n in sizes))
if bench.counting:
    k = test_clicks(count_size, counting=True)
    print(f"zrtool test: instructions per click per 1000 lines at {count_size} lines (a run with "
          f"{k + 1} clicks less a run with one, per click, less the same without the lines, "
          f"callgrind)")
    counts = {}
    for name, d in bench.versions:
        def counted(n):
            one = bench.once(test_command(d, n, 1), instructions=True)
            return (bench.once(test_command(d, n, k + 1), instructions=True) - one) / k
        counts[name] = (counted(count_size) - counted(0)) / (count_size / 1000)
        print(f"  {name:22} {counts[name]:.0f}")
print()

# The runs inside one process.
programs = {}
for name, d in bench.versions:
    clicker = os.path.join(d, "bench", "zr_bench_click")
    if not os.path.exists(clicker):
        print(f"no {clicker}: the in-process clicks of {name} are left out "
              "(cmake -DZR_BENCH=ON, then build zr_bench_click)")
        continue
    for n in sorted({0, count_size, *sizes}):
        programs[(name, n)] = (clicker, pack(d, n, "click"))


def clicker_command(name, n, packed, changed, times):
    clicker, program = programs[(name, n)]
    plain = bench.path(f"click{n}.zr")
    script_file = program + ".dll" if packed else plain
    command = [clicker, program, script_file, "1" if packed else "0", "b", str(times)]
    if changed:
        other = bench.path(f"other{n}.zr")
        if packed:
            # A program name without "." keeps its script file apart: NAME.dll.
            other = program + "-other.dll"
            if not os.path.exists(other):
                subprocess.run([tool(dict(bench.versions)[name]), "pack", bench.path(f"other{n}.zr"),
                                program + "-other", "--no-relaunch"], check=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        command.append(other)
    return command


ways = [(packed, changed) for packed in (True, False) for changed in (False, True)]
names = [name for name, _ in bench.versions if (name, 0) in programs]
unchanged = {}
for packed, changed in ways:
    title = f"{'packed' if packed else 'plain'} script, {'changed' if changed else 'unchanged'}"
    print(f"in one process, {title}: per click per 1000 lines (lines before the label, the "
          f"0-line script's click subtracted)")
    if bench.timing:
        commands = {(name, n): clicker_command(name, n, packed, changed, clicks)
                    for name in names for n in [0] + sizes}
        samples = {key: [] for key in commands}
        for _ in range(bench.runs):
            for key, command in commands.items():
                out = subprocess.run(command, check=True, capture_output=True,
                                     text=True).stdout.split()
                samples[key].append((float(out[1]), float(out[2])))
        print(f"  us, fastest / median of {bench.runs} x {clicks}")
        per = {}
        for name in names:
            empty_fast = min(f for f, _ in samples[(name, 0)])
            empty_median = statistics.median(m for _, m in samples[(name, 0)])
            cells = []
            for n in sizes:
                fast = (min(f for f, _ in samples[(name, n)]) - empty_fast) / (n / 1000)
                median = (statistics.median(m for _, m in samples[(name, n)]) -
                          empty_median) / (n / 1000)
                per[(name, n)] = fast
                cells.append(f"{n}: {fast:.1f} / {median:.1f}")
            whole = min(f for f, _ in samples[(name, sizes[-1])])
            print(f"  {name:22} " + "   ".join(cells) +
                  f"   (a whole click at {sizes[-1]}: {whole:.0f} us)")
        if len(names) > 1:
            print(f"  {names[0]} / {names[1]}: " +
                  "   ".join(f"{n}: {per[(names[0], n)] / per[(names[1], n)]:.2f}" for n in sizes))
        if not changed:
            for name in names:
                worst = max(per[(name, n)] for n in sizes)
                print(f"  {name}: at most {worst:.1f} us per 1000 lines "
                      f"(target <= 40: {verdict(worst <= 40)})")
    if bench.counting:
        contestants = [Contestant(name, lambda s, name=name: clicker_command(
            name, s, packed, changed, counted_clicks), scale=counted_clicks) for name in names]
        counts = bench.count(contestants, count_size)
        for name in names:
            per_1000 = counts[name] / (count_size / 1000)
            print(f"  {name:22} instructions at {count_size} lines: {per_1000:.0f}")
            if not changed:
                unchanged[(name, packed)] = per_1000
if bench.counting:
    for name in names:
        ratio = unchanged[(name, True)] / unchanged[(name, False)]
        print(f"  {name}: packed / plain, unchanged, in instructions: {ratio:.2f} "
              f"(target <= 1.1: {verdict(ratio <= 1.1)})")
print()

# The first run of the real packed runtime: a click on a changed script.
firsts = []
for name, d in bench.versions:
    if not os.path.exists(os.path.join(d, "zr")):
        continue
    for n in sorted({0, count_size, *sizes}):
        # A run from the top ends at the first label: here the lines are passed over
        # inside an if-block whose condition is false.
        passed = [line for line in filler(n + n // 9 + 1) if not line.startswith(":")][:n]
        bench.write(f"first{n}.zr", crlf(top[1:] + ["if @equal(1, 2)"] + passed + ["end"]))
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZR_EXIT_AFTER_SHOW="1")
    packed = {n: pack(d, n, "first") for n in sorted({0, count_size, *sizes})}
    firsts.append(Contestant(name, lambda s, packed=packed: [packed[s]], env=env))
if firsts:
    bench.compare("first run of the packed runtime (offscreen)", firsts, [], sizes,
                  lambda s: s / 1000, "1000 lines", count_size=count_size)
    print()

# Peak memory on a script of a million short lines.
million = 1000000
lines = ["button b;1;1;10;10;B", "%A = 0"] + ["%A = @sum(%A, 1)"] * million + [":b", "%A = 1"]
bench.write("million.zr", crlf(lines))


print(f"peak memory on {million} lines of '{lines[2]}', run through, then clicked once")
for name, d in bench.versions:
    test = peak_rss([tool(d), "test", bench.path("million.zr"), "--click", "b"])
    line = f"  {name:22} zrtool test {test:6.1f} MiB"
    if os.path.exists(os.path.join(d, "zr")):
        program = bench.path(f"million-{abs(hash(d))}")
        subprocess.run([tool(d), "pack", bench.path("million.zr"), program, "--no-relaunch"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZR_EXIT_AFTER_SHOW="1")
        packed_peak = peak_rss([program], env)
        line += f"   packed runtime (first run, offscreen) {packed_peak:6.1f} MiB"
    print(line + "   (target < 150 MB = 143 MiB)")
