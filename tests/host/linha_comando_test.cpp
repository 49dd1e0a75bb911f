// The one front end of the r10 commands, run as a user runs them: help on stdout before any Qt
// application, every declared option in the help, one way of refusing a bad option or value
// (exit 2, the value quoted), the old English spellings still accepted, exit 3 when there is
// nothing to print, one rule for a configured database that does not exist, no Qt noise on a
// headless run, and a bash completion that knows the options.
#include "host_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace host_teste {
namespace {

// Runs r10 with the environment changed: NAME=VALUE sets, NAME= removes. No display, no
// runtime folder and no platform chosen unless given: as from cron or an ssh session.
Execucao r10Ambiente(const QStringList& args, const QStringList& ambiente = {}, const QString& pasta = {})
{
    // Each run gets a fresh QProcess, so no output or state carries from one run to the next.
    QProcess p;
    // The test's own environment is the base. The loop below takes out what would let the run find
    // a display, a chosen Qt platform, a settings file, a database name or a password from the
    // shell that started the tests.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM", "R10_SETTINGS",
                          "R10_DB_NAME", "R10_TAVRO_USER_PASSWORD"})
        env.remove(QString::fromLatin1(v));
    // Each entry is split at its first '='. A case such as "R10_DB_NAME=" has nothing after the
    // '=', so it removes the variable instead of setting it empty. "QT_QPA_PLATFORM=offscreen"
    // sets it.
    for (const QString& kv : ambiente) {
        const qsizetype igual = kv.indexOf(u'=');
        if (kv.mid(igual + 1).isEmpty())
            env.remove(kv.left(igual));
        else
            env.insert(kv.left(igual), kv.mid(igual + 1));
    }
    // The environment must be set before start(); a change after that would not reach the child.
    p.setProcessEnvironment(env);
    // With no folder given, the child runs in the test's own working directory.
    if (!pasta.isEmpty())
        p.setWorkingDirectory(pasta);
    // R10_PROGRAMA is a macro fixed when the tests are built, so every run starts the same built
    // binary.
    p.start(QStringLiteral(R10_PROGRAMA), args);
    // 300000 ms is five minutes. On a timeout the child is killed, then waited for, so its status
    // can be read afterwards.
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
    }
    // A killed or crashed child reports -1. No test here expects that value, since they look for
    // 0, 1, 2 or 3, so a hang or crash fails every check on the code.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// These seven names must each appear in the general help and each has a help of its own. The
// 80-column test adds "qualidade" and "completar-bash" on top of these.
const QStringList kComandos = {QStringLiteral("pdf"),    QStringLiteral("arquivo"), QStringLiteral("planilha"),
                               QStringLiteral("janela"), QStringLiteral("grafico"), QStringLiteral("demo-db"),
                               QStringLiteral("sql")};

