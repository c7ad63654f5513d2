#!/usr/bin/env bash
# Sets up the machine, builds Okapi twice (Release, and RelWithDebInfo with address and
# undefined-behaviour sanitizers) and runs the whole test suite on both builds; makes the Debian
# package from the Release build, installs and removes it (where dpkg is); then builds the fuzz
# targets with Clang and runs each for OKAPI_FUZZ_SECONDS (default 40) from its corpus.
# Warnings are errors here, not in a user's own build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/check_layers.sh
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
# The Debian package, made from the Release build above, installed once and removed again.
if command -v dpkg >/dev/null && command -v dpkg-deb >/dev/null; then
  bash scripts/package.sh build
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
  bash scripts/package_check.sh "okapi_${version}_$(dpkg --print-architecture).deb"
else
  echo "== package: skipped, this system has no dpkg (the package is made and tried on Debian)"
fi
bash scripts/fuzz.sh
