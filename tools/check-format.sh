#!/usr/bin/env bash
# Checks that C++ sources are laid out as .clang-format says, with Debian's clang-format:
# the files changed since BASE (a commit), or every tracked file without it. Prints each file
# that differs and how to mend it; exits 1 when one does.
#   bash tools/check-format.sh [BASE]
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-missing.sh clang-format
if [ $# -gt 0 ]; then
  mapfile -t files < <(git diff --name-only --diff-filter=ACMR "$1" -- '*.h' '*.cpp')
else
  mapfile -t files < <(git ls-files '*.h' '*.cpp')
fi
bad=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  printf 'not formatted: %s\n' "${bad[@]}"
  echo "mend with: clang-format -i ${bad[*]}"
  exit 1
fi
echo "format: ${#files[@]} files as .clang-format lays them out"
