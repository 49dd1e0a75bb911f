// The data module on a recording driver: connection settings, the session set-up and its
// statements, the second connection's parameters, the company change, and that no secret
// reaches the statement record or an error text.
#include "data/U_Global_Library.h"
#include "platform/db/query.h"
#include "platform/db/settings_files.h"
#include "platform/plantdb/settings.h"
#include "recording_driver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace {

// Drives the data module through a recording driver that logs each open with its parameters, each
// statement sent with its bindings, and the statement objects still alive, and can fail any
// statement containing a chosen text. The fixture builds the module from a fixed configuration and
// gives both connections drivers that share one log, so traffic from either connection lands in
// the same record. The tests cover connection settings, column type mapping, the ordered set-up
// statements and company binding, the offline point-of-sale path, the second connection's
// parameters, company changes, release of statement objects on failure, masking of the role
// password, and settings loading with its file and environment precedence.
TConfiguracaoLibrary configuracaoTeste()
{
    TConfiguracaoLibrary c;
    // The database, user and password below come back in the session text the recording driver
    // logs on open.
    c.Driver = QStringLiteral("Recording");
    c.Database = QStringLiteral("PLANTA_DEV");
    c.UserName = QStringLiteral("TAVRO_ADM");
    c.Password = QStringLiteral("k3y9w2q");
    // This value goes into the role statement sent on each open;
    // RolePasswordNeverShowsInRecordOrErrors searches records and errors for this exact text.
    c.SenhaRole = QStringLiteral("ROLEPW0123456789ABCDEFGHIJKLM");
    // Becomes the second connection's password when the point of sale is offline.
    c.SenhaPDV = QStringLiteral("pdv0pdv1pdv2pdv3");
    return c;
}

// Each test gets a fresh module. Both connections get their own driver object, but the drivers
// share one log, so opens and statements from either connection are counted together.
class GlobalLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The drivers are attached after construction, so every open in the tests goes to a
        // recording driver.
        dm = std::make_unique<TGlobal_Library>(configuracaoTeste());
        dm->DBXConnection.setDriver(std::make_shared<rec::Driver>(log));
        dm->SQLconectionThreads.setDriver(std::make_shared<rec::Driver>(log));
    }

    // Members are destroyed in reverse order, so the module goes before this log; the drivers also
    // hold shared ownership of it.
    std::shared_ptr<rec::Log> log = std::make_shared<rec::Log>();
    std::unique_ptr<TGlobal_Library> dm;
};

} // namespace

// Construction alone must set the names and connection options and leave both connections closed,
// with no open recorded.
TEST_F(GlobalLibrary, MainConnectionCarriesItsSettingsAndStaysClosed)
{
    db::Connection& c = dm->DBXConnection;
    EXPECT_EQ(dm->objectName(), "Global_Library");
    EXPECT_FALSE(dm->isWidgetType());
    EXPECT_EQ(c.name(), "OracleConnection");
    EXPECT_EQ(c.driverName(), "Recording");
    EXPECT_EQ(c.database(), "PLANTA_DEV");
    EXPECT_EQ(c.userName(), "TAVRO_ADM");
    // SecondConnectionCopiesMainParametersWhenOnline checks that this same count reaches the
    // driver as ROWS_PER_FETCH.
    EXPECT_EQ(c.fetchRows(), 300);
    EXPECT_FALSE(c.loginPrompt());
    EXPECT_TRUE(c.autoReconnect());
    EXPECT_FALSE(c.isOpen());
    EXPECT_FALSE(dm->SQLconectionThreads.isOpen());
    EXPECT_FALSE(dm->ePDVOFFLine());
    EXPECT_EQ(log->opens, 0);
    // The second connection: before-connect handler only, no after-connect handler.
    EXPECT_TRUE(static_cast<bool>(dm->SQLconectionThreads.beforeConnect));
    EXPECT_FALSE(static_cast<bool>(dm->SQLconectionThreads.afterConnect));
    EXPECT_EQ(dm->SQLconectionThreads.name(), "OracleConnection");
    // The second connection carries its own rowset size and isolation level in its parameter list.
    // The offline path keeps these when it rewrites the driver entries.
    EXPECT_EQ(dm->SQLconectionThreads.param("RowsetSize"), "20");
    EXPECT_EQ(dm->SQLconectionThreads.param("Oracle TransIsolation"), "ReadCommited");
}

