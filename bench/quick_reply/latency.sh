#!/usr/bin/env bash
# Prints the quick-reply bridge's copy-to-insert latency (p50, p90, p99 over COPIES copies made
# by the qj.exe stand-in) and the application's idle CPU per process with TABS tabs open, side by
# side for a notification service that answers and one that never answers (see latency.mjs).
# Uses the test build (its pages' console lines mark the insertions). Runs under its own test
# services (Xvfb, openbox, HTTP server) unless it is started inside them (DISPLAY and
# ORVANE_TEST_HTTP set); the application gets a session bus of the benchmark's own.
# COPIES, BLOCK, IDLE_S and TABS change the run.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/install-deps.sh
export ORVANE_BUILD_DIR=build-test
cmake --preset test >/dev/null
cmake --build --preset test -j 3 --target orvane qj_standin notify-recorder >/dev/null

if [ -z "${DISPLAY:-}" ] || [ -z "${ORVANE_TEST_HTTP:-}" ]; then
  state=$(mktemp -d /tmp/orvane-bench-XXXXXX)
  trap 'bash scripts/test-services.sh stop "$state"; rm -rf "$state"' EXIT
  services=$(bash scripts/test-services.sh start "$state")
  eval "$services"
fi
ORVANE_BUILD_DIR_ABS="$PWD/build-test" node bench/quick_reply/latency.mjs
