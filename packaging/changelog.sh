#!/bin/sh
# Writes the package's changelog (Debian's format, gzip -9n) from the checkout's history: one
# entry per commit, newest first (main is linear), each with the version that commit builds
# (0.1.<commits up to it>, as cmake/Versao.cmake counts them), its subject, and who landed it
# when (the committer: dates grow along main). Without git history one
# entry for this version.
#   changelog.sh CHECKOUT VERSION MAINTAINER OUT.gz
set -eu
fonte="$1" versao="$2" mantenedor="$3" saida="$4"
base="${versao%.*}"
tmp="$saida.tmp"
{
  if git -C "$fonte" rev-parse --verify -q HEAD >/dev/null 2>&1; then
    total="$(git -C "$fonte" rev-list --count HEAD)"
    git -C "$fonte" log --topo-order --format='%s%x1f%cn <%ce>%x1f%cD' HEAD |
    awk -F '\037' -v total="$total" -v base="$base" '
      function dobra(texto,    linha, palavra, n, i, p) {
        n = split(texto, p, " "); linha = "  *"
        for (i = 1; i <= n; i++) {
          if (length(linha) + 1 + length(p[i]) > 78 && linha != "  *" && linha != "   ") {
            print linha; linha = "   "
          }
          linha = linha " " p[i]
        }
        print linha
      }
      {
        printf "r10 (%s.%d) unstable; urgency=medium\n\n", base, total - NR + 1
        dobra($1)
        printf "\n -- %s  %s\n\n", $2, $3
      }'
  else
    printf 'r10 (%s) unstable; urgency=medium\n\n  * Versão %s.\n\n -- %s  %s\n' \
      "$versao" "$versao" "$mantenedor" "$(LC_ALL=C date -R)"
  fi
} > "$tmp"
gzip -9nf "$tmp"
mv "$tmp.gz" "$saida"
