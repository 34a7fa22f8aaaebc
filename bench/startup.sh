#!/usr/bin/env bash
# Prints Orvane's cold-start time and peak memory beside those of a bare one-view WebKitGTK
# program that this script builds. Uses the test build (its page writes console lines, which
# mark the page as loaded). Runs under its own Xvfb when no display is set.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset test >/dev/null
cmake --build --preset test --target orvane >/dev/null
mkdir -p build-test/bench
cc -O2 -o build-test/bench/bare_webview bench/startup/bare_webview.c $(pkg-config --cflags --libs webkit2gtk-4.1)
run() { python3 bench/startup/startup.py build-test/native/src/app/orvane build-test/bench/bare_webview; }
if [ -n "${DISPLAY:-}" ]; then run; else export -f run; xvfb-run -a -s "-screen 0 1280x1024x24" bash -c run; fi
