#!/usr/bin/env bash
# Round trip of the page call channel: 1000 sequential calls of plugin:webview|get_all_webviews
# from a local page of the shell test host, each timed in the page with performance.now().
# Prints the median and p99 in milliseconds, of single calls (at the page clock's coarse step) and
# per call in groups of ten, and the mean over all calls. Runs under its own test services
# (scripts/test-services.sh) when DISPLAY / DBUS_SESSION_BUS_ADDRESS are unset.
#   bench/channel/roundtrip.sh        (after: cmake --preset test && cmake --build --preset test)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${ORVANE_BUILD_DIR:-build-test}
host_bin="$build/tests/e2e/shell-host/orvane-shell-host"
if [ ! -x "$host_bin" ]; then
  echo "no $host_bin: build the test configuration first (cmake --preset test && cmake --build --preset test)" >&2
  exit 1
fi

work=$(mktemp -d /tmp/orvane-channel-bench-XXXXXX)
host_pid=""
cleanup() {
  if [ -n "$host_pid" ]; then kill "$host_pid" 2>/dev/null || true; fi
  if [ -f "$work/services/xvfb.pid" ]; then bash scripts/test-services.sh stop "$work/services"; fi
  rm -rf "$work"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ] || [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  services=$(ORVANE_BUILD_DIR="$build" bash scripts/test-services.sh start "$work/services")
  eval "$services"
fi

# A profile of its own, so that the run leaves nothing behind.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
  XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime" NO_AT_BRIDGE=1
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

"$host_bin" bench/channel/page roundtrip.html >"$work/out" 2>&1 &
host_pid=$!
deadline=$((SECONDS + 120))
until grep -q 'CONSOLE LOG ROUNDTRIP' "$work/out"; do
  if [ "$SECONDS" -ge "$deadline" ]; then cat "$work/out" >&2; exit 1; fi
  sleep 0.1
done
line=$(grep -m1 -o 'ROUNDTRIP .*' "$work/out")
case "$line" in
  "ROUNDTRIP failed"*) echo "$line" >&2; exit 1 ;;
esac
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$line"; }
echo "page call round trip: $(field calls) sequential calls of plugin:webview|get_all_webviews"
echo "  each call (page clock step $(field clock_step_ms) ms): median $(field single_median_ms) ms," \
  "p99 $(field single_p99_ms) ms, slowest $(field single_max_ms) ms"
echo "  per call in groups of 10: median $(field group_median_ms) ms, p99 $(field group_p99_ms) ms;" \
  "over all calls: mean $(field mean_ms) ms"
