#!/usr/bin/env bash
# Installs what is missing for building and testing, builds every target, and runs every test
# (CTest prints its summary).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests
echo "test: running the tests"
export QT_QPA_PLATFORM=offscreen
started=$SECONDS
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600
echo "test: the tests ran in $((SECONDS - started)) s"
