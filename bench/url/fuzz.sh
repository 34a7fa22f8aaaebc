#!/usr/bin/env bash
# Fuzzes the URL parser with libFuzzer (AddressSanitizer and UBSan on).
# Usage: bench/url/fuzz.sh [seconds]   (default 600). Crashing inputs land in /tmp/orvane-url-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/../.."

SECONDS_TO_RUN="${1:-600}"
WORK=/tmp/orvane-url-fuzz
CORPUS="$WORK/corpus"
DATA=../shared/testdata/url/urltestdata.json

bash scripts/install-deps.sh clang-14 libclang-rt-14-dev

mkdir -p "$CORPUS"
clang++-14 -std=c++20 -O1 -g -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I. bench/url/fuzz_url.cpp lib/url/*.cpp lib/text/*.cpp -licuuc -o "$WORK/fuzz_url"

# Seed the corpus with the conformance inputs the first time.
if [ -z "$(ls -A "$CORPUS")" ] && [ -f "$DATA" ] && command -v python3 >/dev/null; then
  python3 - "$DATA" "$CORPUS" <<'PY'
import json, sys, pathlib
cases = [c for c in json.load(open(sys.argv[1], encoding="utf-8")) if isinstance(c, dict)]
for i, case in enumerate(cases):
    pathlib.Path(sys.argv[2], f"seed-{i:04d}").write_bytes(case["input"].encode("utf-8", "surrogatepass"))
PY
fi

"$WORK/fuzz_url" -max_total_time="$SECONDS_TO_RUN" -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$WORK/" "$CORPUS"
