// The data module on the embedded plant database: the session set-up (role, language settings,
// company), the company change, the offline point-of-sale switch, the IN-list routines, the
// server clock and the company logos, on a real demo plant file.
#include "data/Configuracao.h"
#include "data/RotinasServidor.h"
#include "data/U_Global_Library.h"
#include "platform/db/date_time.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/plantdb/demo_plant.h"
#include "platform/plantdb/embedded_driver.h"
#include "platform/plantdb/schema.h"
#include "platform/plantdb/settings.h"

#include "tests/demo_plant_suite.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <sqlite3.h>
#include <QTemporaryDir>

#include <memory>

namespace {

// The role password the demo file is generated with and that configuracao hands to the library;
// several tests check that it never appears in messages or recorded statements.
const char* const kSenhaRole = "EMBEDDEDROLE2026";

class EmbeddedSession : public teste::DemoPlantSuite<EmbeddedSession> {
public:
    // The options the demo plant file is generated from; its role password is the one configuracao
    // gives the library.
    static plantdb::DemoOptions demoOptions()
    {
        plantdb::DemoOptions o;
        o.heads = 30;
        o.date = QDate(2026, 12, 14);
        o.seed = 5;
        o.rolePassword = QString::fromLatin1(kSenhaRole);
        return o;
    }

protected:
    // The driver named SQLite is registered once for the suite, before any test opens a
    // connection.
    static void SetUpTestSuite()
    {
        DemoPlantSuite::SetUpTestSuite();
        plantdb::embeddedDriver(); // registers "SQLite"
    }

    // Each test gets a fresh data module over the same file. Global_Library points at it because
    // InsertClausulaIn, GetDataHoraServidor and GetLogotipoEmpresa are called here without a
    // module.
    void SetUp() override
    {
        dm = std::make_unique<TGlobal_Library>(configuracao());
        Global_Library = dm.get();
    }
    void TearDown() override { dm.reset(); }

    static TConfiguracaoLibrary configuracao()
    {
        // Padrao supplies every other setting; only the database file, user and role password are
        // replaced.
        TConfiguracaoLibrary c = TConfiguracaoLibrary::Padrao();
        c.Database = demoPlantFile();
        c.UserName = QStringLiteral("R10_OPERADOR"); // not the schema owner: needs the role
        c.SenhaRole = QString::fromLatin1(kSenhaRole);
        return c;
    }

    // The first value of a one-row query on the main connection, as text.
    QString valor(const QString& sql)
    {
        // The "<no row>" and "<null>" markers keep an empty result apart from a null first field.
        db::Query q(&dm->DBXConnection);
        q.setSqlText(sql);
        q.open();
        return q.eof() ? QStringLiteral("<no row>")
                       : (q.field(0).isNull() ? QStringLiteral("<null>") : q.field(0).asString());
    }

    QString empresaDaSessao() { return valor("SELECT TAVRO.PKG_TAVRO.GET_EMPRESA FROM DUAL"); }

    // The IN-list rows of a key as "NUMERO|CARACTER|DATA".
    QStringList linhas(int chave)
    {
        db::Query q(&dm->DBXConnection);
        // Ordering on all three columns makes the list compare equal whatever order the rows were
        // inserted in.
        q.setSqlText(
            "SELECT NUMERO, CARACTER, DATA FROM TAVRO.CLAUSULA_IN WHERE CHAVE = :k ORDER BY NUMERO, CARACTER, DATA");
        q.paramByName("k").setAsInteger(chave);
        q.open();
        QStringList out;
        for (; !q.eof(); q.next()) {
            QStringList campos;
            for (int i = 0; i < 3; ++i)
                campos << (q.field(i).isNull() ? QStringLiteral("-") : q.field(i).asString());
            out << campos.join(u'|');
        }
        return out;
    }

    // Writes a company's logo straight into the file, as the plant system would.
    static void gravaLogotipo(int empresa, const QByteArray& conteudo)
    {
        // Writes through a separate SQLite handle, outside the module's connection. An ASSERT in
        // this void helper returns from the helper only, not from the test.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(demoPlantFile().toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE TAVRO_FIS__EMPRESA SET LOGOTIPO = ? WHERE CODIGO_EMPRESA = ?", -1, &st,
                                     nullptr),
                  SQLITE_OK);
        // SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns.
        sqlite3_bind_blob(st, 1, conteudo.constData(), static_cast<int>(conteudo.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, empresa);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }

    static void defineSenhaRole(const QString& senha)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(demoPlantFile().toUtf8().constData(), &db), SQLITE_OK);
        // Changes the role password stored in the shared file; callers must set it back for the
        // later tests.
        plantdb::setRolePassword(db, QString::fromLatin1(plantdb::kRoleName), senha, QByteArray("teste"));
        sqlite3_close(db);
    }

    std::unique_ptr<TGlobal_Library> dm;
};

} // namespace

