#!/usr/bin/env python3
"""What the line watcher of zrtool test costs: the counting loop of bench/loop.py
(repeat / %I = @sum(%I, 1) / until @equal(%I, %N)) run plainly (no watcher: what a run costs
without --timeout and --trace), with --timeout (the clock read at every line), and with
--trace to the null device (each line written with what it changed; a hundredth of the
iterations). With --baseline DIR the zr of another build runs the plain loop in the same
runs: the plain run's cost is to be the baseline's.
    python3 bench/trace.py [BUILD_DIR] [--runs N] [--instructions] [--no-instructions]
                           [--baseline DIR] [--quick]
N = 1000000 and 2000000 (N= in the environment changes it); the instructions are counted at
N / 10.
"""
import os

from benchlib import Bench, Contestant, crlf, tool

bench = Bench(__doc__)
n = int(os.environ.get("N", "1000000"))
sizes = [n] if bench.args.quick else [n, 2 * n]
count_size = max(n // 10, 100)
for size in {0, count_size, count_size // 100} | set(sizes) | {s // 100 for s in sizes}:
    bench.write(f"loop{size}.zr", crlf([f"%N = {size}", "%I = 0", "if @greater(%N, 0)",
                                        "  repeat", "    %I = @sum(%I, 1)",
                                        "  until @equal(%I, %N)", "end"]))


def loop(directory, *options, part=1):
    return lambda s: [tool(directory), "test", bench.path(f"loop{s // part}.zr")] + list(options)


plain = bench.zr_versions(lambda name, d: Contestant(name, loop(d)))
build = bench.build
timeout = Contestant("zr --timeout", loop(build, "--timeout", "100000"))
trace = Contestant("zr --trace", loop(build, "--trace=" + os.devnull, part=100), scale=0.01)
everyone = plain + [timeout, trace]
costs = bench.measure(everyone, sizes) if bench.timing else None
counts = bench.count(everyone, count_size) if bench.counting else None
bench.table("counting loop under the line watcher", everyone, sizes, costs, lambda s: s,
            "iteration", counts, count_size)
for watched in (timeout, trace):
    bench.ratios(watched, plain[0], sizes, costs, counts=counts)
if len(plain) > 1:
    bench.ratios(plain[0], plain[1], sizes, costs, counts=counts)
