// The printed form of the pH register: helpers that place labels and data fields, and the
// construction of each section of ppRelatorio on the report engine.
#include "RMapaRegistroPHV6Layout.h"

#include "platform/db/format_settings.h"
#include "platform/report/format.h"

#include <algorithm>
#include <string_view>
#include <tuple>
#include <utility>
#include <cmath>

using namespace report;

namespace {

constexpr double kLargura = 284.3;          // printable width, A4 landscape, margins 6.35
constexpr double kFina = 0.2 * 72.0 / 25.4; // thin rule, in points (as a frame's outline)
const QColor kPrata(192, 192, 192);
const QColor kCinzaClaro(238, 238, 238);

// Lots list of the chamber header: where it starts and how tall its rows are.
constexpr double kTopoLotes = 9.8;
constexpr double kLinhaLote = 4.76;
constexpr int kColunasLote = 7;

// Numbers that must print whole (identification, lot, sequence, pH) are drawn smaller, down
// to this size, when they are wider than their cell.
constexpr double kMenorFonte = 5.0;

Font fonte(double pontos, bool negrito = false, bool italico = false)
{
    Font f;
    f.size = pontos;
    f.bold = negrito;
    f.italic = italico;
    return f;
}

// The height of a one-line text box of the font, to 0.1 mm.
double alturaTexto(const Font& f) { return std::round(f.size * 25.4 / 72.0 * 1.15 * 10.0) / 10.0; }

template <class C>
Label& rotulo(C& c, const QString& nome, const QString& legenda, double x, double y, double w, const Font& f,
              HAlign alinhamento = HAlign::Left)
{
    auto& l = c.template add<Label>(nome, x, y, w, alturaTexto(f));
    l.caption = legenda;
    l.font = f;
    l.alignment = alinhamento;
    return l;
}

// A label right-aligned ending at x.
template <class C>
Label& rotuloAte(C& c, const QString& nome, const QString& legenda, double xFim, double y, double w, const Font& f)
{
    return rotulo(c, nome, legenda, xFim - w, y, w, f, HAlign::Right);
}

template <class C>
DBText& campo(C& c, const QString& nome, Pipeline& p, const QString& nomeCampo, double x, double y, double w,
              const Font& f, HAlign alinhamento = HAlign::Left)
{
    auto& t = c.template add<DBText>(nome, x, y, w, alturaTexto(f));
    t.pipeline = &p;
    t.fieldName = nomeCampo;
    t.font = f;
    t.alignment = alinhamento;
    return t;
}

template <class C>
DBText& campoAte(C& c, const QString& nome, Pipeline& p, const QString& nomeCampo, double xFim, double y, double w,
                 const Font& f)
{
    return campo(c, nome, p, nomeCampo, xFim - w, y, w, f, HAlign::Right);
}

// A frame: thin black outline, white fill.
template <class C> Shape& moldura(C& c, double x, double y, double w, double h, const QString& nome = {})
{
    return c.template add<Shape>(nome, x, y, w, h);
}

// An open frame: outline only.
template <class C> Shape& molduraAberta(C& c, double x, double y, double w, double h)
{
    auto& s = c.template add<Shape>(QString(), x, y, w, h);
    s.filled = false;
    return s;
}

// A filled box; outline black, of another colour, or none (invalid colour).
template <class C>
Shape& caixa(C& c, double x, double y, double w, double h, const QColor& cor, const QColor& contorno = Qt::black)
{
    auto& s = c.template add<Shape>(QString(), x, y, w, h);
    s.brushColor = cor;
    s.outlined = contorno.isValid();
    if (s.outlined)
        s.penColor = contorno;
    return s;
}

template <class C> Line& regua(C& c, double x, double y, double w)
{
    auto& l = c.template add<Line>(QString(), x, y, w, 0);
    l.position = LinePosition::Top;
    return l;
}

template <class C> Line& reguaVertical(C& c, double x, double y, double h, double pontos = 0.75)
{
    auto& l = c.template add<Line>(QString(), x, y, 0, h);
    l.position = LinePosition::Left;
    l.weight = pontos;
    return l;
}

// The sum of a numeric column over the rows of a sub-report's pipeline, in plain form.
void somaDaColuna(Label& l, Pipeline& p, const QString& nomeCampo)
{
    l.onGetText = [&p, nomeCampo](QString& texto) {
        double soma = 0;
        for (p.first(); !p.eof(); p.next())
            soma += p.value(nomeCampo).toDouble();
        texto = formatValue(db::Variant::fromDouble(soma), QString(), false, false, db::FormatSettings::current());
    };
}

Band& nomeada(Band& b, const QString& nome, double altura)
{
    b.name = nome;
    b.height = altura;
    return b;
}

} // namespace

