#!/usr/bin/env python3
"""What a run keeps of each line of its script, kind by kind: the peak memory of zrtool test
on a script of 1000000 distinct lines of one kind, run through once (a label line is passed
over by a click on the label after it), less its peak on a script of one line, less the
script's own bytes, per line. Beside it, python3 holding the same lines in a list, and the
time and the instructions (callgrind, at 100000 lines) of the run per line.
    python3 bench/lines.py [BUILD_DIR] [--runs N] [--instructions] [--no-instructions]
                           [--baseline DIR] [--quick]
Target: at most 64 bytes a line beyond its text for every kind of line.
"""
import os

from benchlib import Bench, Contestant, crlf, peak_rss, tool

bench = Bench(__doc__)
million = 100000 if bench.args.quick else 1000000
counted = 100000
limit = 64


def kinds(n):
    """Each kind of line: the lines of a script of [n] of them, and the label clicked."""
    return {
        "empty": ([""] * n, None),
        "comment (rem)": ([f"rem comment {i}" for i in range(n)], None),
        "assignment of a number": (["%A = 0"] + [f"%A = {i}" for i in range(n)], None),
        "assignment of a text": ([f"%A = text{i}" for i in range(n)], None),
        "assignment of a call": (["%A = 0"] + [f"%A = @sum(%A, {i})" for i in range(n)], None),
        "assignment of a text and a call": (
            ["%A = 0"] + [f"%B = x{i}@upper(%A)" for i in range(n)], None),
        "command (title)": ([f"title t{i}" for i in range(n)], None),
        "command of fields (dialog)": (
            ["text t;1;1;10;10;T"] + [f"dialog set,t,{i}" for i in range(n)], None),
        "if and end": (["%A = 0"] + [f"if @equal(%A, {i})" if i % 2 == 0 else "end"
                                     for i in range(n)], None),
        "label": (["button b;1;1;1;1;B"] + [f":l{i}" for i in range(n)] + [":b"], "b"),
    }


def written(name, lines):
    path = bench.write(name, crlf(lines))
    return path, os.path.getsize(path)


one, _ = written("one.zr", ["rem"])
python_one = bench.write("one.py.txt", "rem\r\n")
keep = bench.write("keep.py", "import sys\nlines = open(sys.argv[1], newline='').read()"
                              ".split('\\r\\n')\n")

print(f"bytes kept per line beyond its text, {million} distinct lines of each kind, run through "
      f"(peak memory less that of a one-line script); per line of a run at {counted} lines: the "
      f"time (fastest of {bench.runs}) and the instructions (callgrind)")
worst = {}
def peak(command):
    return peak_rss(command) * 1024 * 1024


python_base = peak(["python3", keep, python_one])
for kind, (lines, label) in kinds(million).items():
    path, size = written(f"{kind}.zr".replace(" ", "_"), lines)
    cells = []
    for name, d in bench.versions:
        command = [tool(d), "test", path] + (["--click", label] if label else [])
        base = peak([tool(d), "test", one])
        kept = (peak(command) - base) / len(lines) - size / len(lines)
        worst[name] = max(worst.get(name, 0), kept)
        cells.append(f"{name} {kept:5.1f}")
    python = (peak(["python3", keep, path]) - python_base) / len(lines) - size / len(lines)
    cells.append(f"python3 {python:5.1f}")
    timed = ""
    if bench.timing or bench.counting:
        small, _ = kinds(counted)[kind]
        path_counted, _ = written(f"{kind}-counted.zr".replace(" ", "_"), small)
        zr = Contestant("zr", lambda s, p=path_counted: [tool(bench.build), "test", p if s else one] +
                        (["--click", label] if label and s else []))
        if bench.timing:
            costs = bench.measure([zr], [counted])
            timed += f"   {costs[('zr', counted)][0] / counted * 1e9:.0f} ns"
        if bench.counting:
            timed += f"   {bench.count([zr], counted)['zr'] / counted:.0f} instructions"
    print(f"  {kind:34} " + "   ".join(cells) + f"   (text {size / len(lines):.1f})" + timed)
for name, _ in bench.versions:
    print(f"  {name}: at most {worst[name]:.1f} bytes a line (target <= {limit}: "
          f"{'met' if worst[name] <= limit else 'MISSED'})")
