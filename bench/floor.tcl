# wish floor.tcl stream|listing GENERATOR COUNT
# The floor: the simplest sound way to show a child's output in Tk, in plain
# Tcl. It reads GENERATOR through a pipe with fileevent, inserts each line
# with "insert end" + "see end" (format rows: one "listbox insert end" each),
# and refreshes the display every 20 ms. The generator takes its orders from
# the environment (BRELQUIN_BENCH_*), which the caller sets. Prints
# "key=value" lines like the program's own runs, then exits.

lassign $argv mode generator count
set refresh_ms 20

wm title . "floor"
frame .formats
listbox .formats.list -height 10 -yscrollcommand {.formats.scroll set}
scrollbar .formats.scroll -orient vertical -command {.formats.list yview}
pack .formats.scroll -side right -fill y
pack .formats.list -side left -fill both -expand 1
pack .formats -fill both -padx 8 -pady 8
frame .output
text .output.log -width 130 -height 10 -wrap none \
  -yscrollcommand {.output.yscroll set} -xscrollcommand {.output.xscroll set}
scrollbar .output.yscroll -orient vertical -command {.output.log yview}
scrollbar .output.xscroll -orient horizontal -command {.output.log xview}
pack .output.yscroll -side right -fill y
pack .output.xscroll -side bottom -fill x
pack .output.log -fill both -expand 1
pack .output -fill both -expand 1 -padx 8 -pady 8
label .status -text "" -anchor w
pack .status -fill x -padx 8

proc report {key value} {
  puts "$key=$value"
  flush stdout
}

proc vm_rss_kib {} {
  set file [open /proc/self/status]
  set status [read $file]
  close $file
  regexp -line {^VmRSS:\s+(\d+)} $status -> kib
  return $kib
}

# --- Probes, the same as the program's run gets (bench/stream_probes.cpp).
set latencies {}
set view_changes 0
set probing 1
# Ten chains of 100 ms timer round trips, started 10 ms apart.
proc ask_latency {chain} {
  set ::asked($chain) [clock microseconds]
  after 100 [list answer_latency $chain]
}
proc answer_latency {chain} {
  lappend ::latencies [format %.3f [expr {([clock microseconds] - $::asked($chain)) / 1000.0 - 100}]]
  if {$::probing} { ask_latency $chain }
}
proc sample_timer {} {
  if {!$::probing} return
  after idle sample_view
  after 50 sample_timer
}
proc sample_view {} {
  if {!$::probing} return
  set view [.output.log index $::bottom]
  if {$view ne $::last_view} { incr ::view_changes }
  set ::last_view $view
}

# --- Reading the child.
set last_refresh [clock milliseconds]
set capturing 0
proc refresh_if_due {} {
  set now [clock milliseconds]
  if {$now - $::last_refresh >= $::refresh_ms} {
    set ::last_refresh $now
    update idletasks
  }
}

proc show_line {line} {
  .output.log insert end "$line\n"
  .output.log see end
}

proc take_line {line} {
  if {$::mode eq "stream"} {
    show_line $line
    return
  }
  if {[string first "Available formats" $line] >= 0} {
    set ::capturing 1
  } elseif {!$::capturing} {
    show_line $line
  } elseif {[string trim $line] eq ""} {
    set ::capturing 0
  } elseif {![string match "ID *" $line] && ![string match -* [string trimleft $line]]} {
    .formats.list insert end $line
  }
}

# Takes lines while there are any, up to the next refresh; then back to the
# event loop, so timers and window events get their turn.
proc on_readable {chan} {
  while {[gets $chan line] >= 0} {
    take_line $line
    if {[clock milliseconds] - $::last_refresh >= $::refresh_ms} break
  }
  refresh_if_due
  if {[eof $chan]} {
    fileevent $chan readable {}
    fconfigure $chan -blocking 1
    set ::exit_ok [expr {![catch {close $chan}]}]
    set ::finished [clock microseconds]
  }
}

while {![winfo ismapped .output.log]} { update }
update idletasks
set bottom "@0,[winfo height .output.log]"
set last_view [.output.log index $bottom]

set started [clock microseconds]
set chan [open |[list $generator 2>@1] r]
fconfigure $chan -blocking 0 -encoding utf-8 -translation auto
fileevent $chan readable [list on_readable $chan]
if {$mode eq "stream"} {
  for {set chain 0} {$chain < 10} {incr chain} {
    after [expr {$chain * 10}] [list ask_latency $chain]
  }
  after 50 sample_timer
}
after 180000 {set ::finished timeout}
vwait ::finished
set probing 0
if {$::finished eq "timeout"} {
  puts stderr "floor: gave up waiting for the generator"
  exit 1
}
set seconds [expr {($::finished - $started) / 1e6}]

if {$mode eq "stream"} {
  set rate -1
  if {![catch {open $env(BRELQUIN_BENCH_RATE_FILE)} file]} {
    set rate [string trim [read $file]]
    close $file
  }
  report lines_per_s $rate
  report seconds $seconds
  report latency_ms [join $latencies ,]
  report redraws_per_s [expr {$view_changes / $seconds}]
  report rss_kib [vm_rss_kib]
  set lines [expr {int([.output.log index end]) - 2}]
  report pane_lines $lines
  report ok [expr {$exit_ok && $lines == $count}]
} else {
  set rows [.formats.list size]
  report listing_s $seconds
  report rows $rows
  report ok [expr {$exit_ok && $rows == $count}]
}
exit 0
