// The plant database's session: role, company and language settings belong to one session, the
// IN-list table is private to it, and the server routines give their results on a small
// hand-made plant.

#include "plantdb_fixture.h"

#include "platform/db/db_error.h"
#include "platform/plantdb/embedded_driver.h"
#include "platform/plantdb/schema.h"
#include "platform/plantdb/session.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

#include <memory>
#include <vector>

namespace plantdb::test {
namespace {

// The same text is stored as the role's password by the fixture and sent by enableRole, so the two
// always match; the salt given beside it is a separate argument.
const char* const kPassword = "SENHA2FIXTURE";

// A small plant: two halves for each case the routines distinguish.
const char* const kFixture = R"SQL(
INSERT INTO TAVRO_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, SIF, CIDADE, UF) VALUES
  (1, 'FRIGORIFICO UM', '100', 'Cuiabá', 'MT'), (2, 'FRIGORIFICO DOIS', '200', 'Goiânia', 'GO'),
  (3, 'FRIGORIFICO TRES', '300', 'Campo Grande', 'MS');
INSERT INTO TAVRO__USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('PUBLIC', 1), ('ANA', 2);
INSERT INTO TAVRO_PEC__PARAMETROS (CODIGO_EMPRESA, UTILIZA_DESCLASSIFICACAO_BANDA) VALUES (1, 0), (2, 1);
INSERT INTO TAVRO_VEN__ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, TIPO_PESSOA) VALUES
  (1, 10, 'JOSÉ DA SILVA', 'F'), (2, 20, 'OPERADOR DA CÂMARA', 'F');
INSERT INTO TAVRO_PEC__PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, ID_ENTIDADE_PROPRIETARIO, NOME) VALUES (1, 1, 'FAZENDA BOA VISTA');
INSERT INTO TAVRO_PEC__ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, NUMERO_ORDEM, DATA_ORDEM, ID_ENTIDADE_PECUARISTA, ID_PROPRIEDADE_RURAL)
  VALUES (1, 1, 5001, '2026-12-10 00:00:00', 1, 1);
INSERT INTO TAVRO_PEC__DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, DESCRICAO, CLASSIFICACAO_RASTREABILIDADE, MINIMO_PH, LIMITE_PH,
  MINIMO_PH_MATURADO, LIMITE_PH_MATURADO, TIPO_DESTINO, ATIVO, PRIORIDADE) VALUES
  (1, 'UE', 'UNIÃO EUROPEIA', 'E', 5.5, 5.8, NULL, 6.0, 'P', 1, 1),
  (2, 'CHI', 'CHINA', 'C', NULL, 6.0, NULL, NULL, 'P', 1, 2),
  (3, 'MI', 'MERCADO INTERNO', NULL, NULL, NULL, NULL, NULL, 'P', 1, 9),
  (4, 'IRA', 'IRÃ', 'I', NULL, 6.0, NULL, NULL, 'P', 0, 3),
  (5, 'GRX', 'GRAXARIA', NULL, NULL, NULL, NULL, NULL, 'G', 1, 90);
INSERT INTO TAVRO_PCP__LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, TIPO_PROCESSO) VALUES (1, 1, 'ABATE', 'M'), (2, 2, 'ABATE', 'M');
INSERT INTO TAVRO_MAT__CAMARA (ID_CAMARA, CODIGO_CAMARA, NUMERO_CAMARA, DESCRICAO, TIPO_CAMARA) VALUES
  (1, 101, '01', 'CAMARA 1', 'C'), (2, 201, '01', 'CAMARA 2', 'C');
INSERT INTO TAVRO_PEC__DIA (ID_DIA, NUMERO_DIA) VALUES (1, '105350000000017');
INSERT INTO TAVRO_PEC__LOTE_ABATE (ID_LOTE_ABATE, CODIGO_EMPRESA, SEQUENCIA, DATA, ID_DESTINO_ABATE, ID_ORDEM_COMPRA_GADO) VALUES
  (1, 1, 1, '2026-12-14 00:00:00', 1, 1), (2, 1, 2, '2026-12-14 00:00:00', 2, NULL), (3, 2, 1, '2026-12-14 00:00:00', 3, NULL);
INSERT INTO TAVRO_PEC__TIPIFICACAO_GADO (ID_TIPIFICACAO_GADO, GRAXARIA, MOTIVO_DESCLASSIFICACAO) VALUES
  (1, 0, NULL), (2, 1, 'GRAXARIA - TUBERCULOSE');
INSERT INTO TAVRO_PEC__MOTIVO_DESCLASSIFICACAO (CODIGO, DESCRICAO) VALUES (1, 'PH ALTO'), (3, 'CONTUSÃO'), (9, 'SEM IDENTIFICAÇÃO'), (12, 'OUTRO');
INSERT INTO TAVRO_PEC__REGISTRO_ABATE (ID_REGISTRO_ABATE, CODIGO_EMPRESA, ID_LINHA_PRODUCAO, DATA_ABATE, ID_LOTE_ABATE, SEQUENCIA_ABATE,
  RESULTADO_CLASSIFICACAO, ID_TIPIFICACAO, ID_DIA, NUMERO_BRINCO, PROCEDENCIA_PH, PROCEDENCIA_PH_B) VALUES
  (101, 1, 1, '2026-12-14 00:00:00', 1, 1, 'EX', 1, 1, '004511', NULL, NULL),
  (102, 1, 1, '2026-12-14 00:00:00', 1, 2, 'EX', 1, NULL, '004512', NULL, NULL),
  (103, 1, 1, '2026-12-14 00:00:00', 1, 3, 'EX', 1, NULL, '004513', NULL, NULL),
  (104, 1, 1, '2026-12-14 00:00:00', 2, 4, 'DE', 1, NULL, '004514', NULL, NULL),
  (105, 1, 1, '2026-12-14 00:00:00', 2, 5, 'CD', 2, NULL, '004515', NULL, NULL),
  (106, 1, 1, '2026-12-14 00:00:00', 2, 6, NULL, 1, NULL, '004516', NULL, NULL),
  (201, 2, 2, '2026-12-14 00:00:00', 3, 1, 'EX', 1, NULL, '009001', 1, 2);
