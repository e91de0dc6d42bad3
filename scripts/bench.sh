#!/usr/bin/env bash
# bench.sh [SUITE OPTIONS...]
# The performance benchmark: set up, a Release build in build/release (the
# release preset), then the whole suite on a private Xvfb display (the
# program and its plain Tcl/Tk floor, run by run in turn, medians of 5 runs).
# Prints one table; pictures, raw figures and the table are left in
# build/release/bench-results/.
# Options go to `brelquin_bench suite` (e.g. --reps 7, --smoke, --only hls).
# The downloads (yt-dlp through the window against yt-dlp alone into a pipe)
# use a loopback HLS site and MP4 made on the spot. To compare with an
# earlier commit side by side, build it with this version's bench/ copied
# in (git archive OLD | tar -x -C /tmp/old; cp -r bench /tmp/old/; cmake -S
# /tmp/old -B /tmp/old/build-bench -DCMAKE_BUILD_TYPE=Release; cmake --build
# /tmp/old/build-bench --target brelquin_bench) and pass
# --before /tmp/old/build-bench. For a 2-core machine: taskset -c 0,1 bash
# scripts/bench.sh.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$top/build/release

"$top/scripts/setup.sh"
"$top/scripts/build.sh" release --target brelquin_bench >/dev/null

before=
for ((i = 1; i < $#; i++)); do
  [[ ${!i} == --before ]] && { j=$((i + 1)); before=$(cd "${!j}" && pwd)/brelquin; }
done

xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$dir/bench/brelquin_bench" suite --out "$dir/bench-results" "$@"

# Start-up and idle memory as the accessibility bus finds the program: with
# no screen reader nothing of it is loaded; with one, ATK and its bridge.
xvfb-run -a -s "-screen 0 1280x1024x24" \
  bash "$top/bench/a11y_startup.sh" "$dir/bench/brelquin_bench" "$dir/brelquin"

# X round trips before the window maps, against the floor's.
xvfb-run -a -s "-screen 0 1280x1024x24" \
  bash "$top/bench/x_round_trips.sh" "$dir/bench/bench_x_waits_preload.so" \
  "$top/bench/window.tcl" "$dir/ytdlp.png" "$dir/brelquin" "$before"
