#!/usr/bin/env bash
# screenshot.sh [BUILD_DIR] [OUTPUT.png]
# Builds the program (into build/release unless told otherwise), starts it on a
# private Xvfb display with a throw-away home folder, types an example address
# into its address field and saves a picture of the window (docs/window.png
# unless told otherwise). The address is only typed, never fetched.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$(realpath -m "${1:-$top/build/release}")
out=$(realpath -m "${2:-$top/docs/window.png}")
remote=$top/tests/package/tk_remote.tcl
address=${BRELQUIN_SCREENSHOT_ADDRESS:-https://video.example.org/watch?v=brelquin}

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
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT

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

inner=$(timeout 30 wish "$remote" "$pid" window) || {
  echo "screenshot.sh: the program showed no window" >&2
  exit 1
}
# The window the window manager sees holds the menu bar too.
toplevel=$(xwininfo -id "$inner" -children | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
timeout 30 wish "$remote" "$pid" fill "$address" ||
  echo "screenshot.sh: no address typed in; taking the window as it is" >&2
sleep 0.5 # let Tk redraw before the picture is taken

mkdir -p "$(dirname "$out")"
import -window "${toplevel:-$inner}" "png:$out"

timeout 30 wish "$remote" "$pid" close
status=0
wait "$pid" || status=$?
pid=
if ((status != 0)); then
  echo "screenshot.sh: the program ended with status $status" >&2
  exit 1
fi
echo "$out"
