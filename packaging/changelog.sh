#!/bin/sh
# Writes the package's changelog (Debian's format, gzip -9n) from the checkout's history: one
# entry per commit, newest first (main is linear), each with the version that commit builds
# (0.1.<commits up to it>, as cmake/Versao.cmake counts them), its subject, and who landed it
# when (the committer). Without git history one entry for this version.
#   changelog.sh CHECKOUT VERSION MAINTAINER OUT.gz
set -eu
fonte="$1" versao="$2" mantenedor="$3" saida="$4"
base="${versao%.*}"
tmp="$saida.tmp"
{
  if git -C "$fonte" rev-parse --verify -q HEAD >/dev/null 2>&1; then
    # Oldest first, to number the versions and to keep every date later than the one before
    # (commits rebased together share a second; Debian's changelog needs each entry newer).
    git -C "$fonte" log --reverse --topo-order --format='%ct%x1f%s%x1f%cn <%ce>' HEAD |
    awk -F '\037' -v base="$base" '
      { t = $1 + 0; if (t <= antes) t = antes + 1; antes = t
        printf "%d\037%s.%d\037%s\037%s\n", t, base, NR, $2, $3 }' |
    tac |
    LC_ALL=C awk -F '\037' '
      {
        printf "r10 (%s) unstable; urgency=medium\n\n", $2
        n = split($3, p, " "); linha = "  *"
        for (i = 1; i <= n; i++) {
          if (length(linha) + 1 + length(p[i]) > 78 && linha != "  *" && linha != "   ") { print linha; linha = "   " }
          linha = linha " " p[i]
        }
        print linha
        printf "\n -- %s  %s\n\n", $4, strftime("%a, %d %b %Y %H:%M:%S +0000", $1, 1)
      }'
  else
    printf 'r10 (%s) unstable; urgency=medium\n\n  * Versão %s.\n\n -- %s  %s\n' \
      "$versao" "$versao" "$mantenedor" "$(LC_ALL=C date -R)"
  fi
} > "$tmp"
gzip -9nf "$tmp"
mv "$tmp.gz" "$saida"