// Each case reopens the connection under another DEFAULT COMPANY. Absent, empty or not a whole
// number leaves the session company at 0, while "2" gives 2.
TEST_F(EmbeddedSession, SetUpGivesRoleLanguageAndDefaultCompany)
{
    struct Caso {
        const char* defaultCompany; // null: parameter absent
        const char* empresa;
    };
    const Caso casos[] = {{nullptr, "0"}, {"2", "2"}, {"2x", "0"}, {"abc", "0"}, {"", "0"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.defaultCompany ? c.defaultCompany : "<absent>");
        dm->DBXConnection.close();
        dm->DBXConnection.setParam("DEFAULT COMPANY",
                                   c.defaultCompany ? QString::fromLatin1(c.defaultCompany) : QString());
        dm->DBXConnection.open();
        EXPECT_EQ(empresaDaSessao(), QString::fromLatin1(c.empresa));
        // Role: the plant's tables are readable. Language: comma as decimal character.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TAVRO_FIS.EMPRESA"), "3");
        EXPECT_EQ(valor("SELECT TO_CHAR(1234.5, 'FM999G999D00') FROM DUAL"), "1.234,50");
    }
    // The record shows the set-up without the role password.
    dm->DBXConnection.close();
    // With the count reset, one open must send exactly three set-up statements, and none of the
    // recorded ones may hold the role password.
    dm->DBXConnection.resetStatementCount();
    dm->DBXConnection.open();
    EXPECT_EQ(dm->DBXConnection.statementCount(), 3);
    for (const QString& s : dm->DBXConnection.recentStatements())
        EXPECT_FALSE(s.contains(QString::fromLatin1(kSenhaRole))) << s.toStdString();
}

// SetEmpresa changes only the open session's company. The DEFAULT COMPANY parameter stays "1", so
// reopening brings the session back to 1.
TEST_F(EmbeddedSession, CompanyChangeLastsUntilTheSessionIsReopened)
{
    dm->DBXConnection.setParam("DEFAULT COMPANY", "1");
    dm->SetEmpresa(2); // opens the connection first
    EXPECT_EQ(empresaDaSessao(), "2");
    EXPECT_EQ(dm->DBXConnection.param("DEFAULT COMPANY"), "1");
    dm->DBXConnection.close();
    dm->DBXConnection.open();
    EXPECT_EQ(empresaDaSessao(), "1");
}

// With the offline point-of-sale switch on, opening sends no statement. The session company is
// therefore null, and without the role the plant table can't be read.
TEST_F(EmbeddedSession, OfflinePointOfSaleSkipsTheSetUp)
{
    dm->setePDVOFFLine(true);
    dm->DBXConnection.open();
    EXPECT_EQ(dm->DBXConnection.statementCount(), 0);
    EXPECT_EQ(empresaDaSessao(), "<null>");
    EXPECT_THROW(valor("SELECT COUNT(*) FROM TAVRO_FIS.EMPRESA"), db::DatabaseError); // no role
}

// A second module with a wrong role password fails on open. Its DatabaseError message must not
// quote the password, and the connection must stay closed.
TEST_F(EmbeddedSession, WrongRolePasswordFailsWithoutShowingIt)
{
    TConfiguracaoLibrary c = configuracao();
    c.SenhaRole = QStringLiteral("WRONGPASSWORD123");
    TGlobal_Library outro(c);
    try {
        outro.DBXConnection.open();
        FAIL() << "opened";
    } catch (const db::DatabaseError& e) {
        EXPECT_FALSE(e.message().contains("WRONGPASSWORD123")) << e.message().toStdString();
    }
    EXPECT_FALSE(outro.DBXConnection.isOpen());
}

// defineSenhaRole changes the file the whole suite shares, so the old password is set back at the
// end. A failing EXPECT_NO_THROW does not stop the test, so that reset still runs.
TEST_F(EmbeddedSession, RolePasswordStartingWithADigitIsQuoted)
{
    const QString senha = QStringLiteral("2026ROLE");
    defineSenhaRole(senha);
    TConfiguracaoLibrary c = configuracao();
    c.SenhaRole = senha;
    TGlobal_Library outro(c);
    EXPECT_NO_THROW(outro.DBXConnection.open());
    defineSenhaRole(QString::fromLatin1(kSenhaRole));
}

