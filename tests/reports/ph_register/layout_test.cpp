// The printed form R10 produced over a pH register day held in memory, checked on the page model
// (places in page millimetres: printable area from 6.35 mm) with the real fonts, then as a PDF
// through poppler's tools.

#include "layout_fixture.h"

#include "tests/platform/report/report_fixture.h"

#include "platform/report/page_model.h"
#include "platform/report/renderer.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

using namespace layout_test;
using report::Document;
using report::Page;
using report::Primitive;
using report::PrimitiveKind;
using report_test::countText;
using report_test::pageOf;
using report_test::texts;

namespace {

constexpr double kTol = 0.06;

const Primitive* so(const Page& pg, const QString& texto)
{
    auto t = texts(pg, texto);
    EXPECT_EQ(t.size(), 1u) << "page " << pg.number << ": " << qPrintable(texto);
    return t.empty() ? nullptr : t.front();
}

const Primitive* em(const Document& doc, const QString& texto)
{
    const int p = pageOf(doc, texto);
    EXPECT_GT(p, 0) << qPrintable(texto);
    return p ? so(doc.pages[static_cast<size_t>(p - 1)], texto) : nullptr;
}

// The one text T at x (left edge of its box, printable-area millimetres) and y (top, page
// millimetres), in the font given.
void noLugar(const Primitive* p, double x, double yPagina, const char* fonte = nullptr)
{
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->rect.left(), kMargem + x, kTol) << qPrintable(p->text);
    EXPECT_NEAR(p->rect.top(), yPagina, kTol) << qPrintable(p->text);
    if (fonte) {
        EXPECT_EQ(p->font.key(), QString::fromLatin1(fonte)) << qPrintable(p->text);
    }
}

// A right-aligned text whose box ends at x.
void ateX(const Primitive* p, double xFim, double yPagina, const char* fonte = nullptr)
{
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->align, report::HAlign::Right) << qPrintable(p->text);
    EXPECT_NEAR(p->rect.right(), kMargem + xFim, kTol) << qPrintable(p->text);
    EXPECT_NEAR(p->rect.top(), yPagina, kTol) << qPrintable(p->text);
    if (fonte) {
        EXPECT_EQ(p->font.key(), QString::fromLatin1(fonte)) << qPrintable(p->text);
    }
}

// The text on the page nearest to the place (a text may print elsewhere too).
const Primitive* perto(const Page& pg, const QString& texto, double x, double yPagina, bool direita)
{
    const Primitive* melhor = nullptr;
    double dist = 1e9;
    for (const Primitive* p : texts(pg, texto)) {
        const double dx = (direita ? p->rect.right() : p->rect.left()) - (kMargem + x);
        const double d = std::hypot(dx, p->rect.top() - yPagina);
        if (d < dist) {
            dist = d;
            melhor = p;
        }
    }
    EXPECT_NE(melhor, nullptr) << "page " << pg.number << ": " << qPrintable(texto);
    return melhor;
}

void noLugar(const Page& pg, const QString& texto, double x, double yPagina, const char* fonte = nullptr)
{
    noLugar(perto(pg, texto, x, yPagina, false), x, yPagina, fonte);
}

void ateX(const Page& pg, const QString& texto, double xFim, double yPagina, const char* fonte = nullptr)
{
    ateX(perto(pg, texto, xFim, yPagina, true), xFim, yPagina, fonte);
}

std::vector<const Primitive*> retangulos(const Page& pg, const std::function<bool(const QRectF&)>& filtro)
{
    std::vector<const Primitive*> out;
    for (const Primitive& p : pg.primitives)
        if (p.kind == PrimitiveKind::Rect && filtro(p.rect))
            out.push_back(&p);
    return out;
}

bool perto(double a, double b) { return std::abs(a - b) < kTol; }

// What every produced R10 must hold: the engine's invariants (nothing outside the printable
// area, pages numbered), no two texts on top of each other, and the page header and footer on
// every page with "Page n of m".
void verificar(const Document& doc)
{
    report_test::expectSound(doc);
    EXPECT_EQ(doc.name, QStringLiteral("Report"));
    for (const Page& pg : doc.pages) {
        EXPECT_NEAR(pg.width, 297, 0.01);
        EXPECT_NEAR(pg.height, 210, 0.01);
        std::vector<const Primitive*> ts;
        for (const Primitive& p : pg.primitives)
            if (p.kind == PrimitiveKind::Text)
                ts.push_back(&p);
        for (size_t i = 0; i < ts.size(); ++i)
            for (size_t j = i + 1; j < ts.size(); ++j) {
                const QRectF a = ts[i]->rect.adjusted(0.3, 0.3, -0.3, -0.3);
                EXPECT_FALSE(a.intersects(ts[j]->rect.adjusted(0.3, 0.3, -0.3, -0.3)))
                    << "page " << pg.number << ": \"" << qPrintable(ts[i]->text) << "\" over \""
                    << qPrintable(ts[j]->text) << "\"";
            }
        EXPECT_EQ(texts(pg, QStringLiteral("Registro de pH em Meias Carcaças")).size(), 1u) << pg.number;
        EXPECT_EQ(texts(pg, QStringLiteral("MARQUELO Software")).size(), 1u) << pg.number;
        EXPECT_EQ(texts(pg, QStringLiteral("Page %1 of %2").arg(pg.number).arg(doc.pageCount())).size(), 1u)
            << pg.number;
    }
}

// One chamber opening (id 101, chamber 11) with n half carcasses and its lots and totals.
void umaCamara(Dia& d, int n, std::vector<int> lotes = {907})
{
    d.abertura({101, 11, QStringLiteral("1 - CÂMARA 01"), n / 2.0});
    d.itens(101, 11, n);
    d.lotes[101] = std::move(lotes);
    d.totais[101] = {{QStringLiteral("UE, CHINA"), double(n)}};
    d.legendas[101] = {{QStringLiteral("UE"), QStringLiteral("5,40 a 5,80"), QStringLiteral("pH Aceito Maturacao")}};
    d.totalGeral({{QStringLiteral("UE, CHINA"), double(n)}});
    d.legendaGeral(QStringLiteral("UE com Maturação"), QStringLiteral("5,40 a 5,80"));
}

double topoItens(double alturaCabecalho = kCabCamara)
{
    return kCorpo + alturaCabecalho + kCabItens; // first item row
}

