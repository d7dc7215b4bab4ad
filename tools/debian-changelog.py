#!/usr/bin/env python3
"""Writes the Debian changelog of the packages from CHANGELOG.md: one entry per version
section ("## VERSION (YYYY-MM-DD)"), newest first, each of its items ("- ...", and a
paragraph of its own) an item of the entry, wrapped to 78 columns.
    python3 tools/debian-changelog.py CHANGELOG.md PACKAGE VERSION REVISION MAINTAINER OUT
The newest section must be VERSION; its entry gets the Debian revision (VERSION-REVISION),
the older ones their versions as they were packaged. An entry is stamped at midnight (UTC) of
its date; versions of the same day follow each other an hour apart, so that each entry is
newer than the one below it.
"""
import datetime
import re
import sys
import textwrap

SECTION = re.compile(r"^## (\S+) \((\d{4}-\d{2}-\d{2})\)\s*$")


def sections(text):
    """The (version, date, items) of each version section, in the file's order."""
    found = []
    for line in text.splitlines():
        match = SECTION.match(line)
        if match:
            found.append((match.group(1), match.group(2), []))
        elif line.startswith("#"):
            continue
        elif found:
            items = found[-1][2]
            if line.startswith("- "):
                items.append(line[2:].strip())
            elif not line.strip():
                items.append(None)  # a paragraph ends
            elif items and items[-1] is not None:
                items[-1] += " " + line.strip()
            else:
                items.append(line.strip())
    return [(v, d, [i for i in items if i]) for v, d, items in found]


def plain(text):
    """The item without the markdown that a changelog reader would see as noise."""
    return text.replace("`", "").replace("**", "")


def entry(package, version, day, items, maintainer):
    lines = [f"{package} ({version}) unstable; urgency=medium", ""]
    for item in items:
        lines += textwrap.wrap(plain(item), 78, initial_indent="  * ", subsequent_indent="    ",
                               break_long_words=False, break_on_hyphens=False)
    stamp = day.strftime("%a, %d %b %Y %H:%M:%S +0000")
    lines += ["", f" -- {maintainer}  {stamp}", ""]
    return "\n".join(lines)


def main():
    source, package, version, revision, maintainer, out = sys.argv[1:7]
    found = sections(open(source, encoding="utf-8").read())
    if not found or found[0][0] != version:
        sys.exit(f"{source}: the newest section is not {version}")
    entries = []
    previous = None
    for index in reversed(range(len(found))):
        v, d, items = found[index]
        day = datetime.datetime.strptime(d, "%Y-%m-%d").replace(tzinfo=datetime.timezone.utc)
        if previous is not None and day <= previous:
            day = previous + datetime.timedelta(hours=1)
        previous = day
        entries.insert(0, entry(package, f"{v}-{revision}" if index == 0 else v, day, items,
                                maintainer))
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(entries))


if __name__ == "__main__":
    main()
