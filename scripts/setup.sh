#!/usr/bin/env bash
# Installs the Debian packages the project needs for one purpose, generates the locales the tests
# run under, then configures and builds. Idempotent: when every package is present it skips apt
# entirely. Prints a line per stage and the build's progress; apt's own output goes to a log that
# is shown when apt fails.
#   scripts/setup.sh            everything: build, tests, CI's extras; builds every target (build/)
#   scripts/setup.sh --demo     what r10 needs to build and run; builds r10 and the plug-in only
#   scripts/setup.sh --tests    build and tests (what the tests call); builds every target
#   scripts/setup.sh --no-build install only (combines with the others)
#   scripts/setup.sh --oracle   also ODPI-C (odpic-dev, in Debian's contrib component, which is
#                               enabled for Debian's own archive only then) and build the Oracle
#                               driver (-DR10_ORACLE=ON); combines with the others
set -euo pipefail

build=1
oracle=0
purpose=all
for arg in "$@"; do
  case "$arg" in
    --no-build) build=0 ;;
    --oracle) oracle=1 ;;
    --demo) purpose=demo ;;
    --tests) purpose=tests ;;
    *) echo "setup: unknown option $arg (known: --demo, --tests, --no-build, --oracle)" >&2; exit 2 ;;
  esac
done

# Building r10 and the plug-in, and running them (the report's font, Qt's own texts in Portuguese).
build_packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
  libsqlite3-dev libxlsxwriter-dev zlib1g-dev
  fonts-liberation fontconfig qt6-translations-l10n tzdata
)
# What the tests and the benchmarks build with, and the programs the tests call.
test_packages=(
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  sqlite3 poppler-utils qpdf locales
  python3-openpyxl         # the spreadsheet read back by another reader
  libreoffice-calc-nogui   # the CSV read back as a pt-BR spreadsheet reads it
  libpdfbox2-java libactivation-java libjaxb-api-java default-jre-headless   # PDF/A-1b validation
  dpkg-dev file man-db     # the Debian packages: Depends from the libraries; the manual page shown
)
# CI's steps beyond the tests (code format, screenshots under Xvfb), and the benchmark beside
# r10's own PDF (bench/reportlab_registro.py).
ci_packages=(
  clang-format
  xvfb xauth xdotool openbox x11-utils
  python3-reportlab python3-reportlab-accel
  lintian                  # the Debian packages checked against Debian's policy (check_package.sh)
)

# Locales the tests run under: the plants' pt_BR, and locales whose short date is not dd/mm/yyyy
# with "/" (the window's date field under them).
locales=(pt_BR.UTF-8 de_DE.UTF-8 tr_TR.UTF-8 ru_RU.UTF-8 nl_NL.UTF-8)

case $purpose in
  demo) packages=("${build_packages[@]}"); what="building and running r10"; locales=() ;;
  tests) packages=("${build_packages[@]}" "${test_packages[@]}"); what="building and testing" ;;
  all) packages=("${build_packages[@]}" "${test_packages[@]}" "${ci_packages[@]}"); what="building, testing and CI" ;;
esac
[ $oracle -eq 1 ] && packages+=(odpic-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
export DEBIAN_FRONTEND=noninteractive

log="$(mktemp "${TMPDIR:-/tmp}/r10-setup.XXXXXX")"
trap 'rm -f "$log"' EXIT
# Runs a command with its output in the log; on failure shows the log's end and stops.
quiet() {
  if ! "$@" >>"$log" 2>&1; then
    echo "setup: failed: $*" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
}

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
  echo "setup: packages for $what: updating apt's lists"
  quiet $sudo_cmd apt-get update
  if [ $oracle -eq 1 ] && [ -z "$(apt-cache policy odpic-dev 2>/dev/null | awk '/Candidate:/ && $2 != "(none)" { print $2 }')" ]; then
    echo "setup: enabling Debian's contrib component for odpic-dev"
    enable_contrib
    quiet $sudo_cmd apt-get update
  fi
  echo "setup: installing ${#missing[@]} packages and what they depend on: ${missing[*]}"
  quiet $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
  echo "setup: packages installed"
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
  quiet $sudo_cmd locale-gen
fi

[ $build -eq 0 ] && exit 0
[ $oracle -eq 1 ] && R10_CMAKE_ARGS="${R10_CMAKE_ARGS:-} -DR10_ORACLE=ON"
# The tests' build fails at configure time when a test package is missing, rather than skip them.
[ $purpose != demo ] && R10_CMAKE_ARGS="-DR10_TESTS=ON ${R10_CMAKE_ARGS:-}"
# Nothing here reads debug information (a debugger's build is configured by hand); R10_CMAKE_ARGS
# can ask for it (-DR10_DEBUG_INFO=AS_BUILD_TYPE).
R10_CMAKE_ARGS="-DR10_DEBUG_INFO=OFF ${R10_CMAKE_ARGS:-}"

here="$(cd "$(dirname "$0")/.." && pwd)"
echo "setup: configuring $here/build"
quiet cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${R10_CMAKE_ARGS:-}
started=$SECONDS
if [ $purpose = demo ]; then
  # r10 builds the plug-in it loads (r10 janela) with it.
  echo "setup: building r10 and the plug-in"
  cmake --build "$here/build" -j"$(nproc)" --target r10
else
  echo "setup: building every target"
  cmake --build "$here/build" -j"$(nproc)"
fi
echo "setup: built in $((SECONDS - started)) s"
