#!/usr/bin/env python3
"""The cost of deep nesting: one assignment of 10000, 20000, 40000 and 80000 nested calls,
    zr       %A = @trim(@trim(@trim(... x ...))), then info [%A]
its time and instructions per level of nesting, and their growth per doubling of the depth
(each level is compiled and evaluated once, so the cost is to grow as the depth does).
    python3 bench/depth.py [BUILD_DIR] [--runs N] [--instructions] [--no-instructions]
                           [--baseline DIR] [--quick]
Target: a growth factor per doubling of at most 2.2.
"""
from benchlib import Bench, crlf

bench = Bench(__doc__)
sizes = [10000, 20000] if bench.args.quick else [10000, 20000, 40000, 80000]
for n in [0] + sizes:
    bench.write(f"depth{n}.zr", crlf(["%A = " + "@trim(" * n + "x" + ")" * n, "info [%A]"]))
zrs = bench.zr_tests(lambda s: f"depth{s}.zr")
costs = bench.compare("nested calls", zrs, [], sizes, lambda s: s, "level of nesting")
if bench.counting:
    print("  instructions per level at each depth, and their growth per doubling")
    for z in zrs:
        counts = [bench.count([z], s)[z.name] for s in sizes]
        factors = [b / a for a, b in zip(counts, counts[1:])]
        print(f"  {z.name:22} " + "   ".join(f"{s}: {k / s:.0f}" for s, k in zip(sizes, counts)) +
              "   growth per doubling " + ", ".join(f"{f:.2f}" for f in factors) +
              f"   (target <= 2.2: {'met' if max(factors) <= 2.2 else 'MISSED'})")
