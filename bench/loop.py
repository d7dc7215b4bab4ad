#!/usr/bin/env python3
"""The cost of one iteration of a counting loop in zr (zrtool test) and in its peers, side by
side. Each loop counts to N by adding 1 and compares with N at every step:
    zr            repeat / %I = @sum(%I, 1) / until @equal(%I, %N)
    lua5.4        local function count(n) local i = 0 while i ~= n do i = i + 1 end end
    tclsh proc    proc count {n} { set i 0; while {$i != $n} { set i [expr {$i + 1}] } }
    tclsh         the same loop at the top level (not compiled)
    python3       def count(n): i = 0; while i != n: i = i + 1
    rexx          do while i \\= n; i = i + 1; end   (Regina)
    bash          while [ $i -ne $n ]; do i=$((i + 1)); done   (a tenth of the iterations)
    python3 bench/loop.py [BUILD_DIR] [--runs N] [--instructions] [--no-instructions]
                          [--baseline DIR] [--quick]
N = 1000000 and 2000000 (N= in the environment changes the first); the instructions are
counted at N / 10. Targets: zr at most lua5.4, at most tclsh in a proc and at most python3,
in time and in instructions.
"""
import os

from benchlib import Bench, Contestant, crlf, have, tool

bench = Bench(__doc__)
n = int(os.environ.get("N", "1000000"))
sizes = [n] if bench.args.quick else [n, 2 * n]
count_size = max(n // 10, 1)

for size in [0, count_size] + sizes:
    bench.write(f"loop{size}.zr", crlf([f"%N = {size}", "%I = 0", "if @greater(%N, 0)",
                                        "  repeat", "    %I = @sum(%I, 1)",
                                        "  until @equal(%I, %N)", "end"]))
bench.write("count.lua", "local function count(n)\n  local i = 0\n  while i ~= n do\n"
                         "    i = i + 1\n  end\nend\ncount(tonumber(arg[1]))\n")
bench.write("proc.tcl", "proc count {n} { set i 0; while {$i != $n} { set i [expr {$i + 1}] } }\n"
                        "count [lindex $argv 0]\n")
bench.write("top.tcl", "set n [lindex $argv 0]; set i 0\nwhile {$i != $n} { set i [expr {$i + 1}] }\n")
bench.write("count.py", "import sys\n\ndef count(n):\n    i = 0\n    while i != n:\n"
                        "        i = i + 1\n\ncount(int(sys.argv[1]))\n")
bench.write("count.rexx", "parse arg n\ni = 0\ndo while i \\= n\n  i = i + 1\nend\n")

zrs = bench.zr_versions(lambda name, d: Contestant(
    name, lambda s, d=d: [tool(d), "test", bench.path(f"loop{s}.zr")]))
peers = []
if have("lua5.4"):
    peers.append(Contestant("lua5.4", lambda s: ["lua5.4", bench.path("count.lua"), str(s)]))
if have("tclsh"):
    peers.append(Contestant("tclsh proc", lambda s: ["tclsh", bench.path("proc.tcl"), str(s)]))
    peers.append(Contestant("tclsh", lambda s: ["tclsh", bench.path("top.tcl"), str(s)]))
if have("python3"):
    peers.append(Contestant("python3", lambda s: ["python3", bench.path("count.py"), str(s)]))
if have("rexx"):
    peers.append(Contestant("rexx", lambda s: ["rexx", bench.path("count.rexx"), str(s)]))
peers.append(Contestant("bash", lambda s: ["bash", "-c", 'i=0; n=$1; while [ $i -ne $n ]; do '
                                           'i=$((i + 1)); done', "loop", str(s // 10)], scale=0.1))
missing = [p for p in ("lua5.4", "tclsh", "python3", "rexx") if not have(p)]
if missing:
    print("missing peers (bash tools/install-missing.sh lua5.4 tcl regina-rexx python3): " +
          " ".join(missing))

bench.compare("counting loop", zrs, peers, sizes, lambda s: s, "iteration",
              targets={"lua5.4": 1.0, "tclsh proc": 1.0, "python3": 1.0}, count_size=count_size)
