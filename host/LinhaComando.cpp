// The r10 front end: parses a command's arguments against its option table with Qt's
// QCommandLineParser (Portuguese names shown, older English spellings accepted unseen), writes
// the help and the bash completion from the same tables, and reads the shared option groups
// (database, company, filters) with one set of checks and one way of quoting a bad value.
#include "LinhaComando.h"

#include "data/CodigoEmpresa.h"

#include "platform/db/date_time.h"

#include <QCommandLineParser>
#include <QDate>

#include <algorithm>
#include <cmath>

#ifndef R10_VERSAO
#define R10_VERSAO "0"
#endif
#ifndef R10_GIT
#define R10_GIT ""
#endif

namespace {

// The command-line spelling of a name: "-o" for one letter, "--saida" for a word.
QString comTracos(const QString& nome)
{
    // Every spelling passes through here, both when procura matches a typed argument and when the
    // help, the messages and the completion script print a name. A one-letter name is therefore
    // only ever typed "-o", never "--o".
    return (nome.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + nome;
}

// todasOpcoes appends these two to every command. The constructor reads them before reporting any
// parse error.
const Opcao kAjuda{.nomes = {QStringLiteral("h"), QStringLiteral("help")},
                   .descricao = QStringLiteral("mostra esta ajuda")};
const Opcao kVersao{.nomes = {QStringLiteral("V"), QStringLiteral("version")},
                    .descricao = QStringLiteral("mostra a versão, os drivers de banco e a licença")};

// The command's options and the two every command has.
std::vector<Opcao> todasOpcoes(const Comando& c)
{
    // The common options go last, so they come after the command's own options in the help and in
    // the completion script.
    std::vector<Opcao> lista = c.opcoes;
    lista.push_back(kAjuda);
    lista.push_back(kVersao);
    return lista;
}

// Finds the option a typed spelling belongs to, shown names and apelidos alike. For example,
// "--db" finds kBanco. The returned pointer points into `opcoes` and lives only as long as that
// vector.
const Opcao* procura(const std::vector<Opcao>& opcoes, const QString& nomeComTracos)
{
    for (const Opcao& o : opcoes)
        for (const QStringList& nomes : {o.nomes, o.apelidos})
            for (const QString& n : nomes)
                if (comTracos(n) == nomeComTracos)
                    return &o;
    return nullptr;
}

// The name an option is known by in messages: its first long name.
QString nomePrincipal(const Opcao& o)
{
    // For example, {"o", "saida"} gives "--saida", and an option with only "o" gives "-o". The
    // option must have at least one name, or first() has nothing to return.
    for (const QString& n : o.nomes)
        if (n.size() > 1)
            return comTracos(n);
    return comTracos(o.nomes.first());
}

// For example, 3.0 passes and 3.5 fails. isfinite keeps infinity and NaN out, since floor returns
// them unchanged and the comparison alone would accept infinity.
bool inteiro(double v) { return std::isfinite(v) && v == std::floor(v); }

// The items of a list given to an option. An empty item (an empty value, "1,,2", ",") would
// mean "no filter" and print everything: a script with an empty variable is refused instead.
QStringList lista(const QString& opcao, const QString& valor)
{
    // split always gives at least one item, so an empty value becomes [""] and is refused. Items
    // are trimmed in place, so " 1 , 2 " returns ["1", "2"].
    QStringList itens = valor.split(u',');
    for (QString& item : itens) {
        item = item.trimmed();
        if (item.isEmpty())
            throw ErroArgumento(
                QStringLiteral("%1: %2 tem um item vazio; dê os valores separados por vírgulas, sem vírgula sobrando")
                    .arg(opcao, citado(valor)));
    }
    return itens;
}

// kBanco's verifica, so "--banco=" is refused while the arguments are parsed, before any database
// is opened.
void naoVazio(const QString& opcao, const QString& valor)
{
    if (valor.isEmpty())
        throw ErroArgumento(QStringLiteral("%1: falta o valor").arg(opcao));
}

// The order is the result of leSituacao: conforme 0, nao-conforme 1, todas 2. The same list feeds
// kSituacao's completion choices.
const QStringList kSituacoes = {QStringLiteral("conforme"), QStringLiteral("nao-conforme"), QStringLiteral("todas")};

int leSituacao(const QString& opcao, const QString& valor)
{
    // The match is exact and case-sensitive, so "Conforme" is refused.
    const int i = int(kSituacoes.indexOf(valor));
    if (i < 0)
        throw ErroArgumento(QStringLiteral("%1: %2 não é conforme, nao-conforme nem todas").arg(opcao, citado(valor)));
    return i;
}

// Lots and chambers go to the window as whole numbers it converts to 32-bit integers.
QStringList leInteiros(const QString& opcao, const QString& valor)
{
    // Returns the trimmed texts, not the numbers. toInt fails outside the 32-bit range, so
    // "2147483648" is refused here rather than in the window.
    QStringList numeros;
    for (const QString& t : lista(opcao, valor)) {
        bool ok = false;
        t.toInt(&ok);
        if (!ok)
            throw ErroArgumento(QStringLiteral("%1: %2 não é um número inteiro").arg(opcao, citado(t)));
        numeros << t;
    }
    return numeros;
}

// These adapt the reading functions to the verifica signature and drop their results. leFiltros
// calls the same functions again when it reads the values, so the check and the read cannot
// disagree.
const auto verificaEmpresa = [](const QString& o, const QString& v) { leEmpresa(o, v); };
const auto verificaIdentificador = [](const QString& o, const QString& v) { leIdentificador(o, v); };
const auto verificaData = [](const QString& o, const QString& v) { leData(o, v); };
const auto verificaInteiros = [](const QString& o, const QString& v) { leInteiros(o, v); };

// "--db" is accepted but never printed in the help, which lists only nomes. Completa::Arquivo
// makes the completion script offer file names.
const Opcao kBanco{.nomes = {QStringLiteral("banco")},
                   .valor = QStringLiteral("ARQUIVO"),
                   .descricao =
                       QStringLiteral("banco da planta (SQLite); sem ele, o banco configurado (R10_DB_NAME ou\n"
                                      "Database/Name do arquivo de R10_SETTINGS), que precisa existir; sem\n"
                                      "configuração, o de demonstração, criado no primeiro uso"),
                   .apelidos = {QStringLiteral("db")},
                   .completa = Completa::Arquivo,
                   .verifica = naoVazio};
const Opcao kEmpresa{.nomes = {QStringLiteral("empresa")},
                     .valor = QStringLiteral("N"),
                     .descricao = QStringLiteral("empresa da sessão, um código de 1 a 9999 (padrão: 1)"),
                     .apelidos = {QStringLiteral("company")},
                     .verifica = verificaEmpresa};
// It has the same spellings --linha and --line as kLinhas. The parser keys options by name, so a
// command's table takes grupoFiltros or grupoLinhas, not both.
const Opcao kLinha{.nomes = {QStringLiteral("linha")},
                   .valor = QStringLiteral("ID"),
                   .descricao = QStringLiteral("linha de produção (padrão: a primeira da lista da janela)"),
                   .apelidos = {QStringLiteral("line")},
                   .verifica = verificaIdentificador};
const Opcao kData{.nomes = {QStringLiteral("data")},
                  .valor = QStringLiteral("dd/mm/aaaa"),
                  .descricao = QStringLiteral("data do abate (padrão: o último abate da linha)"),
                  .apelidos = {QStringLiteral("date")},
                  .verifica = verificaData};
const Opcao kSituacao{.nomes = {QStringLiteral("situacao")},
                      .valor = QStringLiteral("SITUACAO"),
                      .descricao = QStringLiteral("conforme, nao-conforme ou todas (padrão: todas)"),
                      .escolhas = kSituacoes,
                      .verifica = [](const QString& o, const QString& v) { leSituacao(o, v); }};
// There is no verifica. An empty item is caught only when leFiltros reads the value through lista.
const Opcao kDestinos{.nomes = {QStringLiteral("destinos")},
                      .valor = QStringLiteral("A,B"),
                      .descricao = QStringLiteral("só estas habilitações (códigos de destino), separadas por vírgula")};
const Opcao kLotes{.nomes = {QStringLiteral("lotes")},
                   .valor = QStringLiteral("1,2"),
                   .descricao = QStringLiteral("só estes lotes (números inteiros)"),
                   .verifica = verificaInteiros};
const Opcao kCamaras{.nomes = {QStringLiteral("camaras")},
                     .valor = QStringLiteral("3,4"),
                     .descricao = QStringLiteral("só estas câmaras (números inteiros)"),
                     .verifica = verificaInteiros};
// kDe and kAte have no verifica. lePeriodo checks both dates when it reads them.
const Opcao kDe{.nomes = {QStringLiteral("de")},
                .valor = QStringLiteral("dd/mm/aaaa"),
                .descricao = QStringLiteral("primeiro dia do período")};
const Opcao kAte{.nomes = {QStringLiteral("ate")},
                 .valor = QStringLiteral("dd/mm/aaaa"),
                 .descricao = QStringLiteral("último dia do período")};
// It takes a list and accepts the option more than once. leLinhas reads every value it was given,
// not just the last.
const Opcao kLinhas{.nomes = {QStringLiteral("linha")},
                    .valor = QStringLiteral("ID,ID"),
                    .descricao = QStringLiteral("só estas linhas de produção (padrão: todas as que a sessão vê)"),
                    .apelidos = {QStringLiteral("linhas"), QStringLiteral("line")}};
// kSaida and kPng serve only as lookup keys. The parser finds options by nomes.first() ("o",
// "png"), so these find whichever opcaoSaida or opcaoPng a command registered, whatever its valor
// and descricao.
const Opcao kSaida = opcaoSaida({}, {});
const Opcao kPng = opcaoPng({});

} // namespace

// C0 codes, DEL and C1 codes become \xHH. For example, ESC gives \x1b. The escaping happens before
// the length check, so escapes count toward maxCaracteres.
QString citado(const QString& texto, int maxCaracteres)
{
    // control characters are shown as \xHH: an ESC in a bad value must not reach the terminal
    QString valor;
    for (const QChar c : texto) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || (c.unicode() >= 0x80 && c.unicode() < 0xa0))
            valor += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            valor += c;
    }
    // Beyond the limit, the first maxCaracteres characters are kept. The count in the note is of
    // the original text. For example, 300 characters with a limit of 200 give 200 characters
    // followed by "…' (300 caracteres)".
    if (valor.size() <= maxCaracteres)
        return u'\'' + valor + u'\'';
    QString inicio = valor.left(maxCaracteres);
    // Dropping a lone high surrogate keeps the cut from splitting a character made of two UTF-16
    // units.
    if (inicio.back().isHighSurrogate())
        inicio.chop(1);
    return u'\'' + inicio + QStringLiteral("…' (%1 caracteres)").arg(texto.size());
}