// The options each command's help must show (the shared groups included).
QStringList opcoesDe(const QString& comando)
{
    // Groups of options shared by several commands: "banco" for each command that opens the plant
    // database, "filtros" for the commands that pick halves of a day.
    const QStringList banco = {QStringLiteral("--banco"), QStringLiteral("--empresa")};
    const QStringList filtros = {QStringLiteral("--linha"),    QStringLiteral("--data"),  QStringLiteral("--situacao"),
                                 QStringLiteral("--destinos"), QStringLiteral("--lotes"), QStringLiteral("--camaras")};
    // Each item is matched as plain text in the help, so "-h, --help" must be printed in exactly
    // that form, short and long names together.
    const QStringList comuns = {QStringLiteral("-h, --help"), QStringLiteral("--version")};
    // The pdf command takes the widest set: the shared groups plus the output, signature,
    // collection-date and PNG options.
    if (comando == u"pdf")
        return comuns + banco + filtros +
               QStringList{QStringLiteral("-o, --saida"), QStringLiteral("--assinatura"),
                           QStringLiteral("--assinatura-ultima-pagina"), QStringLiteral("--sem-datas-coleta"),
                           QStringLiteral("--png")};
    // planilha takes the filters but none of pdf's signature or PNG options.
    if (comando == u"planilha")
        return comuns + banco + filtros + QStringList{QStringLiteral("-o, --saida")};
    // grafico takes the same filters as planilha, plus --png for page images.
    if (comando == u"grafico")
        return comuns + banco + filtros + QStringList{QStringLiteral("-o, --saida"), QStringLiteral("--png")};
    // arquivo works on a range of days (--de/--ate) into a folder. It takes --linha but none of
    // the other filters.
    if (comando == u"arquivo")
        return comuns + banco +
               QStringList{QStringLiteral("--de"), QStringLiteral("--ate"), QStringLiteral("--pasta"),
                           QStringLiteral("--linha"), QStringLiteral("--refazer")};
    // janela names its database options itself rather than taking the whole "banco" group; it gets
    // no filters.
    if (comando == u"janela")
        return comuns + QStringList{QStringLiteral("--banco"), QStringLiteral("--empresa"),
                                    QStringLiteral("--configuracao"), QStringLiteral("--nao-modal"),
                                    QStringLiteral("--biblioteca")};
    // demo-db builds a database, so it has no database or filter options.
    if (comando == u"demo-db")
        return comuns + QStringList{QStringLiteral("--cabecas"), QStringLiteral("--data"), QStringLiteral("--semente"),
                                    QStringLiteral("--substituir")};
    // Any name not matched above, which in kComandos is only "sql", gets the shared database
    // options and the query options.
    return comuns + banco +
           QStringList{QStringLiteral("--usuario"), QStringLiteral("--parametro"), QStringLiteral("--csv"),
                       QStringLiteral("--explicar"), QStringLiteral("--tempo-limite")};
}

// All of these runs go through r10Ambiente, so there is no display and no Qt platform set; an
// empty stderr then shows the help needed neither.
TEST(LinhaDeComando, AjudaNaSaidaPadraoCompletaESemRuido)
{
    const Execucao geral = r10Ambiente({QStringLiteral("--help")});
    EXPECT_EQ(geral.codigo, 0);
    EXPECT_EQ(geral.erros, QString());
    // The pattern asks for a newline, two spaces, the command name, then at least one space and a
    // visible character. So each command must open its own indented line with a description, not
    // merely occur in the text.
    for (const QString& c : kComandos)
        EXPECT_TRUE(geral.saida.contains(QRegularExpression(QStringLiteral("\n  %1 +\\S").arg(c))))
            << qPrintable(c) << "\n"
            << qPrintable(geral.saida);
    // The general help lists exit code 3, since some of its commands can end with nothing to
    // print.
    EXPECT_TRUE(geral.saida.contains(QStringLiteral("3  nada a imprimir"))) << qPrintable(geral.saida);
    // r10 with no arguments at all is a bad call, so it exits 2 rather than showing help with 0.
    const Execucao semNada = r10Ambiente({});
    EXPECT_EQ(semNada.codigo, 2);

    // Each old English name must be absent from every command's help. "--param " carries a
    // trailing space, because "--parametro" begins with "--param" and would otherwise match.
    for (const QString& c : kComandos) {
        SCOPED_TRACE(c.toStdString());
        const Execucao r = r10Ambiente({c, QStringLiteral("--help")});
        EXPECT_EQ(r.codigo, 0);
        // Anything on stderr here would mean the run reached Qt, or warned, before printing the
        // help.
        EXPECT_EQ(r.erros, QString()) << "help comes before any Qt application";
        // Each command's help opens with its own usage line, "uso: r10 <command>".
        EXPECT_TRUE(r.saida.startsWith(QStringLiteral("uso: r10 ") + c)) << qPrintable(r.saida);
        for (const QString& o : opcoesDe(c))
            EXPECT_TRUE(r.saida.contains(o)) << qPrintable(o);
        EXPECT_TRUE(r.saida.contains(QStringLiteral("Exemplo"))) << qPrintable(r.saida);
        EXPECT_TRUE(r.saida.contains(QStringLiteral("Códigos de saída"))) << qPrintable(r.saida);
        // only the Portuguese names are shown
        for (const char* velho : {"--db", "--line", "--date", "--settings", "--modeless", "--heads", "--seed",
                                  "--force", "--company", "--user", "--param ", "--explain", "--output"})
            EXPECT_FALSE(r.saida.contains(QString::fromLatin1(velho))) << velho;
    }

    // The version, the database drivers of this build and the licence, by every spelling.
    for (const QStringList& args : {QStringList{QStringLiteral("--version")}, QStringList{QStringLiteral("-V")},
                                    QStringList{QStringLiteral("pdf"), QStringLiteral("-V")}}) {
        // The trace names which spelling failed, since the same checks run for all three.
        SCOPED_TRACE(args.join(u' ').toStdString());
        const Execucao versao = r10Ambiente(args);
        EXPECT_EQ(versao.codigo, 0);
        // "-V" is checked both alone and after a command name, and each must print the same
        // version text.
        EXPECT_TRUE(versao.saida.startsWith(QStringLiteral("r10 0."))) << qPrintable(versao.saida);
        // The driver line always names SQLite; Oracle depends on how the program was built.
        EXPECT_TRUE(versao.saida.contains(QStringLiteral("Drivers de banco: SQLite")));
#ifdef R10_WITH_ORACLE
        // With R10_WITH_ORACLE defined when building the tests, Oracle must follow in the driver
        // list.
        EXPECT_TRUE(versao.saida.contains(QStringLiteral(", Oracle"))) << qPrintable(versao.saida);
#else
        // Without it, the version text must say the Oracle driver is absent rather than leave it
        // out silently.
        EXPECT_TRUE(versao.saida.contains(QStringLiteral("sem o driver Oracle"))) << qPrintable(versao.saida);
#endif
        // The licence is part of the version text, and nothing may go to stderr.
        EXPECT_TRUE(versao.saida.contains(QStringLiteral("Licença: Apache-2.0"))) << qPrintable(versao.saida);
        EXPECT_EQ(versao.erros, QString());
    }
}

