#!/usr/bin/env python3
"""Makes the manual page zr-script(7) from the language reference, docs/language.md, with
pandoc (Debian: pandoc): the reference's chapters become the page's sections and its
entries their subsections, after a NAME section; links within the reference keep their text.
    python3 tools/language-man.py docs/language.md VERSION PANDOC OUTPUT
"""
import re
import subprocess
import sys


def page_source(reference):
    lines = reference.splitlines()
    if lines and lines[0].startswith("# "):
        lines = lines[1:]
    out = [
        "# NAME",
        "",
        "zr-script - the script language of zr: its lines, commands, controls and functions",
        "",
        "# DESCRIPTION",
        "",
    ]
    fenced = False
    for line in lines:
        if line.startswith("```"):
            fenced = not fenced
        elif not fenced and re.match(r"^#{2,6} ", line):
            line = line[1:]
        out.append(line)
    out += [
        "",
        "# SEE ALSO",
        "",
        "**zrtool**(1), **zr**(1), and the pages of the manual in /usr/share/doc/zr/.",
        "",
    ]
    return "\n".join(out) + "\n"


def main():
    source, version, pandoc, output = sys.argv[1:5]
    text = page_source(open(source, encoding="utf-8").read())
    # Links to other pages and to places in this one keep their text only.
    text = re.sub(r"\[([^\]]+)\]\((?!https?:)[^)]*\)", r"\1", text)
    subprocess.run(
        [pandoc, "--standalone", "--from", "markdown-smart", "--to", "man",
         "--metadata", "title=ZR-SCRIPT", "--metadata", "section=7",
         "--metadata", f"footer=zr {version}", "--metadata", "header=zr script language",
         "--output", output],
        input=text.encode("utf-8"), check=True)


if __name__ == "__main__":
    main()