INSERT INTO TAVRO_PEC__HISTORICO_ABERTURA_CAMARA (ID_HISTORICO_ABERTURA_CAMARA, ID_LINHA_PRODUCAO, ID_CAMARA, DATA_ABATE,
  DATA_ABERTURA_CAMARA, DATA_FECHAMENTO_CAMARA, MATURACAO) VALUES
  (10, 1, 1, '2026-12-14 00:00:00', '2026-12-14 06:40:00', '2026-12-15 07:10:00', 0),
  (11, 1, 1, '2026-12-14 00:00:00', '2026-12-14 08:00:00', NULL, 1),
  (12, 2, 2, '2026-12-14 00:00:00', '2026-12-14 07:00:00', '2026-12-15 07:00:00', 0);
INSERT INTO TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM (ID_HISTORICO_ABERTURA_CAMARA_ITEM, ID_HISTORICO_ABERTURA_CAMARA, ID_REGISTRO_ABATE,
  BANDA, VALOR_PH, RESULTADO_CLASSIFICACAO) VALUES
  (1, 10, 101, 1, 5.6, 'EX'), (2, 10, 101, 2, 5.8, 'EX'),
  (3, 10, 102, 1, 5.6, 'EX'), (4, 10, 102, 2, 5.95, 'EX'),
  (5, 11, 103, 1, 5.95, 'EX'), (6, 11, 103, 2, 5.9, 'EX'),
  (7, 10, 104, 1, 5.6, 'DE'), (8, 10, 104, 2, 5.7, 'EX'),
  (9, 10, 105, 1, 5.6, 'CD'), (10, 10, 105, 2, 5.6, 'CD'),
  (11, 12, 201, 1, 5.6, 'EX'), (12, 12, 201, 2, 5.95, 'EX');
INSERT INTO TAVRO_PEC__HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, BANDA, PONTO_CONTROLE, CODIGO_MOTIVO,
  ID_HISTORICO_ABERTURA_CAMARA, ID_ENTIDADE_FUNCIONARIO, DATA_REGISTRO) VALUES
  (1, 102, 2, 'PH', 1, 10, 2, '2026-12-15 05:00:00'),
  (2, 102, NULL, 'PH', 9, 10, 2, '2026-12-15 05:01:00'),
  (3, 102, 1, 'PH', 3, 10, NULL, '2026-12-15 05:02:00'),
  (4, 102, NULL, 'TOALETE', 12, NULL, NULL, '2026-12-14 07:00:00'),
  (5, 102, 2, 'PH', 1, 10, 2, '2026-12-15 05:03:00'),
  (6, 102, 2, 'PH', 12, 11, 2, '2026-12-15 05:04:00');
)SQL";

// Builds a fresh plant database file in its own temporary directory, holding the schema, the role
// password and the hand-made rows. Each test constructs its own Fixture, so changes one test makes
// never reach another.
class Fixture {
public:
    // The order matters: the tables must exist before the password and the rows can be written
    // into them.
    Fixture()
    {
        // The raw connection is scoped to the constructor and closes when it returns, so the file
        // is complete and unlocked before any Session opens it.
        const RawDb raw(path());
        createSchema(raw.get());
        // Registers the password that "SET ROLE TAVRO_USER IDENTIFIED BY" is checked against;
        // without it the role could not be enabled in any session.
        setRolePassword(raw.get(), QStringLiteral("TAVRO_USER"), QString::fromLatin1(kPassword), QByteArray("sal"));
        // The rows go in through the raw handle, under the SQLite names with double underscores,
        // bypassing the session's role checks.
        exec(raw.get(), kFixture);
    }
    // The file sits inside m_dir, so it lives exactly as long as the Fixture.
    QString path() const { return m_dir.filePath(QStringLiteral("fixture.db")); }

private:
    // QTemporaryDir removes itself and the database file when the Fixture is destroyed.
    QTemporaryDir m_dir;
};

// One session of the embedded driver, statements in Oracle SQL.
class Session {
public:
    // Opens a session as the given user with an empty password; "R10" has no row in
    // USUARIO_EMPRESA, and params carries options such as READONLY.
    Session(const QString& path, const QString& user = QStringLiteral("R10"), const db::ConnectionParams& params = {})
        : m_session(embeddedDriver()->open(path, user, {}, params))
    {
    }
    // The rows, each value as text.
    std::vector<std::vector<QString>> rows(const QString& sql,
                                           const std::vector<std::pair<QString, db::Variant>>& binds = {})
    {
        // Names in binds are matched to the statement's placeholders one by one; a bind the
        // statement lacks is left to the driver to report.
        auto st = m_session->prepare(sql);
        for (const auto& [name, value] : binds)
            st->bind(name, value);
        st->execute();
        std::vector<std::vector<QString>> out;
        // One row vector is reused for every fetch, and fetch returns false after the last row.
        std::vector<db::Variant> row;
        while (st->fetch(row)) {
            std::vector<QString> texts;
            for (const auto& v : row)
                texts.push_back(v.isNull() ? QStringLiteral("<null>") : v.toText());
            out.push_back(texts);
        }
        return out;
    }
    // Returns the first column of the first row, or "<no row>" when the result is empty; any
    // further rows are ignored.
    QString value(const QString& sql)
    {
        const auto r = rows(sql);
        return r.empty() || r.front().empty() ? QStringLiteral("<no row>") : r.front().front();
    }
    // Nothing is fetched, so this suits statements and PL/SQL blocks that return no rows.
    void run(const QString& sql) { m_session->prepare(sql)->execute(); }
    // The error a statement fails with ("" when it runs).
    QString error(const QString& sql)
    {
        // Only db::DatabaseError is turned into a message; any other exception still escapes and
        // fails the test.
        try {
            rows(sql);
        } catch (const db::DatabaseError& e) {
            return e.message();
        }
        // An empty string means the statement ran and all its rows were fetched without error.
        return {};
    }
    void enableRole() { run(QStringLiteral("SET ROLE TAVRO_USER IDENTIFIED BY %1").arg(QLatin1String(kPassword))); }
    // Enables the role, switches the session to the plant's language settings, then selects the
    // company, the state the routine and detail tests expect.
    void setUp(int company)
    {
        enableRole();
        run(QStringLiteral("BEGIN TAVRO.SET_NLS_PARAMETERS; END;"));
        run(QStringLiteral("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(%1); END;").arg(company));
    }

private:
    std::unique_ptr<db::DriverSession> m_session;
};