QString paginas(qsizetype n)
{
    // For example, 1 gives "1 página" and 0 gives "0 páginas".
    return QString::number(n) + (n == 1 ? QStringLiteral(" página") : QStringLiteral(" páginas"));
}

// The order matters. First the options are registered, then the arguments are parsed, then help
// and version are checked, then parse errors, then every value, then unexpected positionals. Each
// failure throws ErroArgumento.
Argumentos::Argumentos(const Comando& comando, const QStringList& args)
    : m_parser(std::make_unique<QCommandLineParser>())
{
    QCommandLineParser& p = *m_parser;
    const std::vector<Opcao> opcoes = todasOpcoes(comando);
    for (const Opcao& o : opcoes) {
        // One parser option holds every spelling, so the last value given wins whichever
        // spelling gave it.
        QCommandLineOption opcao(o.nomes + o.apelidos, o.descricao, o.valor);
        // Every spelling, apelidos included, sits in one QCommandLineOption, so tem and valores
        // can look it up by its first name alone.
        p.addOption(opcao);
    }
    // parse treats the first element as the program name, so one is placed before the command's
    // arguments.
    const bool ok = p.parse(QStringList{QStringLiteral("r10")} + args);
    m_ajuda = tem(kAjuda);
    m_versao = tem(kVersao);
    if (m_ajuda || m_versao)
        return; // the help is shown whatever else is wrong
    if (!ok) {
        // The unknown name is reported with dashes again, one or two by its length.
        if (!p.unknownOptionNames().isEmpty())
            throw ErroArgumento(
                QStringLiteral("opção desconhecida: %1").arg(citado(comTracos(p.unknownOptionNames().first()))));
        // Qt's text is English: the two other mistakes are named here in Portuguese.
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString& a = args[i];
            if (a == u"--")
                break;
            // "--saida=x" is looked up as "--saida". A leading "=" gives position 0, and the whole
            // argument is looked up instead.
            const qsizetype igual = a.indexOf(u'=');
            const Opcao* o = procura(opcoes, igual > 0 ? a.left(igual) : a);
            if (!o)
                continue;
            // A flag given a value, such as "--help=1".
            if (o->valor.isEmpty() && igual > 0)
                throw ErroArgumento(QStringLiteral("%1 não recebe valor").arg(nomePrincipal(*o)));
            // A value-taking option as the last argument, such as "... --saida".
            if (!o->valor.isEmpty() && igual < 0 && i + 1 == args.size())
                throw ErroArgumento(QStringLiteral("falta o valor de %1 (%2)").arg(nomePrincipal(*o), o->valor));
            if (!o->valor.isEmpty() && igual < 0)
                ++i; // the next argument is the value, whatever it looks like
        }
        // When neither mistake is found in the arguments, Qt's own text is shown, with control
        // characters escaped and cut at 200 characters.
        throw ErroArgumento(citado(p.errorText(), 200));
    }
    // Each value of a repeated option is checked, so "--data 31/02/2026 --data 01/03/2026" is
    // refused even though valor() would return only the last one.
    for (const Opcao& o : opcoes)
        if (o.verifica && p.isSet(o.nomes.first()))
            for (const QString& v : p.values(o.nomes.first()))
                o.verifica(nomePrincipal(o), v);
    // Positionals are refused only for a command that declares none. For a command that declares
    // some, no count is checked here.
    if (comando.posicionais.isEmpty() && !p.positionalArguments().isEmpty())
        throw ErroArgumento(QStringLiteral("argumento inesperado: %1").arg(citado(p.positionalArguments().first())));
}