// Integer, float, currency and byte variants go to NUMERO, dates to DATA, and both string kinds to
// CARACTER. Numbers read back with a decimal comma because of the session language. The other
// variant types are refused with ETipoDadoInvalido and leave no row. Each case has its own key, so
// its rows are read alone.
TEST_F(EmbeddedSession, InsertClausulaInWritesEachKindToItsColumn)
{
    struct Caso {
        int chave;
        db::Variant valor;
        const char* linha; // NUMERO|CARACTER|DATA; null: refused
    };
    // The date variant holds a day count, and it reads back from DATA as day/month/year text.
    const double dia = db::dayCountFromDate(QDate(2026, 12, 14));
    const Caso casos[] = {
        {11, db::Variant::fromInt16(-7), "-7|-|-"},
        {12, db::Variant::fromInt32(123456), "123456|-|-"},
        {13, db::Variant::fromSingle(2.5f), "2,5|-|-"},
        {14, db::Variant::fromDouble(2045001.0), "2045001|-|-"},
        {15, db::Variant::fromCurrency(12.25), "12,25|-|-"},
        {16, db::Variant::fromByte(200), "200|-|-"},
        {17, db::Variant::fromDate(dia), "-|-|14/12/2026"},
        {18, db::Variant::fromAnsiString("UE"), "-|UE|-"},
        {19, db::Variant::fromString(QString::fromUtf8("IRÃ")), "-|IRÃ|-"},
        {20, db::Variant::fromBool(true), nullptr},
        {21, db::Variant::null(), nullptr},
        {22, db::Variant(), nullptr},
        {23, db::Variant::fromInt64(5), nullptr},
        {24, db::Variant::fromOleStr("x"), nullptr},
        {25, db::Variant::fromUInt32(5), nullptr},
        {26, db::Variant::fromInt8(5), nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        if (!c.linha) {
            EXPECT_THROW(InsertClausulaIn(c.chave, c.valor), ETipoDadoInvalido);
            EXPECT_TRUE(linhas(c.chave).isEmpty());
            continue;
        }
        InsertClausulaIn(c.chave, c.valor);
        EXPECT_EQ(linhas(c.chave), QStringList{QString::fromUtf8(c.linha)});
    }
}

// runMany binds each row's three values to the names in order and sends all the rows as a single
// statement.
TEST_F(EmbeddedSession, InListRowsInOneBatch)
{
    db::Connection& c = dm->DBXConnection;
    c.open();
    const QString sql = QStringLiteral(
        "INSERT INTO TAVRO.CLAUSULA_IN ( CHAVE , CARACTER, NUMERO)\nVALUES ( :CHAVE , :HABILITACAO, :QTDE )");
    const std::vector<QString> nomes = {QStringLiteral("CHAVE"), QStringLiteral("HABILITACAO"), QStringLiteral("QTDE")};
    auto linha = [](const db::Variant& chave, const char* texto, double n) {
        return std::vector<db::Variant>{chave, db::Variant::fromString(QString::fromUtf8(texto)),
                                        db::Variant::fromDouble(n)};
    };

    // Every row written, one statement sent; empty text is stored as null.
    const long long antes = c.statementCount();
    EXPECT_EQ(c.runMany(sql, nomes,
                        {linha(db::Variant::fromInt32(5), "UE", 1), linha(db::Variant::fromInt32(5), "CHI", 1),
                         linha(db::Variant::fromInt32(6), "", 3)}),
              3);
    // Three rows written, and the statement count rises by exactly one.
    EXPECT_EQ(c.statementCount() - antes, 1);
    // Rows sort by NUMERO and then CARACTER, so CHI comes before UE. Key 6's empty text reads back
    // as null, shown as "-".
    EXPECT_EQ(linhas(5), (QStringList{"1|CHI|-", "1|UE|-"}));
    EXPECT_EQ(linhas(6), QStringList{"3|-|-"});

    // A failing row (CHAVE is required): nothing of the statement remains.
    EXPECT_THROW(c.runMany(sql, nomes, {linha(db::Variant::fromInt32(9), "A", 1), linha(db::Variant::null(), "B", 1)}),
                 db::DatabaseError);
    // The null CHAVE in the second row fails the whole batch, so the first row, for key 9, is gone
    // too.
    EXPECT_TRUE(linhas(9).isEmpty());
    // The session goes on in auto-commit: a later single insert stays.
    InsertClausulaIn(9, db::Variant::fromInt32(1));
    EXPECT_EQ(linhas(9), QStringList{"1|-|-"});
}

// Key 3 holds the same text twice and both rows stay. The IN subquery counting 1 shows a key's
// rows serve as an IN list. Deleting key 7, which has no rows, must not throw.
TEST_F(EmbeddedSession, DeleteClausulaInTouchesOnlyItsKey)
{
    for (int v : {10, 20, 30})
        InsertClausulaIn(2, db::Variant::fromInt32(v));
    InsertClausulaIn(3, db::Variant::fromString("UE"));
    InsertClausulaIn(3, db::Variant::fromString("UE")); // duplicates are kept
    InsertClausulaIn(8, db::Variant::fromDouble(4711));
    EXPECT_EQ(linhas(3), (QStringList{"-|UE|-", "-|UE|-"}));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM DUAL WHERE 'UE' IN (SELECT CARACTER FROM TAVRO.CLAUSULA_IN WHERE CHAVE = 3)"),
              "1");

    DeleteClausulaIn(2);
    DeleteClausulaIn(7); // a key without rows
    EXPECT_TRUE(linhas(2).isEmpty());
    EXPECT_EQ(linhas(3).size(), 2);
    EXPECT_EQ(linhas(8), QStringList{"4711|-|-"});
}

