#!/usr/bin/env bash
# Set up, build and run every test: the normal build first, then the whole
# suite again under AddressSanitizer and UndefinedBehaviorSanitizer. GUI tests
# run on a private Xvfb display started here, so nothing is needed beyond
# what setup.sh installs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
# run.sh may have configured build/ without the tests.
"$top/scripts/build.sh" "$top/build" -DBRELQUIN_TESTS=ON
cd "$top/build"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure -j"$(nproc)" --timeout 300
"$top/scripts/sanitize.sh"