// Each case builds a column description and maps it through the main connection's rules. The
// failure message prints precision and scale to identify the failing row.
TEST_F(GlobalLibrary, TypeMappingFollowsTheRules)
{
    struct Caso {
        db::SourceType origem;
        int precisao, escala;
        db::FieldType esperado;
    };
    using db::FieldType;
    using db::SourceType;
    // BCD with scale 0 goes to the smallest integer that holds its digits: 1–2 gives Int8, 3–4
    // Int16, 5–8 Int32, and from 9 digits the column stays BCD. Formatted BCD becomes Double at
    // any precision, even 38,38, and date-time becomes a timestamp.
    const Caso casos[] = {
        {SourceType::FmtBcd, 10, 2, FieldType::Double},
        {SourceType::FmtBcd, 38, 38, FieldType::Double},
        {SourceType::Bcd, 1, 0, FieldType::Int8},
        {SourceType::Bcd, 2, 0, FieldType::Int8},
        {SourceType::Bcd, 3, 0, FieldType::Int16},
        {SourceType::Bcd, 4, 0, FieldType::Int16},
        {SourceType::Bcd, 5, 0, FieldType::Int32},
        {SourceType::Bcd, 8, 0, FieldType::Int32},
        {SourceType::Bcd, 9, 0, FieldType::Bcd},
        {SourceType::Bcd, 12, 0, FieldType::Bcd},
        {SourceType::DateTime, 0, 0, FieldType::TimeStamp},
    };
    for (const Caso& c : casos) {
        db::ColumnInfo col;
        col.type = c.origem;
        col.precision = c.precisao;
        col.scale = c.escala;
        EXPECT_EQ(db::mapColumnType(col, dm->DBXConnection.typeMapRules()), c.esperado)
            << c.precisao << "," << c.escala;
    }
}

TEST_F(GlobalLibrary, OpeningRunsRoleLanguageAndCompanyInOrder)
{
    struct Caso {
        const char* defaultCompany; // null: parameter absent
        double empresa;
    };
    // The company text is read with a comma as decimal separator. Surrounding spaces are trimmed
    // (" 7 " gives 7) and "1,5" gives 1.5. A dot, trailing letters, a non-number, an empty text
    // and an absent parameter all give 0.
    const Caso casos[] = {{nullptr, 0}, {"12", 12}, {" 7 ", 7}, {"1,5", 1.5},
                          {"1.5", 0},   {"12a", 0}, {"abc", 0}, {"", 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.defaultCompany ? c.defaultCompany : "<absent>");
        // Clearing the record and closing first lets each case see exactly the statements of one
        // open.
        log->sent.clear();
        dm->DBXConnection.close();
        dm->DBXConnection.setParam("DEFAULT COMPANY",
                                   c.defaultCompany ? QString::fromLatin1(c.defaultCompany) : QString());
        dm->DBXConnection.open();
        // The order is fixed: role first, then language settings, then company. Any extra
        // statement or a missing one fails here.
        ASSERT_EQ(log->sent.size(), 3u);
        EXPECT_EQ(log->sent[0].sql, "SET ROLE TAVRO_USER IDENTIFIED BY ROLEPW0123456789ABCDEFGHIJKLM");
        EXPECT_EQ(log->sent[1].sql, "BEGIN TAVRO.SET_NLS_PARAMETERS; END;");
        EXPECT_EQ(log->sent[2].sql, "BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(:empresa); END;");
        const db::Variant* empresa = log->sent[2].binding("empresa");
        ASSERT_NE(empresa, nullptr);
        // The company is bound as a Double even when the text is a whole number.
        EXPECT_EQ(empresa->type(), db::VarType::Double);
        EXPECT_DOUBLE_EQ(empresa->toDouble(), c.empresa);
        // Every statement object the set-up used has been released by the time open returns.
        EXPECT_EQ(log->liveStatements, 0);
    }
    // The driver logs the session as database, user and password joined by bars, which shows the
    // main connection logs in with the configured account.
    EXPECT_EQ(log->sent[0].session, "PLANTA_DEV|TAVRO_ADM|k3y9w2q");
}

