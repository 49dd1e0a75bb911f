#!/usr/bin/env bash
# The Debian packages made by `cpack -G DEB` (r10 and r10-dev, beside it), checked as a plant's IT
# meets them:
#  1. lintian (info and pedantic tags shown): no error and no warning;
#  2. an upgrade: the same files packed as the version of the commit before are installed with
#     apt, the settings file edited as an administrator would, then this build installed over
#     them: apt upgrades, the administrator's settings stay;
#  3. the installed r10 run as a user would (--version, the PDF of the demo plant), with a fresh
#     HOME and this checkout (build trees included) out of reach;
#  4. a C host built against the installed r10-dev with pkg-config alone, loading the plug-in
#     from the folder the .pc file names;
#  5. remove keeps the settings file, purge removes it.
#   scripts/check_package.sh build/r10_<version>_<arch>.deb
set -euo pipefail
deb="$(realpath "${1:?uso: check_package.sh PACOTE.deb}")"
repo="$(cd "$(dirname "$0")/.." && pwd)"
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
export DEBIAN_FRONTEND=noninteractive

versao="$(dpkg-deb -f "$deb" Version)"
dev="$(dirname "$deb")/r10-dev_${versao}_all.deb"
[ -f "$dev" ] || { echo "no r10-dev package beside $deb"; exit 1; }
echo "packages: r10 and r10-dev $versao"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"

echo "== lintian --display-info --pedantic"
lintian --display-info --pedantic --fail-on error,warning "$deb" "$dev"

work="$(mktemp -d)"
home="$work/casa"
mkdir -p "$home"
trap '$sudo_cmd dpkg --purge r10-dev r10 >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

echo "== upgrade from the version before"
revisao="${versao##*.}"
anterior="${versao%.*}.$((revisao - 1))"
dpkg --compare-versions "$versao" gt "$anterior"
for pacote in "$deb" "$dev"; do
  nome="$(dpkg-deb -f "$pacote" Package)"
  dpkg-deb -R "$pacote" "$work/$nome"
  sed -i "s/$versao/$anterior/g" "$work/$nome/DEBIAN/control"
  dpkg-deb -b --root-owner-group "$work/$nome" "$work/${nome}_${anterior}.deb" >/dev/null
done
$sudo_cmd apt-get install -y -qq --no-install-recommends "$work/r10_${anterior}.deb" "$work/r10-dev_${anterior}.deb" >/dev/null
[ "$(dpkg-query -W -f='${Version}' r10)" = "$anterior" ] || { echo "r10 $anterior did not install"; exit 1; }
echo "; changed by the administrator" | $sudo_cmd tee -a /etc/r10/r10.ini >/dev/null
saida="$($sudo_cmd apt-get install -y --no-install-recommends "$deb" "$dev" 2>&1)"
echo "$saida" | grep -q "^Unpacking r10 ($versao) over ($anterior)" ||
  { echo "$saida"; echo "apt did not upgrade r10 $anterior to $versao"; exit 1; }
for nome in r10 r10-dev; do
  [ "$(dpkg-query -W -f='${Version}' $nome)" = "$versao" ] || { echo "$nome is not $versao after the upgrade"; exit 1; }
done
grep -q "changed by the administrator" /etc/r10/r10.ini || { echo "the upgrade lost the administrator's settings"; exit 1; }
$sudo_cmd cp "$repo/packaging/r10.ini" /etc/r10/r10.ini
echo "package: $anterior upgraded to $versao, the administrator's settings kept"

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

echo "== the installed r10, as a user"
[ "$(command -v r10)" = /usr/bin/r10 ] || { echo "r10 is not /usr/bin/r10"; exit 1; }
versao_programa="$(hidden /usr/bin/r10 --version)"
echo "$versao_programa"
echo "$versao_programa" | grep -q "^r10 $versao\b" || { echo "r10 --version does not say $versao"; exit 1; }
hidden /usr/bin/r10 pdf -o "$home/R10.pdf"
[ -f "$home/.local/share/r10/r10-demo.db" ] || { echo "the demo database is not in the user's data folder"; exit 1; }
pages="$(pdfinfo "$home/R10.pdf" | awk '/^Pages:/ { print $2 }')"
[ "${pages:-0}" -gt 0 ] || { echo "the PDF has no pages"; exit 1; }
zcat /usr/share/man/man1/r10.1.gz | grep -q '^\.TH R10 1 ' || { echo "no manual page r10(1)"; exit 1; }
grep -q '^complete ' /usr/share/bash-completion/completions/r10 || { echo "no bash completion for r10"; exit 1; }
echo "package: r10 --version and r10 pdf ($pages pages) ran from the installed files"

echo "== a C host built against r10-dev with pkg-config"
cc $(pkg-config --cflags r10) "$repo/tests/library/hospedeiro_c.c" -o "$work/hospedeiro" -ldl
plugin="$(pkg-config --variable=plugindir r10)/libr10_registro_ph.so"
[ "$(realpath "$plugin")" = /usr/lib/r10/libr10_registro_ph.so ] || { echo "pkg-config names $plugin"; exit 1; }
hospedeiro="$(run_as_user "$work/hospedeiro" "$plugin" sem-aplicacao)"
echo "$hospedeiro" | grep -q '^LibExit: ' || { echo "$hospedeiro"; echo "the C host did not call the plug-in"; exit 1; }
echo "package: the C host loaded $plugin and called its exports"

echo "== remove keeps the settings, purge removes them"
$sudo_cmd apt-get remove -y -qq r10-dev r10 >/dev/null
[ -f /etc/r10/r10.ini ] && [ ! -e /usr/bin/r10 ] || { echo "remove did not keep /etc/r10/r10.ini"; exit 1; }
$sudo_cmd apt-get purge -y -qq r10 >/dev/null   # r10-dev has no conffile: removed is purged
[ ! -e /etc/r10 ] || { echo "purge left /etc/r10"; exit 1; }
echo "package: remove and purge clean"