Argumentos::~Argumentos() = default;

// True for any spelling, because all of an option's spellings share one parser option.
bool Argumentos::tem(const Opcao& opcao) const { return m_parser->isSet(opcao.nomes.first()); }

// When the option is repeated, the last value wins. When it was not given, the result is an empty
// QString.
QString Argumentos::valor(const Opcao& opcao) const
{
    const QStringList v = valores(opcao);
    return v.isEmpty() ? QString() : v.last();
}

QStringList Argumentos::valores(const Opcao& opcao) const { return m_parser->values(opcao.nomes.first()); }

// There are three outcomes: nullopt when the option is absent, ErroArgumento when it is given
// empty ("--saida="), and otherwise the last value.
std::optional<QString> Argumentos::valorNaoVazio(const Opcao& opcao) const
{
    if (!tem(opcao))
        return std::nullopt;
    const QString v = valor(opcao);
    if (v.isEmpty())
        throw ErroArgumento(QStringLiteral("%1: falta o valor").arg(nomePrincipal(opcao)));
    return v;
}

QStringList Argumentos::posicionais() const { return m_parser->positionalArguments(); }

// ---- help ----

namespace {

// The help fits a terminal of 80 columns.
constexpr int kLarguraAjuda = 79;

// `texto` filled to the help's width, for a place where `coluna` columns of the line are used
// already; the lines after the first are indented by `recuo`. The lines of a paragraph are joined
// and broken again at spaces; a line that starts with a space (a list, an example) is kept as
// written on a line of its own.
QString preenche(const QString& texto, int recuo, int coluna)
{
    // The `coluna` parameter is updated as text is added, so callers pass the column where the
    // first line starts.
    QString saida;
    bool linhaVazia = true; // nothing written on the current line yet
    bool emParagrafo = false;
    const auto novaLinha = [&] {
        saida += u'\n' + QString(recuo, u' ');
        coluna = recuo;
        linhaVazia = true;
    };
    bool primeira = true;
    for (const QString& linha : texto.split(u'\n')) {
        // An empty line also counts as literal. It becomes a blank line and ends the paragraph
        // before it.
        const bool literal = linha.isEmpty() || linha.front().isSpace();
        // A paragraph line that follows another paragraph line continues the same output line. For
        // example, "abc\ndef" becomes "abc def".
        if (!primeira && (literal || !emParagrafo))
            novaLinha();
        primeira = false;
        if (literal) {
            saida += linha;
            coluna += int(linha.size());
            linhaVazia = linha.isEmpty();
            emParagrafo = false;
            continue;
        }
        for (const QString& palavra : linha.split(u' ', Qt::SkipEmptyParts)) {
            // The wrap happens only when the line already holds a word. A word wider than the line
            // is written alone and overflows, rather than looping.
            if (!linhaVazia && coluna + 1 + palavra.size() > kLarguraAjuda)
                novaLinha();
            if (!linhaVazia) {
                saida += u' ';
                ++coluna;
            }
            saida += palavra;
            coluna += int(palavra.size());
            linhaVazia = false;
        }
        emParagrafo = true;
    }
    return saida;
}

// An example command line that fits: broken at spaces with the shell's line continuation.
QString linhaDeExemplo(const QString& exemplo)
{
    // Each example starts indented by 2. Continuation lines are indented by 6.
    QString saida = QStringLiteral("  ");
    int coluna = 2;
    bool primeira = true;
    for (const QString& palavra : exemplo.split(u' ', Qt::SkipEmptyParts)) {
        // The limit is 77, not 79, so the trailing " \" still fits in 79 columns.
        if (!primeira && coluna + 1 + palavra.size() > kLarguraAjuda - 2) {
            saida += QStringLiteral(" \\\n      ");
            coluna = 6;
        } else if (!primeira) {
            saida += u' ';
            ++coluna;
        }
        saida += palavra;
        coluna += int(palavra.size());
        primeira = false;
    }
    return saida + u'\n';
}

QString codigosSaida(bool nadaAImprimir)
{
    QString t = QStringLiteral("Códigos de saída:\n"
                               "  0  feito\n"
                               "  1  falhou (a mensagem diz por quê)\n"
                               "  2  argumentos inválidos\n");
    // Code 3 is listed only for commands that set nadaAImprimir. The general help always lists it
    // through textoCodigosSaida.
    if (nadaAImprimir)
        t += QStringLiteral("  3  nada a imprimir com estes filtros (r10 arquivo: nada no período)\n");
    return t;
}

} // namespace

