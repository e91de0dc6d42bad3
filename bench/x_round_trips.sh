#!/usr/bin/env bash
# x_round_trips.sh PRELOAD WINDOW_TCL ICON BRELQUIN [BEFORE_BRELQUIN] [REPS]
# X round trips before the window first maps (see x_waits_preload.c): the
# program, an earlier build's when given ("" for none) and the floor (plain
# Tk building the same window), min/median/max of REPS runs (5), each with
# a home of its own and no session bus, on the display the caller gives.
set -euo pipefail
preload=$1 window_tcl=$2 icon=$3 program=$4 before=${5:-} reps=${6:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

count() {  # label COMMAND...
  local label=$1
  shift
  : >"$work/waits"
  for ((i = 0; i < reps; i++)); do
    mkdir -p "$work/home"
    HOME=$work/home DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null LD_PRELOAD=$preload \
      BENCH_X_WAITS_OUT=$work/waits "$@" &
    local pid=$! tries=0
    until (($(wc -l <"$work/waits") > i)) || ((++tries > 400)); do sleep 0.05; done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -rf "$work/home"
  done
  sort -n "$work/waits" | awk -v label="$label" '{v[NR]=$1}
    END {if (NR) printf "%-44s %5d / %5d / %5d (%d)\n", label, v[1], v[int((NR+1)/2)], v[NR], NR}'
}

printf '%-44s %s\n' "X round trips before the map" "min / median / max (runs)"
count "ours" "$program"
[[ -n $before ]] && count "before" "$before"
count "floor (plain Tk)" wish "$window_tcl" "$icon"
