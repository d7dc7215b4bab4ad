#!/usr/bin/env python3
"""Measures the start-up of programs side by side and prints a table with zr's targets.

    startup_measure.py --title TITLE [--runs N] NAME=COMMAND...

The first program is zr, the second the minimal Qt program and an optional third wish. Each
runs once to warm up, then N times, the programs taking turns. A run is timed from its start
to its exit; its peak RSS is its own (not its children's). The targets are judged on the
median of the ratios of the runs that took turns, pair by pair, so that a verdict does not
turn on the one fastest run of each. Beside the times, each program's instructions (one
run under callgrind, when valgrind is installed). Exits with 1 if any run failed.
"""
import argparse
import os
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

TIMEOUT = 10.0
TIME_LIMIT = 1.15  # zr's start-up over the minimal Qt program's, at most
RSS_LIMIT = 5.0    # zr's peak RSS over the minimal Qt program's, in MiB, at most


class Failed(Exception):
    pass


def run_once(name, command):
    """Runs [command] to its end; gives its wall time in ms and peak RSS in MiB."""
    with tempfile.TemporaryFile() as err:
        start = time.perf_counter()
        child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
        timer = threading.Timer(TIMEOUT, child.kill)
        timer.start()
        _, status, usage = os.wait4(child.pid, 0)
        elapsed = time.perf_counter() - start
        timer.cancel()
        child.returncode = os.waitstatus_to_exitcode(status)
        if elapsed >= TIMEOUT or child.returncode != 0:
            err.seek(0)
            tail = err.read().decode(errors="replace").strip().splitlines()[-5:]
            why = f"timed out after {TIMEOUT:.0f} s" if elapsed >= TIMEOUT else f"exit status {child.returncode}"
            raise Failed(f"FAILED: {name} ({shlex.join(command)}): {why}" +
                         "".join(f"\n    {line}" for line in tail))
    return elapsed * 1000.0, usage.ru_maxrss / 1024.0


def instructions(command):
    """The instructions of one run of [command] under callgrind, or None."""
    if shutil.which("valgrind") is None:
        return None
    done = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] +
                          command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, timeout=600)
    found = re.search(rb"Collected : (\d+)", done.stderr)
    return int(found.group(1)) if found and done.returncode == 0 else None


def verdict(ok):
    return "met" if ok else "MISSED"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--title", required=True)
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("programs", nargs="+", metavar="NAME=COMMAND")
    args = parser.parse_args()
    programs = [(name, shlex.split(command)) for name, command in (p.split("=", 1) for p in args.programs)]

    times = {name: [] for name, _ in programs}
    peaks = {name: [] for name, _ in programs}
    try:
        for name, command in programs:
            run_once(name, command)
        for _ in range(args.runs):
            for name, command in programs:
                ms, mib = run_once(name, command)
                times[name].append(ms)
                peaks[name].append(mib)
    except Failed as failure:
        print(f"{args.title}: {failure}", flush=True)
        return 1

    counts = {name: instructions(command) for name, command in programs}
    print(f"{args.title}: {args.runs} runs each, interleaved")
    print(f"  {'program':<12} {'median ms':>10} {'min ms':>8} {'median RSS MiB':>15} {'instructions':>14}")
    med = {name: statistics.median(times[name]) for name in times}
    rss = {name: statistics.median(peaks[name]) for name in peaks}
    for name, _ in programs:
        count = f"{counts[name]:>14,}" if counts[name] is not None else f"{'-':>14}"
        print(f"  {name:<12} {med[name]:>10.1f} {min(times[name]):>8.1f} {rss[name]:>15.1f} {count}")
    names = [name for name, _ in programs]
    zr, qt = names[0], names[1]

    # Other work on the machine comes and goes between runs: the targets are judged on the
    # median of the ratios of the runs that took turns; the ratios of the fastest runs and of
    # the instructions are shown beside it.
    def judged(other, limit, below):
        pairs = statistics.median(z / o for z, o in zip(times[zr], times[other]))
        fast = min(times[zr]) / min(times[other])
        ok = pairs < limit if below else pairs <= limit
        count = ""
        if counts[zr] is not None and counts[other] is not None:
            count = f", {counts[zr] / counts[other]:.2f} in instructions"
        print(f"  time {zr} / {other}: {pairs:.2f} median of pairs, {fast:.2f} fastest{count}"
              f"  (target {'<' if below else '<='} {limit:.2f}: {verdict(ok)})")

    judged(qt, TIME_LIMIT, False)
    if len(names) > 2:
        judged(names[2], 1.0, True)
    else:
        print(f"  time {zr} / wish: not measured here")
    diff = rss[zr] - rss[qt]
    print(f"  RSS {zr} - {qt}: {diff:+.1f} MiB  (target <= +{RSS_LIMIT:.1f}: {verdict(diff <= RSS_LIMIT)})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