// Compared as exact text, so the error code and the wording must both match.
const QString kDenied = QStringLiteral("ORA-01031: insufficient privileges");

TEST(PlantSession, RoleIsNeededToReadPlantTablesAndBelongsToTheSession)
{
    Fixture f;
    // Two sessions on the same file show whether the role is kept per connection or per file.
    Session a(f.path()), b(f.path());
    // Without the role, every plant table is denied, for reading and for writing alike.
    EXPECT_EQ(a.error("SELECT COUNT(*) FROM TAVRO_PEC.LOTE_ABATE"), kDenied);
    EXPECT_EQ(a.error("SELECT 1 FROM TAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1"), kDenied);
    // Even the session-private IN-list table needs the role, for inserting as well as for
    // deleting.
    EXPECT_EQ(a.error("INSERT INTO TAVRO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 2)"), kDenied);
    EXPECT_EQ(a.error("DELETE TAVRO.CLAUSULA_IN WHERE CHAVE = 1"), kDenied);
    EXPECT_EQ(a.value("SELECT 'x' FROM DUAL"), "x") << "DUAL is public";

    // A known role with a wrong password and an unknown role fail with different Oracle errors.
    EXPECT_EQ(a.error("SET ROLE TAVRO_USER IDENTIFIED BY ERRADA"),
              "ORA-01979: missing or invalid password for role 'TAVRO_USER'");
    EXPECT_EQ(a.error("SET ROLE GERENTE IDENTIFIED BY X"), "ORA-01919: role 'GERENTE' does not exist");
    EXPECT_EQ(a.error("SELECT COUNT(*) FROM TAVRO_PEC.LOTE_ABATE"), kDenied) << "a failed SET ROLE enables nothing";

    a.enableRole();
    // The three lots of the fixture become visible as soon as the role is enabled.
    EXPECT_EQ(a.value("SELECT COUNT(*) FROM TAVRO_PEC.LOTE_ABATE"), "3");
    EXPECT_EQ(b.error("SELECT COUNT(*) FROM TAVRO_PEC.LOTE_ABATE"), kDenied) << "the other session has no role";
    Session c(f.path());
    EXPECT_EQ(c.error("SELECT COUNT(*) FROM TAVRO_PEC.LOTE_ABATE"), kDenied) << "a new session starts without it";

    // the role grants reading, not changing the plant, nor its password table
    EXPECT_EQ(a.error("DELETE TAVRO_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 2"), kDenied);
    EXPECT_EQ(a.error("INSERT INTO TAVRO_PEC.DIA (ID_DIA, NUMERO_DIA) VALUES (9, '9')"), kDenied);
    // Only that the statement fails is checked here, not which error it reports.
    EXPECT_NE(a.error("SELECT * FROM PLANTDB_ROLE"), "");

    // SET ROLE NONE takes away what enableRole granted, within the same session.
    a.run("SET ROLE NONE");
    EXPECT_EQ(a.error("SELECT COUNT(*) FROM TAVRO_PEC.LOTE_ABATE"), kDenied);

    // The owner's user name is given in lower case and still gets its rights without any role.
    Session owner(f.path(), QStringLiteral("tavro"));
    EXPECT_EQ(owner.value("SELECT COUNT(*) FROM TAVRO_PEC.LOTE_ABATE"), "3") << "the schema owner needs no role";
}

TEST(PlantSession, CompanyAndLanguageSettingsArePerSession)
{
    Fixture f;
    Session a(f.path()), b(f.path());
    a.enableRole();
    b.enableRole();
    // The company starts out null; it is set only by SET_EMPRESA.
    EXPECT_EQ(a.value("SELECT TAVRO.PKG_TAVRO.GET_EMPRESA FROM DUAL"), "<null>") << "no company before SET_EMPRESA";
    a.run("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(1); END;");
    b.run("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(2); END;");
    // The function name is matched whatever its case, and with or without empty parentheses.
    EXPECT_EQ(a.value("SELECT TAVRO.PKG_TAVRO.Get_Empresa FROM DUAL"), "1");
    EXPECT_EQ(b.value("SELECT TAVRO.PKG_TAVRO.GET_EMPRESA() FROM DUAL"), "2");
    // GET_EMPRESA can be used inside a WHERE clause; company 1 matches one row of EMPRESA.
    EXPECT_EQ(a.value("SELECT COUNT(*) FROM TAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = TAVRO.PKG_TAVRO.GET_EMPRESA"),
              "1");

    a.run("BEGIN TAVRO.SET_NLS_PARAMETERS; END;");
    // After SET_NLS_PARAMETERS the group separator is '.' and the decimal separator is ',';
    // TO_CHAR(1234.5) gives "1.234,50".
    EXPECT_EQ(a.value("SELECT TO_CHAR(1234.5, 'FM999G999D00') FROM DUAL"), "1.234,50");
    EXPECT_EQ(b.value("SELECT TO_CHAR(1234.5, 'FM999G999D00') FROM DUAL"), "1,234.50")
        << "the other session keeps Oracle's defaults";
    // All three fixture lots are dated 2026-12-14, so the text '14/12/2026' matches every one of
    // them.
    EXPECT_EQ(a.value("SELECT COUNT(*) FROM TAVRO_PEC.LOTE_ABATE L WHERE L.DATA = '14/12/2026'"), "3")
        << "text compared with a DATE through the session's format DD/MM/YYYY";
}

