"""What zr's benchmarks share: contestants run side by side at several sizes, interleaved,
their costs with the empty size subtracted, the ratios of zr to its peers and the growth
factor per doubling of the size, and beside the times the instructions each takes.

Every benchmark takes the same arguments:
    BENCH [BUILD_DIR] [--runs N] [--instructions] [--no-instructions] [--baseline DIR] [--quick]
BUILD_DIR holds zrtool and zr (default: build). --baseline DIR adds the zr of another build
as the contestant "zr (DIR)", so that two versions are measured in the same runs.
Beside the times, each contestant's instructions are counted under valgrind (callgrind, one
run at one size and one at size 0), when valgrind is installed: a count is repeatable on a
busy machine where times are not. --instructions counts only, --no-instructions times only.
--quick measures fewer sizes with fewer runs.
Other work on the machine only ever adds time, so the fastest run is the measure; the
median is shown beside it. Pin to one core with taskset -c N for steadier figures.
"""
import argparse
import math
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


class Contestant:
    """A program that does the benchmark's work: [command](size) gives its command line."""

    def __init__(self, name, command, env=None, scale=1.0):
        # [scale]: the part of each size the contestant does (a slow peer does a tenth);
        # its costs are given for the whole size.
        self.name, self.command, self.env, self.scale = name, command, env, scale