// Offline, the connection still opens, but its set-up sends nothing, even with a company set.
TEST_F(GlobalLibrary, OfflinePointOfSaleOpeningRunsNoStatement)
{
    dm->setePDVOFFLine(true);
    dm->DBXConnection.setParam("DEFAULT COMPANY", "3");
    dm->DBXConnection.open();
    EXPECT_TRUE(dm->DBXConnection.isOpen());
    // The connection's own statement tally and the driver's log must both stay empty.
    EXPECT_EQ(dm->DBXConnection.statementCount(), 0);
    EXPECT_TRUE(log->sent.empty());
}

// Opening the second connection while online copies the main parameters and adds EnableBCD=False.
TEST_F(GlobalLibrary, SecondConnectionCopiesMainParametersWhenOnline)
{
    dm->DBXConnection.setParam("DEFAULT COMPANY", "5");
    dm->DBXConnection.setParam("Extra Setting", "x=y");
    dm->SQLconectionThreads.open();

    // The expected list is the main list, including the two parameters just set, with EnableBCD
    // appended last. Comparing whole lists checks order as well as values.
    auto esperado = dm->DBXConnection.params();
    esperado.emplace_back("EnableBCD", "False");
    EXPECT_EQ(dm->SQLconectionThreads.params(), esperado);
    // Opening it runs no set-up: its set-up routine is attached to nothing.
    EXPECT_EQ(dm->SQLconectionThreads.statementCount(), 0);
    // Copying parameters from the main connection does not open it.
    EXPECT_FALSE(dm->DBXConnection.isOpen());
    // Only the second connection opened, so openParams[0] holds exactly what its driver received.
    ASSERT_EQ(log->opens, 1);
    EXPECT_EQ(log->openParams[0].at("DEFAULT COMPANY"), "5");
    EXPECT_EQ(log->openParams[0].count("DRIVERNAME"), 0u);     // the design-time placeholders are gone
    EXPECT_EQ(log->openParams[0].at("ROWS_PER_FETCH"), "300"); // the rows fetched per round trip reach the driver
}

// The before-connect handler is called directly here. Offline, it sets fixed driver entries and
// the point-of-sale account, while keeping the main connection's database and company.
TEST_F(GlobalLibrary, SecondConnectionGetsThePointOfSaleAccountWhenOffline)
{
    dm->setePDVOFFLine(true);
    dm->DBXConnection.setParam("DEFAULT COMPANY", "5");
    dm->SQLconectionThreadsBeforeConnect(dm->SQLconectionThreads);
    db::Connection& t = dm->SQLconectionThreads;
    // These driver entries are fixed texts set by the handler; they do not depend on the
    // configured driver.
    EXPECT_EQ(t.param("drivername"), "Oracle (Core Lab)");
    EXPECT_EQ(t.param("ConnectionName"), "Oracle (Core Lab)");
    EXPECT_EQ(t.param("LibraryName"), "dbexpoda.dll");
    EXPECT_EQ(t.param("GetDriverFunc"), "getSQLDriverORA");
    EXPECT_EQ(t.database(), "PLANTA_DEV");
    EXPECT_EQ(t.userName(), "TAVRO$PDV");
    // The password comes from the configuration's point-of-sale password, not from the main
    // connection.
    EXPECT_EQ(t.password(), "pdv0pdv1pdv2pdv3");
    EXPECT_EQ(t.param("DEFAULT COMPANY"), "5");
    EXPECT_EQ(t.param("EnableBCD"), "False");
    EXPECT_EQ(t.param("RowsetSize"), "20"); // the rest of the list stays

    // Without a company on the main connection, the second loses its own.
    dm->DBXConnection.setParam("DEFAULT COMPANY", "");
    // A second call on the same connection shows that a company left by the earlier call is
    // removed, not kept.
    dm->SQLconectionThreadsBeforeConnect(t);
    EXPECT_FALSE(t.hasParam("DEFAULT COMPANY"));
}