TEST(PlantSession, InListRowsAreSeenOnlyByTheSessionThatWroteThem)
{
    Fixture f;
    Session a(f.path()), b(f.path());
    a.enableRole();
    b.enableRole();
    // CHAVE groups the rows of one list; key 3 holds text in CARACTER, while key 4 holds a number
    // in NUMERO.
    a.run("INSERT INTO TAVRO.CLAUSULA_IN ( CHAVE , CARACTER ) VALUES ( 3 , 'UE' )");
    a.run("INSERT INTO TAVRO.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( 4 , 1 )");
    b.run("INSERT INTO TAVRO.CLAUSULA_IN ( CHAVE , CARACTER ) VALUES ( 3 , 'CHI' )");
    // The same row twice is kept twice, which is why b counts 2 for key 3.
    b.run("INSERT INTO TAVRO.CLAUSULA_IN ( CHAVE , CARACTER ) VALUES ( 3 , 'CHI' )");

    const QString key3 =
        QStringLiteral("SELECT COUNT(*) || ':' || MIN(CARACTER) FROM TAVRO.CLAUSULA_IN WHERE CHAVE = 3");
    // MIN(CARACTER) shows whose row each session sees: "UE" for a, "CHI" for b.
    EXPECT_EQ(a.value(key3), "1:UE");
    EXPECT_EQ(b.value(key3), "2:CHI");
    // the report's filters read them as sub-selects
    EXPECT_EQ(a.value("SELECT COUNT(*) FROM TAVRO_PEC.DESTINO_ABATE DA WHERE DA.SIGLA IN (SELECT CARACTER FROM "
                      "TAVRO.CLAUSULA_IN WHERE CHAVE = 3)"),
              "1");
    // b's list holds CHI twice, yet IN yields the destination once, so value reads a single row.
    EXPECT_EQ(b.value("SELECT DA.SIGLA FROM TAVRO_PEC.DESTINO_ABATE DA WHERE DA.SIGLA IN (SELECT CARACTER FROM "
                      "TAVRO.CLAUSULA_IN WHERE CHAVE = 3)"),
              "CHI");

    // The Oracle form "DELETE table" is accepted without FROM.
    b.run("DELETE TAVRO.CLAUSULA_IN WHERE CHAVE = 3");
    EXPECT_EQ(b.value("SELECT COUNT(*) FROM TAVRO.CLAUSULA_IN"), "0");
    // a's two rows, keys 3 and 4, survive b's delete.
    EXPECT_EQ(a.value("SELECT COUNT(*) FROM TAVRO.CLAUSULA_IN"), "2")
        << "deleting in one session leaves the other's rows";

    Session c(f.path());
    c.enableRole();
    EXPECT_EQ(c.value("SELECT COUNT(*) FROM TAVRO.CLAUSULA_IN"), "0") << "a new session starts empty";
    const RawDb raw(f.path());
    // sqlite_master lists no object with CLAUSULA in its name, so the IN-list rows never reach the
    // database file.
    EXPECT_EQ(raw.value("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE '%CLAUSULA%'"), "0")
        << "nothing of it in the file";

    // READONLY is passed as a connection parameter, and writing to the IN-list is still allowed.
    Session readOnly(f.path(), QStringLiteral("R10"), {{QStringLiteral("READONLY"), QStringLiteral("1")}});
    readOnly.enableRole();
    readOnly.run("INSERT INTO TAVRO.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( 8 , 5540 )");
    EXPECT_EQ(readOnly.value("SELECT COUNT(*) FROM TAVRO.CLAUSULA_IN WHERE CHAVE = 8"), "1")
        << "a read-only session has its IN-list too";
}

