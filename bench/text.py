#!/usr/bin/env python3
"""Building a text by appending to a variable, to 50, 100, 200 and 400 KB, 2000 times over:
    zr       repeat / %S = %S followed by 100 characters / %I = @sum(%I, 1) / until @equal(%I, %N)
    tclsh    proc build {n} { set s ""; for {set i 0} {$i < $n} {incr i} { append s ... } }
    python3 bench/text.py [BUILD_DIR] [--runs N] [--instructions] [--no-instructions]
                          [--baseline DIR] [--quick]
Each text is built 2000 times, so that the work stands well above the start-up's noise; the
instructions are counted at every size on texts built 20 times (callgrind, one run each),
and their growth per doubling beside the times'. Targets: a growth factor per doubling of at most 2.2, and 200 KB
within 3 times tclsh.
"""
import math

from benchlib import Bench, Contestant, crlf, have

bench = Bench(__doc__)
times = 2000
counted_times = 20
chunk = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ" * 2
chunk = chunk[:100]
kilobytes = [50, 100] if bench.args.quick else [50, 100, 200, 400]
sizes = [k * 1024 // 100 for k in kilobytes]  # appends of 100 characters


def write(n, repeat, tag):
    bench.write(f"{tag}{n}.zr", crlf([f"%N = {n}", "%R = 0", "repeat", "  %I = 0", "  %S =",
                                      "  if @greater(%N, 0)", "    repeat",
                                      f"      %S = %S{chunk}", "      %I = @sum(%I, 1)",
                                      "    until @equal(%I, %N)", "  end", "  %R = @sum(%R, 1)",
                                      f"until @equal(%R, {repeat})", "info @len(x%S)"]))
    bench.write(f"{tag}.tcl", f"proc build {{n}} {{ for {{set r 0}} {{$r < {repeat}}} {{incr r}} "
                              "{ set s \"\"\n"
                              "  for {set i 0} {$i < $n} {incr i} "
                              f"{{ append s {chunk} }} }}; return [string length $s] }}\n"
                              "puts [build [lindex $argv 0]]\n")


for n in [0] + sizes:
    write(n, times, "text")
    write(n, counted_times, "counted")
zrs = bench.zr_tests(lambda s: f"text{s}.zr")
peers = [Contestant("tclsh", lambda s: ["tclsh", bench.path("text.tcl"), str(s)])] \
    if have("tclsh") else []
# 200 KB within three times tclsh.
three = [s for s in sizes if s * 100 // 1024 == 200]
bench.compare(f"text building, {times} times (sizes in appends of 100 bytes; 512 are 50 KB)",
              zrs, peers, sizes, lambda s: s * times, "append",
              more=lambda z, p, costs: three and bench.ratios(z, p, three, costs, 3.0), count=False)
if bench.counting:
    print(f"  instructions per append at each size, and their growth per doubling (target <= 2.2 "
          f"for the whole text)")
    counted = bench.zr_tests(lambda s: f"counted{s}.zr")
    if have("tclsh"):
        counted.append(Contestant("tclsh", lambda s: ["tclsh", bench.path("counted.tcl"), str(s)]))
    for c in counted:
        counts = [bench.count([c], s)[c.name] for s in sizes]
        factors = [(b / a) ** (math.log(2) / math.log(y / x))
                   for a, b, x, y in zip(counts, counts[1:], sizes, sizes[1:])]
        print(f"  {c.name:22} " + "   ".join(f"{s}: {k / (s * counted_times):.0f}"
                                             for s, k in zip(sizes, counts)) +
              "   growth per doubling " + ", ".join(f"{f:.2f}" for f in factors) +
              f"   (target <= 2.2: {'met' if max(factors) <= 2.2 else 'MISSED'})")
