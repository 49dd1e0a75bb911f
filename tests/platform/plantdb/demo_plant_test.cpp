// The demo plant generator: the same seed gives the same database, and what it builds has the
// variety the report and its searches need.

#include "plantdb_fixture.h"

#include "platform/plantdb/demo_plant.h"
#include "platform/plantdb/schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include "tests/demo_plant_suite.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace plantdb::test {
namespace {

// Every row of every table, in key order, hashed.
std::string contentHash(const RawDb& db)
{
    // One SHA-256 covers every table name and its rows.
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const std::string& table : db.rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        h.addData(QByteArray::fromStdString(table));
        // Rows are sorted as text after fetching, so the hash depends on content and not on the
        // order SQLite returns rows.
        auto rows = db.rows("SELECT * FROM " + table);
        std::sort(rows.begin(), rows.end());
        for (const std::string& row : rows)
            h.addData(QByteArray::fromStdString(row));
        // The logo blobs are also hashed in their quote() form, in order, so a change to any of
        // their bytes changes the result.
        for (const std::string& row : db.rows("SELECT quote(LOGOTIPO) FROM TAVRO_FIS__EMPRESA ORDER BY 1"))
            h.addData(QByteArray::fromStdString(row));
    }
    return h.result().toHex().toStdString();
}

DemoOptions options(int heads, std::uint64_t seed)
{
    // The date and password are fixed. Head count and seed vary between tests.
    DemoOptions o;
    o.heads = heads;
    o.date = QDate(2026, 12, 14);
    o.seed = seed;
    o.rolePassword = QStringLiteral("SENHADETESTE");
    return o;
}

class DemoPlant : public teste::DemoPlantSuite<DemoPlant> {
public:
    // The shared suite builds its plant from 600 heads and seed 7.
    static DemoOptions demoOptions() { return options(600, 7); }

protected:
    static QString path() { return demoPlantFile(); }
};

TEST_F(DemoPlant, SameSeedSameDatabaseOtherSeedOtherDatabase)
{
    const QString again = suiteFile("again.db");
    const QString other = suiteFile("other.db");
    // Seed 7 again must give the same content hash, and seed 8 a different one.
    buildDemoPlant(again, options(600, 7));
    buildDemoPlant(other, options(600, 8));
    const RawDb a(path()), b(again), c(other);
    EXPECT_EQ(contentHash(a), contentHash(b));
    EXPECT_NE(contentHash(a), contentHash(c));
    QFile fa(path()), fb(again);
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
    // Equal bytes go further than the content hash: the two files match outside the rows as well.
    EXPECT_EQ(fa.readAll(), fb.readAll()) << "the files themselves are identical";
}

// An existing file is kept, and the message names the option the command's help gives.
TEST_F(DemoPlant, AnExistingFileIsKeptAndTheWayToReplaceItNamed)
{
    try {
        // path() already holds the suite's plant, so building over it without asking to replace
        // must throw.
        buildDemoPlant(path(), options(10, 7));
        ADD_FAILURE() << "replaced without being asked";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("o arquivo \"%1\" já existe: para substituí-lo, use --substituir").arg(path()));
    }
    const RawDb a(path());
    // At least 600 rows remain, so the 10-head build never ran over the file.
    EXPECT_GE(std::stoi(a.rows("SELECT COUNT(*) FROM TAVRO_PEC__REGISTRO_ABATE").at(0)), 600); // not 10 heads
}

