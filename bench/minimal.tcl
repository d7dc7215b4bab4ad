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

# Tk draws widgets at idle time after the window's Expose: the idle callback queued from
# the first Expose runs after those draws.
bind . <Expose> {
  bind . <Expose> {}
  after idle exit
}