// The after-connect routine reads the company from the connection it is given. Setting 9 after the
// open therefore makes the third statement bind 9.
TEST_F(GlobalLibrary, SecondConnectionSetUpRunsOnItsOwnCompany)
{
    dm->SQLconectionThreads.open();
    dm->SQLconectionThreads.setParam("DEFAULT COMPANY", "9");
    // Called by hand, because the second connection has no after-connect handler attached.
    dm->SQLconectionThreadsAfterConnect(dm->SQLconectionThreads);
    ASSERT_EQ(log->sent.size(), 3u);
    EXPECT_DOUBLE_EQ(log->sent[2].binding("empresa")->toDouble(), 9);

    log->sent.clear();
    dm->setePDVOFFLine(true);
    // Offline, the same routine sends nothing.
    dm->SQLconectionThreadsAfterConnect(dm->SQLconectionThreads);
    EXPECT_TRUE(log->sent.empty());
}

// SetEmpresa on a closed connection opens it first. The open's set-up binds the default company
// (2), then a fourth statement binds the requested one (41).
TEST_F(GlobalLibrary, SetEmpresaOpensWithDefaultThenSetsTheGivenCompany)
{
    dm->DBXConnection.setParam("DEFAULT COMPANY", "2");
    dm->SetEmpresa(41);
    ASSERT_EQ(log->sent.size(), 4u);
    EXPECT_DOUBLE_EQ(log->sent[2].binding("empresa")->toDouble(), 2);
    EXPECT_EQ(log->sent[3].sql, "BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(:empresa); END;");
    EXPECT_EQ(log->sent[3].binding("empresa")->type(), db::VarType::Double);
    EXPECT_DOUBLE_EQ(log->sent[3].binding("empresa")->toDouble(), 41);
    // The requested company is not written back into the parameter list, so a reopen would bind
    // the default again.
    EXPECT_EQ(dm->DBXConnection.param("DEFAULT COMPANY"), "2");
}

TEST_F(GlobalLibrary, FailingStatementsReleaseTheirStatementObject)
{
    // A failure inside the driver (after the statement object exists) and one injected before
    // the driver is reached, for the set-up and for the company change.
    for (const char* texto : {"SET ROLE", "SET_NLS_PARAMETERS", "SET_EMPRESA"}) {
        SCOPED_TRACE(texto);
        dm->DBXConnection.close();
        // The recording driver fails the statement that contains this text, so each of the three
        // set-up statements fails in turn.
        log->failText = QString::fromLatin1(texto);
        EXPECT_THROW(dm->DBXConnection.open(), db::DatabaseError);
        // A failing set-up leaves the connection closed rather than half set up.
        EXPECT_FALSE(dm->DBXConnection.isOpen());
        // liveStatements counts statement objects not yet freed, and it must be back to 0 after
        // each failure.
        EXPECT_EQ(log->liveStatements, 0);
    }
    log->failText.clear();
    dm->DBXConnection.open();
    // failNth = 1 fails the next statement on the connection side, before the driver sees it. The
    // failText that follows covers a failure inside the driver instead.
    dm->DBXConnection.setFaultInjection(db::FaultInjection{.failNth = 1});
    EXPECT_THROW(dm->SetEmpresa(3), db::DatabaseError);
    log->failText = "SET_EMPRESA";
    EXPECT_THROW(dm->SetEmpresa(3), db::DatabaseError);
    EXPECT_EQ(log->liveStatements, 0);
}

TEST_F(GlobalLibrary, RolePasswordNeverShowsInRecordOrErrors)
{
    const QString senha = dm->Configuracao().SenhaRole;
    dm->DBXConnection.open();
    // Every entry in the connection's statement record is searched for the role password.
    for (const QString& s : dm->DBXConnection.recentStatements())
        EXPECT_FALSE(s.contains(senha)) << s.toStdString();
    // The role statement is still recorded with its fixed part intact; only the password part is
    // left out.
    EXPECT_TRUE(dm->DBXConnection.recentStatements().front().startsWith("SET ROLE TAVRO_USER IDENTIFIED BY "));

    // A server error that quotes the statement reaches the caller with the password masked.
    dm->DBXConnection.close();
    log->failText = "SET ROLE";
    // The driver's error quotes the whole statement, password included, as a server message might.
    log->failMessage = "ORA-01979: missing or invalid password for role in: SET ROLE TAVRO_USER IDENTIFIED BY " + senha;
    try {
        dm->DBXConnection.open();
        FAIL() << "no error";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith("ORA-01979"));
        EXPECT_FALSE(e.message().contains(senha));
        // Both message() and what() are checked, since a caller may read either one.
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(senha));
    }
}

