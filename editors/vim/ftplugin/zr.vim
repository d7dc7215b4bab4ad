" zr scripts: a comment is a line that starts with rem.
if exists("b:did_ftplugin")
  finish
endif
let b:did_ftplugin = 1
setlocal commentstring=rem\ %s
setlocal comments=:rem
setlocal iskeyword+=@-@
let b:undo_ftplugin = "setlocal commentstring< comments< iskeyword<"
