// The r10 front end: parses a command's arguments against its option table with Qt's
// QCommandLineParser (Portuguese names shown, older English spellings accepted unseen), writes
// the help and the bash completion from the same tables, and reads the shared option groups
// (database, company, filters) with one set of checks and one way of quoting a bad value.
#include "LinhaComando.h"

#include "data/CodigoEmpresa.h"
#include "data/Configuracao.h"

#include "platform/db/date_time.h"
#include "platform/plantdb/demo_plant.h"

#include <QCommandLineParser>
#include <QDate>
#include <QFileInfo>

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
    return (nome.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + nome;
}

const Opcao kAjuda{{QStringLiteral("h"), QStringLiteral("help")}, {}, QStringLiteral("mostra esta ajuda")};
const Opcao kVersao{{QStringLiteral("version")}, {}, QStringLiteral("mostra a versão do r10")};

// The command's options and the two every command has.
std::vector<Opcao> todasOpcoes(const Comando& c)
{
    std::vector<Opcao> lista = c.opcoes;
    lista.push_back(kAjuda);
    lista.push_back(kVersao);
    return lista;
}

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
    for (const QString& n : o.nomes)
        if (n.size() > 1)
            return comTracos(n);
    return comTracos(o.nomes.first());
}

bool inteiro(double v) { return std::isfinite(v) && v == std::floor(v); }

QStringList lista(const QString& valor) { return valor.split(u',', Qt::SkipEmptyParts); }

void naoVazio(const QString& opcao, const QString& valor)
{
    if (valor.isEmpty())
        throw ErroArgumento(QStringLiteral("%1: falta o valor").arg(opcao));
}

int leSituacao(const QString& opcao, const QString& valor)
{
    const QStringList itens = {QStringLiteral("conforme"), QStringLiteral("nao-conforme"), QStringLiteral("todas")};
    const int i = int(itens.indexOf(valor));
    if (i < 0)
        throw ErroArgumento(QStringLiteral("%1: %2 não é conforme, nao-conforme nem todas").arg(opcao, citado(valor)));
    return i;
}

// Lots and chambers go to the window as whole numbers it converts to 32-bit integers.
QStringList leInteiros(const QString& opcao, const QString& valor)
{
    QStringList numeros;
    for (const QString& v : lista(valor)) {
        const QString t = v.trimmed();
        if (t.isEmpty())
            continue;
        bool ok = false;
        t.toInt(&ok);
        if (!ok)
            throw ErroArgumento(QStringLiteral("%1: %2 não é um número inteiro").arg(opcao, citado(t)));
        numeros << t;
    }
    return numeros;
}

} // namespace

QString citado(const QString& valor, int maxCaracteres)
{
    if (valor.size() <= maxCaracteres)
        return u'\'' + valor + u'\'';
    QString inicio = valor.left(maxCaracteres);
    if (inicio.back().isHighSurrogate())
        inicio.chop(1);
    return u'\'' + inicio + QStringLiteral("…' (%1 caracteres)").arg(valor.size());
}

