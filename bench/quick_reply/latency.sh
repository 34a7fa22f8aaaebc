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
source bench/lib.sh
bench_build orvane qj_standin notify-recorder
bench_services bench DISPLAY ORVANE_TEST_HTTP
ORVANE_BUILD_DIR_ABS="$PWD/build-test" node bench/quick_reply/latency.mjs