QString textoCodigosSaida() { return codigosSaida(true); }

QString textoAjuda(const Comando& c)
{
    // For "pdf", this prefix is "uso: r10 pdf ", 13 characters. The usage continues under column
    // 13.
    const QString inicio = QStringLiteral("uso: r10 %1 ").arg(QString::fromUtf8(c.nome));
    // the usage as one paragraph, its continuation under the first option
    const QString uso = c.uso.simplified();
    QString t = inicio + preenche(uso, int(inicio.size()), int(inicio.size())) + QStringLiteral("\n\n") +
                preenche(c.descricao.trimmed(), 0, 0) + u'\n';
    const std::vector<Opcao> opcoes = todasOpcoes(c);
    QStringList rotulos;
    int largura = 0;
    for (const Opcao& o : opcoes) {
        QStringList nomes;
        for (const QString& n : o.nomes)
            nomes << comTracos(n);
        QString r = nomes.join(QStringLiteral(", "));
        if (!o.valor.isEmpty())
            r += u' ' + o.valor;
        // long names line up whether or not a one-letter name comes first
        if (o.nomes.first().size() > 1)
            r.prepend(QStringLiteral("    "));
        rotulos << r;
        largura = std::max(largura, int(r.size()));
    }
    // The label column is capped at 30. The descriptions start at largura + 4: two leading spaces
    // plus two spaces of gap.
    largura = std::min(largura, 30);
    const int coluna = largura + 4;
    t += QStringLiteral("\nOpções:\n");
    for (size_t i = 0; i < opcoes.size(); ++i) {
        const QString& r = rotulos[qsizetype(i)];
        // A label wider than the cap goes on its own line. Its description starts on the next line
        // at the description column.
        if (r.size() > largura)
            t += QStringLiteral("  ") + r + u'\n' + QString(coluna, u' ');
        else
            t += QStringLiteral("  ") + r.leftJustified(largura + 2);
        t += preenche(opcoes[i].descricao, coluna, coluna) + u'\n';
    }
    if (!c.notas.isEmpty())
        t += u'\n' + preenche(c.notas.trimmed(), 0, 0) + u'\n';
    if (!c.exemplos.isEmpty()) {
        t += c.exemplos.size() == 1 ? QStringLiteral("\nExemplo:\n") : QStringLiteral("\nExemplos:\n");
        for (const QString& e : c.exemplos)
            t += linhaDeExemplo(e);
    }
    t += u'\n' + codigosSaida(c.nadaAImprimir);
    return t;
}

