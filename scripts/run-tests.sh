#!/usr/bin/env bash
# Installs what is missing, builds the test configuration and runs every test, with the
# services the tests need (X server, window manager, session bus, notification recorder, HTTP
# server) started for the run and stopped afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

export ORVANE_BUILD_DIR=build-test
cmake --preset test >/dev/null
cmake --build --preset test -j "$(nproc)"

state=$(mktemp -d /tmp/orvane-test-XXXXXX)
cleanup() { bash scripts/test-services.sh stop "$state" || true; }
trap cleanup EXIT
services=$(bash scripts/test-services.sh start "$state") || { echo "the test services did not start" >&2; exit 1; }
eval "$services"

# Each test gets its own HOME and XDG folders from its fixture; these keep stray writes out of
# the real home folder.
export HOME="$state/home" XDG_CONFIG_HOME="$state/home/.config" XDG_DATA_HOME="$state/home/.local/share" \
  XDG_CACHE_HOME="$state/home/.cache"
mkdir -p "$HOME"

ctest --preset test -j "$(nproc)" --timeout 600 "$@"
