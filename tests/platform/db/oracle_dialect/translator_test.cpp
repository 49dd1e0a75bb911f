// The translator's contract with the driver: result column names and declared types, the
// cache, errors that name the construct and its place; and statements run end to end through
// db::Connection and db::Query on the SQLite driver.
#include "oracle_fixture.h"

#include "platform/db/connection.h"
#include "platform/db/date_time.h"
#include "platform/db/db_error.h"
#include "platform/db/oracle_dialect/connection_state.h"
#include "platform/db/oracle_dialect/oracle_dialect.h"
#include "platform/db/oracle_dialect/translator.h"
#include "platform/db/query.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

using namespace oracle_test;
using db::sqlite::Translation;

namespace {

// Each test gets its own OracleDb with the plant fixture loaded in SetUp; every helper below
// translates against that database's handle, so table and column names resolve to the fixture's
// schema.
class TranslatorTest : public ::testing::Test {
protected:
    void SetUp() override { db.loadPlantFixture(); }

    // Uses the free function translateStatement on the handle, not an OracleTranslator object;
    // CacheFollowsTheSchema builds the object itself to look at the per-connection cache.
    Translation translate(const QString& sql) { return db::oracle_dialect::translateStatement(db.handle(), sql); }

    // The declared type the translation gives each named column.
    std::map<QString, QString> types(const QString& sql)
    {
        // columnNames and columnTypes are parallel vectors, so entry i of one describes entry i of
        // the other.
        const Translation t = translate(sql);
        // If two columns share a name, the later one's type wins. A lookup through operator[] of a
        // name that was never produced yields an empty QString, so a missing column fails the
        // comparison instead of crashing.
        std::map<QString, QString> out;
        for (size_t i = 0; i < t.columnNames.size(); ++i)
            out[t.columnNames[i]] = t.columnTypes[i];
        return out;
    }