QString textoAjudaGeral()
{
    QString t = QStringLiteral("uso: r10 <comando> [opções]\n\n"
                               "O R10 - Registro de pH em Meias Carcaças pela linha de comando.\n\n"
                               "Comandos:\n");
    int largura = 0;
    // The widest name sets the column. For example, "completar-bash" (14 characters) pads every
    // name to 16, and each summary starts at column 18.
    for (const Comando& c : comandos())
        largura = std::max(largura, int(qstrlen(c.nome)));
    for (const Comando& c : comandos())
        t += QStringLiteral("  ") + QString::fromUtf8(c.nome).leftJustified(largura + 2) +
             preenche(QString::fromUtf8(c.resumo), largura + 4, largura + 4) + u'\n';
    t += u'\n' +
         preenche(QStringLiteral("'r10 <comando> --help' mostra as opções de um comando; 'r10 --version' (-V), a "
                                 "versão, os drivers de banco e a licença."),
                  0, 0) +
         QStringLiteral("\n\nExemplo:\n") +
         linhaDeExemplo(QStringLiteral("r10 pdf -o R10.pdf --linha 11 --data 14/12/2026")) + u'\n';
    t += textoCodigosSaida();
    return t;
}

QString textoVersao()
{
    // Both macros are pasted into string literals at compile time. Whether the Oracle line appears
    // is also decided when the program is built.
    QString t = QStringLiteral("r10 " R10_VERSAO);
    const QString git = QStringLiteral(R10_GIT);
    if (!git.isEmpty())
        t += QStringLiteral(" (git %1)").arg(git);
        // The drivers this build holds: the embedded database always, Oracle's when built.
#ifdef R10_WITH_ORACLE
    t += QStringLiteral("\nDrivers de banco: SQLite (embutido), Oracle (ODPI-C)");
#else
    t += QStringLiteral("\nDrivers de banco: SQLite (embutido); sem o driver Oracle");
#endif
    return t + QStringLiteral("\nLicença: Apache-2.0 (Licença Apache, versão 2.0)\n");
}