Argumentos::Argumentos(const Comando& comando, const QStringList& args)
    : m_parser(std::make_unique<QCommandLineParser>())
{
    QCommandLineParser& p = *m_parser;
    const std::vector<Opcao> opcoes = todasOpcoes(comando);
    for (const Opcao& o : opcoes) {
        // One parser option holds every spelling, so the last value given wins whichever
        // spelling gave it.
        QCommandLineOption opcao(o.nomes + o.apelidos, o.descricao, o.valor);
        p.addOption(opcao);
    }
    const bool ok = p.parse(QStringList{QStringLiteral("r10")} + args);
    m_ajuda = p.isSet(QStringLiteral("help"));
    m_versao = p.isSet(QStringLiteral("version"));
    if (m_ajuda || m_versao)
        return; // the help is shown whatever else is wrong
    if (!ok) {
        if (!p.unknownOptionNames().isEmpty())
            throw ErroArgumento(
                QStringLiteral("opção desconhecida: %1").arg(citado(comTracos(p.unknownOptionNames().first()))));
        // Qt's text is English: the two other mistakes are named here in Portuguese.
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString& a = args[i];
            if (a == u"--")
                break;
            const qsizetype igual = a.indexOf(u'=');
            const Opcao* o = procura(opcoes, igual > 0 ? a.left(igual) : a);
            if (!o)
                continue;
            if (o->valor.isEmpty() && igual > 0)
                throw ErroArgumento(QStringLiteral("%1 não recebe valor").arg(nomePrincipal(*o)));
            if (!o->valor.isEmpty() && igual < 0 && i + 1 == args.size())
                throw ErroArgumento(QStringLiteral("falta o valor de %1 (%2)").arg(nomePrincipal(*o), o->valor));
            if (!o->valor.isEmpty() && igual < 0)
                ++i; // the next argument is the value, whatever it looks like
        }
        throw ErroArgumento(citado(p.errorText(), 200));
    }
    for (const Opcao& o : opcoes)
        if (o.verifica && p.isSet(o.nomes.first()))
            for (const QString& v : p.values(o.nomes.first()))
                o.verifica(nomePrincipal(o), v);
    if (comando.posicionais.isEmpty() && !p.positionalArguments().isEmpty())
        throw ErroArgumento(QStringLiteral("argumento inesperado: %1").arg(citado(p.positionalArguments().first())));
}

Argumentos::~Argumentos() = default;

bool Argumentos::tem(const QString& nome) const { return m_parser->isSet(nome); }

QString Argumentos::valor(const QString& nome) const
{
    const QStringList v = m_parser->values(nome);
    return v.isEmpty() ? QString() : v.last();
}

QStringList Argumentos::valores(const QString& nome) const { return m_parser->values(nome); }

std::optional<QString> Argumentos::valorNaoVazio(const QString& nome) const
{
    if (!tem(nome))
        return std::nullopt;
    const QString v = valor(nome);
    if (v.isEmpty())
        throw ErroArgumento(QStringLiteral("--%1: falta o valor").arg(nome));
    return v;
}

QStringList Argumentos::posicionais() const { return m_parser->positionalArguments(); }

// ---- help ----

QString textoCodigosSaida()
{
    return QStringLiteral("Códigos de saída:\n"
                          "  0  feito\n"
                          "  1  falhou (a mensagem diz por quê)\n"
                          "  2  argumentos inválidos\n"
                          "  3  nada a imprimir com estes filtros (r10 arquivo: nada no período)\n");
}

QString textoAjuda(const Comando& c)
{
    QString t = QStringLiteral("uso: r10 %1 %2\n\n%3\n").arg(QString::fromUtf8(c.nome), c.uso, c.descricao.trimmed());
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
    largura = std::min(largura, 34);
    t += QStringLiteral("\nOpções:\n");
    for (size_t i = 0; i < opcoes.size(); ++i) {
        const QString& r = rotulos[qsizetype(i)];
        const QStringList linhas = opcoes[i].descricao.split(u'\n');
        if (r.size() > largura)
            t += QStringLiteral("  ") + r + u'\n' + QString(largura + 4, u' ') + linhas.first() + u'\n';
        else
            t += QStringLiteral("  ") + r.leftJustified(largura + 2) + linhas.first() + u'\n';
        for (qsizetype k = 1; k < linhas.size(); ++k)
            t += QString(largura + 4, u' ') + linhas[k] + u'\n';
    }
    if (!c.notas.isEmpty())
        t += u'\n' + c.notas.trimmed() + u'\n';
    if (!c.exemplos.isEmpty()) {
        t += c.exemplos.size() == 1 ? QStringLiteral("\nExemplo:\n") : QStringLiteral("\nExemplos:\n");
        for (const QString& e : c.exemplos)
            t += QStringLiteral("  ") + e + u'\n';
    }
    t += u'\n' + textoCodigosSaida();
    return t;
}

QString textoAjudaGeral()
{
    QString t = QStringLiteral("uso: r10 <comando> [opções]\n\n"
                               "O R10 - Registro de pH em Meias Carcaças pela linha de comando.\n\n"
                               "Comandos:\n");
    int largura = 0;
    for (const Comando& c : comandos())
        largura = std::max(largura, int(qstrlen(c.nome)));
    for (const Comando& c : comandos())
        t += QStringLiteral("  ") + QString::fromUtf8(c.nome).leftJustified(largura + 2) + QString::fromUtf8(c.resumo) +
             u'\n';
    t += QStringLiteral("\n'r10 <comando> --help' mostra as opções de um comando; 'r10 --version', a versão.\n\n"
                        "Exemplo:\n"
                        "  r10 pdf -o R10.pdf --linha 11 --data 14/12/2026\n\n");
    t += textoCodigosSaida();
    return t;
}

