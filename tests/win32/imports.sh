#!/usr/bin/env bash
# Checks that Windows programs need no DLL beyond Windows' own: every DLL in the import
# table of each PROGRAM (as objdump -p lists it) is one that every Windows installation has.
#   bash imports.sh OBJDUMP PROGRAM...
set -euo pipefail
objdump=$1
shift
# The system's own libraries that a program of ours may import (compared without case).
own="kernel32 msvcrt user32 gdi32 comctl32 comdlg32 shell32 ole32 oleaut32 advapi32 uxtheme
     msimg32 shlwapi version winmm imm32 oleacc dwmapi"
status=0
for program in "$@"; do
  dlls=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
  [ -n "$dlls" ] || { echo "$program: no import table found"; status=1; }
  for dll in $dlls; do
    case " $(echo $own) " in
      *" ${dll%.dll} "*) ;;
      *) echo "$program imports $dll, which is not part of Windows"; status=1 ;;
    esac
  done
  echo "$(basename "$program"): $(echo $dlls)"
done
exit $status
