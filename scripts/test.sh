#!/usr/bin/env bash
# Sets up the machine, builds Okapi twice (Release, and RelWithDebInfo with address and
# undefined-behaviour sanitizers) and runs the whole test suite on both builds. Warnings are
# errors here, not in a user's own build. The fuzz targets run by hand: scripts/fuzz.sh.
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
