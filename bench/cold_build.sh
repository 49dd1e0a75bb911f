#!/usr/bin/env bash
# cold_build.sh: how long a cold build takes. Clones the checkout's HEAD into a temporary folder
# (a fresh clone: no build folder, no compiler cache), configures it and builds it, and prints
# for each stage the wall time and the CPU time (user + sys of every process it ran), then where
# the build's time went, step by step from Ninja's log: compiling the product, the tests and the
# benchmarks, linking, Qt's generators. On a shared machine the wall time depends on what else
# runs; the CPU time much less: on N free cores a build takes about CPU / N of wall time.
#   bench/cold_build.sh [--targets "r10 r10_registro_ph"] [--keep] [-- CMAKE_ARGS...]
#     --targets   build only these targets (default: everything)
#     --keep     keep the clone and its build folder (printed) instead of removing them
#     CMAKE_ARGS replace the default -DCMAKE_BUILD_TYPE=RelWithDebInfo
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"

targets=""
keep=0
cmake_args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
while [ $# -gt 0 ]; do
  case "$1" in
    --targets) targets="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    --) shift; cmake_args=("$@"); break ;;
    *) echo "cold_build: unknown option $1 (known: --targets, --keep, -- CMAKE_ARGS)" >&2; exit 2 ;;
  esac
done

[ -z "$(git -C "$repo" status --porcelain --untracked-files=no)" ] ||
  echo "cold_build: note: uncommitted changes are not measured (the clone is of HEAD)"

tmp="$(mktemp -d)"
[ $keep -eq 1 ] || trap 'rm -rf "$tmp"' EXIT
git clone --quiet "$repo" "$tmp/src"
echo "cold_build: $(git -C "$tmp/src" log -1 --format='%h %s')"
echo "cold_build: $(nproc) cores; load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

# No compiler cache, whatever the environment says.
export CCACHE_DISABLE=1
unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER

TIMEFORMAT='%R %U %S'
stage() {
  local nome="$1" t
  shift
  { t=$( { time "$@" >"$tmp/$nome.log" 2>&1; } 2>&1 ); } || {
    echo "cold_build: $nome failed:"; tail -n 40 "$tmp/$nome.log"; exit 1
  }
  read -r wall user sys <<<"$t"
  awk -v n="$nome" -v w="$wall" -v u="$user" -v s="$sys" \
    'BEGIN { printf "cold_build: %-10s wall %7.1f s   cpu %7.1f s (user %.1f + sys %.1f)\n", n, w, u + s, u, s }'
}

stage configure cmake -S "$tmp/src" -B "$tmp/build" -G Ninja "${cmake_args[@]}"
# shellcheck disable=SC2086
stage build cmake --build "$tmp/build" -j"$(nproc)" ${targets:+--target $targets}
echo "cold_build: load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"

# Ninja's log: start and end (ms) of each step and what it made. Step times are wall times of
# single processes, so their shares hold even on a busy machine.
awk -F'\t' '
  NR == 1 { next }
  {
    ms = $2 - $1; out = $4
    if (out ~ /_autogen\/|mocs_compilation|\.moc$|_autogen$/) k = "Qt generators (moc) and their compiles"
    else if (out ~ /\.(o|obj)$/ && out ~ /^tests\//) k = "compile: tests"
    else if (out ~ /\.(o|obj)$/ && out ~ /^bench\//) k = "compile: benchmarks"
    else if (out ~ /\.(o|obj)$/ && out ~ /^tools\//) k = "compile: tools"
    else if (out ~ /\.(o|obj)$/ && out ~ /cmake_pch/) k = "compile: precompiled headers"
    else if (out ~ /\.(o|obj)$/) k = "compile: product (r10, plug-in, libraries)"
    else if (out ~ /\.a$/) k = "archive static libraries"
    else if (out ~ /\.gch$/) k = "compile: precompiled headers"
    else if (out ~ /\.so$|(^|\/)[^.\/]+$|\.cmake$/ && out !~ /\.(h|txt)$/) k = "link programs and plug-in"
    else k = "other steps"
    t[k] += ms; n[k]++; all += ms
    if (out ~ /\.(o|so)$|^[^.]+$/) { step[out] = ms }
  }
  END {
    printf "cold_build: %d steps, %.1f s of step time\n", NR - 1, all / 1000
    for (k in t) printf "  %6.1f s %5.1f %%  %4d  %s\n", t[k] / 1000, 100 * t[k] / all, n[k], k | "sort -rn"
    close("sort -rn")
    print "cold_build: the 15 longest steps"
    for (o in step) printf "  %6.1f s  %s\n", step[o] / 1000, o | "sort -rn | head -15"
  }' "$tmp/build/.ninja_log"
[ $keep -eq 0 ] || echo "cold_build: kept $tmp"
