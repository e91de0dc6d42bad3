#!/usr/bin/env bash
# private_session.sh COMMAND [ARGUMENTS...]
# Runs a test that is a program or script of its own (not a GoogleTest
# program) as test_main.cpp starts those: away from the desktop session of
# whoever runs the tests. No session bus (notices go nowhere), none of the
# caller's display variables, and as DISPLAY the display the test command
# handed over (BRELQUIN_TEST_DISPLAY, from scripts/run_ctest.sh) or, run by
# hand, an Xvfb of its own for this one test. Exits with COMMAND's status.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/start_server.bash"

unset DISPLAY WAYLAND_DISPLAY XDG_RUNTIME_DIR
export XAUTHORITY=/dev/null
# A file that is no socket: sd-bus gives up at once (the same as
# NO_SESSION_BUS in desktop_isolation.h).
export DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null

if [[ -n ${BRELQUIN_TEST_DISPLAY:-} ]]; then
  DISPLAY=$BRELQUIN_TEST_DISPLAY exec "$@"
fi

work=$(mktemp -d) || exit 1
server=
trap 'stop_servers $server; rm -rf "$work"' EXIT
start_server "$work/display" Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp || exit 1
server=$SERVER_PID
DISPLAY=:$SERVER_LINE "$@"