// Runs a poppler tool and returns what it printed.
QString rodar(const QString& programa, const QStringList& args)
{
    QProcess p;
    p.start(programa, args);
    EXPECT_TRUE(p.waitForFinished(30000)) << qPrintable(programa);
    EXPECT_EQ(p.exitCode(), 0) << qPrintable(programa) << qPrintable(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The words of one PDF page as pdftotext -bbox gives them, boxes in page millimetres.
struct Palavra {
    QString texto;
    QRectF caixa;
};
std::vector<Palavra> palavras(const QString& pdf, int pagina)
{
    const QString xml =
        rodar(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(pagina),
                                            QStringLiteral("-l"), QString::number(pagina), pdf, QStringLiteral("-")});
    static const QRegularExpression re(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<Palavra> out;
    const double mm = 25.4 / 72;
    for (auto it = re.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        out.push_back({m.captured(5).replace(QStringLiteral("&amp;"), QStringLiteral("&")),
                       QRectF(QPointF(m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm),
                              QPointF(m.captured(3).toDouble() * mm, m.captured(4).toDouble() * mm))});
    }
    return out;
}

std::vector<Palavra> achar(const std::vector<Palavra>& ps, const std::function<bool(const QString&)>& teste)
{
    std::vector<Palavra> out;
    for (const Palavra& p : ps)
        if (teste(p.texto))
            out.push_back(p);
    return out;
}

} // namespace

// Page header (logo box, title, filter block in its frame, inspection line, form code) and page
// footer (signatures, rule, program, user, print date, page number) in place on every page.
TEST(Layout, PageHeaderAndFooterOnEveryPage)
{
    Dia d;
    umaCamara(d, 60);
    d.layout->ppLblProcedencia->caption = QStringLiteral("UE, CHINA");
    d.layout->ppLblCamara->caption = QStringLiteral("1, 2");
    QImage logo(200, 100, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    d.layout->ppImage1->picture = logo;
    auto doc = d.produzir();
    verificar(*doc);
    ASSERT_EQ(doc->pageCount(), 3); // 52 rows, 8 rows with the totals, summary

    for (const Page& pg : doc->pages) {
        SCOPED_TRACE(pg.number);
        ateX(pg, QStringLiteral("Registro de pH em Meias Carcaças"), 283.6, kMargem + 11.1, "Arial 14 b");
        // logo 2:1 scaled into 45.0 x 16.4, centred both ways
        auto imgs = std::count_if(pg.primitives.begin(), pg.primitives.end(), [](const Primitive& p) {
            return p.kind == PrimitiveKind::Image && perto(p.rect.height(), 16.4) && perto(p.rect.width(), 32.8) &&
                   perto(p.rect.left(), kMargem + 6.1) && perto(p.rect.top(), kMargem + 1.1);
        });
        EXPECT_EQ(imgs, 1);
        EXPECT_EQ(retangulos(pg,
                             [](const QRectF& r) {
                                 return perto(r.left(), kMargem) && perto(r.top(), kMargem + 17.7) &&
                                        perto(r.width(), 284.3) && perto(r.height(), 29.9);
                             })
                      .size(),
                  1u);
        const struct {
            double y;
            const char* rotulo;
            const char* valor;
        } filtros[] = {{18.8, "Linha Produção:", "ABATE BOVINOS"},
                       {22.8, "Data do Abate:", "12/12/2025"},
                       {26.7, "Habilitação:", "UE, CHINA"},
                       {30.7, "Lote:", "<Todas>"},
                       {34.4, "Câmara:", "1, 2"},
                       {38.1, "Situação:", "Todas"}};
        for (const auto& f : filtros) {
            ateX(pg, QString::fromUtf8(f.rotulo), 27.0, kMargem + f.y, "Arial 8 b");
            noLugar(pg, QString::fromUtf8(f.valor), 28.0, kMargem + f.y, "Arial 8");
        }
        ateX(pg, QStringLiteral("Serviço de Inspeção Federal - 1234 - Campo Grande-MS"), 271.5, kMargem + 42.3,
             "Arial 8 i");
        ateX(pg, QStringLiteral("R10"), 282.8, kMargem + 41.9, "Arial 11 b");
        auto codigo = retangulos(
            pg, [](const QRectF& r) { return perto(r.left(), kMargem + 273.6) && perto(r.top(), kMargem + 41.0); });
        ASSERT_EQ(codigo.size(), 1u);
        EXPECT_EQ(codigo[0]->fill, QColor(238, 238, 238));
        EXPECT_EQ(codigo[0]->penWidth, 0.0);

        const double rodape = kFimCorpo;
        for (auto [texto, x0, x1] :
             {std::tuple{"Inspetor de Qualidade", 13.5, 52.1}, std::tuple{"Supervisor de Qualidade", 113.0, 171.6},
              std::tuple{"Garantia de Qualidade", 234.7, 273.3}}) {
            const Primitive* p = so(pg, QString::fromUtf8(texto));
            noLugar(p, x0, rodape + 13.5, "Arial 8 b");
            EXPECT_EQ(p->align, report::HAlign::Center);
            EXPECT_NEAR(p->rect.right(), kMargem + x1, kTol);
        }
        int reguas = 0;
        for (const Primitive& p : pg.primitives) {
            if (p.kind != PrimitiveKind::Line || !perto(p.rect.top(), p.rect.bottom()))
                continue;
            if (perto(p.rect.top(), rodape + 13.0) && perto(p.rect.width(), 58.7))
                ++reguas;
            if (perto(p.rect.top(), rodape + 19.05) && perto(p.rect.left(), kMargem) && perto(p.rect.width(), 284.3))
                ++reguas;
        }
        EXPECT_EQ(reguas, 4);
        noLugar(pg, QStringLiteral("MARQUELO Software"), 0.8, rodape + 19.3, "Arial 8");
        noLugar(pg, QStringLiteral("Usuario:"), 104.5, rodape + 19.3, "Arial 8");
        noLugar(pg, QStringLiteral("OPERADOR"), 116.7, rodape + 19.3, "Arial 8");
        noLugar(pg, QStringLiteral("Emissão:"), 222.0, rodape + 19.3, "Arial 8");
        noLugar(pg, QStringLiteral("15/12/2025"), 234.4, rodape + 19.3, "Arial 8");
        // The page number ends at the printable edge, so "Page 10 of 12" loses nothing.
        const Primitive* n = so(pg, QStringLiteral("Page %1 of 3").arg(pg.number));
        ateX(n, 284.3, rodape + 19.3, "Arial 8");
        EXPECT_FALSE(n->clip);
    }
}

// The chamber header: its values and formats, the lots list in seven columns filled across then
// down (a zero lot blank), and its height: as designed while the lots fit beside the left block,
// taller only by what a longer list needs, with the frame round all of it; 13.23 mm without the
// collection rows.
TEST(Layout, ChamberHeaderValuesLotsAndHeight)
{
    const std::vector<double> colunas{3.81, 9.40, 14.99, 20.57, 26.16, 31.75, 37.34};
    {
        Dia d;
        umaCamara(d, 4, {3, 0, 12, 15, 21, 22, 30, 41, 57});
        d.dados.cds_Relatorio.edit();
        d.dados.cds_Relatorio.fieldByName("TOTAL_CABECAS_CAMARA").setAsFloat(0);
        d.dados.cds_Relatorio.post();
        auto doc = d.produzir();
        verificar(*doc);
        const Page& pg = doc->pages[0];
        const auto silver = retangulos(
            pg, [](const QRectF& r) { return perto(r.left(), kMargem + 0.3) && perto(r.top(), kCorpo + 0.3); });
        ASSERT_EQ(silver.size(), 1u);
        EXPECT_EQ(silver[0]->fill, QColor(192, 192, 192));
        EXPECT_EQ(silver[0]->color, QColor(192, 192, 192));
        EXPECT_NEAR(silver[0]->rect.width(), 244.5, kTol);
        noLugar(pg, QStringLiteral("Câmara:"), 4.0, kCorpo + 0.9, "Arial 9 b");
        noLugar(pg, QStringLiteral("1 - CÂMARA 01"), 17.5, kCorpo + 0.9, "Arial 9 b");
        const Primitive* mat = so(pg, QStringLiteral("MATURAÇÃO"));
        ASSERT_NE(mat, nullptr);
        EXPECT_EQ(mat->color, QColor(Qt::white));
        EXPECT_EQ(mat->align, report::HAlign::Center);
        EXPECT_NEAR(mat->rect.center().x(), kMargem + 243.7 + 40.5 / 2, kTol);
        const struct {
            const char* rotulo;
            const char* valor;
            double y;
        } linhas[] = {{"Fechamento:", "12/12/2025 18:06:41", 5.8},
                      {"Abertura:", "13/12/2025 06:40:00", 9.5},
                      {"Data Início Coleta:", "13/12/2025 07:00:00", 13.5},
                      {"Data Final Coleta:", "13/12/2025 08:15:00", 17.4}};
        for (const auto& l : linhas) {
            ateX(pg, QString::fromUtf8(l.rotulo), 26.5, kCorpo + l.y, "Arial 8 b");
            noLugar(pg, QString::fromUtf8(l.valor), 27.2, kCorpo + l.y, "Arial 8");
        }
        noLugar(pg, QStringLiteral("Total Horas:"), 69.6, kCorpo + 17.2, "Arial 8 b");
        noLugar(pg, QStringLiteral("12:35"), 87.2, kCorpo + 17.4, "Arial 8");
        noLugar(pg, QStringLiteral("Número de Carcaças na Câmara:"), 196.3, kCorpo + 5.7, "Arial 8 b");
        noLugar(pg, QStringLiteral("Identificação dos Lotes:"), 196.3, kCorpo + 10.4, "Arial 8 b");

        // lots: the zero prints blank and keeps its place
        const std::vector<int> lotes{3, 0, 12, 15, 21, 22, 30, 41, 57};
        for (size_t k = 0; k < lotes.size(); ++k) {
            if (lotes[k] == 0)
                continue;
            const Primitive* p = so(pg, QString::number(lotes[k]));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->align, report::HAlign::Right);
            EXPECT_EQ(p->font.key(), QStringLiteral("Arial 7"));
            // right-aligned on the column's right edge, a blank's room kept from the column before
            EXPECT_NEAR(p->rect.right(), kMargem + 231.5 + colunas[k % 7] + 5.59, kTol) << lotes[k];
            EXPECT_NEAR(p->rect.width(), 4.59, kTol);
            EXPECT_NEAR(p->rect.top(), kCorpo + 9.8 + 0.9 + (k / 7) * 4.76, kTol) << lotes[k];
        }
        EXPECT_TRUE(texts(pg, "0").empty()); // neither the zero lot nor the zero head count
    }
    {
        Dia d;
        umaCamara(d, 4);
        d.dados.cds_Relatorio.edit();
        d.dados.cds_Relatorio.fieldByName("TOTAL_CABECAS_CAMARA").setAsFloat(40.5);
        d.dados.cds_Relatorio.post();
        auto doc = d.produzir();
        ateX(em(*doc, QStringLiteral("40,5")), 263.3, kCorpo + 5.7, "Arial 8");
    }

    struct Caso {
        int lotes;
        bool coleta;
        double altura;
    };
    for (Caso c : {Caso{1, true, 21.7}, Caso{9, true, 21.7}, Caso{14, true, 21.7}, Caso{17, true, 9.8 + 3 * 4.76},
                   Caso{0, true, 21.7}, Caso{1, false, 9.8 + 4.76}, Caso{0, false, 13.23}}) {
        SCOPED_TRACE(testing::Message() << c.lotes << " lots, collection rows " << c.coleta);
        Dia d;
        std::vector<int> lotes;
        for (int k = 1; k <= c.lotes; ++k)
            lotes.push_back(100 + k);
        umaCamara(d, 4, lotes);
        auto abrirLotes = d.layout->ppGroupHeaderBand1->beforePrint;
        d.layout->ppGroupHeaderBand1->beforePrint = [&](report::Band& b) {
            abrirLotes(b);
            for (report::Element* e : d.layout->LinhasColeta())
                e->visible = c.coleta;
            b.height = c.coleta ? 21.70 : 13.23;
        };
        auto doc = d.produzir();
        verificar(*doc);
        const Page& pg = doc->pages[0];
        EXPECT_EQ(texts(pg, QStringLiteral("Data Início Coleta:")).size(), c.coleta ? 1u : 0u);
        EXPECT_EQ(texts(pg, QStringLiteral("Total Horas:")).size(), c.coleta ? 1u : 0u);
        EXPECT_EQ(texts(pg, QStringLiteral("12:35")).size(), c.coleta ? 1u : 0u);
        EXPECT_EQ(texts(pg, QStringLiteral("Fechamento:")).size(), 1u);
        auto frame = retangulos(pg, [](const QRectF& r) {
            return perto(r.left(), kMargem) && perto(r.top(), kCorpo) && perto(r.width(), 284.3);
        });
        ASSERT_EQ(frame.size(), 1u);
        EXPECT_FALSE(frame[0]->fill.isValid());
        EXPECT_NEAR(frame[0]->rect.height(), c.altura, kTol);
        // the items heading starts right below
        ASSERT_FALSE(texts(pg, "Lote").empty());
        EXPECT_NEAR(texts(pg, "Lote").front()->rect.top(), kCorpo + c.altura + 3.7, kTol);
        // the left block stays where designed whatever the list's length
        if (c.coleta) {
            noLugar(pg, QStringLiteral("13/12/2025 08:15:00"), 27.2, kCorpo + 17.4);
        }
    }
}

// Item rows: cells and formats, two columns down then across 142.75 mm apart, a wrapped
// "Conforme Para" text making its row taller; a chamber longer than two columns continues on the
// next page under the page header, the chamber header and the column headings again.
TEST(Layout, ItemRowsInTwoColumnsContinuingOnTheNextPage)
{
    Dia d;
    d.abertura({101, 11, QStringLiteral("1 - CÂMARA 01"), 35});
    const QString longo =
        QStringLiteral("HILTON, COTA 481, CHILE, ARABIA SAUDITA, EGITO, ISRAEL, IRA, JAPAO, COREIA, MEXICO");
    d.item(101, 11, {12, 1, "A", "S1A", 1234.5, "UE", "12, 15"});
    d.item(101, 11, {12, 1, "B", "S1B", -0.5, longo});
    d.itens(101, 11, 60, 2); // sequences 2..31
    d.lotes[101] = {12};
    d.totais[101] = {{QStringLiteral("UE"), 62}};
    auto doc = d.produzir();
    verificar(*doc);
    ASSERT_EQ(doc->pageCount(), 3);
    const Page& p1 = doc->pages[0];

    // headings over each column, frames 7.1 high
    const struct {
        const char* titulo;
        double x0, x1;
    } cab[] = {{"Lote", 0, 6.9},       {"Seq.", 6.6, 14.8}, {"Banda", 14.55, 23.3},        {"Habilitação", 23.0, 38.9},
               {"SISBOV", 38.6, 58.5}, {"pH", 58.2, 66.7},  {"Conforme Para", 66.4, 122.2}};
    for (const auto& c : cab) {
        auto t = texts(p1, QString::fromUtf8(c.titulo));
        ASSERT_EQ(t.size(), 2u) << c.titulo;
        for (int col = 0; col < 2; ++col) {
            EXPECT_EQ(t[static_cast<size_t>(col)]->font.key(), QStringLiteral("Arial 7 b"));
            EXPECT_NEAR(t[static_cast<size_t>(col)]->rect.center().x(), kMargem + col * 142.75 + (c.x0 + c.x1) / 2,
                        kTol)
                << c.titulo;
            EXPECT_NEAR(t[static_cast<size_t>(col)]->rect.top(), kCorpo + kCabCamara + 3.7, kTol);
        }
        EXPECT_EQ(retangulos(p1,
                             [&](const QRectF& r) {
                                 return perto(r.left(), kMargem + c.x0) && perto(r.top(), kCorpo + kCabCamara) &&
                                        perto(r.height(), 7.1) && perto(r.width(), c.x1 - c.x0);
                             })
                      .size(),
                  1u)
            << c.titulo;
    }
    noLugar(texts(p1, "Motivo Descla-").front(), 122.4, kCorpo + kCabCamara + 1.1, "Arial 7");
    noLugar(texts(p1, QStringLiteral("ssificação")).front(), 122.4, kCorpo + kCabCamara + 3.7, "Arial 7");

    // first row: values, formats, alignment
    const double y1 = topoItens();
    // a pH too wide for its cell is drawn smaller, still ending at the cell's right inset
    const Primitive* ph = so(p1, QStringLiteral("1.234,50"));
    ASSERT_NE(ph, nullptr);
    EXPECT_NEAR(ph->rect.right(), kMargem + 66.3, kTol);
    EXPECT_LT(ph->font.size, 7);
    EXPECT_GE(ph->font.size, 5);
    EXPECT_LE(Dia::medidor().textWidth(ph->font, ph->text), ph->rect.width());
    ateX(p1, QStringLiteral("12"), 6.5, y1 + 0.2, "Arial 7");
    const Primitive* sisbov = so(p1, QStringLiteral("S1A"));
    ASSERT_NE(sisbov, nullptr);
    EXPECT_EQ(sisbov->align, report::HAlign::Center);
    EXPECT_NEAR(sisbov->rect.center().x(), kMargem + (38.6 + 58.5) / 2, kTol);
    const Primitive* status = nullptr;
    for (const Primitive* p : texts(p1, QStringLiteral("UE")))
        if (p->font.size == 6)
            status = p;
    ASSERT_NE(status, nullptr);
    EXPECT_NEAR(status->rect.top(), y1 + 0.4, kTol);
    EXPECT_NEAR(status->rect.center().x(), kMargem + (66.4 + 122.2) / 2, kTol);
    const Primitive* anom = so(p1, QStringLiteral("12, 15"));
    ASSERT_NE(anom, nullptr);
    EXPECT_EQ(anom->font.key(), QStringLiteral("Arial 6"));
    EXPECT_NEAR(anom->rect.center().x(), kMargem + (122.0 + 141.6) / 2, kTol);

    // second row: negative pH, wrapped status making the row taller
    ateX(p1, QStringLiteral("-0,50"), 66.3, y1 + kLinha + 0.2);
    std::vector<const Primitive*> partes;
    for (const Primitive& p : p1.primitives)
        if (p.kind == PrimitiveKind::Text && p.font.size == 6 && longo.contains(p.text) && p.text.size() > 10)
            partes.push_back(&p);
    ASSERT_EQ(partes.size(), 2u);
    const double lh6 = Dia::medidor().lineHeight(report::Font{QStringLiteral("Arial"), 6});
    EXPECT_NEAR(partes[1]->rect.top() - partes[0]->rect.top(), lh6, kTol);
    // the wrapped text keeps the one-line cell's inner margins (0.4 above and below), the cell
    // its 0.5 mm gap to the next row; every frame of the row grows alike
    EXPECT_NEAR(partes[0]->rect.top(), y1 + kLinha + 0.4, kTol);
    const double fimCelula = y1 + kLinha + 0.4 + 2 * lh6 + 0.4;
    auto cell =
        retangulos(p1, [&](const QRectF& r) { return perto(r.left(), kMargem + 66.4) && perto(r.top(), y1 + kLinha); });
    ASSERT_EQ(cell.size(), 1u);
    EXPECT_NEAR(cell[0]->rect.bottom(), fimCelula, kTol);
    EXPECT_LE(partes[1]->rect.top() + lh6, cell[0]->rect.bottom() - 0.35);
    auto lote =
        retangulos(p1, [&](const QRectF& r) { return perto(r.left(), kMargem) && perto(r.top(), y1 + kLinha); });
    ASSERT_EQ(lote.size(), 1u);
    EXPECT_NEAR(lote[0]->rect.bottom(), fimCelula, kTol);
    const Primitive* terceira = so(p1, QStringLiteral("S2A"));
    ASSERT_NE(terceira, nullptr);
    EXPECT_NEAR(terceira->rect.top(), fimCelula + 0.5 + 0.2, kTol);
    auto proxima =
        retangulos(p1, [&](const QRectF& r) { return perto(r.left(), kMargem + 66.4) && r.top() > y1 + kLinha + 0.1; });
    ASSERT_FALSE(proxima.empty());
    EXPECT_NEAR(proxima.front()->rect.top() - cell[0]->rect.bottom(), 0.5, kTol);

    // as many rows as fit the column (the second is taller), then column 2 from the top
    const double crescimento = fimCelula + 0.5 - (y1 + 2 * kLinha);
    const int porColuna = static_cast<int>((kFimCorpo - y1 - crescimento) / kLinha + 1e-9);
    EXPECT_EQ(texts(p1, QStringLiteral("A")).size() + texts(p1, QStringLiteral("B")).size(),
              static_cast<size_t>(porColuna + 26));
    // row r (0-based) of the day, sequence 2 + (r - 2) / 2
    auto sisbovDe = [](int r) { return QStringLiteral("S%1%2").arg(2 + (r - 2) / 2).arg(r % 2 ? "B" : "A"); };
    const Primitive* ultima1 = so(p1, sisbovDe(porColuna - 1));
    const Primitive* primeira2 = so(p1, sisbovDe(porColuna));
    ASSERT_TRUE(ultima1 && primeira2);
    EXPECT_LE(ultima1->rect.top() + kLinha, kFimCorpo + kTol);
    EXPECT_NEAR(primeira2->rect.top(), y1 + 0.2, kTol);
    EXPECT_NEAR(primeira2->rect.center().x() - sisbov->rect.center().x(), 142.75, kTol);

    // page 2: page header, chamber header, headings again; rows go on where they stopped
    const Page& p2 = doc->pages[1];
    const int naPagina1 = porColuna + 26;
    EXPECT_EQ(pageOf(*doc, sisbovDe(naPagina1 - 1)), 1);
    EXPECT_EQ(pageOf(*doc, sisbovDe(naPagina1)), 2);
    noLugar(p2, sisbovDe(naPagina1), 39.0, y1 + 0.2);
    noLugar(p2, QStringLiteral("1 - CÂMARA 01"), 17.5, kCorpo + 0.9);
    EXPECT_EQ(texts(p2, QStringLiteral("Lote")).size(), 1u); // 10 rows or so left: one column
    EXPECT_EQ(pageOf(*doc, QStringLiteral("S31B")), 2);
    EXPECT_EQ(pageOf(*doc, QStringLiteral("Total de Meias Carcaças")), 2);
}

// Two openings of one chamber make one group: one header with the first opening's values and
// lots, two items tables one under the other, one totals block with the last opening's figures;
// the next chamber starts a new page.
TEST(Layout, TwoOpeningsOfOneChamberInOneGroup)
{
    Dia d;
    d.abertura({101, 11, QStringLiteral("1 - CÂMARA 01"), 5});
    d.abertura({102, 11, QStringLiteral("1 - CÂMARA 01"), 5});
    d.abertura({201, 12, QStringLiteral("2 - CÂMARA 02"), 2});
    d.itens(101, 11, 6, 1);
    d.itens(102, 11, 4, 50);
    d.itens(201, 12, 4, 80);
    d.lotes = {{101, {31}}, {102, {32}}, {201, {33}}};
    d.totais = {{101, {{QStringLiteral("Conforme A"), 6}}},
                {102, {{QStringLiteral("Conforme B"), 4}}},
                {201, {{QStringLiteral("Conforme C"), 4}}}};
    d.legendas = {{102, {{QStringLiteral("UE"), QStringLiteral("5,40 a 5,80"), QStringLiteral("pH Aceito")}}},
                  {201, {{QStringLiteral("CHINA"), QStringLiteral("5,50 a 6,20"), QStringLiteral("pH Aceito")}}}};
    auto doc = d.produzir();
    verificar(*doc);
    ASSERT_EQ(doc->pageCount(), 3);
    EXPECT_EQ(countText(*doc, "1 - CÂMARA 01"), 1);
    EXPECT_EQ(countText(*doc, "12/12/2025 18:06:41"), 1); // first opening's closing time
    EXPECT_EQ(countText(*doc, "12/12/2025 18:06:42"), 0);
    EXPECT_EQ(pageOf(*doc, "31"), 1);
    EXPECT_EQ(countText(*doc, "32"), 0);
    EXPECT_EQ(texts(doc->pages[0], "Lote").size(), 2u);
    // the second table right under the first (three rows)
    EXPECT_NEAR(em(*doc, "S50A")->rect.top(), topoItens() + 6 * kLinha + kCabItens + 0.2, kTol);
    EXPECT_EQ(countText(*doc, "Conforme A"), 0);
    EXPECT_EQ(pageOf(*doc, "Conforme B"), 1);
    EXPECT_GT(em(*doc, "Conforme B")->rect.top(), em(*doc, "S51B")->rect.top());
    EXPECT_EQ(pageOf(*doc, "2 - CÂMARA 02"), 2);
    EXPECT_EQ(pageOf(*doc, "S80A"), 2);
    EXPECT_EQ(pageOf(*doc, "Conforme C"), 2);
    EXPECT_EQ(pageOf(*doc, "CHINA"), 2);
}

// The chamber totals (title, status rows, sum) and the chamber legend right after the items
// table, or all together on the next page under the chamber header when they do not fit.
TEST(Layout, ChamberTotalsAndLegendKeptTogether)
{
    struct Caso {
        int itens;
        int pagina;
    };
    for (Caso c : {Caso{10, 1}, Caso{17, 2}, Caso{30, 2}}) {
        SCOPED_TRACE(c.itens);
        Dia d;
        umaCamara(d, c.itens);
        d.totais[101] = {{QStringLiteral("UE, CHINA"), c.itens - 3.0}, {QStringLiteral("Não conforme"), 3}};
        d.legendas[101] = {
            {QStringLiteral("UE"), QStringLiteral("5,40 a 5,80"), QStringLiteral("pH Aceito Maturacao")},
            {QStringLiteral("CHINA"), QStringLiteral("5,50 a 6,20"), QStringLiteral("pH Aceito Maturacao")}};
        auto doc = d.produzir();
        verificar(*doc);
        ASSERT_EQ(doc->pageCount(), c.pagina + 1);
        const Page& pg = doc->pages[static_cast<size_t>(c.pagina - 1)];
        // where the totals start: below the table, or below the repeated chamber header
        const double inicio = c.pagina == 1 ? topoItens() + c.itens * kLinha : kCorpo + kCabCamara;
        if (c.pagina == 2) {
            EXPECT_EQ(texts(pg, QStringLiteral("1 - CÂMARA 01")).size(), 1u);
            EXPECT_TRUE(texts(pg, QStringLiteral("Lote")).empty());
        }
        noLugar(pg, QStringLiteral("Total de Meias Carcaças"), 1.9, inicio + 8.2, "Arial 9 b");
        auto caixa =
            retangulos(pg, [&](const QRectF& r) { return perto(r.top(), inicio + 6.9) && perto(r.width(), 159.5); });
        ASSERT_EQ(caixa.size(), 1u);
        EXPECT_EQ(caixa[0]->fill, QColor(192, 192, 192));
        noLugar(pg, QStringLiteral("Status"), 1.9, inicio + 14.1, "Arial 8");
        ateX(pg, QStringLiteral("Quantidade"), 154.5, inicio + 14.3, "Arial 7");
        noLugar(pg, QStringLiteral("UE, CHINA"), 1.9, inicio + 18.3 + 0.3, "Arial 7");
        ateX(pg, QString::number(c.itens - 3), 154.0, inicio + 18.3 + 0.3, "Arial 7");
        noLugar(pg, QStringLiteral("Não conforme"), 1.9, inicio + 18.3 + 3.4 + 0.3);
        const double fim = inicio + 18.3 + 2 * 3.4;
        ateX(pg, QString::number(c.itens), 154.0, fim + 0.8, "Arial 7"); // the sum
        const double legenda = fim + 9.3;
        noLugar(pg, QStringLiteral("Legenda"), 1.3, legenda + 4.05, "Arial 9 b");
        noLugar(pg, QStringLiteral("Descrição"), 1.3, legenda + 9.1, "Arial 8");
        ateX(pg, QStringLiteral("pH Aceito Maturacao"), 102.1, legenda + 9.1, "Arial 8");
        noLugar(pg, QStringLiteral("UE"), 1.3, legenda + 13.2 + 0.4, "Arial 7");
        ateX(pg, QStringLiteral("5,50 a 6,20"), 102.1, legenda + 13.2 + 3.7 + 0.4, "Arial 7");
    }
}

// The summary on a page of its own: grand totals with their overall total, the general legend,
// and the reasons table 0.8 mm below them with its sum, or no reasons table at all.
TEST(Layout, SummaryPageWithOrWithoutReasons)
{
    for (bool comMotivos : {true, false}) {
        SCOPED_TRACE(comMotivos);
        Dia d;
        umaCamara(d, 10);
        d.dados.CDS_TotalGeral.emptyDataSet();
        d.totalGeral({{QStringLiteral("UE, CHINA"), 7}, {QStringLiteral("Não Conforme"), 3}});
        d.legendaGeral(QStringLiteral("CHINA sem Maturação"), QStringLiteral("5,50 a 6,20"));
        if (comMotivos) {
            d.motivo(12, QStringLiteral("HEMATOMA"), 2);
            d.motivo(15, QStringLiteral("PH ALTO"), 3);
        }
        d.layout->ppSubReport5->visible = comMotivos;
        auto doc = d.produzir();
        verificar(*doc);
        ASSERT_EQ(doc->pageCount(), 2);
        const Page& pg = doc->pages[1];
        EXPECT_TRUE(texts(pg, QStringLiteral("1 - CÂMARA 01")).empty());
        EXPECT_TRUE(texts(pg, QStringLiteral("Lote")).empty());
        const Primitive* titulo = so(pg, QStringLiteral("Total Geral"));
        ASSERT_NE(titulo, nullptr);
        EXPECT_NEAR(titulo->rect.center().x(), kMargem + 117.9, kTol);
        EXPECT_NEAR(titulo->rect.top(), kCorpo + 0.85, kTol);
        auto barra =
            retangulos(pg, [](const QRectF& r) { return perto(r.top(), kCorpo + 0.3) && perto(r.width(), 284.0); });
        ASSERT_EQ(barra.size(), 1u);
        noLugar(pg, QStringLiteral("Total de Meias Carcaças"), 1.9, kCorpo + 9.2, "Arial 9 b");
        noLugar(pg, QStringLiteral("UE, CHINA"), 1.9, kCorpo + 19.3 + 0.6, "Arial 7");
        ateX(pg, QStringLiteral("7"), 154.5, kCorpo + 19.3 + 0.6, "Arial 7");
        ateX(pg, QStringLiteral("10"), 154.5, kCorpo + 19.3 + 8.0 + 0.8, "Arial 7"); // QTDE_TOTAL
        const double legenda = kCorpo + 19.3 + 8.0 + 7.1;
        noLugar(pg, QStringLiteral("Descrição ph Aceito"), 1.3, legenda + 5.0, "Arial 8");
        ateX(pg, QStringLiteral("PH"), 108.2, legenda + 4.5, "Arial 8");
        // CDS_LegendaGeral in the order the run leaves it
        noLugar(pg, QStringLiteral("UE com Maturação"), 1.3, legenda + 9.3 + 0.7, "Arial 7");
        noLugar(pg, QStringLiteral("CHINA sem Maturação"), 1.3, legenda + 9.3 + 4.2 + 0.7, "Arial 7");
        ateX(pg, QStringLiteral("5,50 a 6,20"), 108.3, legenda + 9.3 + 4.2 + 0.7);
        const double motivos = legenda + 9.3 + 2 * 4.2 + 0.8;
        EXPECT_EQ(texts(pg, QStringLiteral("Motivo Desclassificações")).size(), comMotivos ? 1u : 0u);
        if (!comMotivos)
            continue;
        noLugar(pg, QStringLiteral("Motivo Desclassificações"), 0.5, motivos + 1.9, "Arial 9 b");
        ateX(pg, QStringLiteral("Código"), 12.4, motivos + 9.2, "Arial 8");
        ASSERT_EQ(texts(pg, QStringLiteral("Quantidade")).size(), 2u);
        ateX(texts(pg, QStringLiteral("Quantidade")).back(), 164.6, motivos + 9.2, "Arial 8");
        auto cinza =
            retangulos(pg, [&](const QRectF& r) { return perto(r.top(), motivos + 7.1) && perto(r.width(), 166.2); });
        ASSERT_EQ(cinza.size(), 1u);
        EXPECT_EQ(cinza[0]->fill, QColor(238, 238, 238));
        ateX(pg, QStringLiteral("12"), 12.4, motivos + 14.6 + 0.8, "Arial 8");
        noLugar(pg, QStringLiteral("PH ALTO"), 16.7, motivos + 14.6 + 4.8 + 0.8, "Arial 8");
        noLugar(pg, QStringLiteral("Total"), 5.8, motivos + 14.6 + 2 * 4.8 + 0.8, "Arial 8 b");
        ateX(pg, QStringLiteral("5"), 163.0, motivos + 14.6 + 2 * 4.8 + 0.8, "Arial 8"); // 2 + 3
    }
}

// A general legend and a reasons table longer than the room left: each page their rows go on to
// starts with their title and heading row again; no rows start a page without them. Checked on
// the page model and in the PDF's text.
TEST(Layout, LegendAndReasonsBreakingKeepTheirHeading)
{
    Dia d;
    umaCamara(d, 4);
    for (int k = 1; k <= 40; ++k)
        d.legendaGeral(QStringLiteral("DESTINO %1 sem Maturação").arg(k, 2, 10, QLatin1Char('0')),
                       QStringLiteral("5,40 a 5,80"));
    for (int k = 1; k <= 40; ++k)
        d.motivo(100 + k, QStringLiteral("MOTIVO %1").arg(100 + k), 1);
    auto doc = d.produzir();
    verificar(*doc);
    ASSERT_GE(doc->pageCount(), 4);
    const int resumo = pageOf(*doc, QStringLiteral("Total Geral"));
    ASSERT_EQ(resumo, 2);

    // the first primitive of rows matching `linha` on a page, and the title above it
    auto primeira = [](const Page& pg, const QString& prefixo) -> const Primitive* {
        const Primitive* melhor = nullptr;
        for (const Primitive& p : pg.primitives)
            if (p.kind == PrimitiveKind::Text && p.text.startsWith(prefixo) &&
                (!melhor || p.rect.top() < melhor->rect.top()))
                melhor = &p;
        return melhor;
    };
    int paginasLegenda = 0, paginasMotivos = 0;
    for (const Page& pg : doc->pages) {
        if (pg.number < resumo)
            continue;
        SCOPED_TRACE(testing::Message() << "page " << pg.number);
        if (const Primitive* l = primeira(pg, QStringLiteral("DESTINO "))) {
            ++paginasLegenda;
            const Primitive* titulo = so(pg, QStringLiteral("Legenda"));
            const Primitive* cab = so(pg, QStringLiteral("Descrição ph Aceito"));
            ASSERT_TRUE(titulo && cab);
            EXPECT_LT(cab->rect.top(), l->rect.top());
            if (pg.number > resumo) {
                // at the top of the body: title band 9.3 mm, then the row (text 0.7 mm into it)
                EXPECT_NEAR(titulo->rect.top(), kCorpo + 0.35, kTol);
                EXPECT_NEAR(l->rect.top() - (titulo->rect.top() - 0.35), 9.3 + 0.7, kTol);
            }
        }
        if (const Primitive* m = primeira(pg, QStringLiteral("MOTIVO "))) {
            ++paginasMotivos;
            const Primitive* titulo = so(pg, QStringLiteral("Motivo Desclassificações"));
            ASSERT_NE(titulo, nullptr);
            EXPECT_NEAR(m->rect.top() - (titulo->rect.top() - 1.9), 14.6 + 0.8, kTol);
            if (pg.number > resumo && !primeira(pg, QStringLiteral("DESTINO "))) {
                EXPECT_NEAR(titulo->rect.top(), kCorpo + 1.9, kTol);
            }
            EXPECT_EQ(texts(pg, QStringLiteral("Código")).size(), 1u);
        }
    }
    EXPECT_GE(paginasLegenda, 2);
    EXPECT_GE(paginasMotivos, 2);
    for (int k = 1; k <= 40; ++k) {
        EXPECT_EQ(countText(*doc, QStringLiteral("DESTINO %1 sem Maturação").arg(k, 2, 10, QLatin1Char('0'))), 1) << k;
        EXPECT_EQ(countText(*doc, QStringLiteral("MOTIVO %1").arg(100 + k)), 1) << k;
    }

    // the PDF's text: on every page with legend or reasons rows, the heading comes first
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("R10.pdf"));
    report::writePdf(*doc, pdf);
    for (int p = resumo; p <= doc->pageCount(); ++p) {
        const QString texto = rodar(QStringLiteral("pdftotext"),
                                    {QStringLiteral("-f"), QString::number(p), QStringLiteral("-l"), QString::number(p),
                                     QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        const auto linha = texto.indexOf(QStringLiteral("DESTINO "));
        if (linha >= 0) {
            const auto cab = texto.indexOf(QStringLiteral("Descrição ph Aceito"));
            EXPECT_TRUE(cab >= 0 && cab < linha) << "page " << p << "\n" << qPrintable(texto);
        }
        const auto motivo = texto.indexOf(QStringLiteral("MOTIVO "));
        if (motivo >= 0) {
            const auto cab = texto.indexOf(QStringLiteral("Motivo Desclassificações"));
            EXPECT_TRUE(cab >= 0 && cab < motivo) << "page " << p << "\n" << qPrintable(texto);
        }
    }
}

// An items table that does not fit the space left on the page but fits a fresh one starts on
// the next page, under the chamber header; one longer than a page starts where it is.
TEST(Layout, ItemsTableKeptTogetherWhenItFitsAPage)
{
    struct Caso {
        int itens;
        int pagina;
    };
    for (Caso c : {Caso{30, 2}, Caso{60, 1}}) {
        SCOPED_TRACE(c.itens);
        Dia d;
        d.abertura({101, 11, QStringLiteral("1 - CÂMARA 01"), 10});
        d.abertura({102, 11, QStringLiteral("1 - CÂMARA 01"), 10});
        d.itens(101, 11, 20, 1); // one column of 20 rows: room for the heading and 4 rows left
        d.itens(102, 11, c.itens, 100);
        auto doc = d.produzir();
        verificar(*doc);
        EXPECT_EQ(pageOf(*doc, "S100A"), c.pagina);
        const Page& pg = doc->pages[static_cast<size_t>(c.pagina - 1)];
        const double y = c.pagina == 1 ? topoItens() + 20 * kLinha + kCabItens : topoItens();
        noLugar(pg, QStringLiteral("S100A"), 39.0, y + 0.2);
        if (c.pagina == 2) {
            EXPECT_EQ(texts(pg, QStringLiteral("1 - CÂMARA 01")).size(), 1u);
        }
    }
}

// At most 30 chamber openings on a page, even when their tables are empty.
TEST(Layout, AtMostThirtyChamberOpeningsOnAPage)
{
    Dia d;
    for (int k = 1; k <= 31; ++k)
        d.abertura({100.0 + k, 11, QStringLiteral("1 - CÂMARA 01"), 1});
    d.itens(101, 11, 2, 1);
    d.itens(131, 11, 2, 50);
    auto doc = d.produzir();
    verificar(*doc);
    EXPECT_EQ(pageOf(*doc, "S1A"), 1);
    EXPECT_EQ(pageOf(*doc, "S50A"), 2);
    EXPECT_EQ(texts(doc->pages[1], QStringLiteral("1 - CÂMARA 01")).size(), 1u);
}

namespace {

void elementos(const std::vector<std::unique_ptr<report::Element>>& lista, std::vector<report::Element*>& out)
{
    for (const auto& e : lista) {
        out.push_back(e.get());
        if (e->kind() == report::ElementKind::Region)
            elementos(static_cast<report::Region&>(*e).elements, out);
    }
}

// Every band of a report and of its sub-reports, with the elements of each.
void bandas(report::Report& r, std::vector<report::Band*>& out)
{
    const size_t inicio = out.size();
    for (auto k : {report::BandKind::Title, report::BandKind::PageHeader, report::BandKind::ColumnHeader,
                   report::BandKind::Detail, report::BandKind::ColumnFooter, report::BandKind::Summary,
                   report::BandKind::PageFooter})
        if (report::Band* b = r.findBand(k))
            out.push_back(b);
    for (const auto& g : r.groups()) {
        out.push_back(&g->header);
        out.push_back(&g->footer);
    }
    const size_t fim = out.size();
    for (size_t i = inicio; i < fim; ++i) {
        std::vector<report::Element*> es;
        elementos(out[i]->elements, es);
        for (report::Element* e : es)
            if (e->kind() == report::ElementKind::SubReport)
                bandas(static_cast<report::SubReport&>(*e).report(), out);
    }
}

} // namespace

// What the window relies on: page set-up, pipelines over its data sets, every exposed element
// and band under its own name, the data texts reading fields the pipelines store, and no event
// bound by the layout (the handlers are the window's).
TEST(Layout, DefinitionAsTheWindowUsesIt)
{
    Dia d;
    TRMapaRegistroPHV6Layout l(d.dados);
    const report::PageSetup& pg = l.ppRelatorio.page;
    EXPECT_EQ(pg.orientation, report::Orientation::Landscape);
    EXPECT_NEAR(pg.pageWidth(), 297, 0.01);
    EXPECT_NEAR(pg.printableWidth(), 284.3, 0.01);
    EXPECT_EQ(pg.printJobName, QStringLiteral("Report"));
    EXPECT_EQ(l.ppRelatorio.passes, 1);

    const std::pair<report::Pipeline*, db::DataSet*> pipes[] = {
        {&l.ppBDEPipeline1, &d.dados.cds_Relatorio},  {&l.ppBDEPipeline2, &d.dados.cds_RelatorioItem},
        {&l.ppBDEPipeline3, &d.dados.CDS_Total},      {&l.ppBDEPipeline4, &d.dados.CDS_Legenda},
        {&l.ppBDEPipeline5, &d.dados.cds_lotes},      {&l.ppBDEPipeline6, &d.dados.cdsLegendaAnomalias},
        {&l.ppBDEPipeline7, &d.dados.CDS_TotalGeral}, {&l.ppBDEPipeline8, &d.dados.CDS_LegendaGeral}};
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(pipes[n - 1].first->dataSet(), pipes[n - 1].second) << n;
        EXPECT_EQ(pipes[n - 1].first->name(), QStringLiteral("ppBDEPipeline%1").arg(n));
    }
    EXPECT_EQ(l.ppRelatorio.pipeline, &l.ppBDEPipeline1);
    EXPECT_EQ(l.ppSubReport2->report().pipeline, &l.ppBDEPipeline5);
    EXPECT_EQ(l.ppSubReport3->report().pipeline, &l.ppBDEPipeline2);
    EXPECT_EQ(l.ppSubReport1->report().pipeline, &l.ppBDEPipeline3);
    EXPECT_EQ(l.ppSubReport4->report().pipeline, &l.ppBDEPipeline4);
    EXPECT_EQ(l.ppSubReport6->report().pipeline, &l.ppBDEPipeline7);
    EXPECT_EQ(l.ppSubReport7->report().pipeline, &l.ppBDEPipeline8);
    EXPECT_EQ(l.ppSubReport5->report().pipeline, &l.ppBDEPipeline6);

    const std::pair<report::Element*, const char*> nomes[] = {{l.ppImage1, "ppImage1"},
                                                              {l.ppLblProcedencia, "ppLblProcedencia"},
                                                              {l.ppLblLote, "ppLblLote"},
                                                              {l.ppLblCamara, "ppLblCamara"},
                                                              {l.ppLabel23, "ppLabel23"},
                                                              {l.ppDBText19, "ppDBText19"},
                                                              {l.ppLabel24, "ppLabel24"},
                                                              {l.ppDBText20, "ppDBText20"},
                                                              {l.ppLabel11, "ppLabel11"},
                                                              {l.ppDBText33, "ppDBText33"},
                                                              {l.ppSubReport2, "ppSubReport2"},
                                                              {l.ppSubReport3, "ppSubReport3"},
                                                              {l.ppRegionConformePara, "ppRegionConformePara"},
                                                              {l.ppShape18, "ppShape18"},
                                                              {l.ppDBText24, "ppDBText24"},
                                                              {l.ppSubReport1, "ppSubReport1"},
                                                              {l.ppSubReport4, "ppSubReport4"},
                                                              {l.ppDBText13, "ppDBText13"},
                                                              {l.ppSubReport6, "ppSubReport6"},
                                                              {l.ppSubReport7, "ppSubReport7"},
                                                              {l.pplblDescrPH, "pplblDescrPH"},
                                                              {l.ppSubReport5, "ppSubReport5"},
                                                              {l.ppRegion1, "ppRegion1"},
                                                              {l.ppTxtAssinatura, "ppTxtAssinatura"},
                                                              {l.ppLabel7, "ppLabel7"},
                                                              {l.ppSystemVariable1, "ppSystemVariable1"}};
    for (auto [e, nome] : nomes) {
        ASSERT_NE(e, nullptr) << nome;
        EXPECT_EQ(e->name, QString::fromLatin1(nome));
        EXPECT_EQ(l.ppRelatorio.find(QString::fromLatin1(nome)), e) << nome;
    }
    const std::pair<report::Band*, const char*> nomesBandas[] = {{l.ppHeaderBand1, "ppHeaderBand1"},
                                                                 {l.ppGroupHeaderBand1, "ppGroupHeaderBand1"},
                                                                 {l.ppDetailBand1, "ppDetailBand1"},
                                                                 {l.ppColumnHeaderBand2, "ppColumnHeaderBand2"},
                                                                 {l.ppDetailBand5, "ppDetailBand5"},
                                                                 {l.ppSummaryBand5, "ppSummaryBand5"},
                                                                 {l.ppGroupFooterBand1, "ppGroupFooterBand1"},
                                                                 {l.ppSummaryBand2, "ppSummaryBand2"},
                                                                 {l.ppSummaryBand1, "ppSummaryBand1"},
                                                                 {l.ppSummaryBand4, "ppSummaryBand4"},
                                                                 {l.ppTitleBand5, "ppTitleBand5"},
                                                                 {l.ppFooterBand1, "ppFooterBand1"}};
    std::vector<report::Band*> todas;
    bandas(l.ppRelatorio, todas);
    for (auto [b, nome] : nomesBandas) {
        ASSERT_NE(b, nullptr) << nome;
        EXPECT_EQ(b->name, QString::fromLatin1(nome));
        EXPECT_NE(std::find(todas.begin(), todas.end(), b), todas.end()) << nome;
    }
    EXPECT_EQ(l.ppGroup1->fieldName, QStringLiteral("ID_CAMARA"));
    EXPECT_TRUE(l.ppGroup1->newPage);
    EXPECT_TRUE(l.ppSummaryBand1->newPage);
    EXPECT_EQ(l.LinhasColeta(), (std::array<report::Element*, 6>{l.ppLabel23, l.ppDBText19, l.ppLabel24, l.ppDBText20,
                                                                 l.ppLabel11, l.ppDBText33}));

    EXPECT_FALSE(l.ppRelatorio.beforePrint);
    EXPECT_FALSE(l.ppRelatorio.endFirstPass);
    EXPECT_FALSE(l.ppRelatorio.afterPrint);
    int textosCalculados = 0, molduras = 0;
    for (report::Band* b : todas) {
        EXPECT_FALSE(b->beforePrint) << qPrintable(b->name);
        // the page header's names the document
        EXPECT_EQ(static_cast<bool>(b->afterPrint), b == l.ppHeaderBand1) << qPrintable(b->name);
        std::vector<report::Element*> es;
        elementos(b->elements, es);
        for (report::Element* e : es) {
            molduras += e->onPrint ? 1 : 0; // the chamber header's frame only
            if (e->kind() == report::ElementKind::Label && static_cast<report::Label*>(e)->onGetText)
                ++textosCalculados; // the two sums
            if (e->kind() != report::ElementKind::DBText)
                continue;
            auto* t = static_cast<report::DBText*>(e);
            ASSERT_NE(t->pipeline, nullptr);
            const QString nome = t->pipeline->name();
            const QStringList campos = ph_register::RMapaRegistroPHV6DataSets::camposPipeline(nome.right(1).toInt());
            if (!campos.isEmpty()) {
                EXPECT_TRUE(campos.contains(t->fieldName, Qt::CaseInsensitive))
                    << qPrintable(nome + " " + t->fieldName);
            }
        }
    }
    EXPECT_EQ(molduras, 1);
    EXPECT_EQ(textosCalculados, 2);
}

// Values wider than their cells. Numbers that must print whole (identification, lots) are drawn
// smaller, keeping their alignment, and stay inside their cells; one still too wide at 5 pt,
// and texts that cannot be made whole (lot filter, status, legend description), end in "…"
// inside their boxes. Values that fit keep their designed size. Checked on the page model and
// on the PDF's word boxes.
TEST(Layout, ValuesTooWideForTheirCellsShrinkOrEndInEllipsis)
{
    const QString ell = QStringLiteral("\u2026");
    const QString sisbov15 = QStringLiteral("105350025905011");
    const QString sisbov20 = QStringLiteral("10535002590501198765");
    const QString statusLongo =
        QStringLiteral("UE, CHINA, RUSSIA, HILTON, COTA 481, CHILE, ARABIA SAUDITA, EGITO, ISRAEL, IRA, "
                       "JAPAO, COREIA DO SUL, MEXICO, CANADA, ESTADOS UNIDOS, FILIPINAS, VIETNA, TAILANDIA");
    const QString legendaLonga =
        QStringLiteral("HABILITACAO PARA PAISES DA UNIAO EUROPEIA E LISTA GERAL DE OUTROS MERCADOS");
    Dia d;
    d.abertura({101, 11, QStringLiteral("1 - CÂMARA 01"), 2});
    d.item(101, 11, {14, 1, "A", sisbov15, 5.8});
    d.item(101, 11, {1234, 1, "B", sisbov20, 5.9});
    d.item(101, 11, {15, 2, "A", QStringLiteral("S2A"), 6.0});
    d.lotes[101] = {14, 15, 16, 17, 1234};
    d.totais[101] = {{statusLongo, 3}};
    d.legendas[101] = {{legendaLonga, QStringLiteral("5,40 a 5,80"), QStringLiteral("pH Aceito")}};
    d.totalGeral({{statusLongo, 3}});
    d.legendaGeral(legendaLonga + QStringLiteral(" sem Maturação"), QStringLiteral("5,40 a 5,80"));
    QStringList noventa;
    for (int l = 1001; l <= 1090; ++l)
        noventa << QString::number(l);
    d.layout->ppLblLote->caption = noventa.join(QStringLiteral(", "));
    auto doc = d.produzir();
    verificar(*doc);
    ASSERT_EQ(doc->pageCount(), 2);
    const Page& p1 = doc->pages[0];
    auto& medidor = Dia::medidor();
    auto cabe = [&](const Primitive* p) {
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(p->clip) << qPrintable(p->text);
        EXPECT_LE(medidor.textWidth(p->font, p->text), p->rect.width() + 1e-6) << qPrintable(p->text);
    };
    const double y1 = topoItens();

    // identification: 15 digits smaller but whole, centred in the cell as designed
    const Primitive* s15 = so(p1, sisbov15);
    cabe(s15);
    EXPECT_LT(s15->font.size, 7);
    EXPECT_GE(s15->font.size, 6);
    EXPECT_NEAR(s15->rect.center().x(), kMargem + (38.6 + 58.5) / 2, kTol);
    EXPECT_NEAR(s15->rect.width(), 19.1, kTol);
    EXPECT_GT(s15->rect.top(), y1 + 0.2); // centred on the designed line
    EXPECT_LT(s15->rect.top(), y1 + 0.2 + 0.5);
    // 20 digits do not fit even at 5 pt: cut, and the cut is marked
    const Primitive* s20 = nullptr;
    for (const Primitive& p : p1.primitives)
        if (p.kind == PrimitiveKind::Text && p.text.startsWith(sisbov20.left(12)))
            s20 = &p;
    cabe(s20);
    EXPECT_EQ(s20->font.size, 5);
    EXPECT_TRUE(s20->text.endsWith(ell)) << qPrintable(s20->text);
    // a value that fits keeps its size
    EXPECT_EQ(so(p1, QStringLiteral("S2A"))->font.key(), QStringLiteral("Arial 7"));
    // the four-digit lot in the items table fits its cell as designed
    for (const Primitive* p : texts(p1, QStringLiteral("1234"))) {
        cabe(p);
    }

    // lots list: the four-digit lot shrinks in its column and keeps its right edge, apart from
    // the lot before it; the two-digit lots keep 7 pt
    const Primitive* l17 = perto(p1, QStringLiteral("17"), 231.5 + 20.57 + 5.59, kCorpo + 9.8 + 0.9, true);
    const Primitive* l1234 = perto(p1, QStringLiteral("1234"), 231.5 + 26.16 + 5.59, kCorpo + 9.8 + 0.9, true);
    ASSERT_TRUE(l17 && l1234);
    cabe(l1234);
    EXPECT_EQ(l17->font.key(), QStringLiteral("Arial 7"));
    EXPECT_LT(l1234->font.size, 7);
    EXPECT_NEAR(l1234->rect.right(), kMargem + 231.5 + 26.16 + 5.59, kTol);
    const double inicio1234 = l1234->rect.right() - medidor.textWidth(l1234->font, l1234->text);
    EXPECT_GE(inicio1234 - l17->rect.right(), 0.9);

    // texts that cannot be whole end in "…" inside their boxes
    auto comeca = [&](const Page& pg, const QString& inicio) -> const Primitive* {
        for (const Primitive& p : pg.primitives)
            if (p.kind == PrimitiveKind::Text && p.text.startsWith(inicio))
                return &p;
        ADD_FAILURE() << "page " << pg.number << ": " << qPrintable(inicio);
        return nullptr;
    };
    const Primitive* filtro = comeca(p1, QStringLiteral("1001, 1002"));
    cabe(filtro);
    EXPECT_TRUE(filtro->text.endsWith(ell)) << qPrintable(filtro->text);
    EXPECT_FALSE(filtro->text.contains(QStringLiteral(", ") + ell)); // no dangling separator blank
    const Primitive* status = comeca(p1, QStringLiteral("UE, CHINA, RUSSIA, HILTON"));
    cabe(status);
    EXPECT_TRUE(status->text.endsWith(ell));
    EXPECT_NEAR(status->rect.width(), 136.5, kTol);
    const Primitive* legenda = comeca(p1, QStringLiteral("HABILITACAO PARA"));
    cabe(legenda);
    EXPECT_TRUE(legenda->text.endsWith(ell));
    const Primitive* legendaGeral = comeca(doc->pages[1], QStringLiteral("HABILITACAO PARA"));
    cabe(legendaGeral);
    EXPECT_TRUE(legendaGeral->text.endsWith(ell));
    // the wrapped "Conforme Para" text is never cut
    for (const Primitive& p : p1.primitives)
        if (p.kind == PrimitiveKind::Text && p.font.size == 6) {
            EXPECT_FALSE(p.text.endsWith(ell)) << qPrintable(p.text);
        }

    // the same in the PDF: every word inside its cell or box
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("R10.pdf"));
    report::writePdf(*doc, pdf);
    const auto ps = palavras(pdf, 1);
    const double celula0 = kMargem + 38.6, celula1 = kMargem + 58.5;
    const auto ids = achar(ps, [&](const QString& t) { return t.startsWith(sisbov20.left(12)) || t == sisbov15; });
    ASSERT_EQ(ids.size(), 2u);
    for (const Palavra& p : ids) {
        EXPECT_GT(p.caixa.left(), celula0 + 0.2) << qPrintable(p.texto);
        EXPECT_LT(p.caixa.right(), celula1 - 0.2) << qPrintable(p.texto);
    }
    EXPECT_EQ(ids[0].texto, sisbov15);
    EXPECT_TRUE(ids[1].texto.endsWith(ell)) << qPrintable(ids[1].texto);
    // lots list: "17" and "1234" are two words with a gap between them
    const auto lotes =
        achar(ps, [](const QString& t) { return t == QStringLiteral("17") || t == QStringLiteral("1234"); });
    const Palavra* p17 = nullptr;
    const Palavra* p1234 = nullptr;
    for (const Palavra& p : lotes)
        if (p.caixa.left() > kMargem + 231.5) // the lots list, not the items table
            (p.texto == QStringLiteral("17") ? p17 : p1234) = &p;
    ASSERT_TRUE(p17 && p1234);
    EXPECT_GE(p1234->caixa.left() - p17->caixa.right(), 0.8);
    EXPECT_LE(p1234->caixa.right(), kMargem + 231.5 + 26.16 + 5.59 + 0.05);
    // the lot filter's last word is marked and ends inside the header frame
    const auto filtroPdf = achar(ps, [&](const QString& t) { return t.endsWith(ell); });
    ASSERT_FALSE(filtroPdf.empty());
    for (const Palavra& p : filtroPdf)
        EXPECT_LT(p.caixa.right(), kMargem + 284.3) << qPrintable(p.texto);
}

