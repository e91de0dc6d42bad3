#!/usr/bin/env bash
# a11y_startup.sh BRELQUIN_BENCH BRELQUIN [REPS]
# Start-up time and idle memory of the program as the desktop's
# accessibility bus finds it: no session bus at all; a bus whose launcher
# says no assistive technology runs (a desktop without a screen reader);
# and one where a screen reader runs (ATK and its bridge loaded). Each
# case on a session bus and accessibility bus of its own; medians of REPS
# runs (5), on the display the caller gives.
set -euo pipefail
bench=$1 program=$2 reps=${3:-5}
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

measure() {  # label
  : >"$work/ms"
  : >"$work/kib"
  : >"$work/pss"
  : >"$work/dirty"
  for ((i = 0; i < reps; i++)); do
    out=$("$bench" startup --rss-delay-ms 1000 -- "$program")
    awk -F= '$1=="startup_ms"{print $2}' <<<"$out" >>"$work/ms"
    awk -F= '$1=="rss_idle_kib"{print $2}' <<<"$out" >>"$work/kib"
    awk -F= '$1=="pss_idle_kib"{print $2}' <<<"$out" >>"$work/pss"
    awk -F= '$1=="private_dirty_idle_kib"{print $2}' <<<"$out" >>"$work/dirty"
  done
  mib() { median <"$1" | awk '{print $1/1024}'; }
  printf '%-44s %8.1f ms %8.2f MiB %8.2f MiB %8.2f MiB\n' "$1" "$(median <"$work/ms")" \
    "$(mib "$work/kib")" "$(mib "$work/pss")" "$(mib "$work/dirty")"
}

# Resident pages are mostly shared libraries' code that other programs map
# too; the proportional share (PSS) and the private dirty pages are the
# program's own.
printf '%-44s %11s %12s %12s %12s\n' "accessibility bus" "start-up" "idle RSS" "idle PSS" \
  "priv. dirty"
DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null measure "no session bus"

# The launcher's settings (and Orca's, had it ever run) from a home of its
# own: the caller's accessibility settings decide nothing here.
export HOME=$work XDG_CONFIG_HOME=$work/config
dbus-daemon --session --nofork --print-address=1 >"$work/address" 2>/dev/null &
pids+=($!)
until [[ -s $work/address ]]; do sleep 0.05; done
export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/address")
/usr/libexec/at-spi-bus-launcher --launch-immediately 2>/dev/null &
pids+=($!)
until busctl --user get-property org.a11y.Bus /org/a11y/bus org.a11y.Status IsEnabled >/dev/null 2>&1; do
  sleep 0.05
done
busctl --user set-property org.a11y.Bus /org/a11y/bus org.a11y.Status IsEnabled b false
measure "no assistive technology (IsEnabled false)"
NO_AT_BRIDGE=1 measure "NO_AT_BRIDGE=1 (the bus never asked)"
busctl --user set-property org.a11y.Bus /org/a11y/bus org.a11y.Status IsEnabled b true
measure "a screen reader runs (IsEnabled true)"
