#!/usr/bin/env bash
# Installs the Debian package that scripts/package.sh made, checks that a user has okapi on the
# PATH, its manual page, its bash completion and drive C: where --drive-c puts it, then removes the
# package and checks that nothing of it is left. Changes the system (dpkg -i, dpkg -r): root or
# sudo. A machine with okapi already installed from elsewhere is left alone.
#
#   bash scripts/package_check.sh okapi_<version>_<arch>.deb
set -euo pipefail
deb=$1
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
files=(/usr/bin/okapi /usr/share/man/man1/okapi.1.gz /usr/share/bash-completion/completions/okapi
       /usr/share/doc/okapi)
fail() {
  echo "package check: $*" >&2
  exit 1
}
if dpkg-query -W -f='${Status}' okapi 2>/dev/null | grep -q "ok installed"; then
  echo "== package check: skipped, okapi is already installed on this machine"
  exit 0
fi
version=$(dpkg-deb --field "$deb" Version)
scratch=$(mktemp -d)
cleanup() {
  mountpoint -q "$scratch/drive" && "${sudo_cmd[@]}" umount "$scratch/drive"
  rm -rf "$scratch"
  if dpkg-query -W -f='${Status}' okapi 2>/dev/null | grep -q "ok installed"; then
    "${sudo_cmd[@]}" dpkg -r okapi >/dev/null
  fi
}
trap cleanup EXIT

echo "== package check: dpkg -i $deb"
"${sudo_cmd[@]}" dpkg -i "$deb" >/dev/null
[ "$(command -v okapi)" = /usr/bin/okapi ] || fail "okapi is not on the PATH as /usr/bin/okapi"
[ "$(okapi --version)" = "Okapi Version $version" ] || fail "okapi --version: $(okapi --version)"
[ "$(man -w okapi)" = /usr/share/man/man1/okapi.1.gz ] || fail "man -w okapi: $(man -w okapi)"
man_text=$(MANPAGER=cat MANWIDTH=80 man okapi 2>/dev/null)
grep -q -- "--drive-c" <<<"$man_text" || fail "man okapi does not show --drive-c"
grep -q "Okapi $version" <<<"$man_text" || fail "man okapi does not carry version $version"
for f in "${files[@]}"; do [ -e "$f" ] || fail "$f is missing"; done
# The completion, loaded as bash-completion loads it, completes options and report names.
completion=/usr/share/bash-completion/completions/okapi
complete_line() {
  bash -c 'source /usr/share/bash-completion/bash_completion; source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    _okapi okapi "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@"
}
if [ -f /usr/share/bash-completion/bash_completion ]; then
  [ "$(complete_line okapi --dr)" = --drive-c ] || fail "completion of --dr: $(complete_line okapi --dr)"
  [ "$(complete_line okapi --report d)" = drives ] || fail "completion of --report d"
fi
# Drive C: on a file system of a known size: a 64 MB tmpfs where mounting is allowed.
mkdir "$scratch/drive"
if "${sudo_cmd[@]}" mount -t tmpfs -o size=64m okapi-package-check "$scratch/drive" 2>/dev/null; then
  total=$(cd / && okapi --drive-c "$scratch/drive" --json | sed -n 's/.*"total_bytes": *\([0-9]*\).*/\1/p')
  [ "$total" = 67108864 ] || fail "okapi --drive-c on a 64 MB tmpfs: total_bytes $total"
  echo "okapi --drive-c on a 64 MB tmpfs: total_bytes $total"
else
  (cd / && okapi --drive-c "$scratch/drive" --json >/dev/null) || fail "okapi --drive-c --json"
fi
echo "okapi on the PATH, man okapi, the completion and the docs in place"

echo "== package check: dpkg -r okapi"
"${sudo_cmd[@]}" dpkg -r okapi >/dev/null
for f in "${files[@]}"; do [ ! -e "$f" ] || fail "$f is left after dpkg -r"; done
status=$(dpkg-query -W -f='${db:Status-Status}' okapi 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = not-installed ] || fail "dpkg still lists okapi as $status"
echo "nothing of okapi is left"
