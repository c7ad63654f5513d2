#!/usr/bin/env bash
# Installs the Debian packages that building and testing Okapi needs, only when one is missing.
# With --packaging, also those that making and checking its Debian package needs (scripts/package.sh).
set -euo pipefail
packages=(g++ cmake make libgtest-dev libbenchmark-dev libvterm-dev nlohmann-json3-dev clang
          libclang-rt-14-dev libncurses-dev ncurses-term)
# dpkg-shlibdeps (dpkg-dev) finds the package's dependencies, lintian checks it, man-db and
# bash-completion let the check read the installed manual page and run the completion.
[ "${1:-}" = --packaging ] && packages+=(dpkg-dev lintian man-db bash-completion)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
