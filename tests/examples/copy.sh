# What the runs of an example share (sourced by tests/examples/check.sh and
# tests/trace/check.sh): each runs in a fresh copy of the example's folder, so that what it
# writes stays out of the source tree.
examples_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Copies the folder of EXAMPLE to WORK/examples (anew), and runs NAME.before of this folder
# there first when there is one.
copy_examples() {
  local work=$1 example=$2 name
  name=$(basename "$example" .zr)
  rm -rf "$work/examples"
  cp -r "$(dirname "$example")" "$work/examples"
  if [ -f "$examples_here/$name.before" ]; then
    (cd "$work/examples" && bash "$examples_here/$name.before")
  fi
}

# FOLDER as the program sees it: for the platform windows under wine, a path of a Windows
# drive; else FOLDER itself.
shown_folder() {
  local platform=$1 folder=$2
  if [ "$platform" = windows ] && command -v winepath >/dev/null; then
    winepath -w "$folder" 2>/dev/null | tr -d '\r'
  else
    echo "$folder"
  fi
}
