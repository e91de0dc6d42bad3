# wish tk_remote.tcl PID window|fill TEXT|close
# Drives a running Brelquin through Tk's send, picking the copy whose process
# id is PID (several copies may share the test display):
#   window     waits until its main window is mapped and prints that window's X id
#   fill TEXT  types TEXT into the first entry field of the main window
#   close      destroys its main window, which ends the program
wm withdraw .

source [file join [file dirname [info script]] .. support app_of_pid.tcl]

proc app_of_pid {pid} {
  ::app_of_pid::ask_all
  return [::app_of_pid::found $pid]
}

proc wait_for {what script} {
  for {set tries 0} {$tries < 200} {incr tries} {
    set result [uplevel 1 $script]
    if {$result ne ""} { return $result }
    # Serve events meanwhile: answers come in as sends.
    after 100 {set ::waited 1}
    vwait ::waited
  }
  puts stderr "tk_remote: gave up waiting for $what"
  exit 1
}

# Widget paths are the program's own business: walk the tree instead.
proc first_entry {app window} {
  if {[send $app [list winfo class $window]] in {Entry TEntry}} {
    return $window
  }
  foreach child [send $app [list winfo children $window]] {
    set found [first_entry $app $child]
    if {$found ne ""} { return $found }
  }
  return ""
}

lassign $argv pid action text
set app [wait_for "a Tk application with process id $pid" {app_of_pid $pid}]
switch -- $action {
  window {
    wait_for "the main window to be mapped" {
      expr {[send $app {winfo ismapped .}] ? 1 : ""}
    }
    puts [send $app {winfo id .}]
  }
  fill {
    set entry [first_entry $app .]
    if {$entry eq ""} {
      puts stderr "tk_remote: the window has no entry field"
      exit 1
    }
    send $app [list $entry delete 0 end]
    send $app [list $entry insert 0 $text]
    send $app {update idletasks}
  }
  close {
    send -async $app {destroy .}
  }
  default {
    puts stderr "tk_remote: unknown action '$action'"
    exit 2
  }
}
exit 0
