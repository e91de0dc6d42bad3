# Finds the Tk application of a given process among those on the display.
#
# A plain `send` waits for its answer for as long as the other side lives,
# and the display is shared with other Tk programs (other tests among them)
# that may not serve their events for a long while: asking one of them could
# hold the caller forever. So every application is asked with `send -async`
# to send its process id back, and the caller serves its own events until
# the wanted process has answered.
#
#   ::app_of_pid::ask_all      asks every other application on the display
#   ::app_of_pid::found PID    the name PID answered under, or ""

namespace eval ::app_of_pid {
  variable answers [dict create]
}

proc ::app_of_pid::ask_all {} {
  set me [tk appname]
  foreach app [winfo interps] {
    if {$app eq $me} continue
    # Evaluated over there: [pid] is the other side's process id.
    set reply "send -async [list $me] \[list ::app_of_pid::answer [list $app] \[pid\]\]"
    # A name whose program has just ended cannot be reached: skip it.
    catch {send -async $app $reply}
  }
}

proc ::app_of_pid::answer {app pid} {
  variable answers
  dict set answers $pid $app
}

proc ::app_of_pid::found {pid} {
  variable answers
  if {[dict exists $answers $pid]} { return [dict get $answers $pid] }
  return ""
}
