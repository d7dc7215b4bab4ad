#!/usr/bin/env python3
"""zrtool check on the lines that once made it slow or crash, beside the run of the same
script (zrtool test): the time of each, what the check ends with, and the memory each keeps
a line on a file of line breaks alone.

    python3 bench/check.py [BUILD_DIR] [--runs N] [--baseline DIR] [--instructions]

BUILD_DIR holds zrtool (default: build; a Release build gives the figures to quote).
--baseline DIR adds the zrtool of another build, measured in the same runs. --instructions
counts instructions under valgrind (callgrind) instead of timing, one run each, for the cases
small enough for it. Times are the fastest and the median of interleaved runs, with the
start-up of the process (an empty script) subtracted.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from benchlib import peak_rss

parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
parser.add_argument("build", nargs="?", default="build")
parser.add_argument("--runs", type=int, default=3)
parser.add_argument("--baseline")
parser.add_argument("--instructions", action="store_true")
args = parser.parse_args()

here = os.path.dirname(os.path.abspath(__file__))
subprocess.run(["bash", os.path.join(here, "..", "tools", "install-missing.sh"), "time"] +
               (["valgrind"] if args.instructions else []), check=False)
versions = [("zr", args.build)] + ([(f"zr ({args.baseline})", args.baseline)] if args.baseline else [])
for _, directory in versions:
    if not os.path.exists(os.path.join(directory, "zrtool")):
        sys.exit(f"no {directory}/zrtool: build first (bash build.sh test)")
if args.instructions and shutil.which("valgrind") is None:
    sys.exit("--instructions needs valgrind (Debian package valgrind)")
work = tempfile.mkdtemp(prefix="zr-bench-check-")


def write(name, text):
    path = os.path.join(work, name)
    with open(path, "w", newline="") as f:
        f.write(text)
    return path


def ordinary_script(lines):
    """A script of about [lines] lines of the usual kinds: controls, assignments with calls,
    blocks, loops, lists and dialog lines, and a label per button."""
    head = ["dialog create, Setup, 100, 100, 400, 300", "button go;250;10;75;25;&Go",
            "edit name;10;10;200;21;", "listbox parts;40;10;200;100", "check agree;150;10;200;20;Agree;0",
            "list kept, create, sorted", "%N = 0", ":go"]
    body = ["%N = @sum(%N, 1)", "%A = @upper(@dlgtext(name))", "if @equal(@value(agree), 1)",
            "  list parts, add, Part %N", "else", "  info Nothing picked: @len(%A) characters",
            "end", "%I = 0", "repeat", "  %I = @sum(%I, 1)", "  %S = @substr(%A, 1, %I)",
            "  list kept, add, %S", "until @greater(%I, 3)", "dialog set, name, @lower(%A)",
            "rem a comment"]
    text = head[:]
    while len(text) + len(body) <= lines:
        text += body
    text += ["rem"] * (lines - len(text))
    return "\n".join(text) + "\n"


# name, script text, what the check ends with (a pattern of its first line, or empty)
cases = [
    ("10,000 nested calls", "%a = " + "@len(" * 10000 + "x" + ")" * 10000 + "\n", r"^$"),
    ("50,000 calls never closed", "%a = " + "@len(" * 50000 + "\n", r"never closed"),
    ("100,000 @", "%a = " + "@" * 100000 + "\n", r"a literal"),
    ("400,000 lines of if 1", "if 1\n" * 400000, r"no truth value"),
    ("200,000 lines of repeat", "repeat\n" * 200000, r"without \"until\""),
    ("10,000 ordinary lines", ordinary_script(10000), r"^$"),
]
empty = write("empty.zr", "")


def once(command):
    """Seconds of wall time of [command], or its instructions under callgrind; and its
    standard output."""
    if args.instructions:
        command = ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + command
    start = time.perf_counter()
    done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=3600)
    elapsed = time.perf_counter() - start
    if done.returncode < 0:
        # A version that crashes on the case (as zrtool check once did on deep nesting).
        return None, f"(crashed: signal {-done.returncode})".encode()
    if done.returncode not in (0, 1):
        sys.exit(f"failed ({done.returncode}): {' '.join(command[:3])}:\n"
                 f"{done.stderr.decode(errors='replace')[-2000:]}")
    if args.instructions:
        return float(re.search(rb"Collected : (\d+)", done.stderr).group(1)), done.stdout
    return elapsed, done.stdout


def measure(command, runs):
    """Fastest and median cost of [command] less that of the same command on an empty
    script, and its output."""
    costs, bases, output = [], [], b""
    for _ in range(runs):
        cost, output = once(command)
        if cost is None:
            return None, None, output
        costs.append(cost)
        bases.append(once(command[:-1] + [empty])[0])
    return (max(min(costs) - min(bases), 0), max(statistics.median(costs) - statistics.median(bases), 0),
            output)


def shown(value):
    return f"{value:,.0f}" if args.instructions else f"{value * 1000:8.1f} ms"


unit = "instructions" if args.instructions else "fastest / median"
print(f"zrtool check and zrtool test on each case ({unit}, "
      f"{1 if args.instructions else args.runs} interleaved runs, start-up subtracted)")
for name, text, expected in cases:
    if args.instructions and len(text) > 300000:
        continue
    path = write(re.sub(r"\W+", "_", name) + ".zr", text)
    for label, directory in versions:
        zrtool = os.path.join(directory, "zrtool")
        runs = 1 if args.instructions else args.runs
        fastest, median, output = measure([zrtool, "check", path], runs)
        if fastest is None:
            print(f"  {name:28} {label:18} check {output.decode()}")
            continue
        first = output.decode(errors="replace").split("\n", 1)[0]
        found = len(output.splitlines())
        ok = re.search(expected, first.split(": ", 2)[-1] if first else "") is not None
        cell = shown(fastest) if args.instructions else f"{shown(fastest)} / {shown(median)}"
        print(f"  {name:28} {label:18} check {cell}   {found} findings"
              f"{'' if ok else '   (UNEXPECTED: ' + first[:100] + ')'}")
    run_fastest, run_median, _ = measure([os.path.join(args.build, "zrtool"), "test", path], 1)
    print(f"  {name:28} {'zr':18} test  {shown(run_fastest)}")


def peak_kib(command):
    return peak_rss(command) * 1024


# Memory a line: the peak resident size on a file of 10 MB of line breaks, less that on an
# empty script, by line.
lines = 10_000_000
breaks = write("breaks.zr", "\n" * lines)
print(f"memory a line on {lines:,} line breaks (peak resident size less an empty script's)")
run_bytes = (peak_kib([os.path.join(args.build, "zrtool"), "test", breaks]) -
             peak_kib([os.path.join(args.build, "zrtool"), "test", empty])) * 1024 / lines
for label, directory in versions:
    zrtool = os.path.join(directory, "zrtool")
    check_bytes = (peak_kib([zrtool, "check", breaks]) - peak_kib([zrtool, "check", empty])) * 1024 / lines
    print(f"  {label:18} check {check_bytes:6.1f} bytes a line, {check_bytes / run_bytes:.2f} times "
          f"the run's")
print(f"  {'zr':18} test  {run_bytes:6.1f} bytes a line")
shutil.rmtree(work, ignore_errors=True)
