#!/usr/bin/env bash
# Installs, when missing, the Debian packages the program needs to build and
# run ("setup.sh program", for run.sh), or those and everything the tests,
# the benchmark, fuzzing and packaging need as well ("setup.sh", the default). Safe to run again: it only calls apt when something is missing.
# Run as a normal user, it asks sudo for the install step alone, after saying
# what it is about to install; run as root (CI, a container), it installs
# directly.
set -euo pipefail

# What building and running the program needs: all that run.sh asks for.
program_packages=(
  # build
  g++ cmake make pkg-config tcl8.6-dev tk8.6-dev libx11-dev libxrandr-dev libxi-dev libutf8proc-dev libxft-dev
  libfontconfig-dev libsystemd-dev
  # ATK and its AT-SPI bridge: headers to build, the libraries loaded only
  # while a screen reader runs
  libatk1.0-dev libatk-bridge2.0-dev libatk1.0-0 libatk-bridge2.0-0
  # run (tkdnd: links dropped onto the window)
  tk8.6 tkdnd yt-dlp ffmpeg
  # an emoji font, so emoji in titles draw in colour
  fonts-noto-color-emoji
)

# What only the tests, the benchmark, fuzzing and packaging need.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev python3
  # locale sources, so a test can make a non-UTF-8 locale with localedef
  locales
  # a display, window tools, a second Tk interpreter to drive the window,
  # a drag source speaking XDND, a session bus for desktop notices
  xvfb xauth x11-utils xdotool imagemagick python3-xlib dbus-daemon
  # monitors and window managers the window is fitted under
  x11-xserver-utils metacity openbox
  # an accessibility bus, a screen reader's view of the window, the screen
  # reader itself
  at-spi2-core python3-pyatspi orca
  # desktops the window is tried under: Cinnamon on Xvfb; sway headless with
  # XWayland, a virtual pointer of the tests' own (libwayland-dev) and a
  # GTK 3 program that drags over Wayland
  cinnamon sway xwayland libwayland-dev python3-gi gir1.2-gtk-3.0
  # fuzzing and sanitizers
  clang libclang-rt-14-dev
  # packaging checks
  dpkg-dev fakeroot lintian desktop-file-utils
)

case ${1:-all} in
  program) packages=("${program_packages[@]}") ;;
  all) packages=("${program_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: setup.sh [program|all]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  as_root=()
  if ((EUID != 0)); then
    as_root=(sudo)
    echo "Installing with sudo: ${missing[*]}"
  else
    echo "Installing: ${missing[*]}"
  fi
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