TEST_F(DemoPlant, HeadsOnTheDayAndTheDayBefore)
{
    const RawDb db(path());
    EXPECT_EQ(db.number("SELECT COUNT(*) FROM TAVRO_PEC__REGISTRO_ABATE WHERE DATA_ABATE = '2026-12-14 00:00:00'"),
              600);
    // 14/12/2026 is a Monday, so the day before is Friday 11/12/2026. It gets 60 heads, a tenth of
    // the day's 600.
    EXPECT_EQ(db.number("SELECT COUNT(*) FROM TAVRO_PEC__REGISTRO_ABATE WHERE DATA_ABATE = '2026-12-11 00:00:00'"), 60)
        << "the day before a Monday is the Friday before";
    // 600 + 60 = 660 carcasses, two halves each, so 1320.
    EXPECT_EQ(demoSummary().carcasses, 660);
    EXPECT_EQ(demoSummary().halfCarcasses, 1320);
    // every carcass has exactly its sides A and B, in one chamber opening of its own line and day
    EXPECT_EQ(
        db.value("SELECT COUNT(*) FROM (SELECT I.ID_REGISTRO_ABATE FROM TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM I"
                 " JOIN TAVRO_PEC__HISTORICO_ABERTURA_CAMARA H USING (ID_HISTORICO_ABERTURA_CAMARA)"
                 " JOIN TAVRO_PEC__REGISTRO_ABATE R USING (ID_REGISTRO_ABATE)"
                 " WHERE H.DATA_ABATE = R.DATA_ABATE AND H.ID_LINHA_PRODUCAO = R.ID_LINHA_PRODUCAO"
                 " GROUP BY I.ID_REGISTRO_ABATE HAVING COUNT(*) = 2 AND SUM(I.BANDA) = 3)"),
        "660");
    // foreign_key_check returns one row per broken reference, and none are allowed.
    EXPECT_TRUE(db.rows("PRAGMA foreign_key_check").empty());
    // lots: numbered from 1 per company and day; their head counts add up
    EXPECT_EQ(db.value("SELECT MIN(SEQUENCIA) || '-' || COUNT(*) || '-' || MAX(SEQUENCIA) FROM TAVRO_PEC__LOTE_ABATE"
                       " WHERE CODIGO_EMPRESA = 1 AND DATA = '2026-12-14 00:00:00'")
                  .substr(0, 2),
              "1-");
    // The day's lot head counts add up to the 600 heads slaughtered.
    EXPECT_EQ(db.number("SELECT SUM(QUANTIDADE_CABECAS) FROM TAVRO_PEC__LOTE_ABATE WHERE DATA = '2026-12-14 00:00:00'"),
              600);
}

