#!/usr/bin/env python3
"""The man pages against what they describe: zrtool(1) names every option that zrtool's
--help and its commands' --help name, and no other; zr-script(7), made from
docs/language.md, holds every entry of the reference as a subsection, with its summary.
    python3 man_test.py ZRTOOL ZRTOOL_PAGE LANGUAGE_MD [ZR_SCRIPT_PAGE]
"""
import re
import subprocess
import sys

COMMANDS = ["check", "pack", "unpack", "run", "test", "debug"]
OPTION = re.compile(r"(?<![\w-])--[a-z][a-z0-9-]*")


def help_options(zrtool):
    options = set()
    for args in [["--help"]] + [[command, "--help"] for command in COMMANDS]:
        out = subprocess.run([zrtool] + args, capture_output=True, text=True).stdout
        options |= set(OPTION.findall(out))
    return options


def plain(roff):
    """The text of a line of roff without its font changes and with its escapes read."""
    text = re.sub(r"\\f\[[A-Z]*\]|\\f[BIRP]", "", roff)
    for escape, char in [(r"\[at]", "@"), (r"\-", "-"), (r"\[dq]", '"'), (r"\[rs]", "\\"),
                         (r"\(aq", "'"), (r"\[aq]", "'"), (r"\[ti]", "~"), (r"\[ha]", "^"),
                         (r"\[lq]", '"'), (r"\[rq]", '"'), (r"\ ", " "), (r"\&", "")]:
        text = text.replace(escape, char)
    return text


def main():
    zrtool, zrtool_page, language = sys.argv[1:4]
    script_page = sys.argv[4] if len(sys.argv) > 4 else None
    problems = []

    page_options = set(OPTION.findall(plain(open(zrtool_page, encoding="utf-8").read())))
    listed = help_options(zrtool)
    for option in sorted(listed - page_options):
        problems.append(f"zrtool(1) does not name {option}, which zrtool --help names")
    for option in sorted(page_options - listed):
        problems.append(f"zrtool(1) names {option}, which no --help of zrtool names")

    if script_page:
        # Each subsection with the text up to the next heading, as plain words.
        sections = {}
        name = None
        for line in open(script_page, encoding="utf-8").read().splitlines():
            if line.startswith((".SS ", ".SH ")):
                name = plain(line[4:]).strip().strip('"') if line.startswith(".SS ") else None
                if name is not None:
                    sections[name] = ""
            elif name is not None and not line.startswith((".", "'")):
                sections[name] += " " + plain(line)
        entries = re.findall(r"^### `([^`]+)`\n([^\n]+(?:\n[^\n#]+)*)", open(language, encoding="utf-8").read(), re.M)
        for signature, summary in entries:
            if signature not in sections:
                problems.append(f"zr-script(7) has no subsection {signature}")
                continue
            words = " ".join(re.sub(r"`|\*\*|\[|\]\([^)]*\)", "", summary).split())
            if words not in " ".join(sections[signature].split()):
                problems.append(f"zr-script(7): the summary of {signature} differs: {words}")
        if not entries:
            problems.append(f"{language} holds no entry")

    for problem in problems:
        print(problem)
    if problems:
        sys.exit(1)
    print(f"zrtool(1) names the {len(listed)} options of --help"
          + (f"; zr-script(7) holds the {len(entries)} entries" if script_page else ""))


if __name__ == "__main__":
    main()
