#!/usr/bin/env python3
"""One parse line with 10000, 20000 and 40000 targets over a text of as many pieces, run ten
times:
    zr       %$ = "w0 w1 w2 ...", then parse %A;%B;...;%Y;%A;..., %$ (the counter is %#)
    tclsh    the text split at the same twelve characters, each piece set in turn
    python3 bench/parse.py [BUILD_DIR] [--runs N] [--instructions] [--baseline DIR] [--quick]
Target: a growth factor per doubling of at most 2.2.
"""
import string

from benchlib import Bench, Contestant, crlf, have

bench = Bench(__doc__)
sizes = [10000, 20000] if bench.args.quick else [10000, 20000, 40000]
letters = string.ascii_uppercase[:25]  # with "#" and "$", the 27 variables a script has
for n in [0] + sizes:
    text = " ".join(f"w{i}" for i in range(n))
    targets = ";".join("%" + letters[i % 25] for i in range(n))
    bench.write(f"parse{n}.zr", crlf(["%A =", f'%$ = "{text}"', "%# = 0", "repeat",
                                      f"  parse {targets}, %$", "  %# = @sum(%#, 1)",
                                      "until @equal(%#, 10)", "info [%A]"]))
    bench.write(f"parse{n}.txt", text)
bench.write("parse.tcl", "proc cut {file n} { set f [open $file]; set t [read $f]; close $f\n"
            "  set i 0; foreach piece [split $t { /:.,\\-&+*|;}] {\n"
            "    set v[expr {$i % 25}] $piece; incr i; if {$i == $n} break }; return $i }\n"
            "for {set r 0} {$r < 10} {incr r} { set c [cut [lindex $argv 0] [lindex $argv 1]] }\n"
            "puts $c\n")
zrs = bench.zr_tests(lambda s: f"parse{s}.zr")
peers = [Contestant("tclsh", lambda s: ["tclsh", bench.path("parse.tcl"),
                                        bench.path(f"parse{s}.txt"), str(s)])] \
    if have("tclsh") else []
bench.compare("parse, ten times", zrs, peers, sizes, lambda s: s * 10, "target")
