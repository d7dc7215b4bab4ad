#!/usr/bin/env python3
"""The language server's answers on scripts of 1000, 10000 and 100000 lines, timed as an editor
sees them, from the message sent to the message that answers it, over the server's pipes:
    change       a change of one character in the middle of the script (incremental sync)
                 to the diagnostics that the server publishes for the new version
    completion   a completion request at "@su" in the middle of the script (just after a
                 change, so that the server reads the script anew) to its answer
    hover        a hover on a command word of an unchanged script to its answer
The script is sections of ten lines under labels: assignments with calls, an if-block, list
and dialog lines, as in the other benchmarks. For each size the fastest of the runs and their
median, then the growth per doubling of the size.
    python3 bench/lsp.py [BUILD_DIR] [--runs N] [--quick]
Target: the diagnostics of a change within 50 ms for 10000 lines, growing linearly.
"""
import argparse
import math
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "lsp"))
from client import Client  # noqa: E402


def script(lines):
    head = ["dialog create, main, 100, 100, 400, 300", "edit name;10;10;100;21;",
            "list names, create"]
    for b in range(20):
        head.append("button b%d;%d;120;75;25;B%d" % (b, 10 + b * 5, b))
    body = []
    n = 0
    while len(head) + len(body) < lines:
        body += [":b%d" % (n % 20), "%A = @sum(%A, 1)", "%B = @upper(@dlgtext(name))",
                 "if @equal(%A, 3)", "  dialog set, name, %B", "  list names, add, %B", "else",
                 "  info @len(%B)", "end", "rem section %d" % n]
        n += 1
    return "\n".join((["%A = 0"] + head + body)[:lines]) + "\n"


def measure(zrtool, lines, runs):
    text = script(lines)
    uri = "file:///bench/lsp.zr"
    client = Client(zrtool)
    try:
        client.initialize(["utf-8"])
        client.open(uri, text)
        middle = lines // 2
        while not text.split("\n")[middle].startswith("%A"):
            middle += 1
        figures = {"change": [], "completion": [], "hover": []}
        version = 1
        for run in range(runs):
            # "%A = @sum(..." becomes "%A = @sux(..." and back.
            version += 1
            letter = "x" if run % 2 == 0 else "m"
            start = time.perf_counter()
            client.notify("textDocument/didChange", {
                "textDocument": {"uri": uri, "version": version},
                "contentChanges": [{"range": {"start": {"line": middle, "character": 8},
                                              "end": {"line": middle, "character": 9}},
                                    "text": letter}]})
            client.diagnostics(uri, version)
            figures["change"].append(time.perf_counter() - start)

            version += 1
            client.notify("textDocument/didChange", {
                "textDocument": {"uri": uri, "version": version},
                "contentChanges": [{"range": {"start": {"line": middle, "character": 9},
                                              "end": {"line": middle, "character": 9}},
                                    "text": ""}]})
            client.diagnostics(uri, version)
            start = time.perf_counter()
            client.at("textDocument/completion", uri, middle, 8)
            figures["completion"].append(time.perf_counter() - start)

            start = time.perf_counter()
            client.at("textDocument/hover", uri, middle + 3, 4)
            figures["hover"].append(time.perf_counter() - start)
        client.close()
        return figures
    finally:
        client.kill()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--quick", action="store_true")
    args = parser.parse_args()
    zrtool = os.path.abspath(os.path.join(args.build, "zrtool"))
    sizes = [1000, 10000] if args.quick else [1000, 10000, 100000]
    runs = 5 if args.quick else args.runs
    results = {}
    for size in sizes:
        results[size] = measure(zrtool, size, runs if size < 100000 else max(3, runs // 3))
    print("zrtool lsp, %d runs each (fastest, median), in ms" % runs)
    print("%-8s %20s %20s %20s" % ("lines", "change->diagnostics", "completion", "hover"))
    for size in sizes:
        row = ["%8.2f %8.2f" % (min(v) * 1000, statistics.median(v) * 1000)
               for v in (results[size][k] for k in ("change", "completion", "hover"))]
        print("%-8d %20s %20s %20s" % (size, *row))
    print("growth per doubling of the lines (fastest runs):")
    for a, b in zip(sizes, sizes[1:]):
        doublings = math.log2(b / a)
        growth = ["%s %.2f" % (k, (min(results[b][k]) / min(results[a][k])) ** (1 / doublings))
                  for k in ("change", "completion", "hover")]
        print("  %d -> %d: %s" % (a, b, ", ".join(growth)))
    ok = min(results[10000]["change"]) < 0.050
    print("target: diagnostics within 50 ms for 10000 lines: %s (%.1f ms)"
          % ("met" if ok else "NOT met", min(results[10000]["change"]) * 1000))


if __name__ == "__main__":
    main()
