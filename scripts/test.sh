#!/usr/bin/env bash
# Sets up the machine, builds Okapi twice (plain, and with address and undefined-behaviour
# sanitizers) and runs the whole test suite on both builds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
for variant in build build-sanitize; do
  extra=()
  [ "$variant" = build-sanitize ] && extra=(-DOKAPI_SANITIZE=ON -DOKAPI_BENCH=OFF)
  cmake -S . -B "$variant" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" >/dev/null
  cmake --build "$variant" -j "$jobs"
  echo "== tests: $variant"
  ctest --test-dir "$variant" --output-on-failure -j "$jobs"
done
