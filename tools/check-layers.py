#!/usr/bin/env python3
"""Checks which way the includes of the sources run: each folder includes only the folders
that its row below names (every arrow points down the map), and no files include each other
in a loop. Tests and benchmarks stand above everything and are not read.
    python3 tools/check-layers.py [SOURCE_DIR]
Prints each include that runs the wrong way and each loop; exits 1 when there is one.
"""
import os
import re
import sys

# What each folder may include besides itself, from the top of the map down.
PLATFORM_BODY = {"platform", "platform/common"}
SYSTEM_CORE = {"interpreter", "platform"}
MAY_INCLUDE = {
    # composition: the runtime's entry and the author's tool pick one body of each interface
    "runtime": {"run", "startup", "interpreter", "platform", "platform/native", "platform/qt",
                "platform/win32", "platform/headless"},
    "tools/zrtool": {"tools/lsp", "tools/protocol", "run", "startup", "expressions", "functions", "dialogs", "lists",
                     "commands", "interpreter", "platform", "platform/common", "platform/native",
                     "platform/headless", "platform/qt", "platform/win32", "platform/posix"},
    # the language server: the checker, the run's tables and the protocol's messages
    "tools/lsp": {"tools/zrtool", "tools/protocol", "run", "startup", "expressions", "functions",
                  "dialogs", "lists", "commands", "interpreter", "platform", "platform/common",
                  "platform/native"},
    # the framing and the messages of the authors' servers, which know nothing of the system
    "tools/protocol": set(),
    # the run loop and the table of command words, above every subsystem it dispatches into
    "run": {"startup", "expressions", "functions", "dialogs", "lists", "commands"} | SYSTEM_CORE,
    # the subsystems: plain operations over the state
    "startup": SYSTEM_CORE,
    "commands": {"expressions"} | SYSTEM_CORE,
    "dialogs": {"expressions"} | SYSTEM_CORE,
    "lists": SYSTEM_CORE,
    "expressions": {"functions"} | SYSTEM_CORE,
    "functions": {"lists"} | SYSTEM_CORE,
    # the core every subsystem uses
    "interpreter": {"platform"},
    # the bodies of the platform's interfaces, which know nothing of the system
    "platform/native": {"platform/posix", "platform/win32"} | PLATFORM_BODY,
    "platform/posix": PLATFORM_BODY,
    "platform/win32": PLATFORM_BODY,
    "platform/qt": PLATFORM_BODY,
    "platform/headless": PLATFORM_BODY,
    "platform/common": {"platform"},
    # the interfaces: nothing
    "platform": set(),
}
SKIPPED = ("tests/", "bench/", "build", ".git/", "editors/")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def sources(root):
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root).replace(os.sep, "/")
        if rel != "." and any((rel + "/").startswith(s) for s in SKIPPED):
            dirs[:] = []
            continue
        for name in files:
            if name.endswith((".h", ".cpp")):
                yield (name if rel == "." else rel + "/" + name)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    problems = []
    graph = {}
    for path in sorted(sources(root)):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            includes = INCLUDE.findall(f.read())
        folder = os.path.dirname(path)
        graph[path] = [i for i in includes if os.path.exists(os.path.join(root, i))]
        if folder not in MAY_INCLUDE:
            problems.append(f"{path}: the folder {folder or '.'} has no place on the map")
            continue
        for target in graph[path]:
            to = os.path.dirname(target)
            if to != folder and to not in MAY_INCLUDE[folder]:
                problems.append(f"{path}: includes {target}, from {folder} up or across to {to}")
    # Loops of files: a depth-first walk that meets a file on its own path.
    state = {}
    for start in graph:
        if state.get(start):
            continue
        stack = [(start, iter(graph[start]))]
        path = [start]
        state[start] = 1
        while stack:
            node, children = stack[-1]
            child = next(children, None)
            if child is None:
                state[node] = 2
                stack.pop()
                path.pop()
            elif child in graph and state.get(child) == 1:
                loop = path[path.index(child):] + [child]
                problems.append("files include each other in a loop: " + " -> ".join(loop))
            elif child in graph and not state.get(child):
                state[child] = 1
                stack.append((child, iter(graph[child])))
                path.append(child)
    for p in problems:
        print(p)
    print(f"layers: {len(graph)} files read, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