// ---- bash completion ----

QString textoCompletarBash()
{
    // The generated function completes the command name in the first word. After that, it switches
    // on the command and then on the previous word, so a value-taking option completes its value.
    QString t = QStringLiteral(
        "# bash completion for r10, generated by 'r10 completar-bash' from the commands' option tables.\n"
        "_r10() {\n"
        "    local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n"
        "    COMPREPLY=()\n"
        "    if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
        "        COMPREPLY=($(compgen -W \"");
    QStringList nomes;
    for (const Comando& c : comandos())
        nomes << QString::fromUtf8(c.nome);
    t += nomes.join(u' ') + QStringLiteral(" --help --version -V\" -- \"$cur\"))\n"
                                           "        return\n"
                                           "    fi\n"
                                           "    case \"${COMP_WORDS[1]}\" in\n");
    for (const Comando& c : comandos()) {
        t += QStringLiteral("    %1)\n        case \"$prev\" in\n").arg(QString::fromUtf8(c.nome));
        QStringList todas;
        // Every spelling of an option completes its value, so "-o <TAB>" lists files. Only the
        // long names are offered as options to type.
        for (const Opcao& o : todasOpcoes(c)) {
            QStringList grafias;
            for (const QString& n : o.nomes)
                grafias << comTracos(n);
            for (const QString& n : o.nomes)
                if (n.size() > 1)
                    todas << comTracos(n);
            // Flags get no case entry. After a flag, the script falls through and offers options
            // or files.
            if (o.valor.isEmpty())
                continue;
            // apelidos complete their values too, though they are not offered
            for (const QString& n : o.apelidos)
                grafias << comTracos(n);
            QString acao;
            if (!o.escolhas.isEmpty())
                acao = QStringLiteral("COMPREPLY=($(compgen -W \"%1\" -- \"$cur\"))").arg(o.escolhas.join(u' '));
            else if (o.completa == Completa::Arquivo)
                acao = QStringLiteral("COMPREPLY=($(compgen -f -- \"$cur\"))");
            else if (o.completa == Completa::Pasta)
                acao = QStringLiteral("COMPREPLY=($(compgen -d -- \"$cur\"))");
            // ":" is the shell's no-op. After a value option with no completion rule, nothing is
            // offered and the function returns.
            t += QStringLiteral("            %1) %2; return ;;\n")
                     .arg(grafias.join(u'|'), acao.isEmpty() ? u":"_qs : acao);
        }
        t += QStringLiteral("        esac\n");
        t += QStringLiteral("        if [[ \"$cur\" == -* ]]; then\n"
                            "            COMPREPLY=($(compgen -W \"%1\" -- \"$cur\"))\n")
                 .arg(todas.join(u' '));
        // Files are offered for bare words only when the command takes positional arguments.
        if (!c.posicionais.isEmpty())
            t += QStringLiteral("        else\n            COMPREPLY=($(compgen -f -- \"$cur\"))\n");
        t += QStringLiteral("        fi\n        ;;\n");
    }
    // "-o filenames" makes bash treat the replies as paths, for example adding a slash after a
    // folder.
    t += QStringLiteral("    esac\n"
                        "}\n"
                        "complete -o filenames -F _r10 r10\n");
    return t;
}