    // Constructed before SetUp runs, so loadPlantFixture always acts on a live database.
    OracleDb db;
};

// Expected declared types follow Oracle's rules for derived columns. A concatenation's width is
// the sum of its parts. DECODE's width is its longest result. SUBSTR with a length is capped by
// that length. Unquoted aliases come back in upper case.
TEST_F(TranslatorTest, TextWidthsAndTypesAsTheServerDeclaresThem)
{
    auto t = types(QStringLiteral(
        "SELECT C.NUMERO_CAMARA||' - '||C.DESCRICAO DESCRICAO_CAMARA, R.SEQUENCIA_ABATE "
        "||'-'||DECODE(I.BANDA,1,'A','B') SEQUENCIA_ABATE,"
        " DECODE(I.BANDA,1,'A','B') BANDA, NVL(D.NUMERO_DIA,R.NUMERO_BRINCO) NUMERO_DIA,"
        " SUBSTR(TAVRO_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(R.ID_REGISTRO_ABATE, 'A'),1,100) STATUS,"
        " SUBSTR(TAVRO_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(R.ID_REGISTRO_ABATE, 'PH', 0, 0, "
        "'A'),0,40) ANOMALIAS,"
        " decode(i.resultado_classificacao, 'EX', 'Número de Carcaças Aprovadas:', 'Número de Carcaças Reprovadas:') "
        "situacao,"
        " I.VALOR_PH, H.DATA_ABATE, COUNT(*) OVER () TOTAL, SYSDATE \"Data\""
        " FROM TAVRO_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I, TAVRO_PEC.REGISTRO_ABATE R, TAVRO_PEC.DIA D,"
        " TAVRO_PEC.HISTORICO_ABERTURA_CAMARA H, TAVRO_MAT.CAMARA C"
        " WHERE I.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE AND R.ID_DIA = D.ID_DIA (+)"
        " AND H.ID_HISTORICO_ABERTURA_CAMARA = I.ID_HISTORICO_ABERTURA_CAMARA AND H.ID_CAMARA = C.ID_CAMARA"));
    // The ' - ' literal adds 3 to the combined widths of NUMERO_CAMARA and DESCRICAO, giving 83.
    EXPECT_EQ(t["DESCRICAO_CAMARA"], QStringLiteral("VARCHAR2(83)"));
    // 42 is the width of R.SEQUENCIA_ABATE as text plus 1 for '-' and 1 for the DECODE, whose
    // results 'A' and 'B' are one character each.
    EXPECT_EQ(t["SEQUENCIA_ABATE"], QStringLiteral("VARCHAR2(42)"));
    EXPECT_EQ(t["BANDA"], QStringLiteral("VARCHAR2(1)"));
    EXPECT_EQ(t["NUMERO_DIA"], QStringLiteral("VARCHAR2(20)"));
    // SUBSTR's third argument sets the width: 100 here, whatever the package function returns.
    EXPECT_EQ(t["STATUS"], QStringLiteral("VARCHAR2(100)"));
    // A start position of 0 still gives the length argument as the width: 40.
    EXPECT_EQ(t["ANOMALIAS"], QStringLiteral("VARCHAR2(40)"));
    // 'Número de Carcaças Reprovadas:' is 30 characters, one more than the Aprovadas text. Width
    // counts characters, not UTF-8 bytes. The lower-case alias situacao is reported upper-cased.
    EXPECT_EQ(t["SITUACAO"], QStringLiteral("VARCHAR2(30)"));
    // A plain column keeps its table's declared precision and scale.
    EXPECT_EQ(t["VALOR_PH"], QStringLiteral("NUMBER(4,2)"));
    EXPECT_EQ(t["DATA_ABATE"], QStringLiteral("DATE"));
    // An analytic COUNT has no precision, so it is declared as bare NUMBER.
    EXPECT_EQ(t["TOTAL"], QStringLiteral("NUMBER"));
    // The quoted alias keeps its mixed case, unlike the unquoted aliases above.
    EXPECT_EQ(t["Data"], QStringLiteral("DATE"));

    auto legend = types(QStringLiteral(
        "SELECT A.SIGLA||' - '||A.DESCRICAO DESCRICAO, '>= '||to_char(A.MINIMO_PH, 'FM999G999G999D90')||' E <= '||"
        "to_char(A.LIMITE_PH, 'FM999G999G999D90') PH, DECODE(0,0,'pH Aceito','pH Aceito Maturacao') DESCRICAO_PH"
        " FROM TAVRO_PEC.DESTINO_ABATE A"));
    // Same rule as DESCRICAO_CAMARA: SIGLA's and DESCRICAO's widths plus 3 for ' - ' make 88.
    EXPECT_EQ(legend["DESCRICAO"], QStringLiteral("VARCHAR2(88)"));
    // 39 minus the 3 of '>= ' and the 6 of ' E <= ' leaves 30, so each TO_CHAR with this
    // 16-character mask is declared 15 wide.
    EXPECT_EQ(legend["PH"], QStringLiteral("VARCHAR2(39)"));
    // 'pH Aceito Maturacao' is 19 characters. The width is the longest result even though the
    // constant selector always picks the first one.
    EXPECT_EQ(legend["DESCRICAO_PH"], QStringLiteral("VARCHAR2(19)"));
}

TEST_F(TranslatorTest, StarsExpandToTheTablesColumnsInOrder)
{
    // P.* is replaced by the table's own columns in definition order, and the explicit column X
    // follows them.
    const Translation t = translate(QStringLiteral("SELECT P.*, 1 X FROM TAVRO_PEC.PARAMETROS P"));
    const std::vector<QString> want = {
        QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("UTILIZA_DESCLASSIFICACAO_BANDA"),
        QStringLiteral("DATA_EMISSAO_RELATORIO"), QStringLiteral("OBSERVACAO_CHECAGEM_PH"), QStringLiteral("X")};
    EXPECT_EQ(t.columnNames, want);
    // The translation carries a flag saying empty text counts as NULL, as in Oracle.
    EXPECT_TRUE(t.emptyTextIsNull);
}

TEST_F(TranslatorTest, CacheFollowsTheSchema)
{
    // A translator object of its own. Its cache lives in the connection state reached through
    // connectionState(db.handle()), not in the object.
    db::oracle_dialect::OracleTranslator translator;
    const QString sql = QStringLiteral("SELECT N.A FROM TAVRO.NOVA N");
    // Before the table exists, translation fails. The dotted name TAVRO.NOVA resolves to the
    // SQLite table TAVRO__NOVA: owner and name joined by a double underscore.
    EXPECT_THROW(translator.translate(db.handle(), sql), db::DatabaseError);
    db.exec(QStringLiteral("CREATE TABLE TAVRO__NOVA (A VARCHAR2(3))"));
    // The first successful translation is stored under the statement's exact text, as the check
    // below shows.
    const Translation first = translator.translate(db.handle(), sql);
    EXPECT_EQ(first.columnTypes, std::vector<QString>{QStringLiteral("VARCHAR2(3)")});
    auto& state = db::oracle_dialect::connectionState(db.handle());
    EXPECT_TRUE(state.translations.contains(sql));
    // Drop and recreate with another column type while the cached entry still exists.
    db.exec(QStringLiteral("DROP TABLE TAVRO__NOVA; CREATE TABLE TAVRO__NOVA (A DATE)"));
    // The same text now yields DATE. A cached translation is not served after the schema it was
    // built on has changed.
    EXPECT_EQ(translator.translate(db.handle(), sql).columnTypes, std::vector<QString>{QStringLiteral("DATE")});

    // A role's password is never kept in the cache.
    const QString role = QStringLiteral("SET ROLE TAVRO_USER IDENTIFIED BY segredo");
    // SET ROLE becomes a call of the ORA_SET_ROLE routine, and the translation is still returned
    // to the caller.
    EXPECT_TRUE(translator.translate(db.handle(), role).sql.contains(QLatin1String("ORA_SET_ROLE")));
    EXPECT_FALSE(state.translations.contains(role));
}

// Each statement must be refused with a DatabaseError whose message contains the expected text.
// Line and column are 1-based: in the first case "SELECT 1 FROM " is 14 characters, so
// TAVRO.NAO_EXISTE starts at column 15.
TEST_F(TranslatorTest, ErrorsNameWhatAndWhere)
{
    const struct {
        const char* sql;
        const char* message;
    } cases[] = {
        {"SELECT 1 FROM TAVRO.NAO_EXISTE",
         "ORA-00942: table or view does not exist: TAVRO.NAO_EXISTE at line 1, column 15"},
        {"SELECT C.NAO_EXISTE FROM TAVRO_MAT.CAMARA C",
         "ORA-00904: C.NAO_EXISTE: invalid identifier at line 1, column 8"},
        {"SELECT ID_CAMARA FROM TAVRO_MAT.CAMARA C, TAVRO_PEC.HISTORICO_ABERTURA_CAMARA H",
         "ORA-00918: column ambiguously defined"},
        {"SELECT NAO_EXISTE(1) FROM DUAL", "ORA-00904: NAO_EXISTE: invalid identifier"},
        {"SELECT SUBSTR('a') FROM DUAL", "ORA-00909: invalid number of arguments for SUBSTR"},
        {"SELECT TAVRO.HORAS(1, 2) FROM DUAL", "wrong number or types of arguments in call to TAVRO.HORAS"},
        {"SELECT TAVRO.SET_NLS_PARAMETERS FROM DUAL", "ORA-00904: TAVRO.SET_NLS_PARAMETERS: invalid identifier"},
        {"SELECT TAVRO.SET_NLS_PARAMETERS() FROM DUAL", "a procedure cannot be used in an expression"},
        {"BEGIN TAVRO.NAO_EXISTE; END;",
         "PLS-00201: identifier 'TAVRO.NAO_EXISTE' must be declared at line 1, column 7"},
        {"BEGIN TAVRO.HORAS(1); END;", "PLS-00221"},
        {"SELECT 1, 2 FROM DUAL UNION SELECT 1 FROM DUAL", "ORA-01789"},
        {"SELECT 1 A FROM DUAL UNION ALL SELECT 'x' FROM DUAL", "ORA-01790"},
        {"SELECT C.TIPO_CAMARA, C.DESCRICAO, COUNT(*) FROM TAVRO_MAT.CAMARA C GROUP BY C.TIPO_CAMARA",
         "ORA-00979: not a GROUP BY expression at line 1, column 23"},
        {"SELECT C.* FROM TAVRO_MAT.CAMARA C GROUP BY C.TIPO_CAMARA", "ORA-00979"},
        {"SELECT COUNT(*), C.DESCRICAO FROM TAVRO_MAT.CAMARA C",
         "ORA-00937: not a single-group group function at line 1, column 18"},
        {"SELECT COUNT(*) FROM TAVRO_MAT.CAMARA C GROUP BY C.TIPO_CAMARA HAVING C.ATIVO = 1", "ORA-00979"},
        {"SELECT COUNT(*) FROM TAVRO_MAT.CAMARA C GROUP BY C.TIPO_CAMARA ORDER BY C.ATIVO", "ORA-00979"},
        {"SELECT DISTINCT C.DESCRICAO FROM TAVRO_MAT.CAMARA C ORDER BY C.NUMERO_CAMARA",
         "ORA-01791: not a SELECTed expression at line 1, column 62"},
        {"SELECT CASE WHEN 1 = 1 THEN 1 ELSE 'um' END FROM DUAL",
         "ORA-00932: inconsistent datatypes in the results of CASE"},
        // DECODE converts its results to the first one's type: a DATE and a number do not convert
        {"SELECT DECODE(1, 1, SYSDATE, 0) FROM DUAL", "ORA-00932: inconsistent datatypes in the results of DECODE"},
        {"SELECT DECODE(1, 1, 0, 2, SYSDATE) FROM DUAL", "ORA-00932: inconsistent datatypes in the results of DECODE"},
        {"SELECT 1 A FROM DUAL UNION SELECT 2 FROM DUAL ORDER BY B", "ORA-01785"},
        {"INSERT INTO TAVRO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1)", "ORA-00947"},
        {"INSERT INTO TAVRO.CLAUSULA_IN (CHAVE) VALUES (1, 2)", "ORA-00913"},
        {"INSERT INTO TAVRO.CLAUSULA_IN (NAO) VALUES (1)", "ORA-00904: NAO: invalid identifier"},
        {"SELECT ROWNUM FROM DUAL", "unsupported SQL construct: ROWNUM at line 1, column 8"},
        {"SELECT SYSDATE * 2 FROM DUAL", "ORA-00932"},
        {"SELECT SYSDATE + SYSDATE FROM DUAL", "ORA-00932"},
        {"SELECT 1 - SYSDATE FROM DUAL", "ORA-00932"},
        {"SELECT ROW_NUMBER() FROM DUAL", "ORA-30484"},
        {"SELECT 1 FROM TAVRO_MAT.CAMARA C, TAVRO_MAT.CAMARA C", "ORA-00918: alias C used twice"},
    };
    // A statement that translates counts as a failure, and the report shows the SQL it produced.
    for (const auto& c : cases) {
        try {
            const Translation t = translate(QString::fromUtf8(c.sql));
            ADD_FAILURE() << c.sql << " translated to\n" << t.sql.toStdString();
        } catch (const db::DatabaseError& e) {
            // contains rather than equality, so cases that give only a code such as "ORA-01789"
            // match any wording after it.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message)))
                << c.sql << "\n  " << e.message().toStdString();
        }
    }
}

TEST_F(TranslatorTest, TrailingBlankLinesAndMarkersOfTheStoredTexts)
{
    // The stored production-line statement ends with lines that are empty or hold one blank.
    EXPECT_NO_THROW(
        translate(QStringLiteral("select /*PRG#8431*/ * from (select 1 a from dual)order by a\n \n\n \n\n \n")));
    // An ORDER BY alias that names two columns is ambiguous.
    EXPECT_THROW(translate(QStringLiteral("SELECT 1 A, 2 A FROM DUAL ORDER BY A")), db::DatabaseError);
}

// End to end: the driver calls the translator, binds by name and types the result columns.
class ThroughTheDriver : public ::testing::Test {
protected:
    // The fixture is built through OracleDb and then copied to a file in dir. The driver then
    // opens that copy as an ordinary database path, as a production connection would.
    void SetUp() override
    {
        {
            OracleDb fixture; // writes the fixture into its own file, then copies it
            fixture.loadPlantFixture();
            path = dir.filePath(QStringLiteral("plant.db"));
            // VACUUM INTO writes a copy of the fixture database to path. The OracleDb is destroyed
            // at the closing brace, before the connection below opens the copy.
            fixture.exec(QStringLiteral("VACUUM INTO '%1'").arg(path));
        }
        auto driver = std::make_shared<db::sqlite::SqliteDriver>();
        // Registering the dialect on the driver is what makes Query texts go through the Oracle
        // translator.
        db::oracle_dialect::registerOracleDialect(*driver);
        // The hook runs for each session the driver opens, so every session gets the fake routines
        // and its own temporary CLAUSULA_IN table.
        driver->addConnectionHook([](sqlite3* h, const db::sqlite::SessionInfo&) {
            installFakeRoutines(h);
            // The IN-list table is private to each session.
            sqlite3_exec(h,
                         "CREATE TEMP TABLE TAVRO__CLAUSULA_IN (CHAVE NUMBER(3), NUMERO NUMBER, CARACTER "
                         "VARCHAR2(100), DATA DATE)",
                         nullptr, nullptr, nullptr);
        });
        // The driver, database and user must be set before open(). The user name "tavro" comes
        // back upper-cased as TAVRO from USER.
        connection.setDriver(driver);
        connection.setDatabase(path);
        connection.setUserName(QStringLiteral("tavro"));
        connection.open();
    }

