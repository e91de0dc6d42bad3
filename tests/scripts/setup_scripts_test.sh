#!/usr/bin/env bash
# scripts/setup.sh and scripts/run.sh with stand-ins for dpkg-query, apt-get,
# sudo and cmake that record how they were called: as root the packages are
# installed directly, as a normal user through sudo and only when something
# is missing; run.sh started through sudo refuses before doing anything;
# run.sh asks only for the program's packages and builds only the program.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir "$work/bin" "$work/scripts"
# Copies anyone can read: the checkout may sit in a folder only its owner
# may enter (mktemp -d), and one case runs as nobody.
cp "$top/scripts/setup.sh" "$top/scripts/run.sh" "$top/scripts/build.sh" "$work/scripts/"
cp "$top/CMakePresets.json" "$work/"
chmod 755 "$work/scripts" "$work"/scripts/*
chmod 644 "$work/CMakePresets.json"
calls=$work/calls
touch "$calls"
chmod 666 "$calls"

# dpkg-query: every package is installed but those named in $FAKE_MISSING.
cat >"$work/bin/dpkg-query" <<'FAKE'
#!/bin/sh
for package; do :; done  # the last argument
for p in $FAKE_MISSING; do [ "$p" = "$package" ] && exit 1; done
printf 'install ok installed'
FAKE
for tool in apt-get sudo cmake; do
  printf '#!/bin/sh\necho "%s uid=$(id -u) $*" >>"%s"\n' "$tool" "$calls" >"$work/bin/$tool"
done
# sudo goes on to run what it was given, as the stand-in apt-get records it.
printf 'exec "$@"\n' >>"$work/bin/sudo"
chmod 755 "$work"/bin/*

failures=0
check() {  # check NAME EXPECTED ACTUAL
  if [[ $2 == "$3" ]]; then
    echo "ok: $1"
  else
    echo "FAILED: $1"
    echo "  expected: $2"
    echo "  actual:   $3"
    failures=$((failures + 1))
  fi
}

# run_setup USER SCRIPT MISSING [VAR=VALUE...]: runs SCRIPT as root, as
# nobody or as ourselves, with the stand-ins first on PATH; prints its output.
run_setup() {
  local user=$1 script=$2 missing=$3
  shift 3
  : >"$calls"
  local runner=()
  [[ $user == nobody ]] && runner=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
  env PATH="$work/bin:$PATH" FAKE_MISSING="$missing" "$@" "${runner[@]}" \
    bash "$work/scripts/$script" 2>&1 || echo "exit $?"
}

if ((EUID == 0)); then
  out=$(run_setup root setup.sh "")
  check "root, nothing missing: says nothing" "" "$out"
  check "root, nothing missing: no apt" "" "$(cat "$calls")"

  out=$(run_setup root setup.sh "xdotool")
  check "root, one missing: says so" "Installing: xdotool" "$out"
  check "root, one missing: apt directly" \
    "apt-get uid=0 update -qq
apt-get uid=0 install -y -qq --no-install-recommends xdotool" "$(cat "$calls")"

  out=$(run_setup nobody setup.sh "")
  check "user, nothing missing: says nothing" "" "$out"
  check "user, nothing missing: no sudo" "" "$(cat "$calls")"

  nobody=$(id -u nobody)
  out=$(run_setup nobody setup.sh "xdotool lintian")
  check "user, two missing: says so" "Installing with sudo: xdotool lintian" "$out"
  check "user, two missing: apt through sudo" \
    "sudo uid=$nobody env DEBIAN_FRONTEND=noninteractive apt-get update -qq
apt-get uid=$nobody update -qq
sudo uid=$nobody env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xdotool lintian
apt-get uid=$nobody install -y -qq --no-install-recommends xdotool lintian" "$(cat "$calls")"

  out=$(run_setup root run.sh "xdotool" SUDO_USER=someone)
  check "run.sh through sudo: refuses" "1" "$(grep -c 'without sudo' <<<"$out")"
  check "run.sh through sudo: ends with an error" "exit 1" "$(tail -n1 <<<"$out")"
  check "run.sh through sudo: installs nothing" "" "$(cat "$calls")"
else
  out=$(run_setup self setup.sh "xdotool")
  check "user, one missing: apt through sudo" \
    "sudo uid=$EUID env DEBIAN_FRONTEND=noninteractive apt-get update -qq
apt-get uid=$EUID update -qq
sudo uid=$EUID env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xdotool
apt-get uid=$EUID install -y -qq --no-install-recommends xdotool" "$(cat "$calls")"
fi

# run.sh as the user it runs as here: the stand-in cmake builds nothing, and
# the "program" it starts says so.
mkdir -p "$work/build/release"
printf '#!/bin/sh\necho "program started"\n' >"$work/build/release/brelquin"
chmod 755 "$work/build/release/brelquin"
out=$(run_setup self run.sh "xdotool lintian libgtest-dev")
check "run.sh, only test packages missing: installs nothing, starts the program" \
  "program started" "$out"
check "run.sh: configures the release preset (no tests), builds the program alone" \
  "cmake uid=$EUID -S $work --preset release
cmake uid=$EUID --build --preset release -j$(nproc) --target brelquin brelquin_build_icon" \
  "$(cat "$calls")"
check "the release preset builds no test" \
  "1" "$(/usr/bin/python3 -c '
import json, sys
presets = {p["name"]: p for p in json.load(open(sys.argv[1]))["configurePresets"]}
print(int(presets["release"]["cacheVariables"]["BUILD_TESTING"] == "OFF"))' "$work/CMakePresets.json")"
out=$(run_setup self run.sh "xdotool tkdnd")
check "run.sh, a program package missing: installs that one alone" \
  "1" "$(grep -c 'apt-get uid=[0-9]* install -y -qq --no-install-recommends tkdnd$' "$calls")"

exit $((failures > 0))