QString textoVersao()
{
    QString t = QStringLiteral("r10 " R10_VERSAO);
    const QString git = QStringLiteral(R10_GIT);
    if (!git.isEmpty())
        t += QStringLiteral(" (git %1)").arg(git);
    return t + u'\n';
}

// ---- bash completion ----

QString textoCompletarBash()
{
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
    t += nomes.join(u' ') + QStringLiteral(" --help --version\" -- \"$cur\"))\n"
                                           "        return\n"
                                           "    fi\n"
                                           "    case \"${COMP_WORDS[1]}\" in\n");
    for (const Comando& c : comandos()) {
        t += QStringLiteral("    %1)\n        case \"$prev\" in\n").arg(QString::fromUtf8(c.nome));
        QStringList todas;
        for (const Opcao& o : todasOpcoes(c)) {
            QStringList grafias;
            for (const QString& n : o.nomes)
                grafias << comTracos(n);
            for (const QString& n : o.nomes)
                if (n.size() > 1)
                    todas << comTracos(n);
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
            t += QStringLiteral("            %1) %2; return ;;\n")
                     .arg(grafias.join(u'|'), acao.isEmpty() ? u":"_qs : acao);
        }
        t += QStringLiteral("        esac\n");
        t += QStringLiteral("        if [[ \"$cur\" == -* ]]; then\n"
                            "            COMPREPLY=($(compgen -W \"%1\" -- \"$cur\"))\n")
                 .arg(todas.join(u' '));
        if (!c.posicionais.isEmpty())
            t += QStringLiteral("        else\n            COMPREPLY=($(compgen -f -- \"$cur\"))\n");
        t += QStringLiteral("        fi\n        ;;\n");
    }
    t += QStringLiteral("    esac\n"
                        "}\n"
                        "complete -o filenames -F _r10 r10\n");
    return t;
}

// ---- shared groups ----

std::vector<Opcao> grupoBanco()
{
    return {{{QStringLiteral("banco")},
             QStringLiteral("ARQUIVO"),
             QStringLiteral("banco da planta (SQLite); sem ele, o banco configurado (R10_DB_NAME ou\n"
                            "Database/Name do arquivo de R10_SETTINGS), que precisa existir; sem\n"
                            "configuração, o de demonstração, criado no primeiro uso"),
             {QStringLiteral("db")},
             Completa::Arquivo,
             {},
             naoVazio}};
}

std::vector<Opcao> grupoEmpresa()
{
    return {{{QStringLiteral("empresa")},
             QStringLiteral("N"),
             QStringLiteral("empresa da sessão, um código de 1 a 9999 (padrão: 1)"),
             {QStringLiteral("company")},
             Completa::Nada,
             {},
             [](const QString& o, const QString& v) { leEmpresa(o, v); }}};
}

std::vector<Opcao> grupoFiltros()
{
    return {
        {{QStringLiteral("linha")},
         QStringLiteral("ID"),
         QStringLiteral("linha de produção (padrão: a primeira da lista da janela)"),
         {QStringLiteral("line")},
         Completa::Nada,
         {},
         [](const QString& o, const QString& v) { leIdentificador(o, v); }},
        {{QStringLiteral("data")},
         QStringLiteral("dd/mm/aaaa"),
         QStringLiteral("data do abate (padrão: o último abate da linha)"),
         {QStringLiteral("date")},
         Completa::Nada,
         {},
         [](const QString& o, const QString& v) { leData(o, v); }},
        {{QStringLiteral("situacao")},
         QStringLiteral("SITUACAO"),
         QStringLiteral("conforme, nao-conforme ou todas (padrão: todas)"),
         {},
         Completa::Nada,
         {QStringLiteral("conforme"), QStringLiteral("nao-conforme"), QStringLiteral("todas")},
         [](const QString& o, const QString& v) { leSituacao(o, v); }},
        {{QStringLiteral("destinos")},
         QStringLiteral("A,B"),
         QStringLiteral("só estas habilitações (códigos de destino), separadas por vírgula")},
        {{QStringLiteral("lotes")},
         QStringLiteral("1,2"),
         QStringLiteral("só estes lotes (números inteiros)"),
         {},
         Completa::Nada,
         {},
         [](const QString& o, const QString& v) { leInteiros(o, v); }},
        {{QStringLiteral("camaras")},
         QStringLiteral("3,4"),
         QStringLiteral("só estas câmaras (números inteiros)"),
         {},
         Completa::Nada,
         {},
         [](const QString& o, const QString& v) { leInteiros(o, v); }},
    };
}