class Bench:
    def __init__(self, description):
        parser = argparse.ArgumentParser(description=description)
        parser.add_argument("build", nargs="?", default="build")
        parser.add_argument("--runs", type=int, default=int(os.environ.get("RUNS", "5")))
        parser.add_argument("--instructions", action="store_true")
        parser.add_argument("--no-instructions", action="store_true")
        parser.add_argument("--baseline", default=os.environ.get("ZR_BASELINE"))
        parser.add_argument("--quick", action="store_true")
        self.args = parser.parse_args()
        # The peers and the tools of the measures, installed when missing.
        here = os.path.dirname(os.path.abspath(__file__))
        packages = ["tcl", "regina-rexx", "lua5.4", "time"] + \
            ([] if self.args.no_instructions else ["valgrind"])
        subprocess.run(["bash", os.path.join(here, "..", "tools", "install-missing.sh")] + packages,
                       check=False)
        self.build = self.args.build
        self.work = tempfile.mkdtemp(prefix="zr-bench-")
        self.versions = [("zr", self.build)]
        if self.args.baseline:
            self.versions.append((f"zr ({self.args.baseline})", self.args.baseline))
        for _, directory in self.versions:
            if not os.path.exists(os.path.join(directory, "zrtool")):
                sys.exit(f"no {directory}/zrtool: build first (bash build.sh test)")
        if self.args.instructions and not have("valgrind"):
            sys.exit("--instructions needs valgrind (Debian package valgrind)")
        # Whether instructions are counted beside the times, and whether times are taken.
        self.counting = not self.args.no_instructions and have("valgrind")
        self.timing = not self.args.instructions
        if not self.counting and not self.args.no_instructions:
            print("no valgrind: the instructions are left out (Debian package valgrind)")
        self.runs = self.args.runs

    def __del__(self):
        shutil.rmtree(getattr(self, "work", ""), ignore_errors=True)

    def path(self, name):
        return os.path.join(self.work, name)

    def write(self, name, text):
        with open(self.path(name), "w", newline="") as f:
            f.write(text)
        return self.path(name)

    def zr_versions(self, make):
        """One contestant per zr version: [make](name, build_dir) gives the contestant."""
        return [make(name, directory) for name, directory in self.versions]

    def zr_tests(self, script):
        """One contestant per zr version, running `zrtool test` on [script](size), the name
        of a script written into the scratch directory."""
        return self.zr_versions(lambda name, d: Contestant(
            name, lambda s, d=d: [tool(d), "test", self.path(script(s))]))

    def compare(self, title, zrs, peers, sizes, per_unit, unit_name, targets=None, more=None,
                count_size=None, count=True):
        """Measures [zrs] and [peers] together and prints their table (times, and the
        instructions of one run at [count_size], the first size by default), each zr's ratio
        to each peer (against [targets] by the peer's name, in time and in instructions),
        [more](zr, peer, costs) for any further ratios, each zr's growth per doubling, and
        the first zr's ratio to the second (a baseline). [count] False leaves the instructions
        to the caller. Gives the costs."""
        everyone = zrs + peers
        costs = self.measure(everyone, sizes) if self.timing else None
        count_size = count_size or sizes[0]
        counts = self.count(everyone, count_size) if self.counting and count else None
        self.table(title, everyone, sizes, costs, per_unit, unit_name, counts, count_size)
        for z in zrs:
            for p in peers:
                self.ratios(z, p, sizes, costs, (targets or {}).get(p.name), counts)
                if more and costs:
                    more(z, p, costs)
            if len(sizes) > 1 and costs:
                self.growth(z, sizes, costs)
        if len(zrs) > 1:
            self.ratios(zrs[0], zrs[1], sizes, costs, None, counts)
        return costs

    def once(self, command, env=None, instructions=False):
        """The cost of one run of [command]: seconds of wall time, or instructions."""
        if instructions:
            command = ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + command
        start = time.perf_counter()
        done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, env=env, timeout=3600)
        elapsed = time.perf_counter() - start
        # A script that ended early with an error would measure less than it should.
        failed = re.search(rb"^(error|application-error|toolkit-error): .*", done.stdout, re.M)
        if done.returncode != 0 or failed:
            why = failed.group(0).decode(errors="replace") if failed else \
                done.stderr.decode(errors="replace")[-2000:]
            sys.exit(f"failed: {' '.join(command)}:\n{why}")
        if instructions:
            found = re.search(rb"Collected : (\d+)", done.stderr)
            return float(found.group(1))
        return elapsed

    def measure(self, contestants, sizes):
        """Runs every contestant at size 0 and at each of [sizes], interleaved; gives
        {(name, size): (fastest, median)} of the times with size 0 subtracted."""
        samples = {(c.name, s): [] for c in contestants for s in [0] + sizes}
        for _ in range(self.runs):
            for s in [0] + sizes:
                for c in contestants:
                    samples[(c.name, s)].append(self.once(c.command(s), c.env))
        costs = {}
        for c in contestants:
            empty = samples[(c.name, 0)]
            for s in sizes:
                full = samples[(c.name, s)]
                costs[(c.name, s)] = (max(min(full) - min(empty), 1e-9) / c.scale,
                                      max(statistics.median(full) - statistics.median(empty),
                                          1e-9) / c.scale)
        return costs

    def count(self, contestants, size):
        """The instructions of every contestant at [size] with those at size 0 subtracted,
        one run each under callgrind: {name: instructions}."""
        counts = {}
        for c in contestants:
            full = self.once(c.command(size), c.env, instructions=True)
            empty = self.once(c.command(0), c.env, instructions=True)
            counts[c.name] = max(full - empty, 1.0) / c.scale
        return counts

    def table(self, title, contestants, sizes, costs, per_unit, unit_name, counts=None,
              count_size=None):
        """Prints the time per unit of each contestant at each size, fastest / median, and
        its instructions per unit at [count_size]."""
        how = []
        if costs:
            how.append(f"us, fastest / median of {self.runs} interleaved runs")
        if counts:
            how.append(f"instructions at {count_size} (callgrind, one run)")
        print(f"{title}: per {unit_name}, size 0 subtracted; " + "; ".join(how))
        for c in contestants:
            cells = []
            if costs:
                for s in sizes:
                    fastest, median = costs[(c.name, s)]
                    per = per_unit(s)
                    cells.append(f"{s}: {fastest / per * 1e6:.4g} / {median / per * 1e6:.4g}")
            if counts:
                cells.append(f"instructions {counts[c.name] / per_unit(count_size):.0f}")
            print(f"  {c.name:22} " + "   ".join(cells))

    def ratios(self, zr, peer, sizes, costs, target=None, counts=None):
        """Prints zr/peer at each size (fastest and median times) and in instructions; true
        when [target] is met by the fastest times at every size and by the instructions."""
        met = True
        cells = []
        if costs:
            for s in sizes:
                f = costs[(zr.name, s)][0] / costs[(peer.name, s)][0]
                m = costs[(zr.name, s)][1] / costs[(peer.name, s)][1]
                met = met and (target is None or f <= target)
                cells.append(f"{s}: {f:.2f} / {m:.2f}")
        if counts:
            i = counts[zr.name] / counts[peer.name]
            met = met and (target is None or i <= target)
            cells.append(f"instructions {i:.2f}")
        verdict = "" if target is None else \
            f"   (target <= {target}: {'met' if met else 'MISSED'})"
        print(f"  {zr.name} / {peer.name}: " + "   ".join(cells) + verdict)
        return met

    def growth(self, contestant, sizes, costs, target=2.2):
        """Prints the largest growth factor per doubling of the size between neighbouring
        sizes (the fastest runs), against [target]."""
        factors = []
        for a, b in zip(sizes, sizes[1:]):
            ratio = costs[(contestant.name, b)][0] / costs[(contestant.name, a)][0]
            factors.append(ratio ** (math.log(2) / math.log(b / a)))
        worst = max(factors)
        verdict = "" if target is None else \
            f"   (target <= {target}: {'met' if worst <= target else 'MISSED'})"
        print(f"  {contestant.name}: growth per doubling " +
              ", ".join(f"{f:.2f}" for f in factors) + verdict)
        return worst


def peak_rss(command, env=None):
    """The peak resident size of [command]'s own process in MiB, taken by GNU time, whose
    child starts small (a child of this Python process would count Python's own size)."""
    if not os.path.exists("/usr/bin/time"):
        sys.exit("peak memory needs GNU time (Debian package time)")
    done = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True, env=env)
    if done.returncode != 0:
        sys.exit(f"failed: {' '.join(command)}:\n{done.stderr[-2000:]}")
    return int(done.stderr.strip().splitlines()[-1]) / 1024


def tool(directory):
    return os.path.join(directory, "zrtool")


def have(program):
    return shutil.which(program) is not None


def crlf(lines):
    return "".join(line + "\r\n" for line in lines)
