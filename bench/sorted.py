#!/usr/bin/env python3
"""Adding 10000, 20000 and 40000 distinct texts in a scrambled order to a sorted list:
    zr       list l,create,sorted, then repeat / %K = the next number / list l,add,k%K / ...
    tclsh    lappend of each text, then one lsort -unique -nocase
    python3 bench/sorted.py [BUILD_DIR] [--runs N] [--instructions] [--baseline DIR] [--quick]
Target: a growth factor per doubling of at most 2.2.
"""
from benchlib import Bench, Contestant, crlf, have

bench = Bench(__doc__)
sizes = [10000, 20000] if bench.args.quick else [10000, 20000, 40000]
for n in [0] + sizes:
    bench.write(f"sorted{n}.zr", crlf([
        f"%N = {n}", "%I = 0", "%K = 1", "list l,create,sorted", "if @greater(%N, 0)",
        "  repeat", '    %K = @sum("@prod(%K, 1103515245)", 12345)', "    list l,add,k%K",
        "    %I = @sum(%I, 1)", "  until @equal(%I, %N)", "end", "info @count(l)"]))
bench.write("sorted.tcl", "proc fill {n} { set l {}; set k 1\n"
            "  for {set i 0} {$i < $n} {incr i} {\n"
            "    set k [expr {($k * 1103515245 + 12345) & 0xFFFFFFFF}]; lappend l k$k }\n"
            "  return [llength [lsort -unique -nocase $l]] }\n"
            "puts [fill [lindex $argv 0]]\n")
zrs = bench.zr_tests(lambda s: f"sorted{s}.zr")
peers = [Contestant("tclsh", lambda s: ["tclsh", bench.path("sorted.tcl"), str(s)])] \
    if have("tclsh") else []
bench.compare("sorted adds", zrs, peers, sizes, lambda s: s, "add")
