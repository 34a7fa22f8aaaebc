#!/usr/bin/env bash
# Round trip of the page call channel in the real application (test build) beside a raw WebKit
# message-with-reply program, in one run with batches interleaved (see roundtrip.mjs): prints per
# call medians, ranges and ratios to the raw figure. Runs under its own test services (X server,
# window manager, session bus, recording notification service) unless DISPLAY and
# DBUS_SESSION_BUS_ADDRESS are set. ROUNDS and CALLS change the run.
#   bench/channel/roundtrip.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/lib.sh
bench_build orvane raw_reply notify-recorder
bench_services roundtrip DISPLAY DBUS_SESSION_BUS_ADDRESS
ORVANE_BUILD_DIR_ABS="$PWD/build-test" node bench/channel/roundtrip.mjs