TEST(PlantSession, ServerRoutinesOnAHandMadePlant)
{
    Fixture f;
    // The user is given as "ana", and the fixture's grant row is spelt 'ANA'.
    Session s(f.path(), QStringLiteral("ana"));
    // Company 1 does not judge halves one by one (UTILIZA_DESCLASSIFICACAO_BANDA 0). Case 102 'B'
    // works out as follows: side B's pH is 5.95, above the UE limit 5.8 but within CHI's 6.0, and
    // MI has no limits. The expected lists never include IRA, which has ATIVO 0, or GRX, whose
    // TIPO_DESTINO is 'G', and they follow PRIORIDADE order 1, 2, 9.
    s.setUp(1);
    const char* const cases[][2] = {
        // destinations a carcass conforms to: both halves approved and within range
        {"CONCATENA_DESTINO(101, 'AB')", "UE, CHI, MI"},
        {"CONCATENA_DESTINO(101)", "UE, CHI, MI"},
        {"CONCATENA_DESTINO(102, 'A')", "UE, CHI, MI"},
        {"CONCATENA_DESTINO(102, 'B')", "CHI, MI"},      // 5.95: above the EU limit, within China's
        {"CONCATENA_DESTINO(102, 'AB')", "CHI, MI"},     // the carcass: every half must conform
        {"CONCATENA_DESTINO(103, 'AB')", "UE, CHI, MI"}, // matured: the EU matured limit 6.0 applies
        {"CONCATENA_DESTINO(104, 'A')", "<null>"},       // side A not approved
        {"CONCATENA_DESTINO(104, 'B')", "UE, CHI, MI"},
        {"CONCATENA_DESTINO(104, 'AB')", "<null>"},
        {"CONCATENA_DESTINO(106, 'AB')", "<null>"}, // no half recorded
        // the side in any case and with blanks around it; '' is NULL, both sides
        {"CONCATENA_DESTINO(102, 'b')", "CHI, MI"},
        {"CONCATENA_DESTINO(102, 'a')", "UE, CHI, MI"},
        {"CONCATENA_DESTINO(102, ' A ')", "UE, CHI, MI"},
        {"CONCATENA_DESTINO(102, 'aB')", "CHI, MI"},
        {"CONCATENA_DESTINO(102, '')", "CHI, MI"},
        {"CONCATENA_DESTINO(102, NULL)", "CHI, MI"},
    };
    // Each case is wrapped in a SELECT from DUAL, and its call text is streamed on failure to name
    // the case.
    for (const auto& c : cases)
        EXPECT_EQ(s.value(QStringLiteral("SELECT TAVRO_PEC.PKG_DESTINO_ABATE.%1 FROM DUAL").arg(QLatin1String(c[0]))),
                  c[1])
            << c[0];

    // Arguments are carcass, control point, chamber opening (0 for any), employee (0 for any),
    // side. For 102 'PH' the records in DATA_REGISTRO order carry codes 1, 9, 3, 1 and 12, and the
    // repeated 1 is dropped. Side A keeps the side-1 code 3 and the sideless code 9. Opening 10
    // drops the code 12 recorded in opening 11.
    const char* const anomalies[][2] = {
        {"102, 'PH', 0, 0, 'AB'", "1,9,3,12"}, // each code once, in the order first recorded
        {"102, 'PH', 0, 0, 'A'", "9,3"},       // records without a side count for both
        {"102, 'PH', 0, 0, 'B'", "1,9,12"},    {"102, 'ph', 10, 0, 'B'", "1,9"}, // one chamber opening
        {"102, 'PH', 0, 2, 'AB'", "1,9,12"},                                     // one employee
        {"102, 'TOALETE', 0, 0, 'AB'", "12"},  {"101, 'PH', 0, 0, 'AB'", "<null>"},
    };
    for (const auto& c : anomalies)
        EXPECT_EQ(s.value(QStringLiteral(
                              "SELECT TAVRO_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(%1) FROM DUAL")
                              .arg(QLatin1String(c[0]))),
                  c[1])
            << c[0];

    // Lot 1's purchase order 1 points to entity 1 and property 1; lower-case package and function
    // names are accepted.
    EXPECT_EQ(s.value("SELECT tavro_pec.pkg_lote_abate.nome_pecuarista_lote(1) || ' - ' || "
                      "tavro_pec.pkg_lote_abate.propriedade_rural_lote(1) FROM DUAL"),
              "JOSÉ DA SILVA - FAZENDA BOA VISTA");
    // Lot 2 has a null ID_ORDEM_COMPRA_GADO, so there is no rancher to name.
    EXPECT_EQ(s.value("SELECT tavro_pec.pkg_lote_abate.nome_pecuarista_lote(2) FROM DUAL"), "<null>")
        << "a lot without purchase order";

    // hours between opening and closing, as the master prints them
    EXPECT_EQ(s.value("SELECT REPLACE(TO_CHAR(TAVRO.HORAS(TAVRO.DIFERENCA_DATA_HORA(H.DATA_ABERTURA_CAMARA, "
                      "H.DATA_FECHAMENTO_CAMARA)), "
                      "'FM999900D00'), ',', ':') FROM TAVRO_PEC.HISTORICO_ABERTURA_CAMARA H WHERE "
                      "H.ID_HISTORICO_ABERTURA_CAMARA = 10"),
              "24:30");
    // Opening 11 has no closing date, so the difference is null and HORAS passes the null through.
    EXPECT_EQ(s.value("SELECT TAVRO.HORAS(TAVRO.DIFERENCA_DATA_HORA(H.DATA_ABERTURA_CAMARA, H.DATA_FECHAMENTO_CAMARA)) "
                      "FROM TAVRO_PEC.HISTORICO_ABERTURA_CAMARA H WHERE H.ID_HISTORICO_ABERTURA_CAMARA = 11"),
              "<null>")
        << "an opening not yet closed";

    // companies the account may see: its own grants and the public ones
    EXPECT_EQ(
        s.value(
            "SELECT TAVRO.PERMISSAO_EMPRESA(1) || TAVRO.PERMISSAO_EMPRESA(2) || TAVRO.PERMISSAO_EMPRESA(3) FROM DUAL"),
        "110");
    // beto has no row of his own in USUARIO_EMPRESA, so only PUBLIC's company 1 is allowed: "10".
    // ana gets 1 from PUBLIC and 2 from her own grant, which makes "110" for companies 1, 2 and 3.
    Session other(f.path(), QStringLiteral("beto"));
    other.enableRole();
    EXPECT_EQ(other.value("SELECT TAVRO.PERMISSAO_EMPRESA(1) || TAVRO.PERMISSAO_EMPRESA(2) FROM DUAL"), "10");

    // Case and surrounding blanks are forgiven, as the cases above show, but a blank between the
    // letters, the order "BA", an unknown letter or a number all fail with "banda inválida".
    for (const char* side : {"'X'", "'BA'", "'A B'", "1"})
        EXPECT_TRUE(s.error(QStringLiteral("SELECT TAVRO_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(101, %1) FROM DUAL")
                                .arg(QLatin1String(side)))
                        .contains("banda inválida"))
            << side;
}