    // Members are destroyed in reverse order, so connection goes first and the temporary directory
    // holding plant.db last.
    QTemporaryDir dir;
    QString path;
    db::Connection connection;
};

TEST_F(ThroughTheDriver, QueryWithNamedParametersDatesAndOracleNames)
{
    db::Query set(&connection);
    // Sets the session's date and number formats. The '13/12/2026' literal later in this test
    // relies on them.
    set.setSqlText(QStringLiteral("BEGIN TAVRO.SET_NLS_PARAMETERS; END;"));
    set.execSql();

    db::Query q(&connection);
    q.setSqlText(
        QStringLiteral("SELECT H.ID_HISTORICO_ABERTURA_CAMARA, H.DATA_ABATE, SYSDATE \"Data\", TRIM(USER) USUARIO,\n"
                       "       COUNT(*) OVER () / 2 METADE\n"
                       "  FROM TAVRO_PEC.HISTORICO_ABERTURA_CAMARA H\n"
                       " WHERE H.DATA_ABATE = :Data_Abate ORDER BY 1"));
    // The text names :Data_Abate but the parameter is looked up as DATA_ABATE: binding by name
    // ignores letter case.
    q.paramByName(QStringLiteral("DATA_ABATE")).setAsDate(46370); // 14/12/2026
    // One second (1/86400 of a day) before now. SYSDATE may be truncated to whole seconds, so an
    // exact "now" could compare greater.
    const double before = db::dayCountFromDateTime(QDateTime::currentDateTime()) - 1.0 / 86400;
    q.open();
    ASSERT_EQ(q.fieldCount(), 5);
    EXPECT_EQ(q.field(2).name(), QStringLiteral("Data"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("DATA_ABATE")).type(), db::FieldType::DateTime);
    EXPECT_EQ(q.fieldByName(QStringLiteral("Data")).type(), db::FieldType::DateTime);
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("DATA_ABATE")).asDateTime(), 46370.0);
    EXPECT_GE(q.fieldByName(QStringLiteral("Data")).asDateTime(), before);
    EXPECT_EQ(q.fieldByName(QStringLiteral("USUARIO")).asString(), QStringLiteral("TAVRO"));
    // COUNT(*) OVER () is 2 here, the two rows 1000 and 1001 read below, so half is 1.0.
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("METADE")).asFloat(), 1.0);
    EXPECT_EQ(q.fieldByName(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA")).asInteger(), 1000);
    q.next();
    EXPECT_EQ(q.fieldByName(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA")).asInteger(), 1001);
    q.close();

    // The same text with the date written as the session writes it.
    q.setSqlText(QStringLiteral(
        "SELECT COUNT(*) N FROM TAVRO_PEC.HISTORICO_ABERTURA_CAMARA H WHERE H.DATA_ABATE = '13/12/2026'"));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("N")).asInteger(), 1);
}

TEST_F(ThroughTheDriver, EmptyTextBindsAsNullAndErrorsReachTheCaller)
{
    db::Query ins(&connection);
    ins.setSqlText(QStringLiteral(
        "INSERT INTO TAVRO.CLAUSULA_IN ( CHAVE , CARACTER, NUMERO)\nVALUES ( :CHAVE , :HABILITACAO, :QTDE )"));
    ins.paramByName(QStringLiteral("CHAVE")).setAsInteger(6);
    // A null QString bound as text must reach the table as NULL, which the IS NULL count below
    // checks.
    ins.paramByName(QStringLiteral("HABILITACAO")).setAsString(QString());
    ins.paramByName(QStringLiteral("QTDE")).setAsFloat(1);
    // execSql returns the number of rows affected: one insert, one row.
    EXPECT_EQ(ins.execSql(), 1);

    db::Query q(&connection);
    q.setSqlText(QStringLiteral("SELECT COUNT(*) N FROM TAVRO.CLAUSULA_IN WHERE CARACTER IS NULL AND CHAVE = 6"));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("N")).asInteger(), 1);
    q.close();

    // The statement spans two lines. X.NADA sits at column 8 of the first line, and the error must
    // say so.
    q.setSqlText(QStringLiteral("SELECT X.NADA\n  FROM TAVRO_MAT.CAMARA X"));
    try {
        q.open();
        ADD_FAILURE() << "opened";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("ORA-00904: X.NADA: invalid identifier at line 1, column 8")))
            << e.message().toStdString();
    }
}

} // namespace

