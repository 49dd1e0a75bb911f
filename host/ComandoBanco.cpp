// r10 demo-db and r10 sql: the front ends of the embedded plant database's tools. demo-db builds
// a demo plant day from a seed; sql runs Oracle SQL on a plant database (the embedded one, or
// the configured plant's Oracle) with the session set up as the library sets up its own.
#include "LinhaComando.h"
#include "SessaoComando.h"

#include "data/U_Global_Library.h"
#include "platform/plantdb/demo_plant.h"
#include "platform/plantdb/sql_console.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <memory>

namespace {

// Only the name, value and text are declared here. The range 1 to 200000 is enforced in
// executaDemoDb.
const Opcao kCabecas{.nomes = {QStringLiteral("cabecas")},
                     .valor = QStringLiteral("N"),
                     .descricao = QStringLiteral("cabeças abatidas no dia, de 1 a 200000 (padrão: 1500)"),
                     .apelidos = {QStringLiteral("heads")}};
// The help text is built once, when the option is initialised, from the same first and last demo
// dates that executaDemoDb checks the value against.
const Opcao kDataDemo{.nomes = {QStringLiteral("data")},
                      .valor = QStringLiteral("dd/mm/aaaa"),
                      .descricao = QStringLiteral("o dia do abate, de %1 a %2 (padrão: hoje)")
                                       .arg(plantdb::kFirstDemoDate.toString(QStringLiteral("dd/MM/yyyy")),
                                            plantdb::kLastDemoDate.toString(QStringLiteral("dd/MM/yyyy"))),
                      .apelidos = {QStringLiteral("date")}};
// kMaxDemoDays bounds both this help text and the check in executaDemoDb, so the two cannot
// disagree.
const Opcao kDias{.nomes = {QStringLiteral("dias")},
                  .valor = QStringLiteral("N"),
                  .descricao =
                      QStringLiteral("um período de N dias de abate seguidos (1 a %1) terminando no dia do abate,\n"
                                     "as cabeças em cada um, com pecuaristas de tendências diferentes ao pH alto\n"
                                     "e um ou dois dias fora do comum (sem --dias: o dia e o anterior)")
                          .arg(plantdb::kMaxDemoDays)};
// The seed is read as an unsigned 64-bit integer, so it can be larger than an int.
const Opcao kSemente{.nomes = {QStringLiteral("semente")},
                     .valor = QStringLiteral("S"),
                     .descricao = QStringLiteral("semente dos números sorteados (padrão: 1)"),
                     .apelidos = {QStringLiteral("seed")}};
// Its presence is passed straight to buildDemoPlant as the flag that lets an existing file be
// replaced.
const Opcao kSubstituir{
    .nomes = {QStringLiteral("substituir")},
    .descricao = QStringLiteral("substitui um ARQUIVO que já existe (sem ela, ele é mantido e o comando falha)"),
    .apelidos = {QStringLiteral("force")}};
const Opcao kUsuario{.nomes = {QStringLiteral("usuario")},
                     .valor = QStringLiteral("NOME"),
                     .descricao = QStringLiteral("usuário da sessão no banco embutido (padrão: R10)"),
                     .apelidos = {QStringLiteral("user")}};
// The option may repeat. Each value is split at its first '=' in executaSql.
const Opcao kParametro{.nomes = {QStringLiteral("parametro")},
                       .valor = QStringLiteral("NOME=VALOR"),
                       .descricao =
                           QStringLiteral("valor de um parâmetro :NOME (número, data dd/mm/aaaa ou texto); repetível"),
                       .apelidos = {QStringLiteral("param")}};
const Opcao kCsv{.nomes = {QStringLiteral("csv")},
                 .descricao = QStringLiteral("mostra as linhas em CSV (ponto decimal, datas aaaa-mm-dd)")};
const Opcao kExplicar{.nomes = {QStringLiteral("explicar")},
                      .descricao = QStringLiteral("mostra antes o texto SQLite de cada comando (banco embutido)"),
                      .apelidos = {QStringLiteral("explain")}};
// The help shows the library's default. executaSql accepts 0 to 86400.
const Opcao kTempoLimite{
    .nomes = {QStringLiteral("tempo-limite")},
    .valor = QStringLiteral("S"),
    .descricao = QStringLiteral("segundos que um comando pode levar no banco embutido, linhas mostradas\n"
                                "incluídas; passado o limite ele para com ORA-01013 (padrão: %1; 0: sem limite)")
                     .arg(plantdb::kDefaultSqlTimeLimitSeconds)};

// The error stream is unused. The file name is checked first, then each option that was given,
// before anything is built. Options left out keep the defaults of DemoOptions.
int executaDemoDb(const Argumentos& args, QTextStream& out, QTextStream&)
{
    const QStringList arquivos = args.posicionais();
    // Exactly one positional argument is allowed. With none, the file is reported missing; with
    // "a.db b.db", b.db is named as the extra one.
    if (arquivos.size() != 1)
        throw ErroArgumento(arquivos.isEmpty()
                                ? QStringLiteral("falta o ARQUIVO do banco")
                                : QStringLiteral("um só ARQUIVO: %1 está a mais").arg(citado(arquivos[1])));
    // A name made only of spaces counts as missing.
    if (arquivos[0].trimmed().isEmpty())
        throw ErroArgumento(QStringLiteral("falta o ARQUIVO do banco: o nome dado está vazio"));
    plantdb::DemoOptions o;
    if (args.tem(kCabecas)) {
        const QString v = args.valor(kCabecas);
        bool ok = false;
        // toInt fails on "1500.5" or "abc" and leaves ok false. A parsed 0 is then caught by the
        // range check.
        o.heads = v.toInt(&ok);
        if (!ok || o.heads < 1 || o.heads > 200000)
            throw ErroArgumento(QStringLiteral("--cabecas: %1 não é um número de 1 a 200000").arg(citado(v)));
    }
    if (args.tem(kDataDemo)) {
        const QString v = args.valor(kDataDemo);
        // An impossible date such as 31/02/2026 gives an invalid QDate and is rejected like one
        // outside the demo range.
        o.date = QDate::fromString(v, QStringLiteral("dd/MM/yyyy"));
        if (!o.date.isValid() || o.date < plantdb::kFirstDemoDate || o.date > plantdb::kLastDemoDate)
            throw ErroArgumento(QStringLiteral("--data: %1 não é uma data dd/mm/aaaa de %2 a %3")
                                    .arg(citado(v), plantdb::kFirstDemoDate.toString(QStringLiteral("dd/MM/yyyy")),
                                         plantdb::kLastDemoDate.toString(QStringLiteral("dd/MM/yyyy"))));
    }
    if (args.tem(kDias)) {
        const QString v = args.valor(kDias);
        bool ok = false;
        o.days = v.toInt(&ok);
        if (!ok || o.days < 1 || o.days > plantdb::kMaxDemoDays)
            throw ErroArgumento(
                QStringLiteral("--dias: %1 não é um número de 1 a %2").arg(citado(v)).arg(plantdb::kMaxDemoDays));
    }
    if (args.tem(kSemente)) {
        const QString v = args.valor(kSemente);
        bool ok = false;
        o.seed = v.toULongLong(&ok);
        if (!ok)
            throw ErroArgumento(QStringLiteral("--semente: %1 não é um número inteiro sem sinal").arg(citado(v)));
    }
    // The timer starts just before the build, so the milliseconds reported cover only
    // buildDemoPlant.
    QElapsedTimer timer;
    timer.start();
    const QString& arquivo = arquivos.first();
    const plantdb::DemoSummary s = plantdb::buildDemoPlant(arquivo, o, args.tem(kSubstituir));
    out << "Banco de demonstração gravado em " << arquivo << ": abate de ";
    // A positive o.days gives a message about N days ending on the date, with heads per day.
    // Otherwise carcasses are counted together with the previous day.
    if (o.days > 0)
        out << o.days << " dias até ";
    // The date printed is the one in the summary, so a run without --data still shows the day that
    // was built.
    out << s.date.toString(QStringLiteral("dd/MM/yyyy")) << ", " << o.heads << " cabeças"
        << (o.days > 0 ? " por dia (" : " (") << s.carcasses
        << (o.days > 0 ? " carcaças, " : " carcaças com o dia anterior, ") << s.halfCarcasses << " meias carcaças, "
        << s.chamberOpenings << " aberturas de câmara), semente " << o.seed << ", " << timer.elapsed() << " ms.\n";
    return Feito;
}

// SqlOptions is built from the options first. The connection is then chosen by the configured
// driver: a plant Oracle through the data module, otherwise the embedded file.
int executaSql(const Argumentos& args, QTextStream& out, QTextStream& err)
{
    const OpcoesBanco banco = leBanco(args);
    plantdb::SqlOptions o;
    o.company = banco.empresa;
    o.csv = args.tem(kCsv);
    o.explain = args.tem(kExplicar);
    if (args.tem(kUsuario)) {
        // The name is trimmed first, so a value of only spaces is rejected as missing.
        o.user = args.valor(kUsuario).trimmed();
        if (o.user.isEmpty())
            throw ErroArgumento(QStringLiteral("--usuario: falta o nome"));
    }
    for (const QString& p : args.valores(kParametro)) {
        // igual must be above 0, so "=5" and "X" (no '=', index -1) both give an empty name and
        // fail. Colons are removed from the name, so ":DATA=1" and "DATA=1" set the same
        // parameter. The value is everything after the first '=' and is not trimmed: "A=b=c" gives
        // name A and value "b=c".
        const qsizetype igual = p.indexOf(u'=');
        const QString nome = igual > 0 ? p.left(igual).trimmed().remove(u':') : QString();
        if (nome.isEmpty())
            throw ErroArgumento(QStringLiteral("--parametro: %1 não é NOME=VALOR").arg(citado(p)));
        o.params.emplace_back(nome, p.mid(igual + 1));
    }
    if (args.tem(kTempoLimite)) {
        const QString v = args.valor(kTempoLimite);
        bool ok = false;
        // The value is trimmed before conversion, so " 30 " is accepted. 0 is in range and, per
        // the help, means no limit.
        o.timeLimitSeconds = v.trimmed().toInt(&ok);
        if (!ok || o.timeLimitSeconds < 0 || o.timeLimitSeconds > 86400)
            throw ErroArgumento(
                QStringLiteral("--tempo-limite: %1 não é um número de segundos de 0 a 86400").arg(citado(v)));
    }
    // The positional words are joined with single spaces into one text. Without them o.statements
    // is left unset, and runSql still receives the input stream entrada.
    if (!args.posicionais().isEmpty())
        o.statements = args.posicionais().join(u' ');

    // Without --banco: the configured database. A plant's Oracle is opened as the data module
    // opens its main connection; the embedded one follows the rule of every command.
    std::unique_ptr<TGlobal_Library> modulo;
    QTextStream entrada(stdin);
    const TConfiguracaoLibrary config = configuracaoDoBanco(banco.banco);
    if (config.Driver.compare(u"SQLite", Qt::CaseInsensitive) != 0) {
        // modulo is declared before the branch, so the data module and its connection stay alive
        // until runSql, which uses their session, has returned.
        modulo = std::make_unique<TGlobal_Library>(config);
        // The company goes to the connection in 'g' format with 15 digits, so 3 is written as "3"
        // and not with decimals.
        modulo->DBXConnection.setParam(QStringLiteral("DEFAULT COMPANY"), QString::number(o.company, 'g', 15));
        // The connection is opened before its session is taken for runSql.
        modulo->DBXConnection.open();
        return plantdb::runSql(o, entrada, out, err, modulo->DBXConnection.session());
    }
    // Only the embedded path calls preparaBanco. The Oracle path returns before reaching it.
    preparaBanco(config, err);
    o.file = config.Database;
    // This overload gets no session. The database is named through o.file, which was set from the
    // configuration.
    return plantdb::runSql(o, entrada, out, err);
}

} // namespace

