#!/usr/bin/env bash
# startup_instructions.sh BRELQUIN WINDOW_TCL ICON OUT_DIR
# Instruction counts of start-up, program against floor (wish WINDOW_TCL
# ICON), under valgrind --tool=callgrind: each on a private Xvfb, with a home
# of its own and no session bus, ended by exit_at_idle_preload.c (built here)
# at the first idle after its top-level window maps. Counts repeat to within
# 0.01% run to run, where wall-clock start-up on a shared machine does not. Writes
# OUT_DIR/{ours,floor}.callgrind and prints the totals; read them further
# with callgrind_annotate --inclusive=yes.
set -euo pipefail
program=$1 window_tcl=$2 icon=$3 out=$4
mkdir -p "$out"
work=$(mktemp -d)
preload=$work/exit_at_idle.so
xvfb=
stop() { [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"; }
trap stop EXIT
gcc -O2 -shared -fPIC -o "$preload" "$(dirname "$0")/exit_at_idle_preload.c" -ldl

measure() {  # label COMMAND...
  local label=$1
  shift
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb=$!
  local tries=0 display
  until [[ -s $work/display ]] || ((++tries > 200)); do sleep 0.05; done
  display=$(<"$work/display")
  mkdir -p "$work/home"
  DISPLAY=:$display HOME=$work/home DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null \
    LD_PRELOAD=$preload valgrind --tool=callgrind \
    --callgrind-out-file="$out/$label.callgrind" "$@" 2>"$out/$label.valgrind.log" || true
  kill "$xvfb" 2>/dev/null || true
  xvfb=
  rm -rf "$work/home"
  printf '%-8s %s\n' "$label" "$(grep -m1 '^summary:' "$out/$label.callgrind" | cut -d' ' -f2)"
}

measure ours "$program"
measure floor wish "$window_tcl" "$icon"