namespace {

// Every cut of the report's statements either translates or fails with a DatabaseError: the
// parser never reads past its tokens nor throws anything else.
TEST_F(TranslatorTest, TruncatedStatementsFailCleanly)
{
    // Collects each distinct statement in the file, leaving out blocks whose directive starts with
    // "sqlite".
    QStringList statements;
    for (const oracle_test::Block& b :
         oracle_test::readBlocks(QStringLiteral(ORACLE_SQL_TEST_DIR "/report_statements.test"))) {
        const QString text = b.text.join(u'\n');
        if (!b.directive.startsWith(QLatin1String("sqlite")) && !statements.contains(text))
            statements << text;
    }
    // Guards against a renamed or emptied test file making the loop below vacuous.
    ASSERT_GT(statements.size(), 15);
    int translated = 0, refused = 0;
    for (const QString& sql : statements) {
        // Cuts are taken every 37 characters from 1. A 100-character statement is tried at lengths
        // 1, 38 and 75. The full text itself is never tried.
        for (int cut = 1; cut < sql.size(); cut += 37) {
            try {
                // Any exception other than DatabaseError escapes the loop and fails the test.
                translate(sql.left(cut));
                ++translated;
            } catch (const db::DatabaseError&) {
                ++refused;
            }
        }
    }
    // Most cuts leave incomplete statements, so more than 50 refusals in total are expected.
    EXPECT_GT(refused, 50);
    EXPECT_GE(translated, 0);
}

} // namespace

namespace {

// Each connection keeps its own session: the same text follows each one's language settings.
TEST(Sessions, SameTextFollowsEachConnectionsSettings)
{
    // Two separate databases. Only plant receives the NLS settings.
    OracleDb plant;
    OracleDb other;
    plant.run(QStringLiteral("BEGIN TAVRO.SET_NLS_PARAMETERS; END;"));
    const QString sql = QStringLiteral("SELECT 1.5 || ' / ' || TO_CHAR(DATE '2026-12-14') FROM DUAL");
    // The plant session writes a decimal comma and day/month/year dates.
    EXPECT_EQ(plant.scalar(sql), QStringLiteral("1,5 / 14/12/2026"));
    // The other session keeps the default period and DD-MON-YY form for the same text.
    EXPECT_EQ(other.scalar(sql), QStringLiteral("1.5 / 14-DEC-26"));
    // Running the text on the other connection did not change plant's settings.
    EXPECT_EQ(plant.scalar(sql), QStringLiteral("1,5 / 14/12/2026"));
}

} // namespace
