#!/usr/bin/env bash
# Builds the Debian package: set up, a Release build in build-release/ (or the
# folder given as $1) with the tests off and Debian's hardening flags, then
# `cpack -G DEB`. Prints the path of the .deb on the last line.
# Install it with: sudo apt install ./build-release/brelquin_<version>_amd64.deb
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$top/build-release}

"$top/scripts/setup.sh"

# The flags Debian builds its own packages with (stack protector, fortified
# libc calls, read-only relocations bound at start-up).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cflags="$(dpkg-buildflags --get CFLAGS) $cppflags"
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $cppflags"
ldflags=$(dpkg-buildflags --get LDFLAGS)

cmake -S "$top" -B "$dir" \
  -DCMAKE_BUILD_TYPE=Release -DBRELQUIN_TESTS=OFF \
  -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$dir" -j"$(nproc)"

# A stale package from an older version must not be taken for the new one.
rm -f "$dir"/brelquin_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
debs=("$dir"/brelquin_*.deb)
[ -f "${debs[0]}" ] || { echo "package.sh: cpack made no .deb in $dir" >&2; exit 1; }
echo "${debs[0]}"
