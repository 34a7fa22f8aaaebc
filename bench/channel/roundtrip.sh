#!/usr/bin/env bash
# Round trip of the page call channel in the real application (test build) beside a raw WebKit
# message-with-reply program, in one run with batches interleaved (see roundtrip.mjs): prints per
# call medians, ranges and ratios to the raw figure. Runs under its own test services (X server,
# window manager, session bus, recording notification service) unless DISPLAY and
# DBUS_SESSION_BUS_ADDRESS are set. ROUNDS and CALLS change the run.
#   bench/channel/roundtrip.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/install-deps.sh
export ORVANE_BUILD_DIR=build-test
cmake --preset test >/dev/null
cmake --build --preset test -j 3 --target orvane raw_reply notify-recorder >/dev/null

if [ -z "${DISPLAY:-}" ] || [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  state=$(mktemp -d /tmp/orvane-roundtrip-XXXXXX)
  trap 'bash scripts/test-services.sh stop "$state"; rm -rf "$state"' EXIT
  services=$(bash scripts/test-services.sh start "$state")
  eval "$services"
fi
ORVANE_BUILD_DIR_ABS="$PWD/build-test" node bench/channel/roundtrip.mjs
