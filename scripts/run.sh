#!/usr/bin/env bash
# Sets up the machine, builds Okapi and runs it in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target okapi >/dev/null
exec build/okapi
