#!/usr/bin/env bash
# The VS Code extension: its npm packages as package-lock.json pins them, the grammar's test
# on the examples, and the .vsix (editors/vscode/zr.vsix).
#   bash editors/vscode/build.sh [--update]   (--update writes the grammar's fixtures anew)
set -euo pipefail
cd "$(dirname "$0")"
npm ci --no-audit --no-fund --loglevel=error
if [ "${1:-}" = --update ]; then
  node test/grammar.test.js --update
fi
npm test --silent
npx --no-install vsce package --allow-missing-repository --out zr.vsix >/dev/null
echo "vscode: $(du -k zr.vsix | cut -f1) KiB zr.vsix"
