#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with, then builds it.
# Idempotent: when every package is present it skips apt entirely.
#   scripts/setup.sh            install and build (build/)
#   scripts/setup.sh --no-build install only
#   scripts/setup.sh --oracle   also ODPI-C (odpic-dev, in Debian's contrib component, which is
#                               enabled for Debian's own archive only then) and build the Oracle
#                               driver (-DR10_ORACLE=ON); combines with --no-build
set -euo pipefail

build=1
oracle=0
for arg in "$@"; do
  case "$arg" in
    --no-build) build=0 ;;
    --oracle) oracle=1 ;;
    *) echo "setup: unknown option $arg (known: --no-build, --oracle)" >&2; exit 2 ;;
  esac
done

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
  libsqlite3-dev sqlite3
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-liberation fontconfig poppler-utils
  libxlsxwriter-dev zlib1g-dev qpdf python3-openpyxl
  python3-reportlab python3-reportlab-accel   # bench/reportlab_registro.py, a benchmark beside r10's own PDF
  qt6-translations-l10n xvfb xauth xdotool openbox x11-utils
  clang-format
  tzdata locales faketime
  dpkg-dev file help2man   # the Debian package: Depends from the libraries, the man page
  libreoffice-calc-nogui   # the CSV read back as a pt-BR spreadsheet reads it
  libpdfbox2-java libactivation-java libjaxb-api-java default-jre-headless   # PDF/A-1b validation
)

# Locales the tests run under: the plants' pt_BR, and locales whose short date is not dd/mm/yyyy
# with "/" (the window's date field under them).
locales=(pt_BR.UTF-8 de_DE.UTF-8 tr_TR.UTF-8 ru_RU.UTF-8 nl_NL.UTF-8)

[ $oracle -eq 1 ] && packages+=(odpic-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
export DEBIAN_FRONTEND=noninteractive

# Debian's contrib component for Debian's own archive (not the security archive, not other
# sources): a copy of those entries with contrib as their only component, in a file of its own.
enable_contrib() {
  local dir=/etc/apt/sources.list.d
  if [ -f "$dir/debian.sources" ]; then
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)URIs:[^\n]*:\/\/[^ \n]*debian\.org\/debian\/?([ \n]|$)/ {
           gsub(/(^|\n)Components:[^\n]*/, "\nComponents: contrib"); sub(/^\n/, ""); print }' \
      "$dir/debian.sources" | $sudo_cmd tee "$dir/r10-debian-contrib.sources" >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    awk '$1 == "deb" && $2 ~ /:\/\/[^ ]*debian\.org\/debian\/?$/ { print $1, $2, $3, "contrib" }' \
      /etc/apt/sources.list | $sudo_cmd tee "$dir/r10-debian-contrib.list" >/dev/null
  fi
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $sudo_cmd apt-get update -qq
  if [ $oracle -eq 1 ] && [ -z "$(apt-cache policy odpic-dev 2>/dev/null | awk '/Candidate:/ && $2 != "(none)" { print $2 }')" ]; then
    echo "setup: enabling Debian's contrib component for odpic-dev"
    enable_contrib
    $sudo_cmd apt-get update -qq
  fi
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Generates the locales that are missing (locale -a lists pt_BR.UTF-8 as pt_BR.utf8).
missing_locales=()
for l in "${locales[@]}"; do
  locale -a 2>/dev/null | grep -qix "${l%.UTF-8}.utf8" || missing_locales+=("$l")
done
if [ ${#missing_locales[@]} -gt 0 ]; then
  echo "setup: generating locales ${missing_locales[*]}"
  for l in "${missing_locales[@]}"; do
    if grep -q "^# *$l UTF-8" /etc/locale.gen; then
      $sudo_cmd sed -i "s/^# *$l UTF-8/$l UTF-8/" /etc/locale.gen
    elif ! grep -q "^$l UTF-8" /etc/locale.gen; then
      echo "$l UTF-8" | $sudo_cmd tee -a /etc/locale.gen >/dev/null
    fi
  done
  $sudo_cmd locale-gen >/dev/null
fi

[ $build -eq 0 ] && exit 0
[ $oracle -eq 1 ] && R10_CMAKE_ARGS="${R10_CMAKE_ARGS:-} -DR10_ORACLE=ON"

here="$(cd "$(dirname "$0")/.." && pwd)"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${R10_CMAKE_ARGS:-} >/dev/null
cmake --build "$here/build" -j"$(nproc)"