TEST(RolePassword, OnlyPasswordCharactersReachTheStatement)
{
    // A password of letters and digits goes in bare, while one that starts with a digit is wrapped
    // in double quotes.
    EXPECT_EQ(ComandoHabilitaRole("ABC123"), "SET ROLE TAVRO_USER IDENTIFIED BY ABC123");
    EXPECT_EQ(ComandoHabilitaRole("9ABC"), "SET ROLE TAVRO_USER IDENTIFIED BY \"9ABC\"");
    // Empty text, spaces, semicolons, quotes and comment dashes must each raise an error, and the
    // error must not echo the rejected text.
    for (const char* ruim : {"", "A B", "X; DROP TABLE T", "A\"B", "ab'c", "A--"}) {
        try {
            ComandoHabilitaRole(QString::fromLatin1(ruim));
            ADD_FAILURE() << ruim;
        } catch (const db::DatabaseError& e) {
            // The empty case is skipped here, since every message contains the empty string.
            if (*ruim) {
                EXPECT_FALSE(e.message().contains(QString::fromLatin1(ruim))) << ruim;
            }
        }
    }
}

TEST(DefaultCompany, ReadWithTheLibraryDecimalSeparator)
{
    db::FormatSettings virgula;
    virgula.decimalSeparator = u',';
    db::FormatSettings ponto;
    ponto.decimalSeparator = u'.';
    struct Caso {
        const char* texto;
        double comVirgula, comPonto;
    };
    // Only a wholly numeric text converts, after trimming blanks and tabs; anything else gives 0.
    // With a comma separator "2,5" gives 2.5, and with a dot it gives 0. "1.000" gives 1 with a
    // dot and 0 with a comma, so the dot is never a thousands separator. Exponents work ("1e2"
    // gives 100), while nan, inf and the overflowing "1e999" all give 0.
    const Caso casos[] = {
        {"", 0, 0},     {"15", 15, 15},    {"-3", -3, -3},  {"+4", 4, 4},    {"2,5", 2.5, 0}, {"2.5", 0, 2.5},
        {",5", 0.5, 0}, {"1e2", 100, 100}, {"1.000", 0, 1}, {"12a", 0, 0},   {"a12", 0, 0},   {"  8\t", 8, 8},
        {"1 2", 0, 0},  {"nan", 0, 0},     {"inf", 0, 0},   {"1e999", 0, 0},
    };
    for (const Caso& c : casos) {
        EXPECT_DOUBLE_EQ(EmpresaPadrao(QString::fromLatin1(c.texto), virgula), c.comVirgula) << c.texto;
        EXPECT_DOUBLE_EQ(EmpresaPadrao(QString::fromLatin1(c.texto), ponto), c.comPonto) << c.texto;
    }
}

// Deleting the module the global points at must leave the global null.
TEST(GlobalLibraryPointer, ClearedWhenItsModuleIsDestroyed)
{
    auto* dm = new TGlobal_Library(configuracaoTeste());
    Global_Library = dm;
    delete dm;
    EXPECT_EQ(Global_Library, nullptr);
}