// CONCATENA_DESTINO works out each carcass and side once while the database is unchanged: a
// change of a half or of a destination (here by another connection) is seen by the next call.
TEST(PlantSession, DestinationsFollowChangesOfHalvesAndDestinations)
{
    Fixture f;
    Session s(f.path(), QStringLiteral("ana"));
    s.setUp(1);
    // 102 appears twice in the IN list and still gives a single row, so three rows are expected.
    const QString perCarcass = QStringLiteral(
        "SELECT ID_REGISTRO_ABATE, TAVRO_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(ID_REGISTRO_ABATE, 'AB'), "
        "TAVRO_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(ID_REGISTRO_ABATE, 'B') "
        "FROM TAVRO_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE IN (101, 102, 102, 104) ORDER BY 1");
    // Reads CONCATENA_DESTINO(102, side) through the session alone, after each change made from
    // outside.
    const auto q102 = [&](const char* side) {
        return s.value(
            QStringLiteral("SELECT TAVRO_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(102, '%1') FROM DUAL").arg(side));
    };
    const std::vector<std::vector<QString>> before = {
        {"101", "UE, CHI, MI", "UE, CHI, MI"}, {"102", "CHI, MI", "CHI, MI"}, {"104", "<null>", "UE, CHI, MI"}};
    // Asked twice in a row, the answers stay the same.
    EXPECT_EQ(s.rows(perCarcass), before);
    EXPECT_EQ(s.rows(perCarcass), before) << "asked again, the same answers";
    EXPECT_EQ(q102("A"), "UE, CHI, MI");

    // another connection lowers side B of 102 into the EU range
    {
        RawDb raw(f.path());
        // Item 4 is side B of carcass 102 in opening 10. It drops from 5.95 to 5.7, which is
        // within UE's 5.5 to 5.8 range.
        exec(raw.get(), "UPDATE TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM SET VALOR_PH = 5.7 WHERE "
                        "ID_HISTORICO_ABERTURA_CAMARA_ITEM = 4");
    }
    EXPECT_EQ(q102("B"), "UE, CHI, MI");
    // Side A already read 5.6, so with both halves now within the EU range the whole carcass
    // conforms.
    EXPECT_EQ(q102("AB"), "UE, CHI, MI");

    // a destination switched off is left out at once
    {
        RawDb raw(f.path());
        // Switching CHI off leaves UE (priority 1) and MI (priority 9) for every side of 102.
        exec(raw.get(), "UPDATE TAVRO_PEC__DESTINO_ABATE SET ATIVO = 0 WHERE SIGLA = 'CHI'");
    }
    EXPECT_EQ(q102("AB"), "UE, MI");
    EXPECT_EQ(q102("A"), "UE, MI");

    // a destination renamed: the same destinations conform, under the new code
    {
        RawDb raw(f.path());
        // Only the code changes, so the same destinations conform and the lists now show "EU".
        exec(raw.get(), "UPDATE TAVRO_PEC__DESTINO_ABATE SET SIGLA = 'EU' WHERE SIGLA = 'UE'");
    }
    EXPECT_EQ(q102("AB"), "EU, MI");
    EXPECT_EQ(s.rows(perCarcass),
              (std::vector<std::vector<QString>>{
                  {"101", "EU, MI", "EU, MI"}, {"102", "EU, MI", "EU, MI"}, {"104", "<null>", "EU, MI"}}));

    // more destinations than 64, every one without limits: all of them, in order of priority
    {
        RawDb raw(f.path());
        // The 70 new destinations D100 to D169 have priorities 100 to 169, which places them after
        // EU (1) and MI (9). They have no pH limits, so every half conforms to all of them.
        for (int i = 0; i < 70; ++i)
            exec(raw.get(), QStringLiteral("INSERT INTO TAVRO_PEC__DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, DESCRICAO, "
                                           "TIPO_DESTINO, ATIVO, PRIORIDADE) VALUES (%1, 'D%1', 'D', 'P', 1, %2)")
                                .arg(100 + i)
                                .arg(100 + i)
                                .toUtf8()
                                .constData());
    }
    QStringList all = {QStringLiteral("EU"), QStringLiteral("MI")};
    for (int i = 0; i < 70; ++i)
        all << QStringLiteral("D%1").arg(100 + i);
    EXPECT_EQ(q102("AB"), all.join(QStringLiteral(", ")));
    // After ORDER BY, row 2 is carcass 104 and column 1 is its 'AB' answer, which must stay null
    // however many destinations there are.
    EXPECT_EQ(s.rows(perCarcass)[2][1], "<null>") << "side A of 104 not approved";
}

// The anomaly codes of a carcass are worked out once per question while the database is
// unchanged; a record added (here by another connection) is seen by the next statement.
TEST(PlantSession, AnomaliesFollowNewRecords)
{
    Fixture f;
    Session s(f.path(), QStringLiteral("ana"));
    s.setUp(1);
    // The join with the halves gives one row per half, so each carcass appears twice with
    // identical answers.
    const QString perCarcass = QStringLiteral(
        "SELECT R.ID_REGISTRO_ABATE, "
        "TAVRO_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(R.ID_REGISTRO_ABATE, 'PH', 0, 0, 'AB'), "
        "TAVRO_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(R.ID_REGISTRO_ABATE, 'PH', 0, 0, 'A'), "
        "TAVRO_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(R.ID_REGISTRO_ABATE, 'ph', 10, 0, 'B'), "
        "TAVRO_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(R.ID_REGISTRO_ABATE, 'PH', 0, 2, 'AB'), "
        "TAVRO_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(R.ID_REGISTRO_ABATE, 'TOALETE', 0, 0, 'AB') "
        "FROM TAVRO_PEC.REGISTRO_ABATE R, TAVRO_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I "
        "WHERE R.ID_REGISTRO_ABATE IN (101, 102) AND I.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE ORDER BY 1");
    // Carcass 101 starts with no anomaly record at all.
    const std::vector<QString> none = {"101", "<null>", "<null>", "<null>", "<null>", "<null>"};
    const std::vector<QString> of102 = {"102", "1,9,3,12", "9,3", "1,9", "1,9,12", "12"};
    const std::vector<std::vector<QString>> before = {none, none, of102, of102}; // a row per half
    EXPECT_EQ(s.rows(perCarcass), before);
    EXPECT_EQ(s.rows(perCarcass), before) << "asked again, the same answers";

    {
        RawDb raw(f.path());
        // Record 60 has no side and no employee, so it counts for both sides but not for employee
        // 2. Record 61 is on side 1 and dated 04:00, before every earlier record, so its code 5
        // comes first. It does not appear with opening 10 and side 'B'.
        exec(raw.get(), "INSERT INTO TAVRO_PEC__HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, BANDA, "
                        "PONTO_CONTROLE, CODIGO_MOTIVO, ID_HISTORICO_ABERTURA_CAMARA, ID_ENTIDADE_FUNCIONARIO, "
                        "DATA_REGISTRO) VALUES "
                        "(60, 101, NULL, 'PH', 7, 10, NULL, '2026-12-15 06:00:00'), "
                        "(61, 102, 1, 'PH', 5, 10, 2, '2026-12-15 04:00:00')");
    }
    const std::vector<QString> of101 = {"101", "7", "7", "7", "<null>", "<null>"};
    const std::vector<QString> new102 = {"102", "5,1,9,3,12", "5,9,3", "1,9", "5,1,9,12", "12"};
    EXPECT_EQ(s.rows(perCarcass), (std::vector<std::vector<QString>>{of101, of101, new102, new102}));
}

