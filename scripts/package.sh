#!/usr/bin/env bash
# Builds Okapi in Release and makes its Debian package, okapi_<version>_<arch>.deb in the top
# folder, with CPack; then lintian checks it: an error fails the command, warnings are shown.
#
#   bash scripts/package.sh [BUILD_DIR]
#
# BUILD_DIR (default build-package, configured without tests or benchmarks when new) must be a
# Release build; scripts/test.sh passes its own, so nothing is compiled twice.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --packaging
dir=${1:-build-package}
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DOKAPI_TESTS=OFF -DOKAPI_BENCH=OFF >/dev/null
fi
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$dir/CMakeCache.txt")
if [ "$build_type" != Release ]; then
  echo "package.sh: $dir is a '$build_type' build; the package is made from a Release build" >&2
  exit 1
fi
cmake --build "$dir" -j "$(nproc)"
# The files and folders in the package get the modes 0644 and 0755 whatever the caller's umask.
umask 022
rm -rf "$dir/package"
cpack --config "$dir/CPackConfig.cmake" -B "$dir/package" >/dev/null
debs=("$dir"/package/okapi_*.deb)
deb=$(basename "${debs[0]}")
mv "${debs[0]}" "$deb"
echo "== package: $deb"
dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Architecture\|Depends\|Recommends\|Installed-Size\):/  \1:/p'
dpkg-deb --contents "$deb" | awk '{print "  " $1, $2, $6}'
echo "== lintian"
# lintian warns against running as root; a package check reads only the .deb.
lintian --fail-on error --display-info --allow-root "$deb"
echo "lintian: no errors"
