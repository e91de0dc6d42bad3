#!/usr/bin/env bash
# screenshot_stop.sh [BUILD_DIR] [OUTPUT_DIR]
# Pictures of the lower part of the window for the manual: a download
# running (its progress bar and the Stop button beside the status line,
# docs/status_downloading.png), then the same download stopped
# (docs/status_stopped.png). The program runs with the system's yt-dlp
# against a short video that tests/e2e/serve_ranges.py serves slowly on
# 127.0.0.1, on a private Xvfb display with a throw-away home folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$(realpath -m "${1:-$top/build/release}")
out=$(realpath -m "${2:-$top/docs}")

if [ -z "${BRELQUIN_SCREENSHOT_DISPLAY:-}" ]; then
  "$top/scripts/setup.sh"
  if [ -z "${1:-}" ]; then
    "$top/scripts/build.sh" release --target brelquin brelquin_build_icon
  else
    cmake -S "$top" -B "$dir" >/dev/null
    cmake --build "$dir" -j2 --target brelquin brelquin_build_icon
  fi
  export BRELQUIN_SCREENSHOT_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$dir" "$out"
fi

# From here on, on the private display.
home=$(mktemp -d)
pid=
server=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT

mkdir -p "$home/site"
ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=duration=4:size=480x360:rate=25 \
  -f lavfi -i sine=frequency=440:duration=4 -c:v mpeg4 -q:v 3 -c:a aac -shortest \
  "$home/site/Test pattern.mp4"
# 60 kB/s: the download runs for half a minute, long enough to be pictured.
/usr/bin/python3 -I "$top/tests/e2e/serve_ranges.py" "$home/site" 60000 >"$home/port" &
server=$!
for _ in $(seq 100); do [ -s "$home/port" ] && break; sleep 0.1; done
address="http://127.0.0.1:$(head -n1 "$home/port")/Test%20pattern.mp4"

# The footer shows the save folder: where a private mount namespace can be
# had, give the program a tidy /home/user on a throw-away tmpfs instead of a
# path under /tmp.
if ((EUID == 0)) && unshare --mount true 2>/dev/null; then
  unshare --mount --propagation private sh -c '
    mount -t tmpfs screenshot /home && mkdir /home/user &&
    HOME=/home/user exec "$1"' sh "$dir/brelquin" &
else
  HOME=$home "$dir/brelquin" &
fi
pid=$!

# Drives the program through Tk's send: type the address, press Download
# Selected, wait for a percentage, picture; press Stop, wait for the
# verdict, picture. Each picture is the window from the output pane's last
# lines down.
cat >"$home/drive.tcl" <<'TCL'
wm withdraw .
lassign $argv pid address out support
source [file join $support app_of_pid.tcl]

proc wait_for {what script} {
  for {set tries 0} {$tries < 600} {incr tries} {
    if {![catch {uplevel 1 $script} result] && $result ne "" && $result ne 0} { return $result }
    after 100 {set ::waited 1}
    vwait ::waited
  }
  puts stderr "screenshot_stop: gave up waiting for $what"
  if {[info exists ::app]} { catch {puts stderr [send $::app {.output.log_box get 1.0 end}]} }
  exit 1
}

proc picture {app file} {
  send $app {update idletasks}
  after 500 {set ::waited 1}
  vwait ::waited
  # From a little above the bottom of the output pane to the window's end.
  set top [expr {[send $app {winfo rooty .output}] + [send $app {winfo height .output}] - 120}]
  set left [send $app {winfo rootx .}]
  set width [send $app {winfo width .}]
  set height [expr {[send $app {winfo rooty .}] + [send $app {winfo height .}] - $top}]
  exec import -window root -crop ${width}x${height}+${left}+${top} +repage png:$file
  puts $file
}

set app [wait_for "the program's window" {
  ::app_of_pid::ask_all
  set found [::app_of_pid::found $pid]
  expr {$found ne "" && [send $found {winfo ismapped .}] ? $found : ""}
}]
send $app [list .url_entry insert 0 $address]
send $app {.lower_buttons.btn_download invoke}
wait_for "a percentage" {
  expr {[send $app {winfo exists .status_row.progress_bar}] &&
        [send $app {winfo manager .status_row.progress_bar}] ne "" &&
        [send $app {.status_row.progress_bar cget -value}] >= 20}
}
picture $app [file join $out status_downloading.png]
send $app {.status_row.btn_stop invoke}
wait_for "the stopped verdict" {
  string match "Download stopped*" [send $app {.status_lbl cget -text}]
}
picture $app [file join $out status_stopped.png]
send -async $app {destroy .}
exit 0
TCL
mkdir -p "$out"
timeout 120 wish "$home/drive.tcl" "$pid" "$address" "$out" "$top/tests/support"
status=0
wait "$pid" || status=$?
pid=
if ((status != 0)); then
  echo "screenshot_stop.sh: the program ended with status $status" >&2
  exit 1
fi
