#!/usr/bin/env bash
# The layer boundary the compiler cannot see: above platform/, only the program's entry
# (shell/main.cpp) chooses the host machine, and only tests and benchmarks use the fake one.
# Everything else reaches the machine through platform/'s own interfaces. Exits 1 and lists the
# includes that cross it.
set -euo pipefail
cd "$(dirname "$0")/.."
sources=(shell ui probes reports filetools editor platform)
crossings=$(
  grep -rnE '#include "platform/host/' --include='*.cpp' --include='*.h' "${sources[@]}" |
    grep -vE '^(platform/host/|shell/main\.cpp:)' || true
  grep -rnE '#include "platform/fake/' --include='*.cpp' --include='*.h' "${sources[@]}" |
    grep -vE '^platform/fake/' || true
)
if [ -n "$crossings" ]; then
  echo "Includes across the platform boundary (only shell/main.cpp, tests/ and bench/ may name"
  echo "platform/host/; only tests/ and bench/ platform/fake/):"
  echo "$crossings"
  exit 1
fi
echo "== layers: no include crosses the platform boundary"
