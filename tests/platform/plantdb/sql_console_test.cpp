// The SQL console under r10 sql, run as a function with its own streams.

#include "plantdb_fixture.h"

#include "platform/plantdb/demo_plant.h"
#include "platform/plantdb/sql_console.h"

#include <QFile>

#include "tests/demo_plant_suite.h"

#include <gtest/gtest.h>

namespace plantdb::test {
namespace {

// Result of one console run: the exit code plus everything written to the output and error
// streams.
struct Outcome {
    int code;
    QString out, err;
};

// Runs the console entirely over in-memory strings, so no terminal or file is involved; the input
// defaults to empty, so statements come only from the options unless a script is passed.
Outcome sql(const SqlOptions& options, const QString& input = {})
{
    // The input is copied into a mutable string because QTextStream reads from a non-const
    // QString.
    QString o, e, i = input;
    QTextStream out(&o), err(&e), in(&i);
    const int code = runSql(options, in, out, err);
    // QTextStream buffers its writes, so both streams are flushed before their strings are
    // returned; otherwise the captured text could be cut short.
    out.flush();
    err.flush();
    return {code, o, e};
}

// Options for one database file; an empty statement leaves statements unset, which makes the
// console read its script from the input stream, as the script test relies on.
SqlOptions on(const QString& file, const QString& statement, bool csv = false)
{
    SqlOptions o;
    o.file = file;
    o.csv = csv;
    if (!statement.isEmpty())
        o.statements = statement;
    return o;
}

// Fixture over one generated demo plant; fixing the head count, slaughter date and seed keeps the
// exact rows expected below the same on every run.
class PlantCommands : public teste::DemoPlantSuite<PlantCommands> {
public:
    static plantdb::DemoOptions demoOptions()
    {
        plantdb::DemoOptions o;
        o.heads = 120;
        o.date = QDate(2026, 12, 14);
        o.seed = 3;
        return o;
    }

protected:
    static QString db() { return demoPlantFile(); }
};

TEST_F(PlantCommands, SqlPrintsAnAlignedTableOrCsv)
{
    const QString stmt = "SELECT SIGLA, LIMITE_PH, CLASSIFICACAO_RASTREABILIDADE CLASSE FROM TAVRO_PEC.DESTINO_ABATE "
                         "WHERE SIGLA IN ('UE', 'MI') ORDER BY PRIORIDADE";
    // Column widths follow the longest of header and values; text is left aligned, the number is
    // right aligned with a decimal comma, and a null prints as blank.
    const Outcome table = sql(on(db(), stmt));
    ASSERT_EQ(table.code, 0) << table.err.toStdString();
    EXPECT_EQ(table.out, "SIGLA | LIMITE_PH | CLASSE\n"
                         "------+-----------+-------\n"
                         "UE    |       5,8 | E\n"
                         "MI    |           |\n"
                         "(2 linhas)\n");
    // Numeric columns are padded on the left, so the codes line up under the right edge of the
    // six-character header.
    const Outcome numbers =
        sql(on(db(), "SELECT CODIGO_EMPRESA CODIGO, UF FROM TAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA < 3 ORDER BY 1"));
    EXPECT_EQ(numbers.out, "CODIGO | UF\n-------+---\n     1 | MT\n     2 | MS\n(2 linhas)\n")
        << "numbers to the right";
    // CSV keeps only the header and data rows, with no separator line or row count; it writes a
    // decimal point and leaves nulls as empty fields.
    const Outcome csv = sql(on(db(), stmt, true));
    ASSERT_EQ(csv.code, 0) << csv.err.toStdString();
    EXPECT_EQ(csv.out, "SIGLA,LIMITE_PH,CLASSE\nUE,5.8,E\nMI,,\n");
}

TEST_F(PlantCommands, SqlSetsUpTheSessionAndBindsParameters)
{
    // company sets the value GET_EMPRESA returns in the session, and :DATA_ABATE is filled from
    // params by name.
    SqlOptions o = on(
        db(),
        "SELECT TAVRO.PKG_TAVRO.GET_EMPRESA EMPRESA, TO_CHAR(1.5, 'FM0D0') N, COUNT(*) QTDE FROM TAVRO_PEC.LOTE_ABATE "
        "WHERE CODIGO_EMPRESA = TAVRO.PKG_TAVRO.GET_EMPRESA AND DATA = :DATA_ABATE",
        true);
    o.company = 2;
    o.params = {{"DATA_ABATE", "14/12/2026"}};
    const Outcome r = sql(o);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The CSV field "1,5" is quoted because its decimal comma would otherwise split it; only the
    // start is compared, since the lot count depends on the generated data.
    EXPECT_TRUE(r.out.startsWith("EMPRESA,N,QTDE\n2,\"1,5\",")) << r.out.toStdString();
}

TEST_F(PlantCommands, SqlReadsStatementsFromInputAndStopsAtTheFirstError)
{
    // The script mixes both terminators: a semicolon at line end ends a plain statement, but not
    // the one inside the quoted 'a;b'; the block and the next SELECT end at a lone slash line. The
    // missing table fails, so the final SELECT must not run.
    const QString script = "SELECT COUNT(*) N FROM TAVRO_FIS.EMPRESA;\n"
                           "INSERT INTO TAVRO.CLAUSULA_IN (CHAVE, CARACTER) VALUES (3, 'a;b');\n"
                           "BEGIN\n  TAVRO.PKG_TAVRO.SET_EMPRESA(1);\nEND;\n/\n"
                           "SELECT CARACTER FROM TAVRO.CLAUSULA_IN\n/\n"
                           "SELECT * FROM TAVRO_PEC.NAO_EXISTE;\n"
                           "SELECT 1 FROM DUAL;\n";
    const Outcome r = sql(on(db(), {}), script);
    // Exit code 1 marks the failure, even though the statements before it ran and printed.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains("N\n-\n3\n(1 linha)")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("1 linha afetada."));
    // Reading the row back shows that the semicolon inside the literal survived the split.
    EXPECT_TRUE(r.out.contains("a;b\n(1 linha)"));
    EXPECT_TRUE(r.out.contains("\nBloco PL/SQL executado.\n")) << r.out.toStdString();
    EXPECT_TRUE(r.err.startsWith("ERRO: ")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("NAO_EXISTE"));
}

TEST_F(PlantCommands, SqlExplainShowsTheSqliteTextAndRefusesMissingFiles)
{
    // With explain set, the translated SQLite text is printed ahead of the usual result table.
    const Outcome r = [&] {
        SqlOptions o = on(db(), "SELECT NVL(NULL, 'x') V FROM DUAL");
        o.explain = true;
        return sql(o);
    }();
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("-- SQLite:\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("V\n-\nx\n"));

    // A missing path is refused, and the console must not create the file while trying to open it.
    const Outcome missing = sql(on(suiteFile("nao-existe.db"), "SELECT 1 FROM DUAL"));
    EXPECT_EQ(missing.code, 1);
    EXPECT_FALSE(QFile::exists(suiteFile("nao-existe.db"))) << "no empty file is created";

    // An empty file can be opened, but it is refused with a message of its own saying it is not a
    // plant database.
    QFile other(suiteFile("outro.db"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    const Outcome notPlant = sql(on(other.fileName(), "SELECT 1 FROM DUAL"));
    EXPECT_EQ(notPlant.code, 1);
    EXPECT_TRUE(notPlant.err.contains("não é um banco de dados da planta")) << notPlant.err.toStdString();

    // bytes that are no database at all: named, in Portuguese, SQLite's words after
    QFile lixo(suiteFile("lixo.db"));
    ASSERT_TRUE(lixo.open(QIODevice::WriteOnly));
    lixo.write(QByteArray(8192, 'x'));
    lixo.close();
    const Outcome notDb = sql(on(lixo.fileName(), "SELECT 1 FROM DUAL"));
    EXPECT_EQ(notDb.code, 1);
    // The whole message is compared: the quoted path, the advice, and then the SQLite error text
    // in parentheses, all on one line.
    EXPECT_EQ(notDb.err, QStringLiteral("r10 sql: O arquivo \"%1\" não é um banco de dados. Confira o arquivo do banco "
                                        "informado. (SQLite: file is not a database)\n")
                             .arg(lixo.fileName()));
}

TEST(PlantSqlScript, SemicolonsAtLineEndSlashLinesAndBlocks)
{
    // Each case pairs a script with the exact statements expected. Semicolons inside quotes or
    // comments never split; a block keeps its final semicolon and ends only at a slash line or at
    // the end of input; the terminator itself is dropped; blank input yields no statements.
    const struct {
        const char* script;
        QStringList expected;
    } cases[] = {
        {"SELECT 1 FROM DUAL;\nSELECT 2 FROM DUAL;", {"SELECT 1 FROM DUAL", "SELECT 2 FROM DUAL"}},
        {"SELECT 'a;\nb' FROM DUAL;", {"SELECT 'a;\nb' FROM DUAL"}},
        {"SELECT 1 -- fim;\nFROM DUAL;", {"SELECT 1 -- fim;\nFROM DUAL"}},
        {"SELECT 1 /* ;\n */ FROM DUAL\n/\n", {"SELECT 1 /* ;\n */ FROM DUAL"}},
        {"BEGIN TAVRO.SET_NLS_PARAMETERS; END;\n/\nSELECT 1 FROM DUAL",
         {"BEGIN TAVRO.SET_NLS_PARAMETERS; END;", "SELECT 1 FROM DUAL"}},
        {"BEGIN X; END;", {"BEGIN X; END;"}},
        {"SELECT 1 x FROM DUAL", {"SELECT 1 x FROM DUAL"}},
        {"\n  \n", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitStatements(QString::fromUtf8(c.script)), c.expected) << c.script;
}

} // namespace
} // namespace plantdb::test

namespace plantdb::test {
namespace {

// Statements Oracle refuses are refused alike, and a block says it ran rather than showing the
// embedded database's own means: a table of statements and what each gives.
TEST_F(PlantCommands, SqlAnswersAsOracleDoes)
{
    // On success the whole output must match and the error stream must stay empty; on failure only
    // the start of the error is compared.
    const struct {
        const char* sql;
        std::vector<std::pair<QString, QString>> params;
        int timeLimit;
        int code;
        const char* out; // the whole output when the statement succeeds
        const char* err; // the start of the error otherwise
    } cases[] = {
        {"SELECT :X V FROM DUAL",
         {},
         300,
         1,
         "",
         "ERRO: ORA-01008: not all variables bound (:X has no --parametro X=VALOR)"},
        {"SELECT :X V FROM DUAL", {{"x", "5"}}, 300, 0, "V\n-\n5\n(1 linha)\n", ""},
        {"SELECT 1e308 * 10 V FROM DUAL", {}, 300, 1, "", "ERRO: ORA-01426: numeric overflow"},
        {"SELECT -1e308 * 10 V FROM DUAL", {}, 300, 1, "", "ERRO: ORA-01426: numeric overflow"},
        {"BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(2); TAVRO.SET_NLS_PARAMETERS; END;",
         {},
         300,
         0,
         "Bloco PL/SQL executado.\n",
         ""},
        // a statement far longer than its limit of one second is stopped there
        {"SELECT COUNT(*) N FROM TAVRO_PEC.REGISTRO_ABATE A, TAVRO_PEC.REGISTRO_ABATE B, TAVRO_PEC.REGISTRO_ABATE C, "
         "TAVRO_PEC.REGISTRO_ABATE D, TAVRO_PEC.REGISTRO_ABATE E",
         {},
         1,
         1,
         "",
         "ERRO: ORA-01013: user requested cancel of current operation (o comando passou do tempo limite de 1 s; "
         "mude-o com --tempo-limite)"},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE labels every failure inside the loop with its statement.
        SCOPED_TRACE(c.sql);
        SqlOptions o = on(db(), QString::fromUtf8(c.sql));
        o.params = c.params;
        o.timeLimitSeconds = c.timeLimit;
        const Outcome r = sql(o);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        if (c.code == 0) {
            EXPECT_EQ(r.out, QString::fromUtf8(c.out));
            EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        } else {
            EXPECT_TRUE(r.err.startsWith(QString::fromUtf8(c.err))) << r.err.toStdString();
        }
    }
}

} // namespace
} // namespace plantdb::test
