#!/usr/bin/env bash
# The README's quick start as a new user types it: its script (the README's first block of
# lines) is silent under zrtool check, greets Ann under zrtool test as the README says, and
# packs.
#   bash readme_test.sh ZRTOOL README.md
set -euo pipefail
tool=$1 readme=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
awk '/^```/ { if (inside) exit; inside = 1; next } inside' "$readme" >"$work/hello.zr"
[ -s "$work/hello.zr" ] || fail "the README has no script"
checked=$("$tool" check "$work/hello.zr" 2>&1) || fail "zrtool check: $checked"
[ -z "$checked" ] || fail "zrtool check prints: $checked"
greeted=$("$tool" test "$work/hello.zr" --type name=Ann --click hello)
[ "$greeted" = $'info: Hello, Ann!\nexit: 0' ] || fail "zrtool test prints: $greeted"
"$tool" pack "$work/hello.zr" "$work/dist/hello" || fail "zrtool pack fails"
[ -x "$work/dist/hello" ] && [ -f "$work/dist/hello.dll" ] || fail "zrtool pack wrote no program"
echo "the quick start's script checks, greets and packs ($(wc -l <"$work/hello.zr") lines)"
