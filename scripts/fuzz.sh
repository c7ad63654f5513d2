#!/usr/bin/env bash
# Builds the libFuzzer targets with Clang (fuzzer, address and undefined-behaviour sanitizers)
# and runs each for a bounded time, OKAPI_FUZZ_SECONDS (default 45) apiece, starting from its
# corpus in tests/fuzz/corpus/<target>/. New inputs go to build-fuzz/corpus/, a failing input to
# build-fuzz/; a finding ends the script with a non-zero code.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${OKAPI_FUZZ_SECONDS:-45}
targets=(input_decoder_fuzz editor_fuzz)
CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOKAPI_WERROR=OFF \
  -DOKAPI_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]}"
for target in "${targets[@]}"; do
  found=build-fuzz/corpus/$target
  mkdir -p "$found"
  echo "== fuzz: $target for $seconds s"
  build-fuzz/tests/fuzz/$target -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix=build-fuzz/ "$found" "tests/fuzz/corpus/$target" 2>&1 |
    grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|INFO: Running|==[0-9]+==|SUMMARY|artifact_prefix|Test unit written)|ERROR|invariant|abort" || true
  [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "fuzz: $target found a fault"; exit 1; }
done
