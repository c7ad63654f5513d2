#!/usr/bin/env bash
# Sets up the machine, builds Okapi and its benchmarks (Release) and prints every measurement:
# the whole-program table first, then the start-to-exit time of the command-line report and the
# micro-benchmarks. Run it on a quiet machine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DOKAPI_BENCH=ON >/dev/null
targets=(okapi okapi_measure json_measure host_benchmark host_facts_benchmark editor_benchmark
  filetools_benchmark)
# The compiler's output is shown only when the build fails.
if ! cmake --build build -j "$(nproc)" --target "${targets[@]}" >build/bench-build.log 2>&1; then
  cat build/bench-build.log
  exit 1
fi
build/bench/okapi_measure build/okapi
echo
build/bench/json_measure build/okapi
for benchmark in host_benchmark host_facts_benchmark editor_benchmark filetools_benchmark; do
  echo
  "build/bench/$benchmark"
done
