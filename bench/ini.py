#!/usr/bin/env python3
"""Reading every key of an ini file of 500, 1000 and 2000 keys, one @iniread each, ten times
over:
    zr       inifile open,FILE, then repeat / %V = @iniread(s, k%I, none) / ...
    tclsh    the file read and cut into a dict, then one dict get per key
    python3 bench/ini.py [BUILD_DIR] [--runs N] [--instructions] [--baseline DIR] [--quick]
Target: a growth factor per doubling of at most 2.2.
"""
from benchlib import Bench, Contestant, crlf, have

bench = Bench(__doc__)
sizes = [500, 1000] if bench.args.quick else [500, 1000, 2000]
for n in [0] + sizes:
    ini = bench.write(f"keys{n}.ini", "[other]\r\nx=1\r\n[s]\r\n" +
                      "".join(f"k{i}=value number {i}\r\n" for i in range(n)))
    bench.write(f"ini{n}.zr", crlf([
        f"inifile open,{ini}", f"%N = {n}", "%V =", "%R = 0", "repeat", "  %I = 0",
        "  if @greater(%N, 0)", "    repeat", "      %V = @iniread(s, k%I, none)",
        "      %I = @sum(%I, 1)", "    until @equal(%I, %N)", "  end", "  %R = @sum(%R, 1)",
        "until @equal(%R, 10)", "info [%V]"]))
bench.write("ini.tcl", "proc readall {file n} {\n"
            "  set f [open $file]; set d [dict create]; set section {}\n"
            "  foreach line [split [read $f] \\n] { set line [string trim $line]\n"
            "    if {[string index $line 0] eq {[}} { set section [string range $line 1 end-1]\n"
            "    } elseif {[set at [string first = $line]] > 0} {\n"
            "      dict set d $section,[string range $line 0 [expr {$at - 1}]] "
            "[string range $line [expr {$at + 1}] end] } }\n"
            "  close $f; set v {}\n"
            "  for {set i 0} {$i < $n} {incr i} { set v [dict get $d s,k$i] }; return $v }\n"
            "for {set r 0} {$r < 10} {incr r} { set v [readall [lindex $argv 0] [lindex $argv 1]] }\n"
            "puts $v\n")
zrs = bench.zr_tests(lambda s: f"ini{s}.zr")
peers = [Contestant("tclsh", lambda s: ["tclsh", bench.path("ini.tcl"),
                                        bench.path(f"keys{s}.ini"), str(s)])] \
    if have("tclsh") else []
bench.compare("ini reads, ten times", zrs, peers, sizes, lambda s: s * 10, "read")