TEST_F(EmbeddedSession, ServerClockIsNow)
{
    // The server time is a day count like dayCountFromDateTime's. It must fall between two local
    // readings, each widened by one second (1/86400 of a day).
    const double antes = db::dayCountFromDateTime(QDateTime::currentDateTime());
    const double servidor = GetDataHoraServidor();
    const double depois = db::dayCountFromDateTime(QDateTime::currentDateTime());
    const double umSegundo = 1.0 / 86400;
    EXPECT_GE(servidor, antes - umSegundo);
    EXPECT_LE(servidor, depois + umSegundo);
}

TEST_F(EmbeddedSession, LogoOfTheSessionCompany)
{
    struct Caso {
        double empresa;
        bool imagem;
    };
    // 1: stored with the prefix; 2: plain BMP; 3: no logo; 99: no such company.
    const Caso casos[] = {{1, true}, {2, true}, {3, false}, {99, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.empresa);
        // SetEmpresa takes the double here. A width above 8 shows that a real image was decoded,
        // not just some non-null value.
        dm->SetEmpresa(c.empresa);
        const auto logo = GetLogotipoEmpresa();
        ASSERT_EQ(logo.has_value(), c.imagem);
        if (logo) {
            EXPECT_FALSE(logo->isNull());
            EXPECT_GT(logo->width(), 8);
        }
    }

    // Garbage in the column: no logo, no error.
    gravaLogotipo(2, QByteArray("BM\xff\xff\xff\x7f not a bitmap at all", 25));
    dm->SetEmpresa(2);
    EXPECT_FALSE(GetLogotipoEmpresa().has_value());
    gravaLogotipo(2, plantdb::withLogoPrefix(plantdb::demoLogoBmp(2)).left(60)); // truncated behind a prefix
    EXPECT_FALSE(GetLogotipoEmpresa().has_value());
    gravaLogotipo(2, plantdb::demoLogoBmp(2));
    EXPECT_TRUE(GetLogotipoEmpresa().has_value());
}

TEST_F(EmbeddedSession, RoutinesReleaseTheirStatementWhenItFails)
{
    dm->DBXConnection.open();
    const std::function<void()> rotinas[] = {
        [] { DeleteClausulaIn(2); },
        [] { InsertClausulaIn(2, db::Variant::fromInt32(5)); },
        [] { (void)GetDataHoraServidor(); },
        [this] { dm->SetEmpresa(1); },
    };
    for (const auto& rotina : rotinas) {
        // With failNth = 1 the first statement fails. The injection is set again before each
        // routine, and each one must pass the DatabaseError on.
        dm->DBXConnection.setFaultInjection(db::FaultInjection{.failNth = 1});
        EXPECT_THROW(rotina(), db::DatabaseError);
    }
    dm->DBXConnection.setFaultInjection(db::FaultInjection{.failNth = 1});
    // GetLogotipoEmpresa answers "no logo" instead of throwing, both on an injected failure and on
    // the database's own refusal below.
    EXPECT_FALSE(GetLogotipoEmpresa().has_value());
    dm->DBXConnection.setFaultInjection(std::nullopt);
    // A failure from the database itself, after the statement was prepared.
    dm->setePDVOFFLine(true);
    dm->DBXConnection.close();
    EXPECT_THROW(DeleteClausulaIn(2), db::DatabaseError); // no role: insufficient privileges
    EXPECT_THROW(InsertClausulaIn(2, db::Variant::fromInt32(5)), db::DatabaseError);
    EXPECT_FALSE(GetLogotipoEmpresa().has_value());
}

TEST(EmbeddedSettings, SharedWithThePlantDatabase)
{
    // One role password setting serves the library and the embedded database.
    qunsetenv("R10_SETTINGS");
    qunsetenv("R10_TAVRO_USER_PASSWORD");
    EXPECT_EQ(TConfiguracaoLibrary::Carrega().SenhaRole, plantdb::rolePassword());
    qputenv("R10_TAVRO_USER_PASSWORD", "OTHERROLE1");
    EXPECT_EQ(TConfiguracaoLibrary::Carrega().SenhaRole, plantdb::rolePassword());
    qunsetenv("R10_TAVRO_USER_PASSWORD");
    // Padrao's user is the schema owner account, unlike the operator the suite logs in as.
    EXPECT_EQ(TConfiguracaoLibrary::Padrao().UserName, QString::fromLatin1(plantdb::kOwnerAccount));
}
