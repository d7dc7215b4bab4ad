#!/usr/bin/env bash
# The installed tree: `cmake --install` into an empty prefix puts every file in its place;
# that prefix's zrtool packs the demo from the installed copy of the runtime, also after the
# prefix has been moved as a whole, the packed demo shows its window offscreen, and zrtool
# draws the demo's window through its installed part that draws.
#   bash install_test.sh BUILD_DIR SPLIT_DEBUG(0|1)
set -euo pipefail
build=$1 split=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
prefix=$work/prefix
expected=(bin/zrtool libexec/zr/zr libexec/zr/zrtool-qt share/doc/zr/README.md.gz
  share/doc/zr/copyright share/doc/zr/changelog.Debian.gz share/doc/zr/changelog.gz
  share/doc/zr/docs/language.md.gz share/doc/zr/docs/demo.png share/doc/zr/examples/demo.zr
  share/doc/zr/examples/logo.bmp
  share/man/man1/zrtool.1.gz share/man/man1/zr.1.gz share/bash-completion/completions/zrtool)
for file in "${expected[@]}"; do [ -f "$prefix/$file" ] || fail "not installed: $file"; done
[ -x "$prefix/bin/zrtool" ] && [ -x "$prefix/libexec/zr/zr" ] && [ -x "$prefix/libexec/zr/zrtool-qt" ] ||
  fail "not executable"
[ -e "$prefix/bin/zr" ] && fail "zr installed on the PATH"
# The debugging information of the programs, by build ID, where debuggers look for it.
if [ "$split" = 1 ]; then
  for program in bin/zrtool libexec/zr/zr libexec/zr/zrtool-qt; do
    id=$(LC_ALL=C readelf -n "$prefix/$program" | sed -n 's/.*Build ID: //p')
    [ -n "$id" ] || fail "$program has no build ID"
    [ -f "$prefix/lib/debug/.build-id/${id:0:2}/${id:2}.debug" ] ||
      fail "no debugging file for $program at lib/debug/.build-id/${id:0:2}/${id:2}.debug"
  done
fi

# Installed elsewhere (another prefix, or one moved as a whole), zrtool still finds its zr.
mv "$prefix" "$work/moved"
prefix=$work/moved
mkdir "$work/out"
"$prefix/bin/zrtool" pack "$prefix/share/doc/zr/examples/demo.zr" "$work/out/demo"
cp "$prefix/share/doc/zr/examples/logo.bmp" "$work/out/"
cmp -s "$work/out/demo" "$prefix/libexec/zr/zr" || fail "the package is not the installed runtime"
"$prefix/bin/zrtool" unpack "$work/out/demo.dll" | cmp -s - "$prefix/share/doc/zr/examples/demo.zr" ||
  fail "the packed script differs from the demo"
(cd / && QT_QPA_PLATFORM=offscreen ZR_EXIT_AFTER_SHOW=1 ZR_SCREENSHOT="$work/shot.png" \
  "$work/out/demo") || fail "the packed demo ended with status $?"
[ -s "$work/shot.png" ] || fail "the packed demo showed no window"
(cd / && "$prefix/bin/zrtool" test "$prefix/share/doc/zr/examples/demo.zr" --screenshot "$work/drawn.png" \
  >/dev/null) || fail "zrtool test --screenshot ended with status $?"
[ -s "$work/drawn.png" ] || fail "zrtool test --screenshot drew nothing"
echo "installed, packed and shown from $prefix"
