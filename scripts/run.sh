#!/usr/bin/env bash
# Set up, build and start the program, as the user who runs this script.
# Run it as yourself, not through sudo: the set-up asks for sudo by itself,
# only to install packages that are missing.
set -euo pipefail
if ((EUID == 0)) && [[ -n ${SUDO_USER:-} ]]; then
  cat >&2 <<'MESSAGE'
run.sh was started through sudo: the window would run as root and save your
downloads into root's Desktop, and the build folder would become root's.
Run it as yourself, without sudo:

    bash scripts/run.sh

It asks for sudo by itself, only to install missing packages.
MESSAGE
  exit 1
fi
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" program
# The program alone (the release preset, in build/release): no test,
# benchmark or fuzz target, so the window opens as soon as it is built.
"$top/scripts/build.sh" release --target brelquin brelquin_build_icon
exec "$top/build/release/brelquin"
