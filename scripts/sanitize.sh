#!/usr/bin/env bash
# Runs the tests under the sanitizers, away from the caller's desktop
# (scripts/run_ctest.sh):
#  - build/asan (the asan preset): everything with AddressSanitizer (leaks
#    included) and UndefinedBehaviorSanitizer, the whole test suite;
#  - build/tsan (the tsan preset): everything with ThreadSanitizer, the GUI
#    tests (where job threads hand their output to the UI thread).
# Any report fails the run. Leaks inside Tcl/Tk, Xlib and the font libraries
# are suppressed by tests/sanitizer/lsan.supp; ours are not.
# Usage: scripts/sanitize.sh [ctest arguments for both runs, e.g. -R Job]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"

# Sanitized code runs a few times slower: a longer timeout than test.sh, and
# the load tests check completeness and order but not their latency bound.
# The package and benchmark tests add nothing here and are left to test.sh.
export BRELQUIN_SANITIZED=1
run_ctest() { # build_dir ctest_arguments...
  local dir=$1
  shift
  "$top/scripts/run_ctest.sh" "$dir" --output-on-failure -j"$(nproc)" --timeout 900 \
    -LE "package|bench" "$@"
}

failed=0

echo "== AddressSanitizer + UndefinedBehaviorSanitizer (build/asan)"
"$top/scripts/build.sh" asan
(
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export LSAN_OPTIONS=suppressions=$top/tests/sanitizer/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  run_ctest "$top/build/asan" "$@"
) || failed=1

echo "== ThreadSanitizer (build/tsan)"
"$top/scripts/build.sh" tsan
(
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
  run_ctest "$top/build/tsan" -L gui "$@"
) || failed=1

exit "$failed"
