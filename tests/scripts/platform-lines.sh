#!/usr/bin/env bash
# Turns the expected transcript of a script (standard input, as its .out file holds it) into
# the transcript of another platform, by the rows of platforms.txt beside this file.
#   bash platform-lines.sh PLATFORM SCRIPT < SCRIPT.out
# A row whose line does not occur (any more) in the transcript is an error: the table must
# say what the platform really gives.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
platform=$1
script=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
name=${script#"$here"/}
awk -F '\t' -v name="$name" -v platform="$platform" -v table="$here/platforms.txt" '
  BEGIN {
    while ((getline row < table) > 0) {
      if (row ~ /^#/ || row == "") continue
      split(row, field, "\t")
      if (field[1] != name || field[2] != platform) continue
      ++rows
      from[rows] = field[3]
      to[rows] = field[4]
      used[rows] = 0
    }
  }
  {
    line = $0
    for (r = 1; r <= rows; ++r) {
      if (!used[r] && line == from[r]) {
        used[r] = 1
        line = to[r]
        break
      }
    }
    print line
  }
  END {
    for (r = 1; r <= rows; ++r) {
      if (!used[r]) {
        print "platforms.txt: no line \"" from[r] "\" in the transcript of " name > "/dev/stderr"
        exit 1
      }
    }
  }'
