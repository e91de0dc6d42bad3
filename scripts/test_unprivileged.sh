#!/usr/bin/env bash
# Runs the tests once more as an unprivileged user (nobody), so that a test
# passing only as root fails here. For CI, which runs as root: .ci/run calls
# it after scripts/test.sh. The sources are copied into a fresh folder that
# nobody owns, built there as nobody (one build, no sanitizers) and tested
# away from any desktop (scripts/run_ctest.sh). Leaves nothing behind.
# Usage: scripts/test_unprivileged.sh [ctest arguments, e.g. -R Closing]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if ((EUID != 0)); then
  echo "$0: needs root, to run the tests as nobody; as yourself, run scripts/test.sh" >&2
  exit 2
fi
user=nobody
group=$(id -gn "$user")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/src" "$work/home" "$work/tmp"
# The sources only: no build folders, no git metadata.
tar -C "$top" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$work/src" -xf -
chown -R "$user:$group" "$work"
chmod 755 "$work"

# A clean environment of nobody's own: nothing of root's (its ccache, its
# display, its session bus) leaks in.
as_user() {
  setpriv --reuid="$user" --regid="$group" --clear-groups \
    env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME="$work/home" USER="$user" LOGNAME="$user" TMPDIR="$work/tmp" \
    LANG="${LANG:-C.UTF-8}" "$@"
}

echo "== The tests as $user (unit, gui, e2e, fuzz)"
cd "$work"
as_user bash "$work/src/scripts/build.sh" test
as_user "$work/src/scripts/run_ctest.sh" "$work/src/build/test" \
  --output-on-failure -j"$(nproc)" --timeout 300 -L 'unit|gui|e2e|fuzz' "$@"
