#!/usr/bin/env bash
# Installs everything Orvane needs to build, run and test on Debian 12.
# Idempotent: when every package is present it only checks and returns. Package names given as
# arguments are installed too (tools that only one script needs, such as the fuzzer's compiler).
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libgtk-3-dev libwebkit2gtk-4.1-dev
  nlohmann-json3-dev libbrotli-dev libicu-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libx11-dev libx11-xcb-dev libxcb1-dev libxcb-xfixes0-dev libxcb-res0-dev
  xvfb xauth xdotool xclip x11-utils openbox dbus dbus-x11 imagemagick
  fonts-wqy-microhei python3 chromium
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64
  "$@"
)
# Node.js may come from outside Debian (it does on these machines); take Debian's only when absent.
command -v node >/dev/null 2>&1 || PACKAGES+=(nodejs)
command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Page tools (esbuild bundles the page; playwright-core drives Chromium in page tests).
if [ -f package-lock.json ]; then
  if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund --loglevel=error
  fi
fi