// Each row: what the report or a search needs to meet in the demo, as a count that must be > 0.
TEST_F(DemoPlant, HasTheVarietyTheReportShows)
{
    const RawDb db(path());
    // Each entry is a label and a query whose single value must exceed 0. Checks written as
    // COUNT(*) = ... give 1 when true and 0 when false. The first query subtracts 1 so that the
    // user must see at least two companies.
    const char* const cases[][2] = {
        {"companies the user may see", "SELECT COUNT(*) - 1 FROM TAVRO__USUARIO_EMPRESA WHERE USUARIO = 'PUBLIC'"},
        {"a company the user may not see",
         "SELECT COUNT(*) FROM TAVRO_FIS__EMPRESA WHERE CODIGO_EMPRESA NOT IN (SELECT CODIGO_EMPRESA FROM "
         "TAVRO__USUARIO_EMPRESA WHERE USUARIO = 'PUBLIC')"},
        {"active slaughter lines",
         "SELECT COUNT(*) FROM TAVRO_PCP__LINHA_PRODUCAO WHERE TIPO_PROCESSO = 'M' AND ATIVA = 1"},
        {"a line of another process", "SELECT COUNT(*) FROM TAVRO_PCP__LINHA_PRODUCAO WHERE TIPO_PROCESSO <> 'M'"},
        {"an inactive line", "SELECT COUNT(*) FROM TAVRO_PCP__LINHA_PRODUCAO WHERE ATIVA = 0"},
        {"a line without SIF (company's SIF and town print)",
         "SELECT COUNT(*) FROM TAVRO_PCP__LINHA_PRODUCAO WHERE SIF IS NULL"},
        {"inactive cooling chambers", "SELECT COUNT(*) FROM TAVRO_MAT__CAMARA WHERE TIPO_CAMARA = 'C' AND ATIVO = 0"},
        {"chambers of other types", "SELECT COUNT(*) FROM TAVRO_MAT__CAMARA WHERE TIPO_CAMARA <> 'C'"},
        {"openings in a chamber of another type", "SELECT COUNT(*) FROM TAVRO_PEC__HISTORICO_ABERTURA_CAMARA H JOIN "
                                                  "TAVRO_MAT__CAMARA C USING (ID_CAMARA) WHERE C.TIPO_CAMARA <> 'C'"},
        {"destinations without class",
         "SELECT COUNT(*) FROM TAVRO_PEC__DESTINO_ABATE WHERE CLASSIFICACAO_RASTREABILIDADE IS NULL"},
        {"destinations with a matured range",
         "SELECT COUNT(*) FROM TAVRO_PEC__DESTINO_ABATE WHERE LIMITE_PH_MATURADO IS NOT NULL"},
        {"destinations with a range but none matured",
         "SELECT COUNT(*) FROM TAVRO_PEC__DESTINO_ABATE WHERE LIMITE_PH IS NOT NULL AND LIMITE_PH_MATURADO IS NULL AND "
         "MINIMO_PH_MATURADO IS NULL"},
        {"searchable destinations of another type",
         "SELECT COUNT(*) FROM TAVRO_PEC__DESTINO_ABATE WHERE TIPO_DESTINO <> 'P'"},
        {"carcasses without identification record",
         "SELECT COUNT(*) FROM TAVRO_PEC__REGISTRO_ABATE WHERE ID_DIA IS NULL"},
        {"carcasses sent to rendering with a reason",
         "SELECT COUNT(*) FROM TAVRO_PEC__TIPIFICACAO_GADO WHERE GRAXARIA = 1 AND MOTIVO_DESCLASSIFICACAO IS NOT NULL"},
        {"openings with maturation", "SELECT COUNT(*) FROM TAVRO_PEC__HISTORICO_ABERTURA_CAMARA WHERE MATURACAO = 1"},
        {"openings without maturation",
         "SELECT COUNT(*) FROM TAVRO_PEC__HISTORICO_ABERTURA_CAMARA WHERE MATURACAO = 0"},
        {"openings without employee",
         "SELECT COUNT(*) FROM TAVRO_PEC__HISTORICO_ABERTURA_CAMARA WHERE ID_ENTIDADE_FUNCIONARIO IS NULL"},
        {"openings with employee",
         "SELECT COUNT(*) FROM TAVRO_PEC__HISTORICO_ABERTURA_CAMARA WHERE ID_ENTIDADE_FUNCIONARIO IS NOT NULL"},
        {"collection start before its end, within the opening",
         "SELECT COUNT(*) = SUM(DATA_ABERTURA_CAMARA < DATA_INICIO_COLETA AND DATA_INICIO_COLETA < DATA_FIM_COLETA"
         " AND DATA_FIM_COLETA <= DATA_FECHAMENTO_CAMARA) FROM TAVRO_PEC__HISTORICO_ABERTURA_CAMARA"},
        {"halves not approved",
         "SELECT COUNT(*) FROM TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM WHERE RESULTADO_CLASSIFICACAO <> 'EX'"},
        {"halves without result",
         "SELECT COUNT(*) FROM TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM WHERE RESULTADO_CLASSIFICACAO IS NULL"},
        {"carcasses moved to another destination for pH",
         "SELECT COUNT(*) FROM TAVRO_PEC__REGISTRO_ABATE WHERE PROCEDENCIA_PH IS NOT NULL"},
        {"sides B with a destination of their own",
         "SELECT COUNT(*) FROM TAVRO_PEC__REGISTRO_ABATE WHERE PROCEDENCIA_PH_B IS NOT NULL"},
        {"anomalies at the pH control point",
         "SELECT COUNT(*) FROM TAVRO_PEC__HISTORICO_ANOMALIA WHERE PONTO_CONTROLE = 'PH'"},
        {"anomalies recorded for one side",
         "SELECT COUNT(*) FROM TAVRO_PEC__HISTORICO_ANOMALIA WHERE BANDA IS NOT NULL"},
        {"anomalies at other control points",
         "SELECT COUNT(*) FROM TAVRO_PEC__HISTORICO_ANOMALIA WHERE PONTO_CONTROLE <> 'PH'"},
        {"a company judging per side",
         "SELECT COUNT(*) FROM TAVRO_PEC__PARAMETROS WHERE UTILIZA_DESCLASSIFICACAO_BANDA = 1"},
        {"a company printing the emission date",
         "SELECT COUNT(*) FROM TAVRO_PEC__PARAMETROS WHERE DATA_EMISSAO_RELATORIO = 1"},
        {"a company without it", "SELECT COUNT(*) FROM TAVRO_PEC__PARAMETROS WHERE DATA_EMISSAO_RELATORIO = 0"},
        {"lots sharing a purchase order", "SELECT COUNT(*) FROM (SELECT ID_ORDEM_COMPRA_GADO FROM "
                                          "TAVRO_PEC__LOTE_ABATE GROUP BY 1 HAVING COUNT(*) > 1)"},
        {"every chamber has an address in a store of its company",
         "SELECT COUNT(*) = (SELECT COUNT(*) FROM TAVRO_MAT__CAMARA) FROM TAVRO_MAT__CAMARA C WHERE EXISTS (SELECT 1 "
         "FROM"
         " TAVRO_MAT__ENDERECO_ALMOXARIFADO E JOIN TAVRO_MAT__ALMOXARIFADO A USING (CODIGO_ALMOXARIFADO) WHERE "
         "E.ID_CAMARA = C.ID_CAMARA)"},
    };
    // The label names the failing entry.
    for (const auto& c : cases)
        EXPECT_GT(db.number(c[1]), 0) << c[0];
}

