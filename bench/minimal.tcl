# The same window as bench/minimal_qt.cpp, for wish: six widgets, and an end right after the
# window has been mapped and drawn.
package require Tk
wm title . minimal
wm geometry . 330x250
wm resizable . 0 0

label .label -text "Welcome to the minimal program"
listbox .list -height 3
.list insert end "Program files" "Help and examples" "Sample scripts"
button .button -text Install
checkbutton .check -text "Make a desktop shortcut"
.check select
entry .edit
.edit insert 0 Ada
ttk::progressbar .bar -length 310 -value 0
place .label -x 70 -y 14
place .list -x 10 -y 44 -width 210 -height 96
place .button -x 230 -y 44 -width 90 -height 25
place .check -x 10 -y 146
place .edit -x 10 -y 172 -width 210
place .bar -x 10 -y 204 -width 310 -height 20

# Each widget is a window of its own, drawn at idle time after its first Expose: once all
# six have had theirs, an idle callback queued then runs after those draws.
set undrawn {.label .list .button .check .edit .bar}
proc exposed {w} {
  global undrawn
  set i [lsearch -exact $undrawn $w]
  if {$i < 0} return
  set undrawn [lreplace $undrawn $i $i]
  if {[llength $undrawn] == 0} { after idle exit }
}
bind . <Expose> {exposed %W}
