// r10 qualidade on a 20-day demo period: every cell of the XLSX's five summary sheets against a
// recomputation from the plant tables (Python's sqlite3 and openpyxl, nobody's code here) for
// companies 1 and 2, the PDF's pages through poppler, and the exit codes of an empty period and
// of bad arguments.
#include "host_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using host_teste::ferramenta;
using host_teste::r10;

// A 20-day period ending on 14/12/2026, 300 heads a day, made once through r10 demo-db.
class PeriodoDemo : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        const host_teste::Execucao e = r10({QStringLiteral("demo-db"), banco(), QStringLiteral("--dias"),
                                            QStringLiteral("20"), QStringLiteral("--cabecas"), QStringLiteral("300"),
                                            QStringLiteral("--data"), QStringLiteral("14/12/2026")});
        ASSERT_EQ(e.codigo, 0) << e.erros.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static QString banco() { return s_dir->filePath(QStringLiteral("periodo.db")); }
    static QString arquivo(const QString& nome) { return s_dir->filePath(nome); }
    static QStringList periodo()
    {
        return {QStringLiteral("qualidade"),
                QStringLiteral("--de"),
                QStringLiteral("25/11/2026"),
                QStringLiteral("--ate"),
                QStringLiteral("14/12/2026"),
                QStringLiteral("--banco"),
                banco()};
    }
    static QTemporaryDir* s_dir;
};
QTemporaryDir* PeriodoDemo::s_dir = nullptr;

// The independent recomputation: tests/reports/qualidade_ph/recalcula_qualidade.py reads the plant
// tables with Python's sqlite3 and the workbook with openpyxl, and compares every cell of the
// sheets Pecuaristas, Propriedades, Dias, Câmaras and Tipificação.
QString recalculo() { return QStringLiteral(R10_RECALCULO_QUALIDADE); }

TEST_F(PeriodoDemo, PlanilhaConfereComORecalculoDasTabelas)
{
    for (const char* empresa : {"1", "2"}) {
        SCOPED_TRACE(empresa);
        const QString xlsx = arquivo(QStringLiteral("qualidade-%1.xlsx").arg(QLatin1String(empresa)));
        const host_teste::Execucao e =
            r10(periodo() + QStringList{QStringLiteral("-o"), xlsx, QStringLiteral("--empresa"), empresa});
        ASSERT_EQ(e.codigo, 0) << e.erros.toStdString();
        const QString saida =
            ferramenta(QStringLiteral("/usr/bin/python3"), {recalculo(), xlsx, banco(), QStringLiteral("2026-11-25"),
                                                            QStringLiteral("2026-12-14"), QLatin1String(empresa)});
        EXPECT_TRUE(saida.contains(QStringLiteral("\nOK "))) << saida.toStdString();
    }
}

TEST_F(PeriodoDemo, PdfComRankingFunilEGraficoP)
{
    const QString pdf = arquivo(QStringLiteral("qualidade.pdf"));
    const host_teste::Execucao e = r10(periodo() + QStringList{QStringLiteral("-o"), pdf});
    ASSERT_EQ(e.codigo, 0) << e.erros.toStdString();
    const QString info = ferramenta(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QStringLiteral("842 x 595 pts (A4)"))) << info.toStdString(); // A4 landscape
    const QString texto =
        ferramenta(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    for (const char* t : {"As três constatações que mais importam", "período 25/11/2026 a 14/12/2026",
                          "Empresa: 1 - FRIGORÍFICO VALE DO ARAGUAIA S.A.",
                          "Pecuaristas por parcela de carcaças com pH ≥ 6,00", "Funil:", "Gráfico p′ (Laney)",
                          "Dias fora dos limites", "Tipificação: sexo e dentição", "Meias carcaças sem medição"})
        EXPECT_TRUE(texto.simplified().contains(QString::fromUtf8(t).simplified())) << t;
    // the demo's steadily worse ranchers are found above the funnel
    EXPECT_TRUE(texto.contains(QStringLiteral("acima do limite de 99,8% do funil"))) << texto.left(3000).toStdString();
}

TEST_F(PeriodoDemo, PeriodoVazioEArgumentosRuins)
{
    const QString pdf = arquivo(QStringLiteral("vazio.pdf"));
    struct Caso {
        QStringList args;
        int codigo;
        const char* mensagem;
    };
    const QString b = banco();
    const std::vector<Caso> casos = {
        {{"qualidade", "--de", "01/01/2026", "--ate", "10/01/2026", "--banco", b, "-o", pdf}, 3, "nenhuma carcaça"},
        {{"qualidade", "--de", "01/12/2026", "--ate", "10/12/2026", "--banco", b, "-o", pdf, "--linha", "21"},
         2,
         "não é da empresa 1"},
        {{"qualidade", "--de", "10/01/2026", "--ate", "01/01/2026", "--banco", b, "-o", pdf}, 2, "anterior"},
        {{"qualidade", "--de", "31/02/2026", "--ate", "01/03/2026", "--banco", b, "-o", pdf}, 2, "31/02/2026"},
        {{"qualidade", "--de", "01/12/2026", "--ate", "10/12/2026", "--banco", b, "-o", "x.txt"}, 2, ".xlsx"},
        {{"qualidade", "--de", "01/12/2026", "--ate", "10/12/2026", "--banco", b, "-o", pdf, "--linha", "99"}, 2, "99"},
        {{"qualidade", "--de", "01/12/2026", "--ate", "10/12/2026", "--banco", b, "-o", pdf, "--empresa", "nan"},
         2,
         "nan"},
    };
    for (const Caso& c : casos) {
        const host_teste::Execucao e = r10(c.args);
        EXPECT_EQ(e.codigo, c.codigo) << c.args.join(u' ').toStdString() << "\n" << e.erros.toStdString();
        EXPECT_TRUE(e.erros.contains(QString::fromUtf8(c.mensagem))) << e.erros.toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

} // namespace