TRMapaRegistroPHV6Layout::TRMapaRegistroPHV6Layout(ph_register::RMapaRegistroPHV6DataSets& dados)
    : ppBDEPipeline1(&dados.cds_Relatorio, QStringLiteral("ppBDEPipeline1")),
      ppBDEPipeline2(&dados.cds_RelatorioItem, QStringLiteral("ppBDEPipeline2")),
      ppBDEPipeline3(&dados.CDS_Total, QStringLiteral("ppBDEPipeline3")),
      ppBDEPipeline4(&dados.CDS_Legenda, QStringLiteral("ppBDEPipeline4")),
      ppBDEPipeline5(&dados.cds_lotes, QStringLiteral("ppBDEPipeline5")),
      ppBDEPipeline6(&dados.cdsLegendaAnomalias, QStringLiteral("ppBDEPipeline6")),
      ppBDEPipeline7(&dados.CDS_TotalGeral, QStringLiteral("ppBDEPipeline7")),
      ppBDEPipeline8(&dados.CDS_LegendaGeral, QStringLiteral("ppBDEPipeline8")),
      ppRelatorio(QStringLiteral("ppRelatorio"))
{
    PageSetup& pg = ppRelatorio.page;
    pg.paperWidth = 210;
    pg.paperHeight = 297;
    pg.orientation = Orientation::Landscape;
    pg.marginLeft = pg.marginTop = pg.marginRight = pg.marginBottom = 6.35;
    pg.printJobName = QStringLiteral("Report");
    ppRelatorio.pipeline = &ppBDEPipeline1;
    ppRelatorio.maxRecordsPerPage = 30; // chamber openings on one page
    ppRelatorio.passes = 1;

    montarCabecalhoPagina();
    montarCabecalhoCamara();
    montarItens();
    montarTotaisCamara();
    montarResumo();
    montarRodape();
}

// Page header: logo, title, the filter block in its frame, the inspection line and the form code.
void TRMapaRegistroPHV6Layout::montarCabecalhoPagina()
{
    Band& b = nomeada(ppRelatorio.pageHeader(), QStringLiteral("ppHeaderBand1"), 47.6);
    ppHeaderBand1 = &b;
    ppImage1 = &b.add<Image>(QStringLiteral("ppImage1"), 0, 1.1, 45.0, 16.4);
    ppImage1->keepAspect = true;
    rotuloAte(b, QString(), QStringLiteral("Registro de pH em Meias Carcaças"), 283.6, 11.1, 150.0, fonte(14, true));
    moldura(b, 0, 17.7, kLargura, 29.9);

    const Font rot = fonte(8, true), val = fonte(8);
    constexpr double fimRotulo = 27.0, inicioValor = 28.0, larguraValor = 243.0;
    struct Linha {
        double y;
        const char* legenda;
    };
    const Linha linhas[] = {{18.8, "Linha Produção:"}, {22.8, "Data do Abate:"}, {26.7, "Habilitação:"},
                            {30.7, "Lote:"},           {34.4, "Câmara:"},        {38.1, "Situação:"}};
    for (const Linha& l : linhas)
        rotuloAte(b, QString(), QString::fromUtf8(l.legenda), fimRotulo, l.y, 26.0, rot);
    campo(b, QString(), ppBDEPipeline1, QStringLiteral("DESCRICAO_LINHA"), inicioValor, 18.8, larguraValor, val);
    campo(b, QString(), ppBDEPipeline1, QStringLiteral("DATA_ABATE"), inicioValor, 22.8, larguraValor, val)
        .displayFormat = QStringLiteral("dd/mm/yyyy");
    ppLblProcedencia = &rotulo(b, QStringLiteral("ppLblProcedencia"), QString(), inicioValor, 26.7, larguraValor, val);
    ppLblLote = &rotulo(b, QStringLiteral("ppLblLote"), QString(), inicioValor, 30.7, larguraValor, val);
    ppLblCamara = &rotulo(b, QStringLiteral("ppLblCamara"), QString(), inicioValor, 34.4, larguraValor, val);
    campo(b, QString(), ppBDEPipeline1, QStringLiteral("SITUACAO_FILTRO"), inicioValor, 38.1, larguraValor, val);

    campoAte(b, QString(), ppBDEPipeline1, QStringLiteral("SIF"), 271.5, 42.3, 140.0, fonte(8, false, true));
    caixa(b, 273.6, 41.0, 10.6, 6.35, kCinzaClaro, QColor());
    rotuloAte(b, QString(), QStringLiteral("R10"), 282.8, 41.9, 9.2, fonte(11, true));

    // The document's title (a PDF's metadata) names the form, the line and the date printed
    // (every chamber opening of a run has the same; the summary page, past the last one, keeps it).
    ppRelatorio.page.documentTitle = QStringLiteral("R10 - Registro de pH em Meias Carcaças");
    b.afterPrint = [this](Band&) {
        if (!ppBDEPipeline1.active() || ppBDEPipeline1.eof())
            return;
        QString titulo = QStringLiteral("R10 - Registro de pH em Meias Carcaças");
        const QString linha = ppBDEPipeline1.value(QStringLiteral("DESCRICAO_LINHA")).toText().trimmed();
        const QString data = formatValue(ppBDEPipeline1.value(QStringLiteral("DATA_ABATE")),
                                         QStringLiteral("dd/mm/yyyy"), false, true, db::FormatSettings::current());
        for (const QString& parte : {linha, data})
            if (!parte.isEmpty())
                titulo += QStringLiteral(" - ") + parte;
        ppRelatorio.page.documentTitle = titulo;
    };
}

