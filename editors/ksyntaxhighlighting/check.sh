#!/usr/bin/env bash
# The KSyntaxHighlighting definition loaded by Debian's highlighter (libkf5syntaxhighlighting-
# tools) and run on every example: any complaint of the library fails, and so does a script
# in which no command word is highlighted. Skipped (status 77) without the highlighter.
#   bash check.sh DEFINITION EXAMPLES_DIR [SCRIPT...]
set -euo pipefail
definition=$1
shift
highlighter=$(command -v kate-syntax-highlighter || command -v ksyntaxhighlighter5 || true)
if [ -z "$highlighter" ]; then
  echo "kate-syntax-highlighter is not installed (Debian: libkf5syntaxhighlighting-tools): the test is skipped"
  exit 77
fi
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p "$data/org.kde.syntax-highlighting/syntax"
cp "$definition" "$data/org.kde.syntax-highlighting/syntax/zr.xml"
scripts=()
for arg in "$@"; do
  if [ -d "$arg" ]; then scripts+=("$arg"/*.zr); else scripts+=("$arg"); fi
done
failed=0
for script in "${scripts[@]}"; do
  out=$(XDG_DATA_HOME=$data QT_QPA_PLATFORM=offscreen "$highlighter" -s zr -f html "$script" 2>"$data/errors")
  if [ -s "$data/errors" ]; then
    echo "FAIL $script: $(sort -u "$data/errors" | head -5)"
    failed=1
  elif ! grep -q '<span style="[^"]*font-weight:bold[^"]*">\(title\|dialog\|info\|list\)</span>' <<<"$out"; then
    echo "FAIL $script: no command word is highlighted"
    failed=1
  else
    echo "ok $script"
  fi
done
exit $failed