// ---- shared groups ----

std::vector<Opcao> grupoBanco() { return {kBanco}; }
std::vector<Opcao> grupoEmpresa() { return {kEmpresa}; }
std::vector<Opcao> grupoFiltros() { return {kLinha, kData, kSituacao, kDestinos, kLotes, kCamaras}; }
std::vector<Opcao> grupoPeriodo() { return {kDe, kAte}; }
std::vector<Opcao> grupoLinhas() { return {kLinhas}; }

Opcao opcaoSaida(const QString& valor, const QString& descricao)
{
    return {.nomes = {QStringLiteral("o"), QStringLiteral("saida")},
            .valor = valor,
            .descricao = descricao,
            .apelidos = {QStringLiteral("output")},
            .completa = Completa::Arquivo};
}

Opcao opcaoPng(const QString& descricao)
{
    return {.nomes = {QStringLiteral("png")},
            .valor = QStringLiteral("PASTA"),
            .descricao = descricao,
            .completa = Completa::Pasta};
}

// Groups are joined in the order given. Duplicates are kept.
std::vector<Opcao> junta(std::initializer_list<std::vector<Opcao>> grupos)
{
    std::vector<Opcao> todas;
    for (const auto& g : grupos)
        todas.insert(todas.end(), g.begin(), g.end());
    return todas;
}

// Only std::invalid_argument is turned into ErroArgumento. Any other exception from
// validaCodigoEmpresa passes through unchanged.
double leEmpresa(const QString& opcao, const QString& valor)
{
    // The library's one rule decides; the message quotes the value as every option does.
    try {
        return validaCodigoEmpresa(valor, opcao);
    } catch (const std::invalid_argument&) {
        throw ErroArgumento(QStringLiteral("%1: %2 não é um código de empresa (inteiro de %3 a %4)")
                                .arg(opcao, citado(valor))
                                .arg(kCodigoEmpresaMinimo)
                                .arg(kCodigoEmpresaMaximo));
    }
}

