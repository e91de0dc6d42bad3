#!/usr/bin/env bash
# run_ctest.sh BUILD_DIR [CTEST ARGUMENTS...]
# Runs CTest in BUILD_DIR (built with the tests) away from the desktop of
# whoever runs it, and checks that the tests kept away from it:
#  - the window tests share an Xvfb display started here, handed over in
#    BRELQUIN_TEST_DISPLAY (those that need a screen of their own start one);
#  - in place of the caller's desktop, DISPLAY is a second Xvfb on which every
#    new window is recorded, DBUS_SESSION_BUS_ADDRESS a private session bus
#    whose notification service records every notice, XAUTHORITY /dev/null
#    (no cookie), and XDG_RUNTIME_DIR and WAYLAND_DISPLAY are gone.
# Every test process leaves that session before it starts (test_main.cpp,
# tests/support/private_session.sh), so the run fails when a window or a
# notice turned up there, even when every test passed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: run_ctest.sh BUILD_DIR [CTEST ARGUMENTS...]}" && pwd)
shift
source "$top/tests/support/start_server.bash"

unset DISPLAY WAYLAND_DISPLAY XDG_RUNTIME_DIR
export XAUTHORITY=/dev/null
work=$(mktemp -d)
servers=()
finish() {
  stop_servers "${servers[@]}"
  rm -rf "$work"
}
trap finish EXIT
xvfb=(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp)

start_server "$work/test-display" "${xvfb[@]}"
servers+=("$SERVER_PID")
test_display=:$SERVER_LINE

start_server "$work/decoy-display" "${xvfb[@]}"
servers+=("$SERVER_PID")
decoy_display=:$SERVER_LINE
start_server "$work/watcher" /usr/bin/python3 "$top/tests/support/window_watch.py" "$decoy_display" \
  "$work/windows"
watcher=$SERVER_PID
servers+=("$watcher")

start_server "$work/bus" dbus-daemon --session --nofork --nosyslog --print-address=1
servers+=("$SERVER_PID")
decoy_bus=$SERVER_LINE
start_server "$work/recorder" "$build/tests/notice_recorder" "$decoy_bus" "$work/notices"
recorder=$SERVER_PID
servers+=("$recorder")

status=0
(
  cd "$build"
  DISPLAY=$decoy_display DBUS_SESSION_BUS_ADDRESS=$decoy_bus \
    BRELQUIN_TEST_DISPLAY=$test_display ctest "$@"
) || status=$?

# Both must have watched the whole run. The recorder writes what it got
# when it is ended.
for name in recorder watcher; do
  if ! kill -0 "${!name}" 2>/dev/null; then
    echo "run_ctest.sh: the $name ended during the run:" >&2
    cat "$work/$name.log" >&2
    status=1
  fi
done
stop_servers "$recorder"
if [[ -s $work/notices ]]; then
  echo "run_ctest.sh: the tests sent $(wc -l <"$work/notices") desktop notice(s) to the" \
    "session bus they were started with (the caller's desktop would have shown them):" >&2
  sed 's/^/  /' "$work/notices" >&2
  status=1
fi
if [[ -s $work/windows ]]; then
  echo "run_ctest.sh: the tests opened $(wc -l <"$work/windows") window(s) on the display" \
    "they were started with (the caller's desktop):" >&2
  sed 's/^/  /' "$work/windows" >&2
  status=1
fi
exit "$status"