// Chamber group: a new page for every chamber, the header again on each further page of it.
void TRMapaRegistroPHV6Layout::montarCabecalhoCamara()
{
    Group& g = ppRelatorio.addGroup(QStringLiteral("ppGroup1"), QStringLiteral("ID_CAMARA"));
    ppGroup1 = &g;
    g.newPage = true;
    g.reprintHeader = true;
    Band& b = nomeada(g.header, QStringLiteral("ppGroupHeaderBand1"), 21.7);
    ppGroupHeaderBand1 = &b;

    // The frame round the section. It follows the header's height as set for this printing,
    // and the lots list gets the room the header has below its top; only a list longer than
    // that makes the header taller (the elements beside it stay where they are).
    Shape& contorno = molduraAberta(b, 0, 0, kLargura, b.height);
    contorno.stretchWithParent = true;
    contorno.onPrint = [this](Element& e) {
        const double altura = ppGroupHeaderBand1->height;
        e.height = altura;
        const int lotes = ppBDEPipeline5.active() ? ppBDEPipeline5.dataSet()->recordCount() : 0;
        const int linhas = (lotes + kColunasLote - 1) / kColunasLote;
        ppSubReport2->height = std::min(linhas * kLinhaLote, std::max(0.0, altura - kTopoLotes));
    };

    // Everything but the lots list keeps its designed place, in one region above the list.
    Region& r = b.add<Region>(QStringLiteral("RegiaoCabecalhoCamara"), 0, 0, kLargura, b.height);
    r.stretch = false;
    caixa(r, 0.3, 0.3, 244.5, 4.8, kPrata, kPrata);
    rotulo(r, QString(), QStringLiteral("Câmara:"), 4.0, 0.9, 13.0, fonte(9, true));
    campo(r, QString(), ppBDEPipeline1, QStringLiteral("DESCRICAO_CAMARA"), 17.5, 0.9, 79.4, fonte(9, true));
    caixa(r, 243.7, 0, 40.5, 5.0, Qt::black);
    campo(r, QString(), ppBDEPipeline1, QStringLiteral("DESC_MATURACA"), 243.7, 0.7, 40.5, fonte(9, true),
          HAlign::Center)
        .color = Qt::white;

    const Font rot = fonte(8, true), val = fonte(8);
    const QString dataHora = QStringLiteral("dd/mm/yyyy hh:nn:ss");
    auto linha = [&](const QString& nomeRotulo, const QString& legenda, const QString& nomeValor,
                     const QString& nomeCampo, double y) -> std::pair<Label*, DBText*> {
        Label& l = rotuloAte(r, nomeRotulo, legenda, 26.5, y, 26.2, rot);
        DBText& t = campo(r, nomeValor, ppBDEPipeline1, nomeCampo, 27.2, y, 40.5, val);
        t.displayFormat = dataHora;
        return {&l, &t};
    };
    linha(QString(), QStringLiteral("Fechamento:"), QString(), QStringLiteral("DATA_FECHAMENTO_CAMARA"), 5.8);
    linha(QString(), QStringLiteral("Abertura:"), QString(), QStringLiteral("DATA_ABERTURA_CAMARA"), 9.5);
    std::tie(ppLabel23, ppDBText19) = linha(QStringLiteral("ppLabel23"), QStringLiteral("Data Início Coleta:"),
                                            QStringLiteral("ppDBText19"), QStringLiteral("DATA_INICIO_COLETA"), 13.5);
    std::tie(ppLabel24, ppDBText20) = linha(QStringLiteral("ppLabel24"), QStringLiteral("Data Final Coleta:"),
                                            QStringLiteral("ppDBText20"), QStringLiteral("DATA_FIM_COLETA"), 17.4);
    ppLabel11 = &rotulo(r, QStringLiteral("ppLabel11"), QStringLiteral("Total Horas:"), 69.6, 17.2, 17.4, rot);
    ppDBText33 =
        &campo(r, QStringLiteral("ppDBText33"), ppBDEPipeline1, QStringLiteral("TOTAL_HORAS"), 87.2, 17.4, 20.0, val);

    rotulo(r, QString(), QStringLiteral("Número de Carcaças na Câmara:"), 196.3, 5.7, 49.0, rot);
    campoAte(r, QString(), ppBDEPipeline1, QStringLiteral("TOTAL_CABECAS_CAMARA"), 263.3, 5.7, 17.5, val)
        .blankWhenZero = true;
    rotulo(r, QString(), QStringLiteral("Identificação dos Lotes:"), 196.3, 10.4, 35.0, rot);

    // Lots list: seven columns filled across, then down; no heading.
    ppSubReport2 = &b.add<SubReport>(QStringLiteral("ppSubReport2"), 231.5, kTopoLotes, 47.9, kLinhaLote);
    Report& lotes = ppSubReport2->report();
    lotes.pipeline = &ppBDEPipeline5;
    lotes.columnLefts = {3.81, 9.40, 14.99, 20.57, 26.16, 31.75, 37.34};
    lotes.columnTraversal = ColumnTraversal::LeftToRight;
    Band& d = lotes.detail();
    d.height = kLinhaLote;
    // Right-aligned on the column's right edge; the box keeps a blank's room from the number of
    // the column before, so a lot too wide for it shrinks instead of running into its neighbour.
    constexpr double larguraColuna = 5.59, espaco = 1.0;
    DBText& lote = campo(d, QString(), ppBDEPipeline5, QStringLiteral("LOTE"), espaco, 0.9, larguraColuna - espaco,
                         fonte(7), HAlign::Right);
    lote.blankWhenZero = true;
    lote.minFontSize = kMenorFonte;
}

