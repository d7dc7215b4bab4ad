#!/usr/bin/env bash
# Copies the pictures of the examples' windows that the tests have just made (ctest -R
# example-picture, in BUILD/examples and WINDOWS_BUILD/examples) into docs/examples/, where
# docs/examples.md shows them, recompressed (ImageMagick, Debian: imagemagick).
#   bash tools/example-pictures.sh [BUILD [WINDOWS_BUILD]]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build} windows=${2:-build-windows/i686}
mkdir -p docs/examples
for picture in "$build"/examples/*-linux.png "$windows"/examples/*-windows.png; do
  [ -f "$picture" ] || continue
  convert "$picture" -strip -define png:compression-level=9 "docs/examples/$(basename "$picture")"
  echo "docs/examples/$(basename "$picture")"
done
