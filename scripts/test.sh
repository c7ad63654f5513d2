#!/usr/bin/env bash
# Sets up the machine, builds Okapi twice (Release, and RelWithDebInfo with address and
# undefined-behaviour sanitizers) and runs the whole test suite on both builds; then builds the
# fuzz targets with Clang and runs each for OKAPI_FUZZ_SECONDS (default 40) from its corpus.
# Warnings are errors here, not in a user's own build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
for variant in build build-sanitize; do
  options=(-DCMAKE_BUILD_TYPE=Release)
  [ "$variant" = build-sanitize ] &&
    options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DOKAPI_SANITIZE=ON -DOKAPI_BENCH=OFF)
  cmake -S . -B "$variant" -DOKAPI_WERROR=ON "${options[@]}" >/dev/null
  cmake --build "$variant" -j "$jobs"
  echo "== tests: $variant"
  ctest --test-dir "$variant" --output-on-failure -j "$jobs"
done
bash scripts/fuzz.sh