// A side measured again in a later opening: its latest record decides, whatever order the
// records were written in; an older record does not.
TEST(PlantSession, DestinationsTakeTheLatestRecordOfASide)
{
    Fixture f;
    {
        RawDb raw(f.path());
        // Opening 13 (09:00) is later than opening 10 (06:40), and opening 9 (05:00) is earlier,
        // by both id and opening time. The new readings are written after the fixture's ones.
        exec(raw.get(), R"SQL(
INSERT INTO TAVRO_PEC__HISTORICO_ABERTURA_CAMARA (ID_HISTORICO_ABERTURA_CAMARA, ID_LINHA_PRODUCAO, ID_CAMARA, DATA_ABATE,
  DATA_ABERTURA_CAMARA, DATA_FECHAMENTO_CAMARA, MATURACAO) VALUES
  (13, 1, 1, '2026-12-14 00:00:00', '2026-12-14 09:00:00', NULL, 0),
  (9, 1, 1, '2026-12-14 00:00:00', '2026-12-14 05:00:00', NULL, 0);
INSERT INTO TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM (ID_HISTORICO_ABERTURA_CAMARA_ITEM, ID_HISTORICO_ABERTURA_CAMARA,
  ID_REGISTRO_ABATE, BANDA, VALOR_PH, RESULTADO_CLASSIFICACAO) VALUES
  (20, 13, 104, 1, 5.6, 'EX'), (21, 9, 104, 2, 6.5, 'DE'), (22, 9, 101, 1, 7.0, 'DE');
)SQL");
    }
    Session s(f.path(), QStringLiteral("ana"));
    s.setUp(1);
    // 104 side A now reads 5.6 'EX' in opening 13, replacing the 'DE' of opening 10. Side B's 6.5
    // 'DE' from opening 9 loses to opening 10's 5.7 'EX'. 101 side A's 7.0 'DE' in opening 9 loses
    // to its 5.6 in opening 10.
    const char* const cases[][2] = {
        {"104, 'A'", "UE, CHI, MI"},  // approved when measured again
        {"104, 'AB'", "UE, CHI, MI"}, // and so the carcass
        {"104, 'B'", "UE, CHI, MI"},  // the older rejection of side B does not count
        {"101, 'A'", "UE, CHI, MI"},  {"101, 'AB'", "UE, CHI, MI"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.value(QStringLiteral("SELECT TAVRO_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(%1) FROM DUAL")
                              .arg(QLatin1String(c[0]))),
                  c[1])
            << c[0];

    // Over a table, one side asked first answers the others from the same records.
    const QString sides = QStringLiteral("SELECT R.ID_REGISTRO_ABATE, "
                                         "TAVRO_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(R.ID_REGISTRO_ABATE, 'B'), "
                                         "TAVRO_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(R.ID_REGISTRO_ABATE, 'A'), "
                                         "TAVRO_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(R.ID_REGISTRO_ABATE, 'AB'), "
                                         "TAVRO_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(R.ID_REGISTRO_ABATE) "
                                         "FROM TAVRO_PEC.REGISTRO_ABATE R WHERE R.ID_REGISTRO_ABATE IN (101, 102, 104, "
                                         "105, 106) ORDER BY 1");
    // The call without a side gives the same answers as 'AB'. 105 is null on every side because
    // its halves are 'CD', and 106 is null because it has no halves.
    const std::vector<std::vector<QString>> expected = {
        {"101", "UE, CHI, MI", "UE, CHI, MI", "UE, CHI, MI", "UE, CHI, MI"},
        {"102", "CHI, MI", "UE, CHI, MI", "CHI, MI", "CHI, MI"},
        {"104", "UE, CHI, MI", "UE, CHI, MI", "UE, CHI, MI", "UE, CHI, MI"},
        {"105", "<null>", "<null>", "<null>", "<null>"},
        {"106", "<null>", "<null>", "<null>", "<null>"},
    };
    // Run twice to show the answers stay the same when the query is repeated.
    EXPECT_EQ(s.rows(sides), expected);
    EXPECT_EQ(s.rows(sides), expected) << "asked again";
}

// The detail statement as the window composes it for openings 10 and 12, on the hand-made plant.
TEST(PlantSession, DetailRowsOnTheHandMadePlant)
{
    // The detail statement is run under the default user "R10" with company 1 selected.
    Fixture f;
    Session s(f.path());
    s.setUp(1);
    QFile file(QStringLiteral(PLANTDB_STATEMENTS_DIR "/q_relatorio_item.sql"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString sql = QString::fromUtf8(file.readAll());
    // The statement binds a single opening and a single chamber; swapping "=" for IN lists covers
    // openings 10 and 12 and chambers 1 and 2 in one run. The match ignores case to follow the
    // file's spelling.
    sql.replace(QRegularExpression(QStringLiteral(" = :Id_Historico_Abertura_Camara"),
                                   QRegularExpression::CaseInsensitiveOption),
                " IN (10,12)");
    sql.replace(QRegularExpression(QStringLiteral(" = :id_camara"), QRegularExpression::CaseInsensitiveOption),
                " IN (1,2)");
    // chamber code/lot/sequence-side -> NUMERO_DIA|STATUS|PROCEDENCIA|ANOMALIAS
    auto detail = [&](int situacao) {
        // Key is chamber code/lot sequence/sequence-side from columns 1, 3 and 10; the value joins
        // columns 6, 9, 12 and 13. All three filters are bound by name as 32-bit integers.
        std::map<QString, QString> byHalf;
        for (const auto& r : s.rows(sql, {{"SITUACAO", db::Variant::fromInt32(situacao)},
                                          {"FILTRARPROCEDENCIA", db::Variant::fromInt32(0)},
                                          {"FILTRARLOTE", db::Variant::fromInt32(0)}}))
            byHalf[r[1] + u'/' + r[3] + u'/' + r[10]] = r[6] + u'|' + r[9] + u'|' + r[12] + u'|' + r[13];
        return byHalf;
    };
    // For company 1, PROCEDENCIA matches the lot's destination: lot 1 gives UE and lot 2 gives
    // CHI. Carcass 201 takes UE for side A and CHI for side B from PROCEDENCIA_PH and
    // PROCEDENCIA_PH_B.
    const std::map<QString, QString> expected = {
        {"101/1/1-A", "105350000000017|UE, CHI, MI|UE|<null>"}, // identification record
        {"101/1/1-B", "105350000000017|UE, CHI, MI|UE|<null>"},
        {"101/1/2-A", "004512|CHI, MI|UE|1,9,3,12"}, // no record: the ear tag; judged as a whole carcass
        {"101/1/2-B", "004512|CHI, MI|UE|1,9,3,12"},
        {"101/2/4-A", "004514|<null>|CHI|<null>"},
        {"101/2/4-B", "004514|<null>|CHI|<null>"},
        {"101/2/5-A", "004515|GRAXARIA - TUBERCULOSE|CHI|<null>"}, // rendering: the reason
        {"101/2/5-B", "004515|GRAXARIA - TUBERCULOSE|CHI|<null>"},
        // company 2 judges per side: each side its own pH destination and conformance
        {"201/1/1-A", "009001|UE, CHI, MI|UE|<null>"},
        {"201/1/1-B", "009001|CHI, MI|CHI|<null>"},
    };
    EXPECT_EQ(detail(2), expected) << "carcass 106 has no half; 103 is in another opening";

    // Situation 0 keeps carcasses 101 and 102 of opening 10 and carcass 201 of opening 12, two
    // halves each.
    const auto conforme = detail(0);
    EXPECT_EQ(conforme.size(), 6u) << "only carcasses whose result is EX, both halves";
    EXPECT_FALSE(conforme.count("101/2/4-B")) << "the carcass's result decides, not the half's";
}

TEST(PlantRules, HoursAndMinutesAndPhRanges)
{
    // Input is in days and output is hours.minutes: one day and 30 minutes is 24 hours 30 minutes,
    // so 24.30, and 90 minutes becomes 1.30.
    EXPECT_DOUBLE_EQ(hoursAndMinutes(1.0 + 30.0 / 1440), 24.30);
    EXPECT_DOUBLE_EQ(hoursAndMinutes(90.0 / 1440), 1.30);
    // A negative span keeps its sign: minus one day gives -24.0.
    EXPECT_DOUBLE_EQ(hoursAndMinutes(-1.0), -24.0);
    // Fields follow the DESTINO_ABATE columns: minimum, limit, matured minimum, matured limit;
    // UE's row holds 5.5, 5.8, null and 6.0.
    const PhRange eu{5.5, 5.8, std::nullopt, 6.0};
    EXPECT_TRUE(phConforms(eu, 5.8, false)) << "the limit itself is accepted";
    EXPECT_FALSE(phConforms(eu, 5.81, false));
    EXPECT_FALSE(phConforms(eu, 5.49, false));
    // 5.2 is below the fresh minimum of 5.5, but the matured range has no minimum.
    EXPECT_TRUE(phConforms(eu, 5.2, true)) << "the matured range has no minimum";
    EXPECT_TRUE(phConforms(eu, 6.0, true));
    // 6.01 is just over the matured limit of 6.0.
    EXPECT_FALSE(phConforms(eu, 6.01, true));
    EXPECT_TRUE(phConforms(PhRange{}, 7.0, false)) << "a destination without limits takes any pH";
    // readings too large for whole hundredths compare as they are, never wrap around below a limit
    EXPECT_FALSE(phConforms(eu, 1e308, false));
    EXPECT_FALSE(phConforms(eu, -1e308, false));
    // NaN fails every comparison and conforms to nothing.
    EXPECT_FALSE(phConforms(eu, std::nan(""), false));
}

TEST(PlantRules, PlausibleReadingsAndHalvesTogether)
{
    // Each case pairs a reading with whether phPlausible must accept it.
    struct Caso {
        double ph;
        bool plausivel;
    };
    // The cases accept 3.0 and 9.0 themselves and reject 2.99, 9.01, negatives, huge values and
    // NaN.
    for (const Caso& c : {Caso{3.0, true}, Caso{9.0, true}, Caso{5.7, true}, Caso{2.99, false}, Caso{9.01, false},
                          Caso{14.5, false}, Caso{-1, false}, Caso{1e308, false}, Caso{std::nan(""), false}})
        EXPECT_EQ(phPlausible(c.ph), c.plausivel) << c.ph;
    // Only fresh limits are given, 5.5 to 5.8, and both matured bounds are empty.
    const PhRange ue{5.5, 5.8, std::nullopt, std::nullopt};
    EXPECT_FALSE(halvesConform(ue, {})) << "no half recorded: no destination";
    // Both halves are approved, and the second sits exactly on the 5.8 limit.
    EXPECT_TRUE(halvesConform(ue, {{5.6, true, false}, {5.8, true, true}}));
    EXPECT_FALSE(halvesConform(ue, {{5.6, true, false}, {5.9, true, false}})) << "every half must conform";
    EXPECT_FALSE(halvesConform(ue, {{5.6, false, false}})) << "a half not approved conforms to none";
    // An approved half with no pH reading is still not accepted.
    EXPECT_FALSE(halvesConform(ue, {{std::nullopt, true, false}})) << "nor one without pH";
}

} // namespace
} // namespace plantdb::test
