#!/usr/bin/env bash
# Prints the quick-reply bridge's copy-to-insert latency (p50 and p99 over 100 copies made by the
# qj.exe stand-in) and the application's idle CPU with the clipboard monitor running. Uses the
# test build (its pages' console lines mark the insertions). Runs under its own test services
# (Xvfb, openbox, session bus, HTTP server) unless it is started inside them (DISPLAY and
# ORVANE_TEST_HTTP set). COPIES and IDLE_S change the number of copies and the idle seconds.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/install-deps.sh
export ORVANE_BUILD_DIR=build-test
cmake --preset test >/dev/null
cmake --build --preset test --target orvane qj_standin notify-recorder >/dev/null

if [ -z "${DISPLAY:-}" ] || [ -z "${ORVANE_TEST_HTTP:-}" ]; then
  state=$(mktemp -d /tmp/orvane-bench-XXXXXX)
  trap 'bash scripts/test-services.sh stop "$state"; rm -rf "$state"' EXIT
  services=$(bash scripts/test-services.sh start "$state")
  eval "$services"
fi
ORVANE_BUILD_DIR_ABS="$PWD/build-test" node bench/quick_reply/latency.mjs
