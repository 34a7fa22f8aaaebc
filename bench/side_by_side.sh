#!/usr/bin/env bash
# Orvane beside a bare WebKitGTK program and Debian's chromium, same run, rounds interleaved:
# cold start to the first page loaded (fresh profile), memory with a main page and 6 tabs (PSS
# and distinct physical pages, per extra tab), idle CPU per process; then the table of figures.
# Uses the product build (build/). Runs under its own test services (Xvfb, openbox, session bus)
# unless DISPLAY and DBUS_SESSION_BUS_ADDRESS are set. Needs root (page frame numbers).
#   START_ROUNDS (10), MEMORY_ROUNDS (2), IDLE_S (60) change the rounds and the idle seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j 3 --target orvane load_stamp bare_webkit >/dev/null

if [ -z "${DISPLAY:-}" ] || [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  state=$(mktemp -d /tmp/orvane-bench-XXXXXX)
  trap 'bash scripts/test-services.sh stop "$state"; rm -rf "$state"' EXIT
  services=$(ORVANE_BUILD_DIR=build bash scripts/test-services.sh start "$state")
  eval "$services"
fi
ORVANE_BUILD_DIR_ABS="$PWD/build" node bench/side_by_side/side_by_side.mjs
