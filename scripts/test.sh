#!/usr/bin/env bash
# test.sh [--sanitizers]
# Set up, build once into build/test (the test preset) and run every test
# there (unit, window tests under Xvfb, end to end with the real yt-dlp, fuzz
# corpus replay, package, benchmark smoke run). The tests run away from the caller's desktop and fail
# the run if they reach it (scripts/run_ctest.sh). The closing note says how
# long it all took, on the clock and in CPU time.
# --sanitizers: then the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the window tests under ThreadSanitizer
# (scripts/sanitize.sh, two more builds), as CI does on every submission.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
sanitizers=0
case ${1:-} in
  "") ;;
  --sanitizers) sanitizers=1 ;;
  *)
    echo "usage: test.sh [--sanitizers]" >&2
    exit 2
    ;;
esac

started=$SECONDS
# "4 min 12 s" for a number of seconds.
duration() {
  local s=$1
  if ((s >= 60)); then echo "$((s / 60)) min $((s % 60)) s"; else echo "$s s"; fi
}
closing_note() {
  local status=$? stat ticks
  # CPU time of this shell and of every process it waited for (the builds,
  # the tests and what they started), from /proc/self/stat.
  stat=$(</proc/$$/stat)
  read -r _ _ _ _ _ _ _ _ _ _ _ user system child_user child_system _ <<<"${stat##*) }"
  ticks=$(getconf CLK_TCK)
  user=$(((user + child_user) / ticks))
  system=$(((system + child_system) / ticks))
  local verdict="every test passed"
  ((status == 0)) || verdict="FAILED (exit status $status)"
  echo "test.sh: $verdict in $(duration $((SECONDS - started))); CPU time $(duration $((user + system)))" \
    "(user $(duration "$user"), system $(duration "$system"))"
}
trap closing_note EXIT

"$top/scripts/setup.sh"
"$top/scripts/build.sh" test
"$top/scripts/run_ctest.sh" "$top/build/test" --output-on-failure -j"$(nproc)" --timeout 300
if ((sanitizers)); then
  "$top/scripts/sanitize.sh"
fi