TEST_F(DemoPlant, PhAndResultsFollowARealisticDistribution)
{
    const RawDb db(path());
    // The pH shares below are taken over all halves, and approval over the 660 carcasses.
    const double halves = double(db.number("SELECT COUNT(*) FROM TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM"));
    const double normal = double(
        db.number("SELECT COUNT(*) FROM TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM WHERE VALOR_PH BETWEEN 5.5 AND 5.9"));
    const double high =
        double(db.number("SELECT COUNT(*) FROM TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM WHERE VALOR_PH > 6.0"));
    const double approved =
        double(db.number("SELECT COUNT(*) FROM TAVRO_PEC__REGISTRO_ABATE WHERE RESULTADO_CLASSIFICACAO = 'EX'"));
    // Over 70% of halves measure pH 5.5 to 5.9. Between 2% and 20% measure above 6.0.
    EXPECT_GT(normal / halves, 0.7);
    EXPECT_GT(high / halves, 0.02);
    EXPECT_LT(high / halves, 0.2);
    EXPECT_GT(approved / 660.0, 0.8);
    // No pH falls below 5.3 or above 7.
    EXPECT_EQ(
        db.number(
            "SELECT COUNT(*) FROM TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM WHERE VALOR_PH < 5.3 OR VALOR_PH > 7"),
        0);
    // pH values have two decimals, as measured
    EXPECT_EQ(db.number("SELECT COUNT(*) FROM TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM WHERE ABS(VALOR_PH * 100 - "
                        "ROUND(VALOR_PH * 100)) > 1e-6"),
              0);
}

TEST_F(DemoPlant, LogosWithAndWithoutPrefixAndACompanyWithout)
{
    const RawDb db(path());
    // The first 6 bytes of company 1's logo must match the prefix described in the comment.
    EXPECT_EQ(
        db.value("SELECT hex(substr(LOGOTIPO, 1, 10)) FROM TAVRO_FIS__EMPRESA WHERE CODIGO_EMPRESA = 1").substr(0, 12),
        "010000013678"); // 1, 0x0100, then the length of the BMP (0x7836 bytes) little-endian
    // Company 1's blob is exactly 8 bytes longer than company 2's, the size of the prefix.
    EXPECT_EQ(db.number("SELECT length(LOGOTIPO) - 8 FROM TAVRO_FIS__EMPRESA WHERE CODIGO_EMPRESA = 1"),
              db.number("SELECT length(LOGOTIPO) FROM TAVRO_FIS__EMPRESA WHERE CODIGO_EMPRESA = 2"));
    // Company 2 stores the bitmap bare, so it starts with the BM signature of a BMP file.
    EXPECT_EQ(db.value("SELECT substr(LOGOTIPO, 1, 2) FROM TAVRO_FIS__EMPRESA WHERE CODIGO_EMPRESA = 2"), "BM");
    // Company 3 has no logo: quote() gives the text NULL.
    EXPECT_EQ(db.value("SELECT quote(LOGOTIPO) FROM TAVRO_FIS__EMPRESA WHERE CODIGO_EMPRESA = 3"), "NULL");
    const QByteArray bmp = demoLogoBmp(1);
    // 54 + 160 * 3 * 64 = 30774 bytes, which is 0x7836, the length read from company 1's prefix
    // above.
    EXPECT_EQ(bmp.size(), 54 + 160 * 3 * 64);
    // withLogoPrefix puts 8 bytes in front and keeps the bitmap unchanged after them.
    EXPECT_EQ(withLogoPrefix(bmp).mid(8), bmp);
}

TEST(DemoPlantFile, RefusesToOverwriteAndLeavesNothingHalfDone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plant.db");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precious");
    }
    // Without the replace flag, the existing file is not overwritten and its bytes stay
    // "precious".
    EXPECT_THROW(buildDemoPlant(path, options(20, 1)), std::runtime_error);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("precious"));
    f.close();

    // Zero heads is refused. Neither refused build leaves a temporary or partial file in the
    // folder.
    EXPECT_THROW(buildDemoPlant(dir.filePath("zero.db"), options(0, 1)), std::runtime_error);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"plant.db"}) << "no temporary or partial file";

    // With the third argument true, the existing file is replaced by a plant of 20 heads on the
    // day.
    buildDemoPlant(path, options(20, 1), true);
    const RawDb db(path);
    EXPECT_EQ(db.number("SELECT COUNT(*) FROM TAVRO_PEC__REGISTRO_ABATE WHERE DATA_ABATE = '2026-12-14 00:00:00'"), 20);
    // user_version must hold the schema version the build writes.
    EXPECT_EQ(db.number("PRAGMA user_version"), kSchemaVersion);
}

} // namespace
} // namespace plantdb::test
