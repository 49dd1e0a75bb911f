// The report's statements are written three times: in the report (RMapaRegistroPHV6Sql.cpp),
// as files the plant database's tests run (tests/platform/plantdb/statements), and in the SQL
// logic file the dialect's tests run (report_statements.test). This test keeps the copies equal:
// a statement changed in the report and not in its copies fails here.
#include "reports/ph_register/RMapaRegistroPHV6Sql.h"
#include "tests/platform/db/oracle_dialect/sql_logic_file.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Lines without trailing blanks, empty lines left out (a block of the SQL logic file cannot
// hold one; the stored texts end with some).
QString normalised(const QStringList& lines)
{
    QStringList out;
    for (const QString& l : lines) {
        QString t = l;
        while (!t.isEmpty() && t.back().isSpace())
            t.chop(1);
        if (!t.isEmpty())
            out << t;
    }
    return out.join(u'\n');
}

QString fileText(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return normalised(QString::fromUtf8(f.readAll()).split(u'\n'));
}

TEST(CopiasDasInstrucoes, OsArquivosDeTesteTrazemOTextoDoRelatorio)
{
    namespace sql = ph_register::sql;
    const struct {
        const char* arquivo;
        QStringList (*texto)();
    } casos[] = {
        {"q_linha_producao", sql::linhaProducao},
        {"q_relatorio", sql::relatorio},
        {"q_relatorio_item", sql::relatorioItem},
        {"q_lotes", sql::lotes},
        {"q_total", sql::total},
        {"q_legenda", sql::legenda},
        {"q_anomalias", sql::anomalias},
        {"q_legenda_anomalias", sql::legendaAnomalias},
        {"q_total_geral", sql::totalGeral},
    };
    QStringList blocos;
    for (const oracle_test::Block& b : oracle_test::readBlocks(
             QStringLiteral(R10_TEST_SOURCE_DIR "/tests/platform/db/oracle_dialect/sql/report_statements.test")))
        blocos << normalised(b.text);
    for (const auto& c : casos) {
        const QString relatorio = normalised(c.texto());
        ASSERT_FALSE(relatorio.isEmpty()) << c.arquivo;
        EXPECT_EQ(fileText(QStringLiteral(R10_TEST_SOURCE_DIR "/tests/platform/plantdb/statements/%1.sql")
                               .arg(QLatin1String(c.arquivo)))
                      .toStdString(),
                  relatorio.toStdString())
            << c.arquivo << ".sql differs from the report's text";
        EXPECT_TRUE(blocos.contains(relatorio)) << c.arquivo << ": report_statements.test has no block with the "
                                                << "report's text";
    }
}

} // namespace
