#!/usr/bin/env python3
"""zrtool preview's redraw: the time from a save of the script to the first picture of the
new window (the toolkit's ZR_SCREENSHOT, written once the shown window has painted), for a
save in place and a save by rename, half a second apart, offscreen and on an X server (Xvfb,
when there is one).
Then zrtool test's start-up with and without --screenshot: without it zrtool loads no Qt.
    python3 bench/preview.py [BUILD_DIR] [--runs N]      (default build, 20 runs)
Target: a save is redrawn within 200 ms.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

PNG_END = b"IEND\xaeB`\x82"


def layout(i):
    # Each version moves its button, so that every save is a new layout.
    return f"dialog create,x,100,100,320,200\nbutton ok;{10 + i % 7 * 10};20;80;25;OK {i}\n" \
           f"listbox l;60;20;120;80\nlist l, add, one\nprogress p;150;20;200;16;{i % 100}\n"


def written(path):
    try:
        with open(path, "rb") as f:
            return f.read().endswith(PNG_END)
    except OSError:
        return False


def wait_for(path, process, limit=20.0):
    start = time.monotonic()
    while time.monotonic() - start < limit and process.poll() is None:
        if written(path):
            return True
        time.sleep(0.001)
    return False


def redraws(tool, platform, runs, work):
    script = os.path.join(work, "layout.zr")
    shot = os.path.join(work, f"shot-{platform}.png")
    with open(script, "w") as f:
        f.write(layout(0))
    env = dict(os.environ, QT_QPA_PLATFORM=platform, ZR_SCREENSHOT=shot)
    preview = subprocess.Popen([tool, "preview", script], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    times = {"in place": [], "by rename": []}
    try:
        if not wait_for(shot, preview):
            sys.exit(f"FAILED: the first window was not shown ({platform})")
        for i in range(1, 2 * runs + 1):
            way = "in place" if i % 2 else "by rename"
            os.remove(shot)
            # An author saves every few seconds at most: half a second lets the next window
            # program get ready, as it is between two saves.
            time.sleep(0.5)
            start = time.monotonic()
            if way == "in place":
                with open(script, "w") as f:
                    f.write(layout(i))
            else:
                with open(script + ".new", "w") as f:
                    f.write(layout(i))
                os.rename(script + ".new", script)
            if not wait_for(shot, preview):
                sys.exit(f"FAILED: save {i} was not redrawn ({platform})")
            times[way].append(time.monotonic() - start)
    finally:
        preview.terminate()
        preview.wait(10)
    return times


def startup(tool, arguments, runs):
    walls = []
    for _ in range(runs + 1):
        start = time.monotonic()
        subprocess.run([tool] + arguments, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=True)
        walls.append(time.monotonic() - start)
    return walls[1:]


def ms(values):
    return f"median {statistics.median(values) * 1000:6.1f} ms   max {max(values) * 1000:6.1f} ms"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--runs", type=int, default=int(os.environ.get("RUNS", "20")))
    parser.add_argument("--platform", help=argparse.SUPPRESS)
    args = parser.parse_args()
    tool = os.path.abspath(os.path.join(args.build, "zrtool"))
    if not os.path.exists(tool):
        sys.exit(f"no {tool}: build first (bash build.sh test)")
    work = tempfile.mkdtemp(prefix="zr-bench-preview-")
    status = 0
    try:
        platforms = [args.platform] if args.platform else ["offscreen"]
        for platform in platforms:
            times = redraws(tool, platform, args.runs, work)
            print(f"redraw after a save, {platform} ({args.runs} saves each):")
            for way, values in times.items():
                over = max(values) > 0.2
                status |= over
                print(f"  {way:10} {ms(values)}{'   OVER 200 ms' if over else ''}")
        if args.platform:
            return status
        if shutil.which("xvfb-run"):
            here = os.path.abspath(__file__)
            status |= subprocess.call(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable,
                                       here, args.build, "--runs", str(args.runs),
                                       "--platform", "xcb"])
        else:
            print("xvfb-run not found: no figures on an X server")
        demo = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "demo.zr")
        shot = os.path.join(work, "demo.png")
        print(f"zrtool test examples/demo.zr start-up ({args.runs} runs):")
        print(f"  headless       {ms(startup(tool, ['test', demo], args.runs))}")
        print(f"  --screenshot   {ms(startup(tool, ['test', demo, '--screenshot', shot], args.runs))}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
