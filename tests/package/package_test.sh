#!/usr/bin/env bash
# package_test.sh BUILD_DIR
# Builds the Debian package from BUILD_DIR's configuration (the tree must be
# built), then checks it the way a user's system would see it: lintian, the
# file list, the menu entry, the control fields, and the installed program
# starting with the installed icon. Needs an X display (ctest runs it through
# tests/support/private_session.sh).
set -uo pipefail

build=${1:?usage: package_test.sh BUILD_DIR}
build=$(cd "$build" && pwd) || exit 1
here=$(cd "$(dirname "$0")" && pwd)
icon_sizes=(16 22 24 32 48 64 128 256)

failures=0
passes=0
pass() { passes=$((passes + 1)); echo "ok - $*"; }
fail() { failures=$((failures + 1)); echo "FAIL - $*"; }
check() { # description command...
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
finish() {
  echo "$passes passed, $failures failed"
  ((failures == 0))
  exit $?
}
die() { fail "$*"; finish; }

for tool in cpack dpkg-deb lintian desktop-file-validate unshare wish xprop xwininfo od; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/setup.sh installs it)"
done
[ -n "${DISPLAY:-}" ] || die "no X display: run it through tests/support/private_session.sh"

tmp=$(mktemp -d) || exit 1
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# --- Build the package.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; die "cpack failed"; }
debs=("$tmp"/out/*.deb)
((${#debs[@]} == 1)) && [ -f "${debs[0]}" ] || die "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
check "file name is brelquin_${version}_${arch}.deb" \
  test "$(basename "$deb")" = "brelquin_${version}_${arch}.deb"

# --- Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
has() { # text word: word is one of the comma-separated relations in text
  grep -Eq "(^|, *)$2( \(|,|$)" <<<"$1"
}
check "Package is brelquin" test "$(field Package)" = brelquin
check "Version is $version" test "$(field Version)" = "$version"
check "Section is video" test "$(field Section)" = video
check "Maintainer is set" test -n "$(field Maintainer)"
depends=$(field Depends)
recommends=$(field Recommends)
for lib in libtcl8.6 libtk8.6; do
  check "Depends names $lib ($depends)" has "$depends" "$lib"
done
for tool in yt-dlp ffmpeg tkdnd libatk1.0-0 libatk-bridge2.0-0; do
  check "Recommends names $tool ($recommends)" has "$recommends" "$tool"
done

# No maintainer scripts or conffiles: removing the package removes every file
# it brought and nothing is left behind.
dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||; /^$/d' | sort >"$tmp/control-members"
check "control archive holds only control and md5sums" \
  diff <(printf '%s\n' control md5sums) "$tmp/control-members"

# --- lintian: errors fail the test, the rest is shown.
lintian --fail-on none "$deb" >"$tmp/lintian.log" 2>&1
sed 's/^/  lintian: /' "$tmp/lintian.log"
check "lintian reports no error" bash -c '! grep -q "^E: " "$1"' _ "$tmp/lintian.log"

# --- Files.
root=$tmp/root
dpkg-deb -x "$deb" "$root" || die "dpkg-deb -x failed"
{
  echo usr/bin/brelquin
  echo usr/share/applications/brelquin.desktop
  for size in "${icon_sizes[@]}"; do
    echo "usr/share/icons/hicolor/${size}x${size}/apps/ytdlp.png"
  done
  echo usr/share/icons/hicolor/scalable/apps/ytdlp.svg
  echo usr/share/man/man1/brelquin.1.gz
  echo usr/share/doc/brelquin/copyright
  echo usr/share/doc/brelquin/changelog.gz
} | sort >"$tmp/expected-files"
(cd "$root" && find . ! -type d | sed 's|^\./||' | sort) >"$tmp/files"
check "package holds exactly the expected files" diff "$tmp/expected-files" "$tmp/files"
check "the program is executable" test -x "$root/usr/bin/brelquin"

png_size() { # prints "W H" from a PNG's header
  local bytes
  read -ra bytes < <(od -An -tu1 -j16 -N8 "$1") || return 1
  ((${#bytes[@]} == 8)) || return 1
  echo "$(((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3]))" \
    "$(((bytes[4] << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7]))"
}
for size in "${icon_sizes[@]}"; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/ytdlp.png
  check "icon ${size}x${size} is a ${size}x${size} PNG" \
    test "$(png_size "$png" 2>/dev/null)" = "$size $size"
done

# --- Menu entry.
desktop=$root/usr/share/applications/brelquin.desktop
desktop-file-validate "$desktop" >"$tmp/validate.log" 2>&1
status=$?
sed 's/^/  desktop-file-validate: /' "$tmp/validate.log"
check "desktop-file-validate accepts the entry (hints allowed)" \
  bash -c '(($1 == 0)) && ! grep -Eq "(error|warning):" "$2"' _ "$status" "$tmp/validate.log"
entry() { sed -n "s/^$1=//p" "$desktop"; }
check "Type=Application" test "$(entry Type)" = Application
check "Exec=brelquin" test "$(entry Exec)" = brelquin
check "Icon=ytdlp" test "$(entry Icon)" = ytdlp
check "Terminal=false" test "$(entry Terminal)" = false
check "StartupWMClass=Tovaskel" test "$(entry StartupWMClass)" = Tovaskel
for category in AudioVideo Video Network; do
  check "Categories has $category" grep -Eq "^Categories=(.*;)?$category;" "$desktop"
done

# --- The installed program and its icon.
# The program looks for its icon at absolute /usr/share paths. A private mount
# namespace puts the package's hicolor tree there for the program alone, and
# hides /usr/share/pixmaps so the icon can only come from the package. The
# same start with an empty hicolor tree must give no icon: the check can fail.
isolate=(unshare --mount --propagation private)
((EUID == 0)) || isolate=(unshare --user --map-root-user --mount --propagation private)

start_installed() { # hicolor_tree
  mkdir -p "$tmp/home"
  HOME=$tmp/home "${isolate[@]}" sh -c '
    set -e
    if [ ! -d /usr/share/icons/hicolor ]; then
      mount -t tmpfs brelquin-test /usr/share/icons
      mkdir /usr/share/icons/hicolor
    fi
    mount --bind "$1" /usr/share/icons/hicolor
    if [ -d /usr/share/pixmaps ]; then mount -t tmpfs brelquin-test /usr/share/pixmaps; fi
    exec "$2"' sh "$1" "$root/usr/bin/brelquin" &
  program_pid=$!
}

toplevel_of() { # inner window id -> the window the window manager sees
  xwininfo -id "$1" -children | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p'
}

icon_header() { # window -> "width,height" of its first _NET_WM_ICON, or nothing
  xprop -id "$1" -f _NET_WM_ICON 32c '=$0,$1\n' _NET_WM_ICON 2>/dev/null |
    sed -n 's/^_NET_WM_ICON[^=]*=//p'
}

stop_program() { # name
  timeout 20 wish "$here/tk_remote.tcl" "$program_pid" close ||
    fail "$1: could not ask the program to close"
  local waited=0
  while kill -0 "$program_pid" 2>/dev/null && ((waited < 100)); do
    sleep 0.1
    waited=$((waited + 1))
  done
  if kill -0 "$program_pid" 2>/dev/null; then
    fail "$1: the program did not end when its window was closed"
    kill "$program_pid" 2>/dev/null
  fi
  wait "$program_pid"
  local status=$?
  program_pid=
  check "$1: the program exits 0 when its window is closed (got $status)" test "$status" = 0
}

run_with_icons() { # name hicolor_tree expected_icon_header
  local name=$1 inner toplevel
  start_installed "$2"
  inner=$(timeout 30 wish "$here/tk_remote.tcl" "$program_pid" window)
  if [ -z "$inner" ]; then
    fail "$name: the installed program showed no window"
    kill "$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null
    program_pid=
    return
  fi
  toplevel=$(toplevel_of "$inner")
  check "$name: the window is titled Brelquin" \
    grep -q '"Brelquin"' < <(xprop -id "$toplevel" WM_NAME)
  # "tovaskel #2" and so on while other Tk programs of the tests share the display.
  check "$name: the window class is tovaskel, Tovaskel" \
    grep -qE '"tovaskel( #[0-9]+)?", "Tovaskel"' < <(xprop -id "$toplevel" WM_CLASS)
  local got
  got=$(icon_header "$toplevel")
  check "$name: _NET_WM_ICON is '${3:-absent}' (got '${got:-absent}')" test "$got" = "$3"
  stop_program "$name"
}

# As a normal user the mount namespace needs an unprivileged user namespace,
# which hardened systems turn off (sysctl user.max_user_namespaces=0).
if "${isolate[@]}" true 2>/dev/null; then
  mkdir -p "$tmp/no-icons"
  # The installed 256 px icon reaches the window manager as copies of
  # 128, 64 and 32 px, the largest first.
  run_with_icons "installed icon" "$root/usr/share/icons/hicolor" "128,128"
  run_with_icons "no icon installed" "$tmp/no-icons" ""
else
  echo "not checked - the installed program and its icon: no private mount namespace" \
    "here ('${isolate[*]}' is refused; as a normal user it needs unprivileged user" \
    "namespaces, which user.max_user_namespaces=0 turns off)"
fi

finish
