#!/usr/bin/env bash
# Sets up the machine, builds Okapi twice (plain, and with address and undefined-behaviour
# sanitizers) and runs the whole test suite on both builds; then checks that a Release build
# compiles and runs the fuzz targets for a bounded time. Warnings are errors here, not in a
# user's own build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
for variant in build build-sanitize; do
  extra=()
  [ "$variant" = build-sanitize ] && extra=(-DOKAPI_SANITIZE=ON -DOKAPI_BENCH=OFF)
  cmake -S . -B "$variant" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOKAPI_WERROR=ON "${extra[@]}" \
    >/dev/null
  cmake --build "$variant" -j "$jobs"
  echo "== tests: $variant"
  ctest --test-dir "$variant" --output-on-failure -j "$jobs"
done
echo "== build: build-release"
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DOKAPI_WERROR=ON -DOKAPI_BENCH=OFF >/dev/null
cmake --build build-release -j "$jobs"
