#!/usr/bin/env bash
# Builds the libFuzzer targets (all, or those named as arguments) with Clang, with the fuzzer,
# address and undefined-behaviour sanitizers, and runs each for a bounded time,
# OKAPI_FUZZ_SECONDS (default 40) apiece, from its corpus in tests/fuzz/corpus/<target>/. New
# inputs go to build-fuzz/corpus/<target>/, a failing input to build-fuzz/; a finding ends the
# script with a non-zero code.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${OKAPI_FUZZ_SECONDS:-40}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(input_decoder_fuzz editor_fuzz startup_text_fuzz file_browser_fuzz)
CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOKAPI_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]}"
for target in "${targets[@]}"; do
  found=build-fuzz/corpus/$target
  log=build-fuzz/$target.log
  mkdir -p "$found"
  echo "== fuzz: $target for $seconds s"
  if build-fuzz/tests/fuzz/"$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix=build-fuzz/ "$found" "tests/fuzz/corpus/$target" >"$log" 2>&1; then
    grep -E "^#[0-9]+[[:space:]]+DONE|^stat::(number_of_executed_units|peak_rss_mb)" "$log" || true
  else
    tail -n 60 "$log"
    echo "fuzz: $target found a fault; the input is in build-fuzz/"
    exit 1
  fi
done