TEST(LibrarySettings, FileThenEnvironmentOverDemoDefaults)
{
    const char* variaveis[] = {"R10_SETTINGS",    "R10_DB_DRIVER",           "R10_DB_NAME",     "R10_DB_USER",
                               "R10_DB_PASSWORD", "R10_TAVRO_USER_PASSWORD", "R10_PDV_PASSWORD"};
    // Unsetting every variable first keeps the machine's environment out of the defaults.
    for (const char* v : variaveis)
        qunsetenv(v);

    // With no named file and no variables, Carrega returns the demo configuration: an SQLite
    // database file, user TAVRO, a 29-character role password and empty passwords otherwise.
    const TConfiguracaoLibrary padrao = TConfiguracaoLibrary::Carrega();
    EXPECT_EQ(padrao.Driver, "SQLite");
    EXPECT_TRUE(padrao.Database.endsWith("/r10-demo.db"));
    EXPECT_EQ(padrao.UserName, "TAVRO");
    EXPECT_TRUE(padrao.Password.isEmpty());
    EXPECT_EQ(padrao.SenhaRole.size(), 29);
    EXPECT_TRUE(padrao.SenhaPDV.isEmpty());

    QTemporaryDir dir;
    const QString ini = dir.path() + "/r10.ini";
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The database name contains parentheses, equals signs and commas. The quoted point-of-sale
    // password contains a comma and a semicolon. The checks below show that both come back intact.
    f.write("[Database]\nDriver=Ora\nName=(DESCRIPTION=(ADDRESS=(HOST=db1)(PORT=1521)),(CONNECT_DATA=(SID=PL)))\n"
            "User=TAVRO_ADM\nPassword=abc1234\nRolePassword=ROLE2\n[PDV]\nPassword=\"p,d;v\"\n");
    f.close();
    qputenv("R10_SETTINGS", ini.toUtf8());
    TConfiguracaoLibrary c = TConfiguracaoLibrary::Carrega();
    EXPECT_EQ(c.Driver, "Ora");
    EXPECT_EQ(c.Database, "(DESCRIPTION=(ADDRESS=(HOST=db1)(PORT=1521)),(CONNECT_DATA=(SID=PL)))");
    EXPECT_EQ(c.UserName, "TAVRO_ADM");
    EXPECT_EQ(c.Password, "abc1234");
    EXPECT_EQ(c.SenhaRole, "ROLE2");
    EXPECT_EQ(c.SenhaPDV, "p,d;v");

    qputenv("R10_DB_PASSWORD", "fromenv");
    qputenv("R10_TAVRO_USER_PASSWORD", "ROLE3");
    // An empty variable counts as unset, so the file's user stays.
    qputenv("R10_DB_USER", ""); // empty: not set
    c = TConfiguracaoLibrary::Carrega();
    EXPECT_EQ(c.Password, "fromenv");
    EXPECT_EQ(c.SenhaRole, "ROLE3");
    EXPECT_EQ(c.UserName, "TAVRO_ADM");

    // The module takes them, and an Oracle main connection gets no embedded-only parameter.
    TGlobal_Library dm(c);
    EXPECT_EQ(dm.DBXConnection.driverName(), "Ora");
    EXPECT_EQ(dm.DBXConnection.password(), "fromenv");
    // CREATE is added only for the embedded driver: the demo configuration's connection has it as
    // "0", while the other driver's connection has none.
    EXPECT_FALSE(dm.DBXConnection.hasParam("CREATE"));
    EXPECT_EQ(TGlobal_Library(padrao).DBXConnection.param("CREATE"), "0");

    for (const char* v : variaveis)
        qunsetenv(v);
}

