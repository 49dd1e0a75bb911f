#!/usr/bin/env bash
# r10 arquivo against the register of one day, in CPU seconds (user+sys) and peak memory
# (/usr/bin/time -v), run in the plant's zone. Not a test: figures for people to compare.
#   bash bench/arquivo.sh [build folder, default build] [scratch folder, default a temporary one]
# Prints: one day's register (r10 pdf); making a 30-day period of two lines (60 files); rerunning
# it unchanged; rerunning it after a change elsewhere in the database (fingerprints read again);
# a 50,000-head day through r10 pdf and through r10 arquivo.
set -euo pipefail
r10=$(realpath "${1:-build}")/host/r10
tmp=${2:-$(mktemp -d)}
export TZ=${TZ:-America/Sao_Paulo} QT_QPA_PLATFORM=offscreen
mede() { # label, command...
  local label=$1; shift
  /usr/bin/time -f "%U %S %M" -o "$tmp/time" "$@" >/dev/null 2>&1
  read -r u s m < "$tmp/time"
  printf '%-44s %6.2f s CPU  %7.1f MiB peak\n' "$label" "$(echo "$u + $s" | bc)" "$(echo "$m / 1024" | bc -l)"
}
[ -f "$tmp/p30.db" ] || "$r10" demo-db "$tmp/p30.db" --dias 30 --data 30/11/2026 >/dev/null
[ -f "$tmp/d50k.db" ] || "$r10" demo-db "$tmp/d50k.db" --cabecas 50000 --data 14/12/2026 >/dev/null
rm -rf "$tmp/p30" "$tmp/d50k"
periodo=(arquivo --banco "$tmp/p30.db" --de 01/11/2026 --ate 30/11/2026 --pasta "$tmp/p30")
mede "register, one day (line 11, 30/11/2026)" "$r10" pdf --banco "$tmp/p30.db" --data 30/11/2026 --linha 11 -o "$tmp/dia.pdf"
mede "archive, 30 days x 2 lines, made" "$r10" "${periodo[@]}"
mede "archive, 30 days, rerun unchanged" "$r10" "${periodo[@]}"
# A write the printed days do not depend on: the database changed, the days did not.
sqlite3 "$tmp/p30.db" "UPDATE TAVRO_PEC__DIA SET DATA_EMISSAO = '2000-01-01 00:00:00'
  WHERE ID_DIA = (SELECT MIN(ID_DIA) FROM TAVRO_PEC__DIA)"
mede "archive, 30 days, rerun after a write" "$r10" "${periodo[@]}"
mede "register, 50,000 heads (line 11)" "$r10" pdf --banco "$tmp/d50k.db" --data 14/12/2026 --linha 11 -o "$tmp/d50k.pdf"
mede "archive, 50,000 heads (line 11)" "$r10" arquivo --banco "$tmp/d50k.db" --de 14/12/2026 --ate 14/12/2026 --linha 11 --pasta "$tmp/d50k"