// Body: the items table of the chamber opening, in two columns down then across, kept together.
void TRMapaRegistroPHV6Layout::montarItens()
{
    Band& corpo = nomeada(ppRelatorio.detail(), QStringLiteral("ppDetailBand1"), 7.1);
    ppDetailBand1 = &corpo;
    ppSubReport3 = &corpo.add<SubReport>(QStringLiteral("ppSubReport3"), 0, 0, kLargura, 7.1);
    ppSubReport3->keepTogether = true;
    Report& t = ppSubReport3->report();
    t.pipeline = &ppBDEPipeline2;
    t.columnLefts = {0, 142.75};
    t.columnTraversal = ColumnTraversal::TopToBottom;

    struct Celula {
        double x0, x1;
        const char* titulo;
        const char* nomeCampo;
        HAlign alinhamento;
    };
    const Celula celulas[] = {
        {0, 6.9, "Lote", "LOTE", HAlign::Right},
        {6.6, 14.8, "Seq.", "SEQUENCIAL", HAlign::Center},
        {14.55, 23.3, "Banda", "BANDA", HAlign::Center},
        {23.0, 38.9, "Habilitação", "PROCEDENCIA", HAlign::Center},
        {38.6, 58.5, "SISBOV", "NUMERO_DIA", HAlign::Center},
        {58.2, 66.7, "pH", "VALOR_PH", HAlign::Right},
        {66.4, 122.2, "Conforme Para", "STATUS", HAlign::Center},
        {122.0, 141.6, nullptr, "ANOMALIAS", HAlign::Center},
    };
    constexpr double folga = 0.4; // text inset from the cell's sides

    // Column heading: frames first, captions over them.
    Band& cab = nomeada(t.columnHeader(), QStringLiteral("ppColumnHeaderBand2"), 7.1);
    ppColumnHeaderBand2 = &cab;
    for (const Celula& c : celulas)
        moldura(cab, c.x0, 0, c.x1 - c.x0, 7.1);
    for (const Celula& c : celulas) {
        const double x = c.x0 + folga, w = c.x1 - c.x0 - 2 * folga;
        if (c.titulo) {
            rotulo(cab, QString(), QString::fromUtf8(c.titulo), x, 3.7, w, fonte(7, true), HAlign::Center);
        } else {
            rotulo(cab, QString(), QStringLiteral("Motivo Descla-"), x, 1.1, w, fonte(7), HAlign::Center);
            rotulo(cab, QString(), QStringLiteral("ssificação"), x, 3.7, w, fonte(7), HAlign::Center);
        }
    }

    // Row: one frame per cell, growing with the row; the "Conforme Para" cell is a region whose
    // frame and wrapped text grow together.
    Band& linha = nomeada(t.detail(), QStringLiteral("ppDetailBand5"), 3.7);
    ppDetailBand5 = &linha;
    for (const Celula& c : celulas) {
        if (std::string_view(c.nomeCampo) == "STATUS") {
            Region& reg = linha.add<Region>(QStringLiteral("ppRegionConformePara"), c.x0, 0, c.x1 - c.x0, 3.2);
            ppRegionConformePara = &reg;
            ppShape18 = &moldura(reg, 0, 0, c.x1 - c.x0, 3.2, QStringLiteral("ppShape18"));
            ppShape18->stretchWithParent = true;
            ppDBText24 = &campo(reg, QStringLiteral("ppDBText24"), ppBDEPipeline2, QStringLiteral("STATUS"), folga, 0.4,
                                c.x1 - c.x0 - 2 * folga, fonte(6), HAlign::Center);
            // one line high: the text keeps the cell's inner margin below its last line when it
            // wraps, and the cell its gap to the next row
            ppDBText24->height = alturaTexto(ppDBText24->font);
            ppDBText24->wordWrap = true;
            continue;
        }
        moldura(linha, c.x0, 0, c.x1 - c.x0, 3.2).stretchWithParent = true;
    }
    for (const Celula& c : celulas) {
        const QString nomeCampo = QString::fromLatin1(c.nomeCampo);
        if (nomeCampo == QLatin1String("STATUS"))
            continue;
        const bool anomalias = nomeCampo == QLatin1String("ANOMALIAS");
        DBText& v = campo(linha, QString(), ppBDEPipeline2, nomeCampo, c.x0 + folga, anomalias ? 0.4 : 0.2,
                          c.x1 - c.x0 - 2 * folga, fonte(anomalias ? 6 : 7), c.alinhamento);
        if (nomeCampo == QLatin1String("VALOR_PH"))
            v.displayFormat = QStringLiteral("#,0.00;-#,0.00");
        if (!anomalias && nomeCampo != QLatin1String("BANDA") && nomeCampo != QLatin1String("PROCEDENCIA"))
            v.minFontSize = kMenorFonte;
    }

    // The end of the table prints nothing; it is there for its event.
    ppSummaryBand5 = &nomeada(t.summary(), QStringLiteral("ppSummaryBand5"), 0);
}

