#!/usr/bin/env bash
# build.sh PRESET [BUILD ARGUMENTS...]
#   Configures and builds one build kind of CMakePresets.json (release, test,
#   asan, tsan, fuzz, package) into build/PRESET; further arguments go to
#   cmake's build step (e.g. --target brelquin).
# build.sh [BUILD_DIR] [CONFIGURE ARGUMENTS...] [-- BUILD ARGUMENTS...]
#   Configures and builds into BUILD_DIR (build/ unless told otherwise) with
#   the arguments given up to a "--" going to cmake's configure step.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [[ -n ${1:-} && $1 != */* ]] && grep -q "\"name\": \"$1\"" "$top/CMakePresets.json"; then
  preset=$1
  shift
  cmake -S "$top" --preset "$preset" >/dev/null
  cd "$top"
  cmake --build --preset "$preset" -j"$(nproc)" "$@"
  exit
fi
dir=${1:-$top/build}
shift || true
configure=()
while (($#)) && [[ $1 != -- ]]; do
  configure+=("$1")
  shift
done
shift || true
cmake -S "$top" -B "$dir" "${configure[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)" "$@"
