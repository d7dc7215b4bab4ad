#!/usr/bin/env bash
# Draws zr's application icon, platform/win32/zr.ico: the letters "zr" in white strokes on a
# blue rounded square, drawn at 256 pixels and scaled to 48, 32 and 16 (ImageMagick, Debian:
# imagemagick). No font is used, so the picture is the same wherever it is made.
#   bash tools/make-icon.sh [OUTPUT.ico]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-platform/win32/zr.ico}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The arm of the r: a quarter of an ellipse about (200,140), 44 by 48, from its left to its top.
arm=$(awk 'BEGIN { for (a = 184; a <= 264; a += 4) { r = a * 3.14159265 / 180;
  printf "%.1f,%.1f ", 200 + 44 * cos(r), 140 + 48 * sin(r) } }')
convert -size 256x256 xc:none -fill '#1f5fa8' -draw "roundrectangle 8,8 247,247 44,44" \
  -stroke white -strokewidth 30 -fill none \
  -draw "stroke-linejoin round stroke-linecap round polyline 46,88 114,88 46,176 114,176" \
  -draw "stroke-linecap round line 156,112 156,176" \
  -draw "stroke-linejoin round stroke-linecap round polyline $arm" \
  -depth 8 "$work/zr-256.png"
for size in 48 32 16; do
  convert "$work/zr-256.png" -resize "${size}x$size" -depth 8 "$work/zr-$size.png"
done
convert "$work/zr-16.png" "$work/zr-32.png" "$work/zr-48.png" "$work/zr-256.png" "$out"
identify "$out"
