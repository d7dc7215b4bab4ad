#!/usr/bin/env python3
"""Building a text by appending to a variable, to 50, 100, 200 and 400 KB, ten times over:
    zr       repeat / %S = %S followed by 100 characters / %I = @sum(%I, 1) / until @equal(%I, %N)
    tclsh    proc build {n} { set s ""; for {set i 0} {$i < $n} {incr i} { append s ... } }
    python3 bench/text.py [BUILD_DIR] [--runs N] [--instructions] [--baseline DIR] [--quick]
Targets: a growth factor per doubling of at most 2.2, and 200 KB within 3 times tclsh.
"""
from benchlib import Bench, Contestant, crlf, have

bench = Bench(__doc__)
chunk = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ" * 2
chunk = chunk[:100]
kilobytes = [50, 100] if bench.args.quick else [50, 100, 200, 400]
sizes = [k * 1024 // 100 for k in kilobytes]  # appends of 100 characters
for n in [0] + sizes:
    bench.write(f"text{n}.zr", crlf([f"%N = {n}", "%R = 0", "repeat", "  %I = 0", "  %S =",
                                     "  if @greater(%N, 0)", "    repeat",
                                     f"      %S = %S{chunk}", "      %I = @sum(%I, 1)",
                                     "    until @equal(%I, %N)", "  end", "  %R = @sum(%R, 1)",
                                     "until @equal(%R, 10)", "info @len(x%S)"]))
bench.write("text.tcl", "proc build {n} { for {set r 0} {$r < 10} {incr r} { set s \"\"\n"
                        "  for {set i 0} {$i < $n} {incr i} "
                        f"{{ append s {chunk} }} }}; return [string length $s] }}\n"
                        "puts [build [lindex $argv 0]]\n")
zrs = bench.zr_tests(lambda s: f"text{s}.zr")
peers = [Contestant("tclsh", lambda s: ["tclsh", bench.path("text.tcl"), str(s)])] \
    if have("tclsh") else []
# 200 KB within three times tclsh.
three = [s for s in sizes if s * 100 // 1024 == 200]
bench.compare("text building, ten times (sizes in appends of 100 bytes; 512 are 50 KB)", zrs,
              peers, sizes, lambda s: s * 10, "append",
              more=lambda z, p, costs: three and bench.ratios(z, p, three, costs, 3.0))
