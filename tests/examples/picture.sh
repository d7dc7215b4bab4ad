#!/usr/bin/env bash
# Writes the picture of one example's window as its user first sees it: the example packed
# with RUNTIME (in a copy of examples/, with the relaunch off), started with
# ZR_EXIT_AFTER_SHOW=1 and ZR_SCREENSHOT, on Qt's offscreen platform or, for Windows, under
# wine. The picture must be a PNG file of the window's client area.
#   bash picture.sh linux|windows ZRTOOL RUNTIME OUTPUT.png EXAMPLE.zr
set -euo pipefail
platform=$1 tool=$2 runtime=$3 output=$4 example=$5
name=$(basename "$example" .zr)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$(dirname "$example")" "$work/examples"
mkdir -p "$(dirname "$output")"
rm -f "$output"
if [ "$platform" = windows ]; then
  program=$work/examples/$name.exe
  wine "$tool" pack "$work/examples/$name.zr" "$program" --runtime "$runtime" --no-relaunch >/dev/null
  (cd "$work/examples" && ZR_EXIT_AFTER_SHOW=1 ZR_SCREENSHOT=shown.png ZR_SYSTEM_DIR="$work" \
    wine "$program" 2>/dev/null)
else
  program=$work/examples/$name
  "$tool" pack "$work/examples/$name.zr" "$program" --runtime "$runtime" --no-relaunch >/dev/null
  (cd "$work/examples" && QT_QPA_PLATFORM=offscreen ZR_EXIT_AFTER_SHOW=1 ZR_SCREENSHOT=shown.png \
    ZR_SYSTEM_DIR="$work" "$program" 2>/dev/null)
fi
picture=$work/examples/shown.png
[ -s "$picture" ] || { echo "$name showed no window"; exit 1; }
[ "$(head -c 8 "$picture" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  { echo "$name wrote no PNG picture"; exit 1; }
cp "$picture" "$output"
echo "$name: $output"
