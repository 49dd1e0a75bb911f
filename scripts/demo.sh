#!/usr/bin/env bash
# Installs what r10 needs that is missing, builds r10 and the plug-in (not the tests), and writes
# the R10 report of the embedded demo plant as a PDF (out/R10.pdf) with one PNG per page
# (out/paginas/). The demo database is created on first use beside the program
# (build/host/r10-demo.db).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --demo
mkdir -p out
echo "demo: writing the report of the demo plant"
build/host/r10 pdf -o out/R10.pdf --png out/paginas "$@"
echo "O relatório está em $(pwd)/out/R10.pdf"