// The settings files in their order: the system's, the user's (XDG config folder), the one
// R10_SETTINGS names; each replaces the keys the earlier ones set, and the environment wins over
// all. The embedded database's role password follows the same files.
TEST(LibrarySettings, SystemThenUserThenNamedFileThenEnvironment)
{
    const char* variaveis[] = {"R10_SETTINGS",    "R10_DB_DRIVER",           "R10_DB_NAME",     "R10_DB_USER",
                               "R10_DB_PASSWORD", "R10_TAVRO_USER_PASSWORD", "R10_PDV_PASSWORD"};
    for (const char* v : variaveis)
        qunsetenv(v);
    // The original XDG_CONFIG_HOME is saved so it can be restored at the end.
    const QByteArray configAntes = qgetenv("XDG_CONFIG_HOME");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Writes a file after creating its folders. An ASSERT inside the lambda returns only from the
    // lambda, not from the test.
    auto escreve = [&](const QString& caminho, const QByteArray& texto) {
        QDir().mkpath(QFileInfo(caminho).path());
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    };
    const QString sistema = dir.filePath("etc/r10/r10.ini");
    const QString usuario = dir.filePath("config/r10/r10.ini");
    const QString nomeado = dir.filePath("outro.ini");
    escreve(sistema, "[Database]\nName=sistema.db\nUser=SISTEMA\nPassword=s1\nRolePassword=ROLESIS\n");
    escreve(usuario, "[Database]\nUser=USUARIO\nPassword=u1\n");
    escreve(nomeado, "[Database]\nPassword=n1\n");
    // With the XDG config folder set to the temporary dir, config/r10/r10.ini becomes the user
    // file.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));

    // settingsFiles takes the system path as an argument, so the test can supply one. A system
    // file that does not exist is left out of the list.
    EXPECT_EQ(db::settingsFiles(sistema), QStringList({sistema, usuario}));
    EXPECT_EQ(db::settingsFiles(dir.filePath("nenhum.ini")), QStringList({usuario})) << "a missing system file";
    qputenv("R10_SETTINGS", QFile::encodeName(nomeado));
    EXPECT_EQ(db::settingsFiles(sistema), QStringList({sistema, usuario, nomeado}));

    // The real order through the library's settings, with the user's and the named file (the
    // system's path is fixed; its place in the order is the first, as above).
    TConfiguracaoLibrary c = TConfiguracaoLibrary::Padrao();
    for (const QString& f : db::settingsFiles(sistema))
        c.AplicaArquivo(f);
    c.AplicaAmbiente();
    // Each key comes from the last file that sets it: the name from the system file, the user from
    // the user file, the password from the named file, and the role password from the system file,
    // which alone sets it.
    EXPECT_EQ(c.Database, "sistema.db");
    EXPECT_EQ(c.UserName, "USUARIO");
    EXPECT_EQ(c.Password, "n1");
    EXPECT_EQ(c.SenhaRole, "ROLESIS");
    // Carrega uses the real system path, but the user and named files alone already decide these
    // two values.
    const TConfiguracaoLibrary carregada = TConfiguracaoLibrary::Carrega();
    EXPECT_EQ(carregada.UserName, "USUARIO");
    EXPECT_EQ(carregada.Password, "n1");
    qputenv("R10_DB_PASSWORD", "ambiente");
    EXPECT_EQ(TConfiguracaoLibrary::Carrega().Password, "ambiente");

    // Once the user file sets a role password, it wins over the system file's, and
    // plantdb::rolePassword reads the same result.
    escreve(usuario, "[Database]\nRolePassword=ROLEUSU\n");
    EXPECT_EQ(TConfiguracaoLibrary::Carrega().SenhaRole, "ROLEUSU");
    EXPECT_EQ(plantdb::rolePassword(), "ROLEUSU");

    for (const char* v : variaveis)
        qunsetenv(v);
    // Restores the caller's environment, unsetting the variable if it was empty before.
    if (configAntes.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", configAntes);
}

// A settings file that R10_SETTINGS names but is not there, or that cannot be read as a settings
// file, stops the run with the file's name; nothing falls back to the demo plant.
TEST(LibrarySettings, NamedFileMissingOrUnusableIsAnError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pasta = dir.filePath("uma-pasta.ini");
    ASSERT_TRUE(QDir().mkpath(pasta));
    struct Caso {
        const char* nome;
        QString arquivo;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"a mistyped path", dir.filePath("r10.inii"), "não existe"},
        {"a folder", pasta, "não é um arquivo comum"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        qputenv("R10_SETTINGS", QFile::encodeName(caso.arquivo));
        // Both the library loader and plantdb::rolePassword must raise a runtime_error naming the
        // file, the reason and R10_SETTINGS.
        for (const auto& carrega : std::vector<std::function<void()>>{[] { TConfiguracaoLibrary::Carrega(); },
                                                                      [] { plantdb::rolePassword(); }}) {
            try {
                carrega();
                ADD_FAILURE() << "no error";
            } catch (const std::runtime_error& e) {
                const QString texto = QString::fromUtf8(e.what());
                EXPECT_TRUE(texto.contains(caso.arquivo) && texto.contains(QString::fromUtf8(caso.mensagem)) &&
                            texto.contains("R10_SETTINGS"))
                    << e.what();
            }
        }
    }
    // Keeps later tests from loading the missing file.
    qunsetenv("R10_SETTINGS");
}
