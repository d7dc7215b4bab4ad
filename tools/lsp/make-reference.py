#!/usr/bin/env python3
"""Makes the language server's reference table from the language reference: every entry of
docs/language.md, a level-3 heading that is one backticked signature followed by its text up to
the next heading, becomes a row of key, signature, summary, text and the signature's parts.
    python3 tools/lsp/make-reference.py docs/language.md OUTPUT.inc
The key is a call's name ("@upper"), "%" or ":" for the assignment and the label, else the
signature's lower-case words ("dialog set", "list create"); the parts are the fields of the
signature (a call's arguments, a command's comma- or semicolon-separated fields after its word),
each marked as a placeholder when it is written in upper case.
"""
import re
import sys

HEADING = re.compile(r"^### `([^`]+)`$")
WORD = re.compile(r"(^|[^A-Za-z0-9_])([a-z]+)(?=$|[^A-Za-z0-9_])")
PLACEHOLDER = re.compile(r"^[A-Z][A-Z0-9_.]*$")


def key_of(signature):
    if signature.startswith("@"):
        return signature.split("(", 1)[0]
    if signature[0] in "%:":
        return signature[0]
    return " ".join(m.group(2) for m in WORD.finditer(signature))


def parts_of(signature):
    """The fields of [signature] as (begin, end, placeholder), offsets in the signature."""
    if signature[0] in "%:":
        return []
    if signature.startswith("@"):
        begin = signature.index("(") + 1
        end = signature.rindex(")")
        separator = ","
    else:
        space = signature.find(" ")
        if space < 0:
            return []
        begin, end = space + 1, len(signature)
        rest = signature[begin:end]
        separator = ";" if ";" in rest and ("," not in rest or rest.index(";") < rest.index(",")) else ","
    parts = []
    start = begin
    for i in range(begin, end + 1):
        if i == end or signature[i] == separator:
            a, b = start, i
            while a < b and signature[a] == " ":
                a += 1
            while b > a and signature[b - 1] == " ":
                b -= 1
            if b > a or i < end:
                parts.append((a, b, bool(PLACEHOLDER.match(signature[a:b]))))
            start = i + 1
    return parts


def entries_of(text):
    entries = []
    fenced = False
    current = None
    for line in text.split("\n"):
        if line.startswith("```"):
            fenced = not fenced
        match = HEADING.match(line) if not fenced else None
        if match:
            current = {"signature": match.group(1), "lines": []}
            entries.append(current)
        elif not fenced and line.startswith("#"):
            current = None
        elif current is not None:
            current["lines"].append(line)
    for entry in entries:
        lines = entry.pop("lines")
        while lines and not lines[0].strip():
            lines.pop(0)
        while lines and not lines[-1].strip():
            lines.pop()
        entry["text"] = "\n".join(lines)
        summary = []
        for line in lines:
            if not line.strip():
                break
            summary.append(line.strip())
        entry["summary"] = " ".join(summary)
    return entries


def literal(text):
    out = ['"']
    for byte in text.encode("utf-8"):
        c = chr(byte)
        if c == '"' or c == "\\":
            out.append("\\" + c)
        elif c == "\n":
            out.append("\\n")
        elif 32 <= byte < 127 and c != "?":
            out.append(c)
        else:
            out.append("\\%03o" % byte)
    out.append('"')
    return "".join(out)


def main():
    source, output = sys.argv[1], sys.argv[2]
    with open(source, encoding="utf-8") as f:
        entries = entries_of(f.read())
    rows, parts = [], []
    for entry in entries:
        signature = entry["signature"]
        if any(ord(c) > 126 for c in signature):
            sys.exit(f"{source}: the signature {signature} is not plain ASCII")
        own = parts_of(signature)
        rows.append("    {%s, %s, %s, %s, %d, %d}," % (
            literal(key_of(signature)), literal(signature), literal(entry["summary"]),
            literal(entry["text"]), len(parts), len(own)))
        parts.extend(own)
    with open(output, "w", encoding="utf-8") as f:
        f.write("// Made by tools/lsp/make-reference.py from docs/language.md; edit that instead.\n")
        f.write("inline constexpr ReferencePart kReferenceParts[] = {\n")
        for begin, end, placeholder in parts or [(0, 0, False)]:
            f.write("    {%d, %d, %s},\n" % (begin, end, "true" if placeholder else "false"))
        f.write("};\n")
        f.write("inline constexpr ReferenceRow kReferenceRows[] = {\n")
        f.write("\n".join(rows))
        f.write("\n};\n")


if __name__ == "__main__":
    main()
