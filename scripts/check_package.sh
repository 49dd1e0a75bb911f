#!/usr/bin/env bash
# Installs the Debian package made by `cpack -G DEB` on this machine (apt resolves its Depends),
# then runs the installed r10 as a user would: --version, and the PDF of the demo plant, with a
# fresh HOME and this checkout (build trees included) out of reach. Removes the package after.
#   scripts/check_package.sh build/r10_<version>_<arch>.deb
set -euo pipefail
deb="$(realpath "${1:?uso: check_package.sh PACOTE.deb}")"
repo="$(cd "$(dirname "$0")/.." && pwd)"
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
export DEBIAN_FRONTEND=noninteractive

echo "package: $(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version)"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"
$sudo_cmd apt-get install -y -qq --no-install-recommends "$deb" >/dev/null

home="$(mktemp -d)"
trap '$sudo_cmd apt-get purge -y -qq r10 >/dev/null; rm -rf "$home"' EXIT
run_as_user() {
  (cd "$home" && env -i PATH=/usr/bin:/bin HOME="$home" TZ=America/Sao_Paulo LANG=pt_BR.UTF-8 "$@")
}
# The checkout hidden behind an empty folder in a private mount namespace when the system
# allows it; otherwise it is moved aside for the run.
hidden() {
  if unshare -rm true 2>/dev/null; then
    run_as_user unshare -rm sh -c 'mount -t tmpfs vazio "$0" && exec "$@"' "$repo" "$@"
  else
    local aside="$repo.fora.$$"
    mv "$repo" "$aside"
    local rc=0
    run_as_user "$@" || rc=$?
    mv "$aside" "$repo"
    return $rc
  fi
}

[ "$(command -v r10)" = /usr/bin/r10 ] || { echo "r10 is not /usr/bin/r10"; exit 1; }
hidden /usr/bin/r10 --version
hidden /usr/bin/r10 pdf -o "$home/R10.pdf"
[ -f "$home/.local/share/r10/r10-demo.db" ] || { echo "the demo database is not in the user's data folder"; exit 1; }
pages="$(pdfinfo "$home/R10.pdf" | awk '/^Pages:/ { print $2 }')"
[ "${pages:-0}" -gt 0 ] || { echo "the PDF has no pages"; exit 1; }
zcat /usr/share/man/man1/r10.1.gz | grep -q '^\.TH R10 "1"' || { echo "no manual page r10(1)"; exit 1; }
grep -q '^complete ' /usr/share/bash-completion/completions/r10 || { echo "no bash completion for r10"; exit 1; }
echo "package: r10 --version and r10 pdf ($pages pages) ran from the installed files"