// The limit of 1e15 lies below 2^53, so every accepted value is an exact double. For example, "12"
// gives 12, "1e3" gives 1000, and "0" and "1.5" are refused.
double leIdentificador(const QString& opcao, const QString& valor)
{
    bool ok = false;
    const double v = valor.toDouble(&ok);
    // whole numbers that a double holds exactly, as the database's NUMBER keys are read
    if (!ok || !inteiro(v) || v < 1 || v > 1e15)
        throw ErroArgumento(QStringLiteral("%1: %2 não é um número inteiro positivo").arg(opcao, citado(valor)));
    return v;
}

double leData(const QString& opcao, const QString& valor)
{
    // "14/12/2026" matches the padded form. "1/2/2026" matches only the second form.
    QDate d = QDate::fromString(valor, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(valor, QStringLiteral("d/M/yyyy"));
    // a year before 1 (a minus sign, "0000") is no day of the plant's
    if (!d.isValid() || d.year() < 1)
        throw ErroArgumento(QStringLiteral("%1: %2 não é uma data dd/mm/aaaa").arg(opcao, citado(valor)));
    return db::dayCountFromDate(d);
}

OpcoesBanco leBanco(const Argumentos& args)
{
    OpcoesBanco o;
    // Without --banco, o.banco stays at its default.
    if (const auto banco = args.valorNaoVazio(kBanco))
        o.banco = *banco;
    // Empresa is parsed again to get its number. temEmpresa tells the caller the code was given
    // rather than left at its default.
    if (args.tem(kEmpresa)) {
        o.empresa = leEmpresa(nomePrincipal(kEmpresa), args.valor(kEmpresa));
        o.temEmpresa = true;
    }
    return o;
}

OpcoesFiltros leFiltros(const Argumentos& args)
{
    OpcoesFiltros o;
    // Because valorNaoVazio is used, "--data=" reports "falta o valor" rather than a bad date.
    if (const auto linha = args.valorNaoVazio(kLinha))
        o.linha = leIdentificador(nomePrincipal(kLinha), *linha);
    if (const auto data = args.valorNaoVazio(kData))
        o.data = leData(nomePrincipal(kData), *data);
    if (args.tem(kSituacao))
        o.filtros.situacao = leSituacao(nomePrincipal(kSituacao), args.valor(kSituacao));
    // The list options use only their last value. For example, "--lotes 1 --lotes 2" filters lot 2
    // only, even though the constructor checked both values.
    if (args.tem(kDestinos))
        o.filtros.destinos = lista(nomePrincipal(kDestinos), args.valor(kDestinos));
    if (args.tem(kLotes))
        o.filtros.lotes = leInteiros(nomePrincipal(kLotes), args.valor(kLotes));
    if (args.tem(kCamaras))
        o.filtros.camaras = leInteiros(nomePrincipal(kCamaras), args.valor(kCamaras));
    return o;
}

// Keyed by "o" through kSaida, so it finds the command's own opcaoSaida.
std::optional<QString> leSaida(const Argumentos& args) { return args.valorNaoVazio(kSaida); }

std::optional<QString> lePng(const Argumentos& args) { return args.valorNaoVazio(kPng); }

Periodo lePeriodo(const Argumentos& args)
{
    const std::optional<QString> de = args.valorNaoVazio(kDe);
    const std::optional<QString> ate = args.valorNaoVazio(kAte);
    // Both dates are required, and the message names both even when only one was given.
    if (!de || !ate)
        throw ErroArgumento(QStringLiteral("faltam %1 e %2").arg(nomePrincipal(kDe), nomePrincipal(kAte)));
    const Periodo p{leData(nomePrincipal(kDe), *de), leData(nomePrincipal(kAte), *ate)};
    // Equal dates pass, giving a one-day period.
    if (p.ate < p.de)
        throw ErroArgumento(QStringLiteral("%1 é anterior a %2").arg(nomePrincipal(kAte), nomePrincipal(kDe)));
    return p;
}

std::vector<double> leLinhas(const Argumentos& args)
{
    std::vector<double> linhas;
    // Every value and every item is read. For example, "--linha 1,2 --linhas 3" gives [1, 2, 3].
    // Without the option, the result is empty, and repeated ids are kept.
    for (const QString& valor : args.valores(kLinhas))
        for (const QString& id : lista(nomePrincipal(kLinhas), valor))
            linhas.push_back(leIdentificador(nomePrincipal(kLinhas), id));
    return linhas;
}