// Every help fits a terminal of 80 columns, and tells the exit codes the command can give:
// 3 (nothing to print) only where the command can end with it.
TEST(LinhaDeComando, AjudaEm80ColunasComOsCodigosDeSaidaDoComando)
{
    // nadaAImprimir says whether this help must list exit code 3. The EXPECT_EQ on it below fails
    // both on a missing line and on an extra one.
    struct Caso {
        QStringList args;
        bool nadaAImprimir;
    };
    // Commands that only open a window, build a database, run a query or print a script are set
    // false: they cannot end with "nothing to print".
    const std::vector<Caso> casos = {
        {{QStringLiteral("--help")}, true},
        {{QStringLiteral("pdf"), QStringLiteral("--help")}, true},
        {{QStringLiteral("arquivo"), QStringLiteral("--help")}, true},
        {{QStringLiteral("planilha"), QStringLiteral("--help")}, true},
        {{QStringLiteral("grafico"), QStringLiteral("--help")}, true},
        {{QStringLiteral("qualidade"), QStringLiteral("--help")}, true},
        {{QStringLiteral("janela"), QStringLiteral("--help")}, false},
        {{QStringLiteral("demo-db"), QStringLiteral("--help")}, false},
        {{QStringLiteral("sql"), QStringLiteral("--help")}, false},
        {{QStringLiteral("completar-bash"), QStringLiteral("--help")}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const Execucao r = r10Ambiente(c.args);
        // ASSERT ends this test on the first help that fails, since the checks below would only
        // repeat that failure.
        ASSERT_EQ(r.codigo, 0);
        // Width is counted in QChar units, so an accented letter counts as one column. A line of
        // exactly 80 still passes.
        for (const QString& linha : r.saida.split(u'\n'))
            EXPECT_LE(linha.size(), 80) << qPrintable(linha);
        // Exit code 2 is listed by every help, with its exact indentation and wording.
        EXPECT_TRUE(r.saida.contains(QStringLiteral("\n  2  argumentos inválidos\n")));
        EXPECT_EQ(r.saida.contains(QStringLiteral("\n  3  nada a imprimir")), c.nadaAImprimir) << qPrintable(r.saida);
    }
}

// A bad option or value: exit 2, the value quoted in the message, nothing written.
TEST(LinhaDeComando, OpcaoOuValorRuimSaiComDoisECitaOValor)
{
    // This folder must still be empty after all cases (checked at the end): no bad call may write
    // anything into it.
    QTemporaryDir pasta;
    const QString banco = PlantaDemo::instancia().banco();
    // The 5000-character value checks that the message quotes only part of it; stderr must stay
    // under 600 characters.
    const QString longo = QStringLiteral("x").repeated(5000);
    struct Caso {
        QStringList args;
        QString citacao;
    };
    // The pdf path is shared by many cases and must never come into being.
    const QString pdf = pasta.filePath(QStringLiteral("x.pdf"));
    // Each case pairs arguments with text that stderr must hold. Most often that is the bad value
    // in single quotes; where the value is empty or absent, it is the option's name.
    const std::vector<Caso> casos = {
        {{QStringLiteral("pdf"), QStringLiteral("-o"), pdf, QStringLiteral("--bobagem")},
         QStringLiteral("'--bobagem'")},
        {{QStringLiteral("pdf"), QStringLiteral("-o"), pdf, QStringLiteral("--empresa"), QStringLiteral("nan")},
         QStringLiteral("'nan'")},
        {{QStringLiteral("planilha"), QStringLiteral("-o"), pasta.filePath(QStringLiteral("x.csv")),
          QStringLiteral("--empresa"), QStringLiteral("1.5")},
         QStringLiteral("'1.5'")},
        {{QStringLiteral("janela"), QStringLiteral("--empresa"), QStringLiteral("nan")}, QStringLiteral("'nan'")},
        {{QStringLiteral("grafico"), QStringLiteral("-o"), pdf, QStringLiteral("--data"), QStringLiteral("31/02/2026")},
         QStringLiteral("'31/02/2026'")},
        {{QStringLiteral("grafico"), QStringLiteral("-o"), pdf, QStringLiteral("--banco"), QString()},
         QStringLiteral("--banco")},
        {{QStringLiteral("pdf"), QStringLiteral("-o"), pdf, QStringLiteral("--lotes"), QStringLiteral("1,abc")},
         QStringLiteral("'abc'")},
        {{QStringLiteral("pdf"), QStringLiteral("-o"), pdf, QStringLiteral("--situacao"), QStringLiteral("boa")},
         QStringLiteral("'boa'")},
        {{QStringLiteral("pdf"), QStringLiteral("-o"), pdf, QStringLiteral("--linha"), QStringLiteral("-3")},
         QStringLiteral("'-3'")},
        {{QStringLiteral("arquivo"), QStringLiteral("--de"), QStringLiteral("01/12/2026"), QStringLiteral("--ate"),
          QStringLiteral("15/12/2026"), QStringLiteral("--pasta"), pasta.path(), QStringLiteral("--linha"),
          QStringLiteral("11,x")},
         QStringLiteral("'x'")},
        {{QStringLiteral("sql"), QStringLiteral("--banco"), banco, QStringLiteral("--empresa"), QStringLiteral("inf"),
          QStringLiteral("SELECT 1 FROM DUAL")},
         QStringLiteral("'inf'")},
        {{QStringLiteral("demo-db"), pasta.filePath(QStringLiteral("d.db")), QStringLiteral("--cabecas"),
          QStringLiteral("0")},
         QStringLiteral("'0'")},
        {{QStringLiteral("pdf"), QStringLiteral("-o"), pdf, QStringLiteral("--linha"), longo},
         QStringLiteral("caracteres")},
        // an empty item would mean "no filter": refused, not the whole day printed
        {{QStringLiteral("pdf"), QStringLiteral("-o"), pdf, QStringLiteral("--lotes"), QString()},
         QStringLiteral("--lotes")},
        {{QStringLiteral("pdf"), QStringLiteral("-o"), pdf, QStringLiteral("--lotes"), QStringLiteral(",")},
         QStringLiteral("--lotes: ',' tem um item vazio")},
        {{QStringLiteral("pdf"), QStringLiteral("-o"), pdf, QStringLiteral("--lotes"), QStringLiteral("1,,2")},
         QStringLiteral("--lotes: '1,,2' tem um item vazio")},
        {{QStringLiteral("pdf"), QStringLiteral("-o"), pdf, QStringLiteral("--camaras"), QStringLiteral(",")},
         QStringLiteral("--camaras: ',' tem um item vazio")},
        {{QStringLiteral("planilha"), QStringLiteral("-o"), pasta.filePath(QStringLiteral("x.csv")),
          QStringLiteral("--destinos"), QStringLiteral("UE,")},
         QStringLiteral("--destinos: 'UE,' tem um item vazio")},
        {{QStringLiteral("pdf"), QStringLiteral("-o"), pdf, QStringLiteral("--linha"), QString()},
         QStringLiteral("--linha")},
        {{QStringLiteral("demo-db"), QString()}, QStringLiteral("o nome dado está vazio")},
        {{QStringLiteral("pdf"), QStringLiteral("-o"), pdf, QStringLiteral("--banco"), pasta.path()},
         QStringLiteral("é uma pasta; informe o arquivo do banco da planta")},
        // a year before 1
        {{QStringLiteral("pdf"), QStringLiteral("-o"), pdf, QStringLiteral("--data"), QStringLiteral("14/12/-2026")},
         QStringLiteral("'14/12/-2026'")},
        {{QStringLiteral("planilha"), QStringLiteral("-o"), pasta.filePath(QStringLiteral("x.csv")),
          QStringLiteral("--data"), QStringLiteral("14/12/-2026")},
         QStringLiteral("'14/12/-2026'")},
        {{QStringLiteral("grafico"), QStringLiteral("-o"), pdf, QStringLiteral("--data"),
          QStringLiteral("14/12/-2026")},
         QStringLiteral("'14/12/-2026'")},
        {{QStringLiteral("arquivo"), QStringLiteral("--de"), QStringLiteral("01/12/-2026"), QStringLiteral("--ate"),
          QStringLiteral("15/12/2026"), QStringLiteral("--pasta"), pasta.path()},
         QStringLiteral("'01/12/-2026'")},
        // control characters are shown escaped, never sent to the terminal
        {{QStringLiteral("pdf"), QStringLiteral("-o"), pdf, QStringLiteral("--situacao"),
          QStringLiteral("\x1b[31mboa")},
         QStringLiteral("'\\x1b[31mboa'")},
        {{QStringLiteral("pdf"), QStringLiteral("-o"), pdf, QStringLiteral("--empresa")}, QStringLiteral("--empresa")},
        {{QStringLiteral("pdf"), QStringLiteral("-o"), pdf, QStringLiteral("--png=x"), QStringLiteral("--csv=1")},
         QStringLiteral("'--csv'")},
        {{QStringLiteral("pdf"), QStringLiteral("-o"), pdf, QStringLiteral("--sem-datas-coleta=sim")},
         QStringLiteral("--sem-datas-coleta não recebe valor")},
        {{QStringLiteral("pdf"), QStringLiteral("-o"), pdf, QStringLiteral("sobrando")}, QStringLiteral("'sobrando'")},
        {{QStringLiteral("nada")}, QStringLiteral("'nada'")},
    };
    // The same five checks hold for every case: exit 2, the quote, a short message, no escape
    // character and an empty stdout.
    for (const Caso& c : casos) {
        // The trace is cut to 200 characters because one case carries a 5000-character argument.
        SCOPED_TRACE(c.args.join(u' ').left(200).toStdString());
        const Execucao r = r10Ambiente(c.args);
        // Failure output is cut to 400 characters for the same reason.
        EXPECT_EQ(r.codigo, 2) << qPrintable(r.erros.left(400));
        EXPECT_TRUE(r.erros.contains(c.citacao)) << qPrintable(r.erros.left(400));
        EXPECT_LT(r.erros.size(), 600) << "a long value is cut";
        // 0x1b is the escape character. For the "\x1b[31mboa" case the message must show the four
        // visible characters backslash, x, 1, b instead.
        EXPECT_FALSE(r.erros.contains(QChar(0x1b))) << "no control character reaches the terminal";
        // A refusal prints nothing on stdout, not even part of a help text.
        EXPECT_EQ(r.saida, QString());
    }
    // This covers the arquivo case that names this very folder as --pasta, and the demo-db case
    // that names d.db inside it.
    EXPECT_TRUE(QDir(pasta.path()).isEmpty());
}

// Old English spellings still work; the exit code says "nothing to print" with 3.
TEST(LinhaDeComando, GrafiasAntigasENadaAImprimir)
{
    // Old spellings must still write their output, so this folder holds the files the checks look
    // for.
    QTemporaryDir pasta;
    const QString banco = PlantaDemo::instancia().banco();
    const Execucao antigo = r10Ambiente({QStringLiteral("pdf"), QStringLiteral("--db"), banco, QStringLiteral("--line"),
                                         QStringLiteral("11"), QStringLiteral("--date"), QStringLiteral("14/12/2026"),
                                         QStringLiteral("--output"), pasta.filePath(QStringLiteral("a.pdf"))});
    EXPECT_EQ(antigo.codigo, 0) << qPrintable(antigo.erros);
    EXPECT_TRUE(QFileInfo(pasta.filePath(QStringLiteral("a.pdf"))).isFile());
    // --company 2 must reach the query: selecting the company back gives 2.
    const Execucao sql = r10Ambiente({QStringLiteral("sql"), QStringLiteral("--db"), banco, QStringLiteral("--company"),
                                      QStringLiteral("2"), QStringLiteral("--csv"),
                                      QStringLiteral("SELECT TAVRO.PKG_TAVRO.GET_EMPRESA E FROM DUAL")});
    EXPECT_EQ(sql.codigo, 0) << qPrintable(sql.erros);
    // The --csv output is exact: the header "E", the value, each ended by a single newline.
    EXPECT_EQ(sql.saida, QStringLiteral("E\n2\n"));

    // 01/01/2001 is long before the demo plant's days (14/12/2026 and the 13th), so every filter
    // of this day finds no halves.
    const QStringList vazio = {QStringLiteral("--banco"), banco, QStringLiteral("--data"),
                               QStringLiteral("01/01/2001")};
    struct Caso {
        QStringList args;
        int codigo;
    };
    // Each report command given an empty day must exit 3, not 0, and not 2 as for a bad argument.
    const std::vector<Caso> casos = {
        {QStringList{QStringLiteral("pdf"), QStringLiteral("-o"), pasta.filePath(QStringLiteral("v.pdf"))} + vazio, 3},
        {QStringList{QStringLiteral("planilha"), QStringLiteral("-o"), pasta.filePath(QStringLiteral("v.csv"))} + vazio,
         3},
        {QStringList{QStringLiteral("grafico"), QStringLiteral("-o"), pasta.filePath(QStringLiteral("g.pdf"))} + vazio,
         3},
        {{QStringLiteral("arquivo"), QStringLiteral("--banco"), banco, QStringLiteral("--de"),
          QStringLiteral("01/01/2001"), QStringLiteral("--ate"), QStringLiteral("31/01/2001"),
          QStringLiteral("--pasta"), pasta.filePath(QStringLiteral("arq"))},
         3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.args.first().toStdString());
        const Execucao r = r10Ambiente(c.args);
        EXPECT_EQ(r.codigo, c.codigo) << qPrintable(r.erros);
        // Either stderr holds the "Nenhum Mapeamento" message or stdout mentions "nada"; the test
        // accepts either one.
        EXPECT_TRUE(r.erros.contains(QStringLiteral("Nenhum Mapeamento")) || r.saida.contains(QStringLiteral("nada")))
            << qPrintable(r.erros + r.saida);
    }
    // Only pdf and planilha are checked for writing no file. grafico_test shows grafico still
    // writing a one-page PDF that says the day is empty.
    EXPECT_FALSE(QFileInfo::exists(pasta.filePath(QStringLiteral("v.pdf"))));
    EXPECT_FALSE(QFileInfo::exists(pasta.filePath(QStringLiteral("v.csv"))));
}

// A configured database that does not exist is refused by every command that opens one,
// and nothing is created in its place.
TEST(LinhaDeComando, BancoConfiguradoInexistenteRecusadoPorTodos)
{
    // The configured name points inside an empty temporary folder, so any file found there
    // afterwards was made by r10.
    QTemporaryDir pasta;
    const QString errado = pasta.filePath(QStringLiteral("digitado-errado.db"));
    const std::vector<QStringList> casos = {
        {QStringLiteral("pdf"), QStringLiteral("-o"), pasta.filePath(QStringLiteral("x.pdf"))},
        {QStringLiteral("planilha"), QStringLiteral("-o"), pasta.filePath(QStringLiteral("x.csv"))},
        {QStringLiteral("grafico"), QStringLiteral("-o"), pasta.filePath(QStringLiteral("x.pdf"))},
        {QStringLiteral("arquivo"), QStringLiteral("--de"), QStringLiteral("01/12/2026"), QStringLiteral("--ate"),
         QStringLiteral("15/12/2026"), QStringLiteral("--pasta"), pasta.filePath(QStringLiteral("arq"))},
        {QStringLiteral("sql"), QStringLiteral("SELECT 1 FROM DUAL")},
        {QStringLiteral("janela")},
    };
    for (const QStringList& args : casos) {
        SCOPED_TRACE(args.first().toStdString());
        // The database comes only through R10_DB_NAME, never an option. QT_QPA_PLATFORM=offscreen
        // lets janela start without a display so that it reaches the check too.
        const Execucao r =
            r10Ambiente(args, {QStringLiteral("R10_DB_NAME=") + errado, QStringLiteral("QT_QPA_PLATFORM=offscreen")});
        // A missing configured database exits 1, apart from 2 for a bad argument.
        EXPECT_EQ(r.codigo, 1) << qPrintable(r.erros);
        EXPECT_TRUE(r.erros.contains(QStringLiteral("o banco configurado não existe"))) << qPrintable(r.erros);
        EXPECT_TRUE(r.erros.contains(QStringLiteral("digitado-errado.db"))) << qPrintable(r.erros);
        // No message of creating a database may appear; the empty folder checked next shows none
        // was created.
        EXPECT_FALSE(r.erros.contains(QStringLiteral("criando"))) << qPrintable(r.erros);
        EXPECT_TRUE(QDir(pasta.path()).isEmpty()) << qPrintable(QDir(pasta.path()).entryList().join(u' '));
    }
}

// Headless commands print nothing of Qt's on stderr, without a display or a runtime folder.
TEST(LinhaDeComando, SemRuidoDoQtNumaExecucaoSemTela)
{
    // The plant is built once per test binary by PlantaDemo, so the cases below share it.
    QTemporaryDir pasta;
    const QString banco = PlantaDemo::instancia().banco();
    const QStringList dia = {QStringLiteral("--banco"), banco, QStringLiteral("--data"), QStringLiteral("14/12/2026")};
    // planilha writes an .xlsx here; elsewhere it writes CSV. The demo-db case also creates a
    // database with ten heads.
    const std::vector<QStringList> casos = {
        QStringList{QStringLiteral("pdf"), QStringLiteral("-o"), pasta.filePath(QStringLiteral("r.pdf")),
                    QStringLiteral("--png"), pasta.filePath(QStringLiteral("png"))} +
            dia,
        QStringList{QStringLiteral("planilha"), QStringLiteral("-o"), pasta.filePath(QStringLiteral("r.xlsx"))} + dia,
        QStringList{QStringLiteral("grafico"), QStringLiteral("-o"), pasta.filePath(QStringLiteral("g.pdf"))} + dia,
        {QStringLiteral("sql"), QStringLiteral("--banco"), banco, QStringLiteral("SELECT 1 X FROM DUAL")},
        {QStringLiteral("demo-db"), pasta.filePath(QStringLiteral("d.db")), QStringLiteral("--cabecas"),
         QStringLiteral("10")},
    };
    // r10Ambiente has removed DISPLAY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR and QT_QPA_PLATFORM, as in
    // a cron or ssh run. Any Qt warning would show on stderr and fail the check.
    for (const QStringList& args : casos) {
        SCOPED_TRACE(args.first().toStdString());
        const Execucao r = r10Ambiente(args);
        EXPECT_EQ(r.codigo, 0) << qPrintable(r.erros);
        EXPECT_EQ(r.erros, QString());
    }
    // A runtime folder named but unusable (missing, or open to others) is set aside as a missing
    // one is: no warning of Qt's.
    const QString aberta = pasta.filePath(QStringLiteral("aberta"));
    // Made only so that its permissions can be loosened below.
    ASSERT_TRUE(QDir().mkpath(aberta));
    // The owner may read, write and enter, and others may read and enter: a runtime folder open to
    // others.
    QFile::setPermissions(aberta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadOther | QFileDevice::ExeOther);
    // Two unusable runtime folders: one that does not exist and the one open to others. Each must
    // be set aside as if it were unset.
    for (const QString& runtime : {pasta.filePath(QStringLiteral("nao-existe")), aberta}) {
        SCOPED_TRACE(runtime.toStdString());
        // casos[1] is the planilha run writing r.xlsx.
        const Execucao r = r10Ambiente(casos[1], {QStringLiteral("XDG_RUNTIME_DIR=") + runtime});
        EXPECT_EQ(r.codigo, 0) << qPrintable(r.erros);
        EXPECT_EQ(r.erros, QString());
        // The missing runtime folder must not be created by the run.
        EXPECT_FALSE(QFileInfo::exists(pasta.filePath(QStringLiteral("nao-existe"))));
    }
}

// The completion comes from the same tables: it offers the Portuguese options of the command
// being typed and the fixed values of an option.
TEST(LinhaDeComando, CompletarBashConheceAsOpcoes)
{
    // completar-bash prints the completion script on stdout; it is written to a file so that bash
    // can source it.
    const Execucao gerado = r10Ambiente({QStringLiteral("completar-bash")});
    ASSERT_EQ(gerado.codigo, 0) << qPrintable(gerado.erros);
    QTemporaryDir pasta;
    QFile script(pasta.filePath(QStringLiteral("r10.bash")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(gerado.saida.toUtf8());
    script.close();
    struct Caso {
        QString linha; // the words typed, the last being completed
        QStringList contem, naoContem;
    };
    // Each case pairs words that must be offered with words that must not. For "r10 pl",
    // "planilha" is offered but "pdf" is not, so only names that start with what is typed count.
    const std::vector<Caso> casos = {
        {QStringLiteral("r10 pl"), {QStringLiteral("planilha")}, {QStringLiteral("pdf")}},
        {QStringLiteral("r10 pdf --li"), {QStringLiteral("--linha")}, {QStringLiteral("--line")}},
        {QStringLiteral("r10 pdf --situacao n"), {QStringLiteral("nao-conforme")}, {QStringLiteral("todas")}},
        {QStringLiteral("r10 sql --ex"), {QStringLiteral("--explicar")}, {QStringLiteral("--explain")}},
        {QStringLiteral("r10 janela --n"), {QStringLiteral("--nao-modal")}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linha.toStdString());
        // For "r10 pdf --li", COMP_WORDS becomes (r10 pdf --li) and COMP_CWORD is 3-1=2, the last
        // word. _r10 fills COMPREPLY, and printf puts one offer per line.
        const QString programa =
            QStringLiteral("source '%1'; COMP_WORDS=(%2); COMP_CWORD=$((${#COMP_WORDS[@]}-1)); _r10; "
                           "printf '%s\\n' \"${COMPREPLY[@]}\"")
                .arg(script.fileName(), c.linha);
        // ferramenta waits up to two minutes for bash and returns only its stdout.
        const QString saida = ferramenta(QStringLiteral("bash"), {QStringLiteral("-c"), programa});
        // SkipEmptyParts drops the empty piece after the last newline, so only real offers are
        // compared.
        const QStringList palavras = saida.split(u'\n', Qt::SkipEmptyParts);
        for (const QString& p : c.contem)
            EXPECT_TRUE(palavras.contains(p)) << qPrintable(saida);
        // The English names must not be offered beside the Portuguese ones; a value outside what
        // was typed, such as "todas" after "n", must not appear either.
        for (const QString& p : c.naoContem)
            EXPECT_FALSE(palavras.contains(p)) << qPrintable(saida);
    }
}

} // namespace
} // namespace host_teste
