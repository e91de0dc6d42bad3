#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as $1). Further
# arguments go to cmake's configure step, up to a "--"; those after it go to
# its build step (e.g. -- --target brelquin).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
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