// Unlike arquivo and grafico, demo-db does not set precisaJanelas.
Comando comandoDemoDb()
{
    return {
        .nome = "demo-db",
        .resumo = "cria um banco da planta de demonstração",
        .executa = executaDemoDb,
        .uso = QStringLiteral("ARQUIVO [--cabecas N] [--data dd/mm/aaaa] [--dias N] [--semente S] [--substituir]"),
        .descricao =
            QStringLiteral("Grava em ARQUIVO um banco de demonstração da planta (SQLite): um dia de abate com\n"
                           "câmaras, meias carcaças e pH. A mesma semente e o mesmo dia dão o mesmo banco."),
        .opcoes = {kCabecas, kDataDemo, kDias, kSemente, kSubstituir},
        .posicionais = QStringLiteral("ARQUIVO"),
        .exemplos = {QStringLiteral("r10 demo-db planta.db --cabecas 800 --data 14/12/2026 --semente 7")},
    };
}

Comando comandoSql()
{
    // Positional words form the COMANDO text. Without them, the description says statements are
    // read from standard input.
    return {
        .nome = "sql",
        .resumo = "executa SQL Oracle num banco da planta",
        .executa = executaSql,
        .uso = QStringLiteral("[--banco ARQUIVO] [--empresa N] [--usuario NOME] [--parametro NOME=VALOR]...\n"
                              "               [--csv] [--explicar] [--tempo-limite S] [COMANDO]"),
        .descricao = QStringLiteral(
            "Executa SQL Oracle num banco da planta com a sessão preparada (papel TAVRO_USER, parâmetros\n"
            "de idioma, empresa) e mostra as linhas em tabela alinhada ou em CSV. Sem COMANDO, lê os\n"
            "comandos da entrada padrão: cada um termina com ';' no fim da linha ou com uma linha só com\n"
            "'/' (blocos BEGIN ... END; só com '/'). Para no primeiro erro."),
        .opcoes = junta({grupoBanco(), grupoEmpresa(), {kUsuario, kParametro, kCsv, kExplicar, kTempoLimite}}),
        .posicionais = QStringLiteral("COMANDO"),
        .exemplos = {QStringLiteral(
                         "r10 sql --banco planta.db \"SELECT SIGLA, LIMITE_PH FROM TAVRO_PEC.DESTINO_ABATE\""),
                     QStringLiteral("r10 sql --banco planta.db --csv --parametro DATA=14/12/2026 < consulta.sql")},
        .notas =
            QStringLiteral("Sem --banco, o banco configurado: o Oracle da planta (Driver=Ora), onde os comandos vão\n"
                           "como escritos e --usuario e --explicar não se aplicam, ou o banco embutido configurado."),
    };
}
