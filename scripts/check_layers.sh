#!/usr/bin/env bash
# check_layers.sh: every #include "folder/..." of the project's sources points to a folder its
# layer may use (ARCHITECTURE.md, "Layers"). Dependencies point down only; prints each include
# that breaks the rule and exits 1. Usage: bash scripts/check_layers.sh (from anywhere)
set -euo pipefail
cd "$(dirname "$0")/.."

# folder (longest prefix wins) -> include prefixes it may use
rules=(
  "platform/io:platform/io"
  "platform/ui:platform/ui"
  "platform/db:platform/db"
  "platform/db/sqlite:platform/db platform/io"
  "platform/db/oracle_dialect:platform/db"
  "platform/db/oracle_driver:platform/db/db_error platform/db/driver platform/db/field_type platform/db/variant platform/db/oracle_driver/"
  "platform/plantdb:platform/db platform/io platform/plantdb"
  "platform/report:platform/db platform/io platform/report"
  "integration:integration"
  "data:platform data"
  "forms:platform forms"
  "search:platform data forms search"
  "reports:platform data forms search reports"
  "library:platform data forms search reports integration library"
  "exportacao:platform data forms search reports exportacao"
  "host:platform data reports library exportacao host"
  "tools:platform tools"
)

allowed_for() {
  local file=$1 best="" allow=""
  for r in "${rules[@]}"; do
    local dir=${r%%:*}
    if [[ $file == "$dir"/* && ${#dir} -gt ${#best} ]]; then
      best=$dir
      allow=${r#*:}
    fi
  done
  echo "$allow"
}

bad=0
while IFS= read -r file; do
  allow=$(allowed_for "$file")
  [ -n "$allow" ] || continue
  while IFS= read -r inc; do
    ok=0
    for a in $allow; do
      if [[ $inc == "$a"* ]]; then ok=1; break; fi
    done
    # an include without a folder is a file beside it
    [[ $inc == */* ]] || ok=1
    if [ $ok = 0 ]; then
      echo "check_layers: $file includes \"$inc\" (its layer may use: $allow)"
      bad=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files '*.h' '*.cpp' '*.c' | grep -Ev '^(tests|bench)/')

if [ $bad = 0 ]; then echo "check_layers: every include points down"; fi
exit $bad