// Group footer: the chamber totals, their sum and the chamber legend, kept together. Every table
// with a title (totals, legends, reasons) repeats it where its rows go on to another page.
void TRMapaRegistroPHV6Layout::montarTotaisCamara()
{
    Band& rodapeGrupo = nomeada(ppGroup1->footer, QStringLiteral("ppGroupFooterBand1"), 5.0);
    ppGroupFooterBand1 = &rodapeGrupo;
    ppSubReport1 = &rodapeGrupo.add<SubReport>(QStringLiteral("ppSubReport1"), 0, 0, 159.5, 5.0);
    ppSubReport1->keepTogether = true;
    ppSubReport1->reprintTitle = true;
    Report& tot = ppSubReport1->report();
    tot.pipeline = &ppBDEPipeline3;

    Band& titulo = nomeada(tot.title(), QString(), 18.3);
    caixa(titulo, 0, 6.9, 159.5, 6.35, kPrata);
    rotulo(titulo, QString(), QStringLiteral("Total de Meias Carcaças"), 1.9, 8.2, 120.0, fonte(9, true));
    moldura(titulo, 0, 13.3, 138.4, 4.9);
    moldura(titulo, 138.4, 13.3, 21.1, 4.9);
    rotulo(titulo, QString(), QStringLiteral("Status"), 1.9, 14.1, 60.0, fonte(8));
    rotuloAte(titulo, QString(), QStringLiteral("Quantidade"), 154.5, 14.3, 15.5, fonte(7));

    Band& linha = nomeada(tot.detail(), QString(), 3.4);
    for (double x : {0.0, 138.4, 159.1})
        reguaVertical(linha, x, 0, 3.4);
    campo(linha, QString(), ppBDEPipeline3, QStringLiteral("STATUS"), 1.9, 0.3, 136.5, fonte(7));
    campoAte(linha, QString(), ppBDEPipeline3, QStringLiteral("QUANTIDADE"), 154.0, 0.3, 14.0, fonte(7));

    Band& fim = nomeada(tot.summary(), QStringLiteral("ppSummaryBand2"), 18.0);
    ppSummaryBand2 = &fim;
    molduraAberta(fim, 0, 0, 159.5, 4.5);
    reguaVertical(fim, 138.4, 0, 4.5);
    somaDaColuna(rotuloAte(fim, QString(), QString(), 154.0, 0.8, 14.0, fonte(7)), ppBDEPipeline3,
                 QStringLiteral("QUANTIDADE"));

    // Chamber legend.
    ppSubReport4 = &fim.add<SubReport>(QStringLiteral("ppSubReport4"), 0, 9.3, 104.0, 8.7);
    ppSubReport4->keepTogether = true;
    ppSubReport4->reprintTitle = true;
    Report& leg = ppSubReport4->report();
    leg.pipeline = &ppBDEPipeline4;
    Band& tl = nomeada(leg.title(), QString(), 13.2);
    caixa(tl, 0, 3.4, 104.0, 5.0, kPrata);
    rotulo(tl, QString(), QStringLiteral("Legenda"), 1.3, 4.05, 60.0, fonte(9, true));
    moldura(tl, 0, 8.2, 72.5, 5.0);
    moldura(tl, 72.2, 8.2, 31.8, 5.0);
    rotulo(tl, QString(), QStringLiteral("Descrição"), 1.3, 9.1, 60.0, fonte(8));
    campoAte(tl, QString(), ppBDEPipeline4, QStringLiteral("DESCRICAO_PH"), 102.1, 9.1, 29.1, fonte(8));

    Band& ll = nomeada(leg.detail(), QString(), 3.7);
    molduraAberta(ll, 0, 0, 104.0, 3.7);
    reguaVertical(ll, 72.2, 0, 3.7);
    ppDBText13 =
        &campo(ll, QStringLiteral("ppDBText13"), ppBDEPipeline4, QStringLiteral("DESCRICAO"), 1.3, 0.4, 69.6, fonte(7));
    campoAte(ll, QString(), ppBDEPipeline4, QStringLiteral("PH"), 102.1, 0.4, 29.1, fonte(7));
}

