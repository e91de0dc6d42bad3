#!/usr/bin/env bash
# Builds the Debian package: set up, the package preset's build in
# build/package (Release, no tests, Debian's hardening flags), then
# `cpack -G DEB`. Prints the path of the .deb on the last line.
# Install it with: sudo apt install ./build/package/brelquin_<version>_amd64.deb
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$top/build/package

"$top/scripts/setup.sh"
"$top/scripts/build.sh" package

# A stale package from an older version must not be taken for the new one.
rm -f "$dir"/brelquin_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
debs=("$dir"/brelquin_*.deb)
[ -f "${debs[0]}" ] || { echo "package.sh: cpack made no .deb in $dir" >&2; exit 1; }
echo "${debs[0]}"
