#!/bin/sh
# Writes the manual page r10(1) from the program's own help: the synopsis, the commands, each
# command's options and notes, the examples and the exit codes (with the commands that give
# each one) come from `r10 --help` and `r10 <comando> --help`; the files, the environment and
# the references are written here. Plain man macros, so man, mandoc and lintian read it alike;
# options become tagged paragraphs, which man fills to the reader's width.
#   manual.sh R10 VERSAO DATA PASTA_PLUGIN SAIDA   (SAIDA: the page, uncompressed)
set -eu
r10="$1" versao="$2" data="$3" plugin="$4" saida="$5"

# Text for roff: backslashes, minus signs, a line that would read as a request, and the few
# characters that roff's terminal devices cannot show (a warning under LANG=C). A line that
# starts with @@ is a request of ours: it loses the mark and keeps the rest.
roff() {
  sed -e '/^@@/{s/^@@//;b' -e '}' \
      -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/^\([.']\)/\\\\\&\1/" \
      -e 's/…/.../g' -e 's/—/\\(em/g' -e 's/–/\\(en/g' -e 's/≥/\\(>=/g' -e 's/≤/\\(<=/g'
}

# The blocks of a help text (separated by blank lines), as a script of awk: `bloco NOME` prints
# the block whose first line starts with NOME (its first line included).
bloco() {
  awk -v nome="$1" 'BEGIN { RS = ""; ORS = "\n" } index($0, nome) == 1 { print; exit }'
}

ajuda="$("$r10" --help)"
# the command names: the lines of the block "Comandos:" indented by two (more is a continuation)
comandos="$(printf '%s\n' "$ajuda" | bloco "Comandos:" | awk 'NR > 1 && /^  [^ ]/ { print $1 }')"

{
  printf '.TH R10 1 "%s" "r10 %s" "Comandos do usuário"\n' "$data" "$versao"
  printf '.nh\n.ad l\n'
  printf '.SH NOME\nr10 \\- relatórios do R10 \\- Registro de pH em Meias Carcaças\n'

  printf '.SH SINOPSE\n'
  printf '.B r10\n.I comando\n.RI [ opções ]\n'
  printf '.br\n.B r10\n.RB [ \\-h | \\-\\-help | \\-V | \\-\\-version ]\n'
  for c in $comandos; do
    # "uso: r10 pdf ..." with its continuation lines
    uso="$("$r10" "$c" --help | bloco "uso:" | tr -s ' \n' '  ' | sed -e 's/^uso: r10 [^ ]* *//' -e 's/ *$//')"
    printf '.br\n.B r10 %s\n' "$c"
    # a bracketed group is not broken across lines: its spaces become roff's unbreakable ones
    if [ -n "$uso" ]; then
      printf '%s\n' "$uso" | roff | awk '{
        saida = ""; nivel = 0
        for (i = 1; i <= length($0); i++) {
          c = substr($0, i, 1)
          if (c == "[") nivel++
          else if (c == "]") nivel--
          saida = saida ((c == " " && nivel > 0) ? "\\ " : c)
        }
        print saida }'
    fi
  done

  printf '.SH DESCRIÇÃO\n'
  printf '%s\n' "$ajuda" | awk 'BEGIN { RS = "" } NR == 2 { print; exit }' | roff
  printf '.PP\nComandos:\n'
  printf '%s\n' "$ajuda" | bloco "Comandos:" | awk 'NR > 1 {
      if (/^  [^ ]/) { nome = $1; sub(/^ *[^ ]+ +/, ""); printf "@@.TP\n@@.B %s\n", nome }
      else sub(/^ +/, "")
      print }' | roff
  printf '.PP\nOs arquivos que os comandos gravam aparecem inteiros ou não aparecem: uma falha\n'
  printf 'deixa o arquivo anterior.\n'

  printf '.SH OPÇÕES\n'
  printf '.TP\n.BR \\-h ", " \\-\\-help\nmostra a ajuda do r10 ou, depois de um comando, a do comando\n'
  printf '.TP\n.BR \\-V ", " \\-\\-version\nmostra a versão, os drivers de banco desta compilação e a licença\n'
  for c in $comandos; do
    texto="$("$r10" "$c" --help)"
    printf '.SS "r10 %s"\n' "$c"
    # the description: the block after the usage
    printf '%s\n' "$texto" | awk 'BEGIN { RS = "" } NR == 2 && !/^Opções:/ { print; exit }' | roff
    # each option a tagged paragraph: its names in bold, then its text (continuation lines
    # joined); --help and --version, which every command has, are in the general options
    printf '%s\n' "$texto" | bloco "Opções:" | awk '
      function fecha() {
        if (rotulo != "") printf "@@.TP\n@@.B\n%s\n%s\n", rotulo, descricao
        rotulo = ""
      }
      NR == 1 { next }
      /^  -/ || /^      --/ {
        fecha()
        linha = $0; sub(/^ +/, "", linha)
        i = match(linha, /  +/)
        if (i > 0) { rotulo = substr(linha, 1, i - 1); descricao = substr(linha, i + RLENGTH) }
        else { rotulo = linha; descricao = "" }
        next
      }
      { linha = $0; sub(/^ +/, "", linha); descricao = descricao (descricao == "" ? "" : " ") linha }
      END { fecha() }' | awk '/^@@\.TP$/ { tp = $0; next }
        tp != "" { if (bloco != "" && !pula) printf "%s", bloco; bloco = tp "\n"; tp = ""; pula = 0 }
        /^(-h, --help|-V, --version|--version)$/ { pula = 1 }
        { bloco = bloco $0 "\n" }
        END { if (bloco != "" && !pula) printf "%s", bloco }' | roff
    # the notes: every other block but the examples and the exit codes
    printf '%s\n' "$texto" | awk 'BEGIN { RS = "" }
      NR > 2 && !/^Opções:/ && !/^Exemplos?:/ && !/^Códigos de saída:/ { print "@@.PP"; print }' | roff
  done

  printf '.SH STATUS DE SAÍDA\n'
  # Each code with its meaning, and the commands that give it when not all of them do.
  for c in $comandos; do
    "$r10" "$c" --help | bloco "Códigos de saída:" | awk -v c="$c" 'NR > 1 { print $1, c }'
  done > "$saida.codigos"
  printf '%s\n' "$ajuda" | bloco "Códigos de saída:" | awk -v todos="$(printf '%s\n' $comandos | wc -l)" '
    FNR == NR { quem[$1] = quem[$1] (quem[$1] == "" ? "" : ", ") $2; n[$1]++; next }
    FNR > 1 {
      codigo = $1; sub(/^ *[^ ]+ +/, "")
      printf "@@.TP\n@@.B %s\n%s\n", codigo, $0
      if (n[codigo] < todos) printf "@@.br\nSó em: %s.\n", quem[codigo]
    }' "$saida.codigos" - | roff
  rm -f "$saida.codigos"

  roff <<FIM
@@.SH ARQUIVOS
@@.TP
@@.I /etc/r10/r10.ini
configuração de todos os usuários (o pacote a instala com todas as linhas comentadas)
@@.TP
@@.I ~/.config/r10/r10.ini
configuração do usuário (\$XDG_CONFIG_HOME/r10/r10.ini)
@@.TP
@@.I ~/.local/share/r10/r10-demo.db
banco de demonstração do usuário, criado no primeiro uso quando nenhum banco está configurado
(\$XDG_DATA_HOME/r10)
@@.TP
@@.I /usr/$plugin/libr10_registro_ph.so
o plug-in que o sistema da planta e r10 janela carregam (pkg-config --variable=plugindir r10)
@@.TP
@@.I /usr/share/r10/oracle/
scripts SQL das tabelas e permissões num banco Oracle da planta
@@.TP
@@.I /usr/share/doc/r10/guia.md.gz
guia do usuário
FIM
  roff <<'FIM'
@@.SH AMBIENTE
A configuração é lida nesta ordem, cada fonte substituindo a anterior: os valores padrão,
/etc/r10/r10.ini, ~/.config/r10/r10.ini, o arquivo de R10_SETTINGS e as variáveis abaixo.
@@.TP
@@.B R10_SETTINGS
um arquivo de configuração (INI) lido depois dos outros; precisa existir
@@.TP
@@.B R10_DB_DRIVER, R10_DB_NAME, R10_DB_USER, R10_DB_PASSWORD
driver (SQLite ou Ora), banco, conta e senha da conexão
@@.TP
@@.B R10_TAVRO_USER_PASSWORD, R10_PDV_PASSWORD
senhas do papel TAVRO_USER e da conta TAVRO$PDV
@@.TP
@@.B R10_ORACLE_CLIENT_DIR
pasta do Oracle Instant Client (libclntsh.so) para o driver Oracle
@@.TP
@@.B TZ
fuso horário das datas e horas, por exemplo America/Sao_Paulo
@@.TP
@@.B LANG, LC_ALL
idioma e formatos; com pt_BR.UTF-8, vírgula decimal
@@.TP
@@.B XDG_CONFIG_HOME, XDG_DATA_HOME
pastas de configuração e de dados do usuário (padrão ~/.config e ~/.local/share)
@@.TP
@@.B XDG_RUNTIME_DIR
pasta de execução; sem ela, o r10 usa uma pasta própria, apagada ao sair
@@.TP
@@.B DISPLAY, WAYLAND_DISPLAY
a tela de r10 janela; os outros comandos não precisam de tela
FIM

  printf '.SH EXEMPLOS\n'
  for c in $comandos; do
    "$r10" "$c" --help | awk 'BEGIN { RS = "" } /^Exemplos?:/ { print; exit }' |
      awk 'NR > 1 { sub(/^ +/, ""); linha = linha $0
                    if (sub(/ \\$/, " ", linha)) next  # a shell continuation: one command
                    print "@@.PP"; print linha; linha = "" }' | roff
  done

  printf '.SH VEJA TAMBÉM\n'
  printf '.BR pkg\\-config (1),\n.BR sqlite3 (1);\n'
  printf 'o guia do usuário em\n.IR /usr/share/doc/r10/guia.md.gz ;\n'
  printf 'a licença em\n.IR /usr/share/doc/r10/copyright .\n'
} > "$saida"
