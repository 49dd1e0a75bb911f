// r10 qualidade on a 20-day demo period: the XLSX's per-rancher halves and counts at or above
// 6,00 against a recomputation from the plant tables (Python's sqlite3 and openpyxl, nobody's
// code here), the PDF's pages through poppler, and the exit codes of an empty period and of
// bad arguments.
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

// Reads sheet "Pecuaristas" and recomputes each rancher's halves with pH and those at or above
// 6,00 from the tables: the last record with pH of each half (latest chamber opening) in the
// period's active cooling chambers. Prints OK, or the differences.
const char* const kConfere = R"PY(
import sqlite3, sys, openpyxl
xlsx, db = sys.argv[1], sys.argv[2]
wb = openpyxl.load_workbook(xlsx, read_only=True)
print("SHEETS", "|".join(wb.sheetnames))
rows = list(wb["Pecuaristas"].iter_rows(values_only=True))
head = list(rows[0])
print("HEAD", "|".join(str(h) for h in head[:5]))
sheet = {}
for r in rows[1:]:
    if not isinstance(r[2], (int, float)) or not isinstance(r[3], (int, float)):
        print("NOT A NUMBER", r); sys.exit(0)
    sheet[int(r[0])] = (int(r[2]), int(r[3]))
con = sqlite3.connect(db)
calc = {}
for cod, n, k in con.execute("""
  WITH m AS (
    SELECT I.ID_REGISTRO_ABATE c, I.VALOR_PH ph,
           ROW_NUMBER() OVER (PARTITION BY I.ID_REGISTRO_ABATE, I.BANDA
                              ORDER BY H.DATA_ABERTURA_CAMARA DESC, I.ID_HISTORICO_ABERTURA_CAMARA_ITEM DESC) rn
      FROM TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM I
      JOIN TAVRO_PEC__HISTORICO_ABERTURA_CAMARA H USING (ID_HISTORICO_ABERTURA_CAMARA)
      JOIN TAVRO_MAT__CAMARA C ON C.ID_CAMARA = H.ID_CAMARA
     WHERE I.VALOR_PH IS NOT NULL AND C.ATIVO = 1 AND C.TIPO_CAMARA = 'C'
       AND H.DATA_ABATE >= '2026-11-25' AND H.DATA_ABATE < '2026-12-15')
  SELECT E.CODIGO_ENTIDADE, COUNT(*), SUM(CAST(ROUND(m.ph * 100) AS INTEGER) >= 600)
    FROM m JOIN TAVRO_PEC__REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = m.c
    JOIN TAVRO_PEC__LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE
    JOIN TAVRO_PEC__ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
    JOIN TAVRO_VEN__ENTIDADE E ON E.ID_ENTIDADE = O.ID_ENTIDADE_PECUARISTA
   WHERE m.rn = 1 GROUP BY E.CODIGO_ENTIDADE"""):
    calc[int(cod)] = (n, k)
remeasured = con.execute("""SELECT COUNT(*) FROM (SELECT 1 FROM TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM
  GROUP BY ID_REGISTRO_ABATE, BANDA HAVING COUNT(*) > 1)""").fetchone()[0]
print("RANCHERS", len(sheet), "REMEASURED", remeasured)
print("OK" if sheet == calc else "DIFF sheet=%s calc=%s" % (sorted(sheet.items()), sorted(calc.items())))
)PY";

TEST_F(PeriodoDemo, PlanilhaConfereComAsTabelas)
{
    const QString xlsx = arquivo(QStringLiteral("qualidade.xlsx"));
    const host_teste::Execucao e = r10(periodo() + QStringList{QStringLiteral("-o"), xlsx});
    ASSERT_EQ(e.codigo, 0) << e.erros.toStdString();
    const QString saida = ferramenta(QStringLiteral("/usr/bin/python3"),
                                     {QStringLiteral("-c"), QString::fromUtf8(kConfere), xlsx, banco()});
    EXPECT_TRUE(saida.contains(QStringLiteral("SHEETS Pecuaristas|Propriedades|Dias|Câmaras|Tipificação|Filtros")))
        << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("HEAD Código|Pecuarista|Meias carcaças com pH|pH ≥ 6,00|% pH ≥ 6,00")))
        << saida.toStdString();
    EXPECT_TRUE(saida.trimmed().endsWith(QStringLiteral("OK"))) << saida.toStdString();
    // the demo period measures some halves twice, so the counts-once rule was exercised
    EXPECT_FALSE(saida.contains(QStringLiteral("REMEASURED 0\n"))) << saida.toStdString();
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
    for (const char* t : {"As três constatações que mais importam", "Período 25/11/2026 a 14/12/2026",
                          "Pecuaristas por parcela de meias com pH ≥ 6,00",
                          "Funil:", "Gráfico p:", "Dias fora dos limites", "Tipificação: sexo e dentição"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t;
    // the demo's worsening rancher and its out-of-the-ordinary day are found
    EXPECT_TRUE(texto.contains(QStringLiteral("acima do limite de 3 sigma"))) << texto.left(3000).toStdString();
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
        {{"qualidade", "--de", "01/01/2026", "--ate", "10/01/2026", "--banco", b, "-o", pdf}, 3, "nenhuma meia"},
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