// Report summary, on a page of its own: grand totals with the general legend, then the reasons
// table 0.8 mm below them.
void TRMapaRegistroPHV6Layout::montarResumo()
{
    Band& resumo = nomeada(ppRelatorio.summary(), QStringLiteral("ppSummaryBand1"), 10.8);
    ppSummaryBand1 = &resumo;
    resumo.newPage = true;

    // Grand totals.
    ppSubReport6 = &resumo.add<SubReport>(QStringLiteral("ppSubReport6"), 0, 0, kLargura, 5.0);
    ppSubReport6->reprintTitle = true;
    Report& tg = ppSubReport6->report();
    tg.pipeline = &ppBDEPipeline7;
    Band& titulo = nomeada(tg.title(), QString(), 19.3);
    caixa(titulo, 0.3, 0.3, 284.0, 4.8, kPrata, kPrata);
    rotulo(titulo, QString(), QStringLiteral("Total Geral"), 117.9 - 30.0, 0.85, 60.0, fonte(9, true), HAlign::Center);
    caixa(titulo, 0, 7.9, 159.5, 6.35, kPrata);
    rotulo(titulo, QString(), QStringLiteral("Total de Meias Carcaças"), 1.9, 9.2, 120.0, fonte(9, true));
    moldura(titulo, 0, 14.3, 137.8, 5.0);
    moldura(titulo, 137.8, 14.3, 21.7, 5.0);
    rotulo(titulo, QString(), QStringLiteral("Status"), 1.9, 15.2, 60.0, fonte(8));
    rotuloAte(titulo, QString(), QStringLiteral("Quantidade"), 154.5, 15.4, 15.5, fonte(7));

    Band& linha = nomeada(tg.detail(), QString(), 4.0);
    for (double x : {0.0, 137.6, 159.1})
        reguaVertical(linha, x, 0, 4.0);
    campo(linha, QString(), ppBDEPipeline7, QStringLiteral("STATUS"), 1.9, 0.6, 134.5, fonte(7));
    campoAte(linha, QString(), ppBDEPipeline7, QStringLiteral("QUANTIDADE"), 154.5, 0.6, 14.5, fonte(7));

    Band& fim = nomeada(tg.summary(), QStringLiteral("ppSummaryBand4"), 12.2);
    ppSummaryBand4 = &fim;
    molduraAberta(fim, 0, 0, 159.3, 4.5);
    reguaVertical(fim, 137.7, 0, 4.5);
    campoAte(fim, QString(), ppBDEPipeline7, QStringLiteral("QTDE_TOTAL"), 154.5, 0.8, 14.5, fonte(7));

    // General legend.
    ppSubReport7 = &fim.add<SubReport>(QStringLiteral("ppSubReport7"), 0, 7.1, 110.4, 5.1);
    ppSubReport7->reprintTitle = true; // a long legend keeps its title and heading on the next page
    Report& lg = ppSubReport7->report();
    lg.pipeline = &ppBDEPipeline8;
    Band& tl = nomeada(lg.title(), QStringLiteral("ppTitleBand5"), 9.3);
    ppTitleBand5 = &tl;
    caixa(tl, 0.2, 0, 110.2, 4.4, kPrata);
    caixa(tl, 72.7, 4.2, 37.7, 5.0, Qt::white, QColor());
    for (double x : {0.0, 72.1, 110.2})
        reguaVertical(tl, x, 0, 9.3);
    rotulo(tl, QString(), QStringLiteral("Legenda"), 1.3, 0.35, 60.0, fonte(9, true));
    rotulo(tl, QString(), QStringLiteral("Descrição ph Aceito"), 1.3, 5.0, 70.0, fonte(8));
    pplblDescrPH = &rotuloAte(tl, QStringLiteral("pplblDescrPH"), QStringLiteral("PH"), 108.2, 4.5, 35.2, fonte(8));

    Band& ll = nomeada(lg.detail(), QString(), 4.2);
    molduraAberta(ll, 0, 0, 110.4, 4.2);
    reguaVertical(ll, 72.2, 0, 4.2);
    reguaVertical(ll, 110.2, 0, 4.2);
    campo(ll, QString(), ppBDEPipeline8, QStringLiteral("descricao"), 1.3, 0.7, 69.6, fonte(7));
    campoAte(ll, QString(), ppBDEPipeline8, QStringLiteral("ph"), 108.3, 0.7, 35.3, fonte(7));

    // Reasons table.
    ppSubReport5 = &resumo.add<SubReport>(QStringLiteral("ppSubReport5"), 0, 5.8, 166.4, 5.0);
    ppSubReport5->keepTogether = true;
    ppSubReport5->reprintTitle = true;
    Report& mot = ppSubReport5->report();
    mot.pipeline = &ppBDEPipeline6;
    Band& tm = nomeada(mot.title(), QString(), 14.6);
    rotulo(tm, QString(), QStringLiteral("Motivo Desclassificações"), 0.5, 1.9, 100.0, fonte(9, true));
    caixa(tm, 0.3, 7.1, 166.2, 7.4, kCinzaClaro);
    reguaVertical(tm, 14.3, 7.1, 7.4, kFina);
    reguaVertical(tm, 148.4, 7.1, 7.4, kFina);
    rotuloAte(tm, QString(), QStringLiteral("Código"), 12.4, 9.2, 11.6, fonte(8));
    rotulo(tm, QString(), QStringLiteral("Descrição"), 16.7, 9.2, 60.0, fonte(8));
    rotuloAte(tm, QString(), QStringLiteral("Quantidade"), 164.6, 9.2, 15.6, fonte(8));

    Band& lm = nomeada(mot.detail(), QString(), 4.8);
    moldura(lm, 0.3, 0, 14.5, 4.8);
    moldura(lm, 14.3, 0, 134.4, 4.8);
    moldura(lm, 148.4, 0, 18.0, 4.8);
    campoAte(lm, QString(), ppBDEPipeline6, QStringLiteral("CODIGO"), 12.4, 0.8, 11.6, fonte(8));
    campo(lm, QString(), ppBDEPipeline6, QStringLiteral("DESCRICAO"), 16.7, 0.8, 128.9, fonte(8));
    campoAte(lm, QString(), ppBDEPipeline6, QStringLiteral("QTDE"), 163.0, 0.8, 14.0, fonte(8));

    Band& fm = nomeada(mot.summary(), QString(), 10.6);
    moldura(fm, 0.3, 0, 166.1, 4.8);
    rotulo(fm, QString(), QStringLiteral("Total"), 5.8, 0.8, 20.0, fonte(8, true));
    somaDaColuna(rotuloAte(fm, QString(), QString(), 163.0, 0.8, 14.0, fonte(8)), ppBDEPipeline6,
                 QStringLiteral("QTDE"));
}

