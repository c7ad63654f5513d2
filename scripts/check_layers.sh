#!/usr/bin/env bash
# The layer boundaries the compiler cannot see, since every library includes from the project's
# root. Above platform/, only the program's entry (shell/main.cpp) chooses the host machine, and
# only tests and benchmarks use the fake one; everything else reaches the machine through
# platform/'s own interfaces. The screens (ui/, editor/, filetools/) use only the machine probes
# of probes/, the library CMakeLists.txt names in OKAPI_MACHINE_PROBES; the other probes serve
# the reports. Exits 1 and lists the includes that cross a boundary.
set -euo pipefail
cd "$(dirname "$0")/.."
sources=(shell ui probes reports filetools editor platform)
machine_probes=$(sed -n 's/^set(OKAPI_MACHINE_PROBES \(.*\))$/\1/p' CMakeLists.txt | tr ' ' '|')
if [ -z "$machine_probes" ]; then
  echo "CMakeLists.txt does not name OKAPI_MACHINE_PROBES"
  exit 1
fi
crossings=$(
  grep -rnE '#include "platform/host/' --include='*.cpp' --include='*.h' "${sources[@]}" |
    grep -vE '^(platform/host/|shell/main\.cpp:)' || true
  grep -rnE '#include "platform/fake/' --include='*.cpp' --include='*.h' "${sources[@]}" |
    grep -vE '^platform/fake/' || true
  grep -rnE '#include "probes/' --include='*.cpp' --include='*.h' ui editor filetools |
    grep -vE "#include \"probes/($machine_probes)\.h\"" || true
)
if [ -n "$crossings" ]; then
  echo "Includes across a layer boundary (only shell/main.cpp, tests/ and bench/ may name"
  echo "platform/host/; only tests/ and bench/ platform/fake/; ui/, editor/ and filetools/ only"
  echo "the machine probes: ${machine_probes//|/, }):"
  echo "$crossings"
  exit 1
fi
echo "== layers: no include crosses a layer boundary"
