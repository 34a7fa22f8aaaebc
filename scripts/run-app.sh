#!/usr/bin/env bash
# Installs what is missing, builds Orvane and runs it. Without a display (no DISPLAY set) it runs
# under a virtual X server (xvfb-run -a).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target orvane

app=build/native/src/app/orvane
if [ -n "${DISPLAY:-}" ]; then
  exec "$app"
else
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$app"
fi