// The form as a PDF file, read back with poppler's tools: A4 landscape pages, the texts of every
// section, the fonts embedded.
TEST(Layout, PdfReadBackWithPoppler)
{
    Dia d;
    d.abertura({101, 11, QStringLiteral("1 - CÂMARA 01"), 35});
    d.abertura({201, 12, QStringLiteral("2 - CÂMARA 02"), 2});
    d.item(101, 11,
           {12, 1, "A", "S1A", 5.8, "UE, CHINA, HILTON, COTA 481, CHILE, ARABIA SAUDITA, EGITO, ISRAEL, JAPAO, COREIA",
            "12, 15"});
    d.itens(101, 11, 59, 2);
    d.itens(201, 12, 4, 80);
    d.lotes = {{101, {12, 907}}, {201, {907}}};
    d.totais = {{101, {{QStringLiteral("UE, CHINA, RUSSIA"), 70}}}, {201, {{QStringLiteral("UE, CHINA, RUSSIA"), 4}}}};
    d.legendas = {
        {101, {{QStringLiteral("UE"), QStringLiteral("5,40 a 5,80"), QStringLiteral("pH Aceito Maturacao")}}},
        {201, {{QStringLiteral("UE"), QStringLiteral("5,40 a 5,80"), QStringLiteral("pH Aceito Maturacao")}}}};
    d.totalGeral({{QStringLiteral("UE, CHINA, RUSSIA"), 74}});
    d.legendaGeral(QStringLiteral("UE com Maturação"), QStringLiteral("5,40 a 5,80"));
    d.motivo(12, QStringLiteral("HEMATOMA"), 1);
    d.motivo(15, QStringLiteral("PH ALTO"), 1);
    auto doc = d.produzir();
    verificar(*doc);
    ASSERT_EQ(doc->pageCount(), 4);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("Report.pdf"));
    report::writePdf(*doc, pdf);
    if (qEnvironmentVariableIsSet("R10_KEEP_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("R10_KEEP_PDF"));

    const QString info = rodar(QStringLiteral("pdfinfo"), {pdf});
    // the document is named after the form, line and date; the print job keeps its name
    EXPECT_EQ(doc->title, QStringLiteral("R10 - Registro de pH em Meias Carcaças - ABATE BOVINOS - 12/12/2025"));
    EXPECT_TRUE(info.contains(QRegularExpression(
        QStringLiteral("Title:\\s+R10 - Registro de pH em Meias Carcaças - ABATE BOVINOS - 12/12/2025\\n"))))
        << qPrintable(info);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+4\\b")))) << qPrintable(info);
    EXPECT_TRUE(info.contains(
        QRegularExpression(QStringLiteral("Page size:\\s+84[12](\\.\\d+)? x 595(\\.\\d+)? pts \\(A4\\)"))))
        << qPrintable(info);
    const QString fontes = rodar(QStringLiteral("pdffonts"), {pdf});
    EXPECT_TRUE(fontes.contains(QStringLiteral("Liberation"))) << qPrintable(fontes);
    EXPECT_FALSE(fontes.contains(QRegularExpression(QStringLiteral(" no +(yes|no) +(yes|no) +\\d"))))
        << "a font not embedded\n"
        << qPrintable(fontes);

    const std::vector<QStringList> esperado = {
        {"Registro de pH em Meias Carcaças", "Linha Produção:", "ABATE BOVINOS", "12/12/2025", "1 - CÂMARA 01",
         "MATURAÇÃO", "Identificação dos Lotes:", "Motivo Descla-", "Conforme Para", "5,80", "12, 15",
         "Inspetor de Qualidade", "Supervisor de Qualidade", "Emissão:", "15/12/2025", "Page 1 of 4"},
        {"1 - CÂMARA 01", "Total de Meias Carcaças", "Legenda", "pH Aceito Maturacao", "Page 2 of 4"},
        {"2 - CÂMARA 02", "S80A", "Page 3 of 4"},
        {"Total Geral", "Descrição ph Aceito", "UE com Maturação", "Motivo Desclassificações", "HEMATOMA",
         "Page 4 of 4"}};
    for (int p = 1; p <= 4; ++p) {
        const QString texto = rodar(QStringLiteral("pdftotext"),
                                    {QStringLiteral("-f"), QString::number(p), QStringLiteral("-l"), QString::number(p),
                                     QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        for (const QString& s : esperado[static_cast<size_t>(p - 1)])
            EXPECT_TRUE(texto.contains(s)) << "page " << p << ": " << qPrintable(s) << "\n" << qPrintable(texto);
    }
}

// A small day as the page model's text dump, against a reviewed file (R10_UPDATE_GOLDEN=1
// rewrites it): any change of place, size, font, colour or text shows as a diff. Produced in
// two passes, the same pages.
TEST(Layout, GoldenDumpOfASmallDay)
{
    Dia d;
    d.abertura({101, 11, QStringLiteral("1 - CÂMARA 01"), 3});
    d.item(101, 11, {12, 1, "A", "S1A", 5.8, "UE, CHINA", "12, 15"});
    d.item(101, 11, {12, 1, "B", "S1B", 6.25, "SEM HABILITACAO"});
    d.item(101, 11, {14, 2, "A", "S2A", 5.62});
    d.lotes[101] = {12, 14};
    d.totais[101] = {{QStringLiteral("UE, CHINA"), 2}, {QStringLiteral("SEM HABILITACAO"), 1}};
    d.legendas[101] = {{QStringLiteral("UE"), QStringLiteral("5,40 a 5,80"), QStringLiteral("pH Aceito Maturacao")}};
    d.totalGeral({{QStringLiteral("UE, CHINA"), 2}, {QStringLiteral("SEM HABILITACAO"), 1}});
    d.legendaGeral(QStringLiteral("UE com Maturação"), QStringLiteral("5,40 a 5,80"));
    d.motivo(12, QStringLiteral("HEMATOMA"), 1);
    d.motivo(15, QStringLiteral("PH ALTO"), 1);
    auto doc = d.produzir();
    verificar(*doc);
    const QString dump = report::dumpDocument(*doc);
    const QString path = qEnvironmentVariable("R10_SOURCE_DIR", R10_TEST_SOURCE_DIR) +
                         QStringLiteral("/tests/reports/ph_register/golden/r10_dia_pequeno.txt");
    if (qEnvironmentVariableIsSet("R10_UPDATE_GOLDEN")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
        out.write(dump.toUtf8());
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << qPrintable(path);
    EXPECT_EQ(dump.toStdString(), QString::fromUtf8(in.readAll()).toStdString());

    // a two-pass run (signatures on the last page only) paginates the same day alike
    d.layout->ppRelatorio.passes = 2;
    EXPECT_EQ(report::dumpDocument(*d.produzir()).toStdString(), dump.toStdString());
}
