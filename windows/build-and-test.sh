#!/usr/bin/env bash
# Cross-builds the Windows test programs with mingw-w64 and runs them under wine.
#
# Usage: windows/build-and-test.sh <build-dir> [all|setup|readers|resources]
#   setup      build both test programs and boot the wine prefix (kept in <build-dir>; booted
#              once, later runs reuse it)
#   readers    run the Win32 readers test, then its foreground check under other file names
#   resources  run the executable-resources test
#   all        (default) all of the above
# Wine uses $DISPLAY when it is set; otherwise the script starts its own Xvfb and stops it at the
# end. Exit status 77 (a skip for CTest) when mingw-w64, wine or an X server is missing.
set -euo pipefail

SKIP=77
RUN_LIMIT=120  # seconds for one wine run

root="$(cd "$(dirname "$0")/.." && pwd)"
if [ $# -lt 1 ]; then
  echo "usage: $0 <build-dir> [all|setup|readers|resources]" >&2
  exit 2
fi
mkdir -p "$1"
build="$(cd "$1" && pwd)"
mode="${2:-all}"
bin="$build/bin"

CXX=x86_64-w64-mingw32-g++-posix
WINDRES=x86_64-w64-mingw32-windres

need() {
  if ! command -v "$1" >/dev/null 2>&1; then
    echo "skipped: $1 is not installed (scripts/install-deps.sh installs it)"
    exit "$SKIP"
  fi
}
for tool in "$CXX" "$WINDRES" wine wineboot wineserver; do need "$tool"; done

export WINEPREFIX="$build/wineprefix"
export WINEARCH=win64
# Wine's errors stay on: a run that ends without a word of its own shows why.
export WINEDEBUG=fixme-all
# No Mono or Gecko install prompts; the tests need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine takes Unix file names in the locale's encoding: the foreground check uses non-ASCII names.
export LC_ALL=C.UTF-8

xvfb_pid=""
cleanup() {
  # Let this prefix's wine processes end before the X server they use goes away.
  timeout 30 wineserver -w 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

ensure_display() {
  if [ -n "${DISPLAY:-}" ]; then return; fi
  need Xvfb
  local attempt number
  for attempt in $(seq 1 20); do
    number=$((300 + RANDOM % 600))
    [ -e "/tmp/.X${number}-lock" ] && continue
    Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
      if [ -S "/tmp/.X11-unix/X$number" ]; then
        export DISPLAY=":$number"
        return
      fi
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
  echo "could not start Xvfb" >&2
  exit 1
}

build_programs() {
  mkdir -p "$bin"
  local flags=(-std=c++20 -O2 -DUNICODE -D_UNICODE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
               -Wno-sign-conversion -Werror -static -I "$root")
  "$WINDRES" -I "$root/windows" "$root/windows/orvane.rc" -O coff -o "$build/orvane.res.o"
  "$CXX" "${flags[@]}" "$root/tests/windows/win32_readers_test.cpp" \
    "$root"/native/src/win32/*.cpp "$root/lib/text/utf.cpp" -o "$bin/Win32ReadersTest.EXE" &
  local readers=$!
  "$CXX" "${flags[@]}" "$root/tests/windows/win32_resources_test.cpp" "$build/orvane.res.o" \
    -o "$bin/OrvaneResourcesTest.exe" -lversion -lwindowscodecs -lole32 -lshell32 -luuid &
  local resources=$!
  local status=0
  wait "$readers" || status=1
  wait "$resources" || status=1
  return "$status"
}

boot_prefix() {
  local marker="$WINEPREFIX/.orvane-booted"
  [ -f "$marker" ] && return
  rm -rf "$WINEPREFIX"
  echo "booting the wine prefix (once per build folder)"
  timeout 300 wineboot -i
  # The prefix's registry is written when the server ends.
  timeout 60 wineserver -w
  touch "$marker"
}

ensure_setup() {
  if [ ! -f "$bin/Win32ReadersTest.EXE" ] || [ ! -f "$bin/OrvaneResourcesTest.exe" ]; then
    build_programs
  fi
  boot_prefix
}

run_wine() {
  echo "== $*"
  local status=0
  timeout "$RUN_LIMIT" wine "$@" || status=$?
  echo "== exit status $status at $(date +%T.%3N)"
  return "$status"
}

run_readers() {
  local status=0
  (cd "$bin" && run_wine ./Win32ReadersTest.EXE) || status=1

  # The foreground check again under other executable names.
  local vendor="$WINEPREFIX/drive_c/Program Files/Vendor"
  mkdir -p "$vendor" "$bin/names"
  cp "$bin/Win32ReadersTest.EXE" "$vendor/Tool.EXE"
  run_wine 'C:\Program Files\Vendor\Tool.EXE' foreground || status=1
  local name
  for name in "鹊金Tool.EXE" "ΣΊΣΥΦΟΣ.EXE" "ΟΔΟΣ ÉTÉ.EXE"; do
    cp "$bin/Win32ReadersTest.EXE" "$bin/names/$name"
    run_wine "$bin/names/$name" foreground || status=1
  done
  return "$status"
}

run_resources() {
  # Z: is the prefix's drive for the Unix root.
  local icon="$root/config/icons/icon.png"
  run_wine "$bin/OrvaneResourcesTest.exe" "Z:${icon//\//\\}"
}

case "$mode" in
  setup)
    ensure_display
    build_programs
    boot_prefix
    ;;
  readers)
    ensure_display
    ensure_setup
    run_readers
    ;;
  resources)
    ensure_display
    ensure_setup
    run_resources
    ;;
  all)
    ensure_display
    build_programs
    boot_prefix
    status=0
    run_readers || status=1
    run_resources || status=1
    exit "$status"
    ;;
  *)
    echo "unknown mode: $mode" >&2
    exit 2
    ;;
esac