// Page footer: the signature region, the rule and the bottom line.
void TRMapaRegistroPHV6Layout::montarRodape()
{
    Band& b = nomeada(ppRelatorio.pageFooter(), QStringLiteral("ppFooterBand1"), 22.5);
    ppFooterBand1 = &b;

    // Signatures: positions inside the region, which starts at y 4.5.
    ppRegion1 = &b.add<Region>(QStringLiteral("ppRegion1"), 0, 4.5, kLargura, 13.8);
    ppRegion1->stretch = false;
    const Font assinatura = fonte(8, true);
    for (double x : {3.4, 112.7, 224.6})
        regua(*ppRegion1, x, 8.5, 58.7);
    rotulo(*ppRegion1, QString(), QStringLiteral("Inspetor de Qualidade"), 13.5, 9.0, 52.1 - 13.5, assinatura,
           HAlign::Center);
    ppTxtAssinatura = &rotulo(*ppRegion1, QStringLiteral("ppTxtAssinatura"), QStringLiteral("Supervisor de Qualidade"),
                              113.0, 9.0, 171.6 - 113.0, assinatura, HAlign::Center);
    rotulo(*ppRegion1, QString(), QStringLiteral("Garantia de Qualidade"), 234.7, 9.0, 273.3 - 234.7, assinatura,
           HAlign::Center);

    regua(b, 0, 19.05, kLargura);

    const Font f = fonte(8);
    rotulo(b, QString(), QStringLiteral("MARQUELO Software"), 0.8, 19.3, 60.0, f);
    rotulo(b, QString(), QStringLiteral("Usuario:"), 104.5, 19.3, 12.0, f);
    campo(b, QString(), ppBDEPipeline1, QStringLiteral("USUARIO"), 116.7, 19.3, 51.1, f);
    ppLabel7 = &rotulo(b, QStringLiteral("ppLabel7"), QStringLiteral("Emissão:"), 222.0, 19.3, 12.4, f);
    ppSystemVariable1 = &b.add<SystemVariable>(QStringLiteral("ppSystemVariable1"), 234.4, 19.3, 25.0, alturaTexto(f));
    ppSystemVariable1->variable = SystemVariableKind::PrintDate;
    ppSystemVariable1->displayFormat = QStringLiteral("dd/mm/yyyy");
    ppSystemVariable1->font = f;
    // "Page n of m" needs up to 18 mm from two-digit page counts on, more than the 15.7 mm between
    // x 268.6 and the printable edge: the text ends at the edge and grows to the left instead of
    // losing the page count.
    PaginaNDeM = &b.add<SystemVariable>(QString(), 259.4, 19.3, kLargura - 259.4, alturaTexto(f));
    PaginaNDeM->variable = SystemVariableKind::PageNOfM;
    PaginaNDeM->alignment = HAlign::Right;
    PaginaNDeM->font = f;
}
