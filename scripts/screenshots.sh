#!/usr/bin/env bash
# Pictures of what a person sees: runs the host program under a virtual X server (Xvfb) with a
# window manager (openbox), opens the R10 window through the shared library, runs the report
# into the preview (its zoom list open, then restored from maximised by a double-click on its
# title bar) and opens a search dialog, with real key presses and clicks (xdotool), and saves PNG
# pictures to out/telas/. Fails when a window does not appear, when Esc on the zoom list closes
# the preview, when the restored preview does not fit on the screen, or when the program does
# not end cleanly.
#   scripts/screenshots.sh             uses build/ (R10_BUILD names another build folder)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${R10_TELAS_DENTRO:-}" ]; then
  for p in xvfb-run xdotool openbox; do
    command -v "$p" >/dev/null || { echo "screenshots: $p is missing (bash scripts/setup.sh --no-build installs it)"; exit 1; }
  done
  export R10_TELAS_DENTRO=1
  # A display of its own. -noreset: otherwise the server resets when its last client leaves,
  # and the next host to start can find no display while it does.
  exec xvfb-run -a -s "-screen 0 2560x1600x24 -nolisten tcp -noreset" bash "$0" "$@"
fi

build="${R10_BUILD:-build}"
r10="$build/host/r10"
captura="$build/tools/captura_tela/r10-captura-tela"
out=out/telas
for f in "$r10" "$captura"; do
  [ -x "$f" ] || { echo "screenshots: $f is not built"; exit 1; }
done
rm -rf "$out"
mkdir -p "$out"
work="$(mktemp -d)"
host_pid=""
wm_pid=""
cleanup() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A window manager, as on a workstation: title bars, maximising and restoring.
openbox --sm-disable >"$work/openbox.out" 2>&1 &
wm_pid=$!
for _ in $(seq 1 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

# A small demo plant slaughtering today, so the window's default date has a report.
"$r10" demo-db "$work/planta.db" --cabecas 120 --data "$(date +%d/%m/%Y)" --substituir >/dev/null
printf 'SERVER NAME=%s\r\nUSER NAME=TAVRO\r\nPASSWORD=\r\nDEFAULT COMPANY=1\r\n' "$work/planta.db" > "$work/conexao.txt"

# Window names matched on their ASCII part: under another locale Qt writes the old WM_NAME
# property in that locale's encoding, and xdotool matches that property.
titulo='^R10 - Registro de pH em Meias Carca'

# Waits for a visible window whose name matches, prints its id.
espera_janela() {
  local nome="$1" id
  for _ in $(seq 1 150); do
    id="$(xdotool search --onlyvisible --name "$nome" 2>/dev/null | head -1 || true)"
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.2
  done
  echo "screenshots: no window named '$nome' appeared" >&2
  return 1
}

captura() {
  local nome="$1"
  shift
  sleep 0.5 # let the window finish painting
  "$captura" "$out/$nome.png" "$@"
  echo "screenshots: $out/$nome.png"
}

# Starts the host, which runs until the person closes the report window; sets win.
janela() {
  local nome="$1" escala="$2"
  # A Brazilian workstation: the library follows the system locale (decimal comma).
  env -u LC_ALL LC_NUMERIC=pt_BR.UTF-8 LC_TIME=pt_BR.UTF-8 QT_SCALE_FACTOR="$escala" "$r10" janela --configuracao "$work/conexao.txt" > "$work/janela.out" 2>&1 &
  host_pid=$!
  win="$(espera_janela "$titulo")"
  captura "$nome" "$win"
}

# Waits until a window is gone.
espera_fechar() {
  for _ in $(seq 1 50); do
    xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.2
  done
  echo "screenshots: window $1 did not close" >&2
  return 1
}

encerra() {
  xdotool windowfocus --sync "$win" key ctrl+F4 # Sair
  if ! wait "$host_pid"; then
    host_pid=""
    echo "screenshots: r10 janela failed:"; cat "$work/janela.out"; return 1
  fi
  host_pid=""
}

# 1x: the filter window, the preview of its report, a search dialog.
janela 01-filtro 1
# The line list open: the lines the user may see.
xdotool windowfocus --sync "$win" key alt+Down
eval "$(xdotool getwindowgeometry --shell "$win")"
captura 05-lista-linhas 0 "$X" "$Y" "$WIDTH" "$HEIGHT"
xdotool key Escape
# A memo's context menu: Qt's own texts in Portuguese.
xdotool mousemove --window "$win" 170 170 click 3
captura 06-menu-memo 0 "$X" "$Y" "$WIDTH" "$HEIGHT"
xdotool key Escape
xdotool windowfocus --sync "$win" key ctrl+i # Visualiza
prev="$(espera_janela '^Visualiza')"
captura 02-visualizacao "$prev"
# The zoom list open (Ctrl+Z focuses it, Alt+Down opens it): the list is a window of its own, so
# the picture is of the top left of the screen, where the maximised preview has its tool bar.
xdotool windowfocus --sync "$prev" key ctrl+z alt+Down
sleep 0.3
captura 07-zoom-lista 0 0 0 700 420
# Esc closes the list only.
xdotool key Escape
sleep 0.5
if ! xdotool search --onlyvisible --name '^Visualiza' >/dev/null 2>&1; then
  echo "screenshots: Esc on the zoom list closed the preview" >&2
  exit 1
fi
# Restored from maximised by a double-click on the title bar, at the top of the screen.
eval "$(xdotool getwindowgeometry --shell "$prev")"
xdotool mousemove "$((X + 300))" 8 click --repeat 2 --delay 80 1
sleep 1
eval "$(xdotool getwindowgeometry --shell "$prev")"
tela_l="$(xdotool getdisplaygeometry | cut -d' ' -f1)"
tela_a="$(xdotool getdisplaygeometry | cut -d' ' -f2)"
if [ "$Y" -lt 20 ] || [ "$WIDTH" -ge "$tela_l" ] || [ "$((Y + HEIGHT))" -gt "$tela_a" ]; then
  echo "screenshots: the restored preview does not fit on the screen ($X,$Y ${WIDTH}x$HEIGHT)" >&2
  exit 1
fi
captura 08-visualizacao-restaurada 0
xdotool windowfocus --sync "$prev" key Escape
espera_fechar "$prev"
# The destination search: Tab to the destinations memo (line, date, destinations), then F3.
xdotool windowfocus --sync "$win" key Tab Tab F3
pesq="$(espera_janela '^Pesquisa')"
captura 03-pesquisa "$pesq"
xdotool windowfocus --sync "$pesq" key Escape
espera_fechar "$pesq"
encerra

# 2x: the filter window as a high-density screen shows it.
janela 04-filtro-2x 2
encerra

echo "screenshots: $(ls "$out" | wc -l) pictures in $out"
