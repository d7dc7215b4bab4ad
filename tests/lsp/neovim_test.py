"""zrtool lsp in neovim, headless, with neovim's built-in client (tests/lsp/neovim_test.lua):
the checker's diagnostics of a faulty script, a completion, a hover, a jump and a rename.
Skipped (status 77) when neovim is not installed.
    python3 tests/lsp/neovim_test.py ZRTOOL
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

SCRIPT = """dialog create, main, 100, 100, 200, 100
button go;10;10;75;25;Go
foo bar
:go
info @up
dialog show, go
"""


def main():
    zrtool = os.path.abspath(sys.argv[1])
    nvim = shutil.which("nvim")
    if nvim is None:
        print("neovim is not installed (Debian: neovim): the test is skipped")
        return 77
    with tempfile.TemporaryDirectory() as directory:
        script = os.path.join(directory, "faulty.zr")
        with open(script, "w") as f:
            f.write(SCRIPT)
        result_file = os.path.join(directory, "result.json")
        env = dict(os.environ, ZR_TOOL=zrtool, ZR_SCRIPT=script, ZR_RESULT=result_file,
                   XDG_CONFIG_HOME=directory, XDG_DATA_HOME=directory, XDG_STATE_HOME=directory)
        lua = os.path.join(os.path.dirname(os.path.abspath(__file__)), "neovim_test.lua")
        vim_files = os.path.join(os.path.dirname(lua), "..", "..", "editors", "vim")
        subprocess.run([nvim, "--headless", "--clean", "-n", "-i", "NONE",
                        "--cmd", "set runtimepath^=" + os.path.abspath(vim_files),
                        "-c", "luafile " + lua],
                       env=env, timeout=120, stdin=subprocess.DEVNULL, check=False)
        with open(result_file) as f:
            result = json.load(f)
        checked = subprocess.run([zrtool, "check", script], capture_output=True, text=True).stdout
    problems = []

    def expect(condition, what):
        if not condition:
            problems.append(what)

    expect("problem" not in result, "neovim: %s" % result.get("problem"))
    expect(result.get("filetype") == "zr", "the file type is %r" % result.get("filetype"))
    expect(result.get("syntax") == {"command": "zrCommand", "label": "zrLabel",
                                    "control": "zrControl", "stray": "zrStrayAt",
                                    "subcommand": "zrSubcommand"},
           "the syntax groups are %r" % result.get("syntax"))
    messages = sorted((d["line"] + 1, d["message"]) for d in result.get("diagnostics", []))
    printed = []
    for line in checked.splitlines():
        # FILE:LINE: or FILE:LINE:COLUMN:, then the severity and the message.
        m = re.match(re.escape(script) + r":(\d+):(?:\d+:)? (?:error|warning): (.*)$", line)
        expect(m is not None, "zrtool check printed %r" % line)
        if m:
            printed.append((int(m.group(1)), m.group(2)))
    expect(messages == sorted(printed),
           "diagnostics %s are not those of zrtool check %s" % (messages, sorted(printed)))
    expect(any("unknown command" in m for _, m in messages), "no diagnostic for foo")
    expect("@upper" in result.get("completion", []), "@up does not complete to @upper")
    expect("dialog create, NAME, TOP, LEFT, WIDTH, HEIGHT" in result.get("hover", ""),
           "the hover of dialog create is %r" % result.get("hover"))
    expect(result.get("jumped_to") == ":go", "the jump went to %r" % result.get("jumped_to"))
    lines = result.get("lines", [])
    expect(lines[:6] == ["dialog create, main, 100, 100, 200, 100", "button start;10;10;75;25;Go",
                         "foo bar", ":start", "info @up", "dialog show, start"],
           "the rename left %r" % lines)
    for p in problems:
        print("FAIL:", p)
    print("neovim: %d passed, %d failed" % (9 - len(problems), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
