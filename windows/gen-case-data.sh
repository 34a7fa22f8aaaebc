#!/usr/bin/env bash
# Regenerates native/src/win32/unicode_case_data.inc from the ICU installed on this machine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O2 -Wall -Wextra -Werror "$root/windows/gen_case_data.cpp" -o "$work/gen_case_data" \
  $(pkg-config --cflags --libs icu-uc)
"$work/gen_case_data" > "$work/unicode_case_data.inc"
mv "$work/unicode_case_data.inc" "$root/native/src/win32/unicode_case_data.inc"
echo "wrote native/src/win32/unicode_case_data.inc"
