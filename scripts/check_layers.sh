#!/usr/bin/env bash
# check_layers.sh: every #include "folder/..." of the project's sources points to a folder its
# layer may use (ARCHITECTURE.md, "Layers"). Dependencies point down only; prints each include
# that breaks the rule and exits 1. Usage: bash scripts/check_layers.sh (from anywhere)
set -euo pipefail
set -f # the rules' "/**" are patterns of this script, not of the shell
cd "$(dirname "$0")/.."

# Folders are matched exactly: "platform/db" is that folder alone, "platform/db/**" the folder
# and every folder below it; an entry ending in ".h" is that one header. A source file takes the
# rule of its own folder, else of the nearest folder above it with a "/**" rule.
#   rule folder -> folders (or headers) it may include
rules=(
  "platform/io:platform/io"
  "platform/ui:platform/ui"
  "platform/db:platform/db"
  "platform/db/sqlite:platform/db platform/db/sqlite platform/io"
  "platform/db/oracle_dialect:platform/db platform/db/oracle_dialect platform/db/sqlite"
  "platform/db/oracle_driver:platform/db/db_error.h platform/db/driver.h platform/db/field_type.h platform/db/variant.h platform/db/oracle_driver"
  "platform/plantdb:platform/db platform/db/sqlite platform/db/oracle_dialect platform/io platform/plantdb"
  "platform/report:platform/db platform/io platform/report"
  "integration/**:integration/**"
  "data/**:platform/** data/**"
  "forms/**:platform/** forms/**"
  "search/**:platform/** data/** forms/** search/**"
  "reports/**:platform/** data/** forms/** search/** reports/**"
  "library/**:platform/** data/** forms/** search/** reports/** integration/** library/**"
  "exportacao/**:platform/** data/** forms/** search/** reports/** exportacao/**"
  "host/**:platform/** data/** reports/** library/** exportacao/** host/**"
  "tools/**:platform/** tools/**"
)

# Whether folder $1 is named by entry $2 ("x" exactly, "x/**" the tree).
names_folder() {
  local folder=$1 entry=$2
  if [[ $entry == */\*\* ]]; then
    local root=${entry%/\*\*}
    [[ $folder == "$root" || $folder == "$root"/* ]]
  else
    [[ $folder == "$entry" ]]
  fi
}

allowed_for() {
  local folder=$1 r dir
  for r in "${rules[@]}"; do # a folder's own rule first
    dir=${r%%:*}
    if [[ $dir == "$folder" ]]; then echo "${r#*:}"; return; fi
  done
  local best="" allow=""
  for r in "${rules[@]}"; do # else the nearest tree rule above it
    dir=${r%%:*}
    [[ $dir == */\*\* ]] || continue
    if names_folder "$folder" "$dir" && [ ${#dir} -gt ${#best} ]; then
      best=$dir
      allow=${r#*:}
    fi
  done
  echo "$allow"
}

bad=0
while IFS= read -r file; do
  allow=$(allowed_for "$(dirname "$file")")
  if [ -z "$allow" ]; then
    echo "check_layers: $file is in a folder no rule names; add its layer to the rules"
    bad=1
    continue
  fi
  while IFS= read -r inc; do
    # an include without a folder is a file beside it
    [[ $inc == */* ]] || continue
    ok=0
    for a in $allow; do
      if [[ $a == *.h ]]; then
        [[ $inc == "$a" ]] && ok=1
      elif names_folder "$(dirname "$inc")" "$a"; then
        ok=1
      fi
      [ $ok = 0 ] || break
    done
    if [ $ok = 0 ]; then
      echo "check_layers: $file includes \"$inc\" (its layer may use: $allow)"
      bad=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files '*.h' '*.cpp' '*.c' | grep -Ev '^(tests|bench)/')

if [ $bad = 0 ]; then echo "check_layers: every include points down"; fi
exit $bad
