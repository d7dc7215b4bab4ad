#!/usr/bin/env python3
"""Benchmarks of zr that print figures: interpreter speed, start-up time, peak memory, each
time with its instructions beside it (callgrind, one run) when valgrind is installed.

    python3 bench/run.py [BUILD_DIR]     (default: build; run `bash build.sh test` first)
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
tool = os.path.join(build, "zrtool")
runtime = os.path.join(build, "zr")
if not os.path.exists(tool):
    sys.exit(f"no {tool}: build first (bash build.sh test)")

work = tempfile.mkdtemp(prefix="zr-bench-")


def write(name, text):
    path = os.path.join(work, name)
    with open(path, "w", newline="") as f:
        f.write(text)
    return path


def counted(command, env=None):
    """The instructions of one run of [command] under callgrind, or None without valgrind."""
    if shutil.which("valgrind") is None:
        return None
    done = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] +
                          command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    found = re.search(rb"Collected : (\d+)", done.stderr)
    return int(found.group(1)) if found else None


def instructions(command, env=None, per=1, unit="run"):
    """The instructions of [command], as text to print beside its times."""
    count = counted(command, env)
    return "" if count is None else f"; {count / per:,.0f} instructions per {unit}"


def timed(command, runs, env=None):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False, env=env)
        times.append(time.perf_counter() - start)
    return statistics.median(times), min(times)


# Interpreter speed: a loop whose body has five lines with calls, run 20000 times.
loops = 20000
loop = write("loop.zr", "\n".join([
    "%N = 0", "%S = 0", "repeat",
    "%N = @sum(%N, 1)", "%S = @sum(%S, @len(abcdef))", "%T = @upper(x%N)",
    "%D = @diff(%N, " + str(loops) + ")", "%C = @numeric(%D)",
    "%Q = @div(%N, " + str(loops) + ")", "%P = @prod(9, %Q)", "until @diff(-1, %P)",
    "info %N %S", ""]))
check = subprocess.run([tool, "test", loop], capture_output=True, text=True).stdout
if not check.startswith(f"info: {loops} "):
    sys.exit("the loop script did not run through: " + check)
median, best = timed([tool, "test", loop], 3)
lines = loops * 9
print(f"interpreter: {lines} lines in {median*1000:.0f} ms median "
      f"({lines/median/1e6:.2f} M lines/s, best {best*1000:.0f} ms)" +
      instructions([tool, "test", loop], per=lines, unit="line"))

# Start-up: the headless runner on a one-line script, and the windowed runtime offscreen.
quick = write("quick.zr", "exit\n")
median, best = timed([tool, "test", quick], 20)
print(f"start-up (zrtool test, exit at once): {median*1000:.1f} ms median, best {best*1000:.1f} ms" +
      instructions([tool, "test", quick]))
if os.path.exists(runtime):
    packed = os.path.join(work, "quick")
    subprocess.run([tool, "pack", quick, packed, "--no-relaunch"], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    median, best = timed([packed], 20, env)
    print(f"start-up (zr offscreen, exit in first run): {median*1000:.1f} ms median, best "
          f"{best*1000:.1f} ms" + instructions([packed], env))

# Memory: the peak resident size of the runner's own process on the loop script. It is
# taken by GNU time, whose child starts small: a child of this Python process would count
# Python's own size from before it started the runner.
if os.path.exists("/usr/bin/time"):
    done = subprocess.run(["/usr/bin/time", "-f", "%M", tool, "test", loop],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    peak = int(done.stderr.strip().splitlines()[-1]) / 1024
    print(f"peak memory (zrtool test, loop script): {peak:.1f} MiB")
else:
    print("peak memory: needs GNU time (Debian package time)")

# A large script: 20000 lines reloaded and unscrambled at every run.
big = write("big.zr", "rem filler line of a large script, read and split at every run\n" * 20000 + "exit\n")
median, _ = timed([tool, "test", big], 5)
print(f"load of a 20000-line script: {median*1000:.1f} ms median" +
      instructions([tool, "test", big], per=20000, unit="line"))
