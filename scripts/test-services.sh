#!/usr/bin/env bash
# Starts the services that the tests need and prints shell assignments for them:
#   eval "$(scripts/test-services.sh start STATE_DIR)"   ...   scripts/test-services.sh stop STATE_DIR
# Services: Xvfb (own display), openbox (focus and _NET_ACTIVE_WINDOW), a private D-Bus session
# bus, the recording notification service, and an HTTP server for the tab pages of the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

action=${1:?start or stop}
state=${2:?state folder}

wait_for() {  # wait_for SECONDS COMMAND...
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    if [ "$SECONDS" -ge "$deadline" ]; then echo "timed out waiting for: $*" >&2; return 1; fi
    sleep 0.1
  done
}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

case "$action" in
start)
  rm -rf "$state"; mkdir -p "$state/runtime"; chmod 700 "$state/runtime"
  # The X server takes the first free display itself and writes its number once it accepts
  # connections: two runs that start at once on one machine never share a display.
  exec {display_fd}>"$state/display"
  Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp >"$state/xvfb.log" 2>&1 &
  echo $! >"$state/xvfb.pid"
  exec {display_fd}>&-
  wait_for 20 grep -q '[0-9]' "$state/display"
  display=$(head -n 1 "$state/display")
  export DISPLAY=":$display"
  wait_for 20 xdpyinfo
  dbus-daemon --session --fork --print-address=1 --print-pid=1 </dev/null >"$state/dbus.out"
  bus=$(sed -n 1p "$state/dbus.out"); sed -n 2p "$state/dbus.out" >"$state/dbus.pid"
  export DBUS_SESSION_BUS_ADDRESS="$bus"
  openbox --sm-disable >"$state/openbox.log" 2>&1 &
  echo $! >"$state/openbox.pid"
  wait_for 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
  recorder="$ROOT/${ORVANE_BUILD_DIR:-build-test}/tools/notify-recorder/notify-recorder"
  : >"$state/notifications.jsonl"
  if [ -x "$recorder" ]; then
    "$recorder" "$state/notifications.jsonl" >"$state/recorder.out" 2>&1 &
    echo $! >"$state/recorder.pid"
    wait_for 20 grep -q ready "$state/recorder.out"
  fi
  port=$(free_port)
  python3 -m http.server "$port" --bind 127.0.0.1 --directory "$ROOT/tests/e2e/pages" >"$state/http.log" 2>&1 &
  echo $! >"$state/http.pid"
  wait_for 20 python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')"
  cat <<EOF
export DISPLAY=':$display'
export DBUS_SESSION_BUS_ADDRESS='$bus'
export XDG_RUNTIME_DIR='$state/runtime'
export NO_AT_BRIDGE=1
export ORVANE_TEST_HTTP='http://127.0.0.1:$port'
export ORVANE_NOTIFY_LOG='$state/notifications.jsonl'
EOF
  ;;
stop)
  for name in http recorder openbox xvfb; do
    if [ -f "$state/$name.pid" ]; then kill "$(cat "$state/$name.pid")" 2>/dev/null || true; fi
  done
  if [ -f "$state/dbus.pid" ]; then kill "$(cat "$state/dbus.pid")" 2>/dev/null || true; fi
  # A web process sandbox can leave this behind; its presence fools GLib programs into Flatpak mode.
  if [ -f /.flatpak-info ] && [ ! -s /.flatpak-info ]; then rm -f /.flatpak-info; fi
  ;;
esac