std::vector<Opcao> junta(std::initializer_list<std::vector<Opcao>> grupos)
{
    std::vector<Opcao> todas;
    for (const auto& g : grupos)
        todas.insert(todas.end(), g.begin(), g.end());
    return todas;
}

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
    QDate d = QDate::fromString(valor, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(valor, QStringLiteral("d/M/yyyy"));
    if (!d.isValid())
        throw ErroArgumento(QStringLiteral("%1: %2 não é uma data dd/mm/aaaa").arg(opcao, citado(valor)));
    return db::dayCountFromDate(d);
}

OpcoesBanco leBanco(const Argumentos& args)
{
    OpcoesBanco o;
    if (const auto banco = args.valorNaoVazio(QStringLiteral("banco")))
        o.banco = *banco;
    if (args.tem(QStringLiteral("empresa"))) {
        o.empresa = leEmpresa(QStringLiteral("--empresa"), args.valor(QStringLiteral("empresa")));
        o.temEmpresa = true;
    }
    return o;
}

TConfiguracaoLibrary configuracaoDoBanco(const QString& banco)
{
    TConfiguracaoLibrary config = TConfiguracaoLibrary::Carrega();
    if (!banco.isEmpty()) {
        if (!QFileInfo(banco).isFile())
            throw ErroArgumento(QStringLiteral("--banco: banco não encontrado: %1").arg(citado(banco, 200)));
        config.Driver = QStringLiteral("SQLite");
        config.Database = banco;
    }
    return config;
}

void preparaBanco(const TConfiguracaoLibrary& config, QTextStream& aviso)
{
    if (config.Driver.compare(u"SQLite", Qt::CaseInsensitive) != 0 || QFileInfo(config.Database).isFile())
        return;
    // Only the demo database at its own default path is made here; a configured name that does
    // not exist is a mistake to report, not a reason to print invented data.
    if (!config.BancoDemonstracao())
        throw std::runtime_error(QStringLiteral("o banco configurado não existe: %1 (R10_DB_NAME ou Database/Name)")
                                     .arg(citado(config.Database, 200))
                                     .toStdString());
    aviso << "criando o banco de demonstração em " << config.Database << "\n";
    aviso.flush();
    plantdb::DemoOptions demo;
    demo.rolePassword = config.SenhaRole;
    plantdb::buildDemoPlant(config.Database, demo);
}

OpcoesFiltros leFiltros(const Argumentos& args)
{
    OpcoesFiltros o;
    if (const auto linha = args.valorNaoVazio(QStringLiteral("linha")))
        o.linha = leIdentificador(QStringLiteral("--linha"), *linha);
    if (const auto data = args.valorNaoVazio(QStringLiteral("data")))
        o.data = leData(QStringLiteral("--data"), *data);
    if (args.tem(QStringLiteral("situacao")))
        o.filtros.situacao = leSituacao(QStringLiteral("--situacao"), args.valor(QStringLiteral("situacao")));
    for (const QString& v : lista(args.valor(QStringLiteral("destinos"))))
        if (!v.trimmed().isEmpty())
            o.filtros.destinos << v.trimmed();
    o.filtros.lotes = leInteiros(QStringLiteral("--lotes"), args.valor(QStringLiteral("lotes")));
    o.filtros.camaras = leInteiros(QStringLiteral("--camaras"), args.valor(QStringLiteral("camaras")));
    return o;
}
