// The pages of the pH quality of a period, drawn with the report engine's primitives: texts,
// lines and rectangles in millimetres on A4 landscape, greys and line styles instead of colour.
// Texts fit their place by rule: names are abbreviated, codes and figures never cut, chart
// labels never drawn over one another.
#include "QualidadePhPaginas.h"

#include "platform/plantdb/rules.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <functional>

namespace qualidade {

namespace {

constexpr double kLargura = 297, kAltura = 210, kEsq = 10, kDir = 287;
const QColor kCinzaCabecalho(200, 200, 200);
const QColor kCinzaZebra(238, 238, 238);
const QColor kCinzaFaixa(225, 225, 225);

report::Font fonte(double tamanho, bool negrito = false, bool italico = false)
{
    report::Font f;
    f.size = tamanho;
    f.bold = negrito;
    f.italic = italico;
    return f;
}

// Converts a font size in points to a text box height in millimetres: 0.3528 mm per point, times
// 1.25 for line spacing. For example, 7 pt gives 7 × 0.3528 × 1.25 ≈ 3.09 mm.
double alturaTexto(double pontos) { return pontos * 0.3528 * 1.25; }

// How a cell's text is made to fit its column: names are abbreviated by rule (then elided),
// codes and figures are never cut (the font shrinks), other texts are elided.
enum class Ajuste { Corta, Abrevia, Encolhe };

// One table column. The width is in millimetres. The defaults (right aligned, font shrunk to fit)
// suit figures, so name and text columns must set their alignment and Ajuste explicitly.
struct Coluna {
    QString titulo;
    double largura;
    report::HAlign alinhamento = report::HAlign::Right;
    Ajuste ajuste = Ajuste::Encolhe;
};

// Words that join names ("DA SILVA"): left out once the words around them are abbreviated.
bool particula(const QString& w)
{
    // Matching is exact against this list, so only these spellings count as joining words. A mixed
    // form such as "dA" is treated as an ordinary word and becomes an initial.
    static const QStringList k = {"DA",  "DE",  "DO", "DAS", "DOS", "E",  "Da",  "De", "Do",
                                  "Das", "Dos", "e",  "da",  "de",  "do", "das", "dos"};
    return k.contains(w);
}

// Builds the whole report::Document. Every drawing call appends a primitive to the last page
// (pagina() is pages.back()), so novaPagina must run before anything is drawn. m_rotulos remembers
// where labels were placed, so later labels on the same chart avoid them.
class Pintor {
public:
    // Only references are kept: the Resultado and the measurer must outlive the Pintor and the
    // document it builds.
    Pintor(const Resultado& r, report::TextMeasurer& m) : m_r(r), m_medidor(m) { }

    report::Document& doc() { return m_doc; }
    report::Page& pagina() { return m_doc.pages.back(); }
    report::TextMeasurer& medidor() { return m_medidor; }

    // A new page with the report's heading and the page's title.
    void novaPagina(const QString& titulo)
    {
        report::Page p;
        // The page takes the next number after the current count. rodapes later uses these numbers
        // to write "Página n de N".
        p.number = m_doc.pageCount() + 1;
        p.width = kLargura;
        p.height = kAltura;
        m_doc.pages.push_back(p);
        // The fixed heading band: report name at the left and company and period at the right,
        // both at y 8; the title at 13.5; a rule at 20.5. Page content starts below it, at y 23 or
        // more.
        texto(kEsq, 8, 150, QStringLiteral("Qualidade do pH das Meias Carcaças"), fonte(9, true));
        texto(150, 8, kDir - 150,
              QStringLiteral("Empresa %1 · período %2 a %3").arg(m_r.empresa, dataBr(m_r.de), dataBr(m_r.ate)),
              fonte(9), report::HAlign::Right);
        texto(kEsq, 13.5, kDir - kEsq, titulo, fonte(13, true));
        linha(kEsq, 20.5, kDir, 20.5, 0.3);
    }

    // Page numbers and the footer, once every page is drawn.
    void rodapes()
    {
        // This must run after the last page is drawn, because "de N" reads the final page count.
        // It writes into each page's own primitive list, since texto and linha only reach the last
        // page.
        for (report::Page& p : m_doc.pages) {
            report::Primitive l;
            l.kind = report::PrimitiveKind::Line;
            l.rect = QRectF(QPointF(kEsq, 196.5), QPointF(kDir, 196.5));
            l.penWidth = 0.2;
            p.primitives.push_back(l);
            // Two footer texts at y 197.5, below the rule at 196.5. The footer note takes 230 mm
            // from the left margin (10 to 240), and the page number takes the last 40 mm (247 to
            // 287), so the two never overlap.
            for (auto [x, w, t, a] :
                 {std::tuple{kEsq, 230.0, rodape(), report::HAlign::Left},
                  std::tuple{kDir - 40, 40.0, QStringLiteral("Página %1 de %2").arg(p.number).arg(m_doc.pageCount()),
                             report::HAlign::Right}}) {
                report::Primitive t2;
                t2.kind = report::PrimitiveKind::Text;
                t2.rect = QRectF(x, 197.5, w, alturaTexto(7));
                t2.text = m_medidor.elide(fonte(7), t, w);
                t2.font = fonte(7);
                t2.align = a;
                t2.clip = true;
                p.primitives.push_back(t2);
            }
        }
    }

    // Plain text. It is elided to the box width and clipped. The box height comes from the font
    // size, and the colour defaults to black.
    void texto(double x, double y, double largura, const QString& t, const report::Font& f,
               report::HAlign alinhamento = report::HAlign::Left, QColor cor = Qt::black)
    {
        report::Primitive pr;
        pr.kind = report::PrimitiveKind::Text;
        pr.rect = QRectF(x, y, largura, alturaTexto(f.size));
        pr.text = m_medidor.elide(f, t, largura);
        pr.font = f;
        pr.align = alinhamento;
        pr.clip = true;
        pr.color = cor;
        pagina().primitives.push_back(pr);
    }

    // A text fitted to the width by its kind of content (see Ajuste).
    void celula(double x, double y, double largura, const QString& t, report::Font f, report::HAlign alinhamento,
                Ajuste ajuste)
    {
        // Figures and codes are never elided. The measurer picks a size that fits the width, with
        // 4.0 given as its limit. Clip is off, so a text still too wide at that size is drawn
        // whole rather than cut.
        if (ajuste == Ajuste::Encolhe) {
            f.size = m_medidor.fittingSize(f, t, largura, 4.0);
            report::Primitive pr;
            pr.kind = report::PrimitiveKind::Text;
            pr.rect = QRectF(x, y, largura, alturaTexto(f.size));
            pr.text = t;
            pr.font = f;
            pr.align = alinhamento;
            pr.clip = false;
            pagina().primitives.push_back(pr);
            return;
        }
        // Corta texts are only elided by texto. Abrevia texts are first shortened by abrevia,
        // which already returns a fitting text or an elided one.
        texto(x, y, largura, ajuste == Ajuste::Abrevia ? abrevia(t, f, largura) : t, f, alinhamento);
    }

    // A name that fits: the middle words become initials from the last one back (joining words
    // left out), then the first; what still does not fit is elided.
    QString abrevia(const QString& nome, const report::Font& f, double largura)
    {
        // A name that already fits is returned unchanged, with no splitting.
        if (m_medidor.textWidth(f, nome) <= largura)
            return nome;
        // Runs of spaces are dropped. The last word is never touched by the loop below, so the
        // surname stays whole until the final elide.
        QStringList w = nome.split(u' ', Qt::SkipEmptyParts);
        // Joins the words left, skipping those cleared as joining words, so no double spaces
        // appear.
        auto junta = [&] {
            QStringList v;
            for (const QString& x : w)
                if (!x.isEmpty())
                    v << x;
            return v.join(u' ');
        };
        // Starts at the second-to-last word and walks back to the first, testing the width after
        // each step. For "JOSE CARLOS DA SILVA SANTOS" the tries are "JOSE CARLOS DA S. SANTOS",
        // "JOSE CARLOS S. SANTOS", "JOSE C. S. SANTOS", then "J. C. S. SANTOS". Words of one or
        // two letters that are not joining words stay as they are. A one-word name skips the loop,
        // because the start index is -1.
        for (qsizetype i = w.size() - 2; i >= 0; --i) {
            if (particula(w[i]))
                w[i].clear();
            else if (w[i].size() > 2)
                w[i] = w[i].left(1) + u'.';
            // particles between two initials go too
            if (m_medidor.textWidth(f, junta()) <= largura)
                return junta();
        }
        // Even all initials did not fit, so the shortest form is elided to the width.
        return m_medidor.elide(f, junta(), largura);
    }

    // Text broken into lines to fit the width; gives the y below the last line.
    double paragrafo(double x, double y, double largura, const QString& t, const report::Font& f, double entrelinha)
    {
        // Each wrapped line is drawn as its own text, entrelinha millimetres apart. If wrap gives
        // no lines, y comes back unchanged.
        for (const QString& l : m_medidor.wrap(f, t, largura)) {
            texto(x, y, largura, l, f);
            y += entrelinha;
        }
        return y;
    }

    // The two end points are kept as the corners of the primitive's rectangle. The pen width is in
    // millimetres (0.2 by default).
    void linha(double x1, double y1, double x2, double y2, double pena = 0.2)
    {
        report::Primitive pr;
        pr.kind = report::PrimitiveKind::Line;
        pr.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
        pr.penWidth = pena;
        pagina().primitives.push_back(pr);
    }

    // A dashed line from (x1, y1) to (x2, y2): dashes of `traco` with gaps of `vao`.
    void tracejada(double x1, double y1, double x2, double y2, double pena, double traco = 1.6, double vao = 1.0)
    {
        // A line of zero length draws nothing, which also avoids dividing by len below.
        const double dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
        if (len <= 0)
            return;
        // Each dash is a separate line primitive, and the last one is trimmed to the end point.
        // For example, len 10 with traco 1.6 and vao 1.0 gives dashes starting at 0, 2.6, 5.2 and
        // 7.8, the last ending at 9.4.
        for (double s = 0; s < len; s += traco + vao) {
            const double e = std::min(len, s + traco);
            linha(x1 + dx * s / len, y1 + dy * s / len, x1 + dx * e / len, y1 + dy * e / len, pena);
        }
    }

    // A filled rectangle with a border of the given pen width.
    void retangulo(const QRectF& r, const QColor& fundo, double pena = 0.2)
    {
        report::Primitive pr;
        pr.kind = report::PrimitiveKind::Rect;
        pr.rect = r;
        pr.fill = fundo;
        pr.penWidth = pena;
        pagina().primitives.push_back(pr);
    }

    // A table over as many pages as it needs, its heading repeated on each; `destaque` rows in
    // italics (the small suppliers).
    void tabela(const QString& titulo, const QString& nota, const std::vector<Coluna>& colunas,
                const std::vector<std::vector<QString>>& linhas, const std::vector<bool>& destaque)
    {
        // Rows are 4.4 mm high and must end by y 192, above the footer rule at 196.5. With no
        // note, the rows start at 27.8, so 37 rows fit on a page (the last ends at 190.6).
        const double alt = 4.4, yFim = 192;
        std::size_t i = 0;
        bool primeira = true;
        double total = 0;
        for (const Coluna& c : colunas)
            total += c.largura;
        // do/while, so an empty table still gets one page with its heading and the "Nenhuma
        // carcaça" line.
        do {
            // Every page after the first repeats the title with "(continuação)". The note and the
            // column headings are also redrawn on each page.
            novaPagina(primeira ? titulo : titulo + QStringLiteral(" (continuação)"));
            double y = 23;
            if (!nota.isEmpty())
                y = paragrafo(kEsq, y, kDir - kEsq, nota, fonte(7.5), 3.6) + 1;
            double x = kEsq;
            // The grey heading band is 0.4 mm taller than a row. Heading texts are always
            // shrink-fitted, so a long heading never elides.
            retangulo(QRectF(kEsq, y, total, alt + 0.4), kCinzaCabecalho, 0.2);
            for (const Coluna& c : colunas) {
                celula(x + 0.8, y + 0.7, c.largura - 1.6, c.titulo, fonte(7, true), c.alinhamento, Ajuste::Encolhe);
                x += c.largura;
            }
            y += alt + 0.4;
            if (linhas.empty())
                texto(kEsq + 1, y + 0.7, total - 2, QStringLiteral("Nenhuma carcaça com pH no período."),
                      fonte(7.5, false, true));
            // Rows continue from where the previous page stopped (i is kept across pages). A row
            // is drawn only while it ends by yFim.
            for (; i < linhas.size() && y + alt <= yFim; ++i, y += alt) {
                // Shading follows the row's overall index, not its place on the page, so a
                // continuation page may start on a shaded row.
                if (i % 2 == 1)
                    retangulo(QRectF(kEsq, y, total, alt), kCinzaZebra, 0);
                // Rows beyond the end of destaque are drawn upright.
                const bool italico = i < destaque.size() && destaque[i];
                x = kEsq;
                for (std::size_t c = 0; c < colunas.size(); ++c) {
                    // at() throws std::out_of_range if a row has fewer cells than there are
                    // columns, so each row must carry one cell per column.
                    celula(x + 0.8, y + 0.7, colunas[c].largura - 1.6, linhas[i].at(c), fonte(7, false, italico),
                           colunas[c].alinhamento, colunas[c].ajuste);
                    x += colunas[c].largura;
                }
            }
            // Closes the table with a rule under the last row drawn on this page.
            linha(kEsq, y, kEsq + total, y, 0.2);
            primeira = false;
        } while (i < linhas.size());
    }

    // The axes of a chart of shares: both lines, the share scale with its ticks and title.
    void eixos(double x0, double x1, double yTopo, double yBase, double yMax, double passoY, const QString& titulo)
    {
        // Shares are clamped to 0…yMax, so a value above the scale sits on the top edge. yMax must
        // be above zero.
        auto yDe = [&](double f) { return yBase - std::clamp(f, 0.0, yMax) / yMax * (yBase - yTopo); };
        linha(x0, yBase, x1, yBase, 0.3);
        linha(x0, yTopo, x0, yBase, 0.3);
        // The 1e-9 tolerance lets accumulated floating steps still reach yMax. Labels get one
        // decimal when the step is under 0.01 (one percentage point), so steps like 0.5% do not
        // repeat the same rounded label.
        for (double v = 0; v <= yMax + 1e-9; v += passoY) {
            linha(x0 - 1.2, yDe(v), x0, yDe(v));
            texto(x0 - 17, yDe(v) - 1.3, 15, percentualBr(v, passoY < 0.01 ? 1 : 0), fonte(7), report::HAlign::Right);
        }
        // The chart title sits 6 mm above the top of the axis, starting at the page margin.
        texto(kEsq, yTopo - 6, 120, titulo, fonte(8, true));
    }

    // A label placed beside a point where it covers no label placed before on the page: right
    // above, right below, left above, left below; false when every place is taken.
    bool rotulo(double x, double y, const QString& t, const report::Font& f, double xMin, double xMax)
    {
        // The box is the text width plus 0.4 mm by the font's line height. A place is rejected if
        // it leaves xMin…xMax horizontally or meets any label placed since the last novosRotulos.
        // Vertical bounds are not checked.
        const double w = m_medidor.textWidth(f, t) + 0.4, h = alturaTexto(f.size);
        for (auto [dx, dy] :
             {std::pair{1.5, -h - 0.3}, std::pair{1.5, 0.6}, std::pair{-1.5 - w, -h - 0.3}, std::pair{-1.5 - w, 0.6}}) {
            const QRectF r(x + dx, y + dy, w, h);
            if (r.left() < xMin || r.right() > xMax)
                continue;
            if (std::any_of(m_rotulos.begin(), m_rotulos.end(), [&](const QRectF& o) { return o.intersects(r); }))
                continue;
            m_rotulos.push_back(r);
            texto(r.left(), r.top(), w, t, f);
            return true;
        }
        return false;
    }
    // Call at the start of each chart page. Otherwise boxes from an earlier chart would block
    // places on this one.
    void novosRotulos() { m_rotulos.clear(); }

private:
    // The footer note: the company, how halves are counted and how many lines the period covers.
    QString rodape() const
    {
        return QStringLiteral("Empresa %1 · cada meia carcaça conta com sua última medição no tempo; a carcaça é a "
                              "unidade das parcelas · %2 linha(s)")
            .arg(m_r.empresa)
            .arg(m_r.linhas.size());
    }

    const Resultado& m_r;
    report::TextMeasurer& m_medidor;
    report::Document m_doc;
    std::vector<QRectF> m_rotulos;
};

// Picks a tick step of 1, 2, 2.5, 5 or 10 times a power of ten, no smaller than maximo / divisoes.
// For example, maximo 1050 with 6 divisions gives a raw step of 175 and a power of 100; 1 × 100 is
// too small, so the step is 200. The 1e-9 floor keeps log10 defined when maximo is zero.
double passo(double maximo, int divisoes)
{
    const double bruto = std::max(1e-9, maximo / divisoes);
    const double potencia = std::pow(10.0, std::floor(std::log10(bruto)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * potencia >= bruto - 1e-12)
            return m * potencia;
    return 10.0 * potencia;
}

// The share of a group where the eye lands, with the mark of a small group.
QString parcela(const Linha& l) { return percentualBr(l.fracao()) + (l.pequeno ? QStringLiteral(" *") : QString()); }

// The statistics columns shared by every summary table, then as many destinations as fit whole:
// each destination's column is as wide as its code or "100%", whichever is wider.
std::vector<Coluna> colunasResumo(Pintor& p, const Resultado& r, std::vector<Coluna> primeiras, std::size_t& destinos)
{
    // Fixed statistics columns, 106 mm in all. They come after the caller's leading columns, in
    // the same order as celulasResumo fills them.
    primeiras.insert(primeiras.end(), {{QStringLiteral("Carcaças"), 14},
                                       {QStringLiteral("≥ 6,00"), 12},
                                       {QStringLiteral("% ≥ 6,00"), 16},
                                       {QStringLiteral("IC 95%"), 22},
                                       {QStringLiteral("Meias"), 12},
                                       {QStringLiteral("Meias ≥ 6,00"), 17},
                                       {QStringLiteral("pH médio"), 13}});
    double usada = 0;
    for (const Coluna& c : primeiras)
        usada += c.largura;
    destinos = 0;
    // A destination column is at least wide enough for "100%" in the body font, plus 2.4 mm. That
    // covers the cell's 0.8 mm inset on each side and 0.8 mm spare.
    const double minimo = p.medidor().textWidth(fonte(7), QStringLiteral("100%")) + 2.4;
    // Destinations are taken in their order in r.destinos and stop at the first that does not fit
    // in the 277 mm width. The columns shown are therefore always a leading run of the list, and
    // destinos reports its length.
    for (const Destino& d : r.destinos) {
        const double w = std::max(minimo, p.medidor().textWidth(fonte(7, true), d.sigla) + 2.4);
        if (usada + w > kDir - kEsq)
            break;
        primeiras.push_back({d.sigla, w});
        usada += w;
        ++destinos;
    }
    return primeiras;
}

// The cells in the column order of colunasResumo. The confidence bounds are fractions shown ×100
// with one decimal. Each destination share is conformes[i] over the halves, with no decimals; a
// group with no halves shows a dash instead of dividing by zero. conformes must hold at least
// `destinos` entries.
std::vector<QString> celulasResumo(const Linha& l, std::size_t destinos)
{
    std::vector<QString> c = {
        inteiroBr(l.carcacas),
        inteiroBr(l.carcacasAcima),
        parcela(l),
        QStringLiteral("%1 – %2").arg(numeroBr(l.ic.inferior * 100, 1), numeroBr(l.ic.superior * 100, 1)),
        inteiroBr(l.meias),
        inteiroBr(l.acima),
        numeroBr(l.mediaPh(), 2)};
    for (std::size_t i = 0; i < destinos; ++i)
        c.push_back(l.meias ? percentualBr(double(l.conformes.at(i)) / l.meias, 0) : QStringLiteral("—"));
    return c;
}

// Explains the columns and the company's judging mode, then says which destinations were left out.
// Because the shown ones are a leading run, a single missing destination is always the last and
// can be named. Two or more are only counted.
QString notaColunas(const Resultado& r, std::size_t destinos)
{
    QString t =
        QStringLiteral(
            "Carcaças: com pH medido; ≥ 6,00: carcaças cuja meia mais alta ficou em pH ≥ 6,00; % ≥ 6,00 e IC 95% "
            "(Wilson) sobre as carcaças. * menos de %1 carcaças: poucas para julgar (linha em itálico). Meias: meias "
            "carcaças com pH. Colunas de destino: % das meias com pH que o destino aceita pela regra \"Conforme Para\" "
            "do "
            "R10 (%2).")
            .arg(kPoucasCarcacas)
            .arg(r.julgaPorBanda ? QStringLiteral("a empresa julga cada meia")
                                 : QStringLiteral("a empresa "
                                                  "julga a carcaça "
                                                  "inteira"));
    if (r.destinos.size() == destinos + 1)
        t += QStringLiteral(" O destino %1 não coube: está na planilha.").arg(r.destinos.back().sigla);
    else if (r.destinos.size() > destinos)
        t +=
            QStringLiteral(" Os outros %1 destinos não couberam: estão na planilha.").arg(r.destinos.size() - destinos);
    return t;
}

// The funnel cell: "acima" when fora is positive, "abaixo" when negative, empty when zero.
QString verdadeiroFunil(const Linha& l)
{
    return l.fora > 0 ? QStringLiteral("acima") : l.fora < 0 ? QStringLiteral("abaixo") : QString();
}

// The first page: period facts, the findings, the period in figures, the implausible readings and
// how to read the report. Everything flows down through y, and nothing here breaks onto a second
// page.
void capa(Pintor& p, const Resultado& r)
{
    p.novaPagina(QStringLiteral("Resumo do período"));
    double y = 26;
    // A label in a 32 mm column with its value wrapped over the rest of the width. y moves below
    // the last wrapped line.
    auto campo = [&](const QString& rotulo, const QString& valor) {
        p.texto(kEsq, y, 32, rotulo, fonte(10, true));
        y = p.paragrafo(kEsq + 32, y, kDir - kEsq - 32, valor, fonte(10), 4.6);
    };
    campo(QStringLiteral("Empresa:"), r.empresa);
    campo(QStringLiteral("Período:"),
          QStringLiteral("%1 a %2 (%3 dias com abate)").arg(dataBr(r.de), dataBr(r.ate)).arg(r.dias.size()));
    campo(QStringLiteral("Linhas:"), r.linhas.join(QStringLiteral("; ")));
    y += 2;
    p.retangulo(QRectF(kEsq, y, kDir - kEsq, 7), kCinzaCabecalho, 0.3);
    p.texto(kEsq + 2, y + 1.3, 200, QStringLiteral("As três constatações que mais importam"), fonte(11, true));
    y += 10;
    if (r.constatacoes.empty())
        y = p.paragrafo(kEsq + 2, y, kDir - kEsq - 4,
                        QStringLiteral("Nenhuma carcaça com pH no período e nas linhas escolhidas."), fonte(11), 5.2);
    // Findings are numbered from 1, with 1.5 mm between them.
    for (std::size_t i = 0; i < r.constatacoes.size(); ++i) {
        p.texto(kEsq + 2, y, 8, QStringLiteral("%1.").arg(i + 1), fonte(11, true));
        y = p.paragrafo(kEsq + 10, y, kDir - kEsq - 12, r.constatacoes[i], fonte(10.5), 4.9) + 1.5;
    }
    y += 1;
    p.linha(kEsq, y, kDir, y, 0.3);
    y += 2.5;
    y = p.paragrafo(kEsq, y, kDir - kEsq, QStringLiteral("No período: ") + r.nivel, fonte(10, true), 4.6) + 1.5;

    // the period in figures
    const double x2 = 150;
    // The two figure columns advance independently (ya at the left margin, yb at x 150). The page
    // continues below whichever ends lower.
    double ya = y, yb = y;
    // A label in 100 mm, then its value right-aligned in the next 35 mm, 4.4 mm per line.
    auto numero = [&](double x, double& yy, const QString& rotulo, const QString& valor, bool negrito = false) {
        p.texto(x, yy, 100, rotulo, fonte(9, negrito));
        p.texto(x + 100, yy, 35, valor, fonte(9, true), report::HAlign::Right);
        yy += 4.4;
    };
    numero(kEsq, ya, QStringLiteral("Carcaças abatidas no período"), inteiroBr(r.carcacasPeriodo));
    numero(kEsq, ya, QStringLiteral("Carcaças com pH medido"), inteiroBr(r.geral.carcacas));
    numero(kEsq, ya, QStringLiteral("Carcaças com pH ≥ 6,00 (a meia mais alta)"),
           QStringLiteral("%1 (%2)").arg(inteiroBr(r.geral.carcacasAcima), percentualBr(r.geral.fracao())));
    numero(kEsq, ya, QStringLiteral("Meias carcaças com pH / com pH ≥ 6,00"),
           QStringLiteral("%1 / %2").arg(inteiroBr(r.geral.meias), inteiroBr(r.geral.acima)));
    numero(kEsq, ya, QStringLiteral("Meias carcaças sem medição (fora das contagens)"), inteiroBr(r.meiasSemMedicao),
           true);
    // Both halves of a carcass that never reached a chamber are without a measurement, hence twice
    // semCamara, computed as long long.
    numero(kEsq, ya, QStringLiteral("   delas, de carcaças que não passaram por câmara de resfriamento"),
           inteiroBr(2LL * r.semCamara));
    numero(x2, yb, QStringLiteral("pH médio das meias"), numeroBr(r.geral.mediaPh(), 2));
    numero(
        x2, yb, QStringLiteral("Pecuaristas / propriedades rurais"),
        QStringLiteral("%1 / %2").arg(inteiroBr(long(r.pecuaristas.size())), inteiroBr(long(r.propriedades.size()))));
    numero(x2, yb, QStringLiteral("Câmaras de resfriamento"), inteiroBr(long(r.camaras.size())));
    // A day with fora > 0 adds one to acima, fora < 0 adds one to abaixo, and fora == 0 adds zero
    // to abaixo, so only days outside the limits are counted.
    int acima = 0, abaixo = 0;
    for (const DiaControle& d : r.dias)
        (d.fora > 0 ? acima : abaixo) += d.fora != 0 ? 1 : 0;
    numero(x2, yb, QStringLiteral("Dias acima / abaixo dos limites do gráfico p′"),
           QStringLiteral("%1 / %2").arg(acima).arg(abaixo));
    numero(x2, yb,
           QStringLiteral("Leituras de pH implausíveis (fora de %1 a %2), fora das figuras")
               .arg(numeroBr(plantdb::kPhPlausibleMin, 2), numeroBr(plantdb::kPhPlausibleMax, 2)),
           inteiroBr(long(r.implausiveis.size())), !r.implausiveis.empty());
    y = std::max(ya, yb);
    // At most eight readings are listed by value, carcass, side and day. The rest are summed up as
    // "e mais N".
    if (!r.implausiveis.empty()) {
        QStringList lista;
        for (std::size_t i = 0; i < r.implausiveis.size() && i < 8; ++i) {
            const LeituraImplausivel& l = r.implausiveis[i];
            // Infinite, NaN or huge values (|v| ≥ 1e6) are written with 4 significant digits in
            // the Brazilian locale, rather than with two fixed decimals.
            const bool enorme = !std::isfinite(l.valor) || std::fabs(l.valor) >= 1e6;
            // Side 1 prints as A; any other side prints as B.
            lista << QStringLiteral("%1 (carcaça %2 %3, %4)")
                         .arg(enorme ? QLocale(QLocale::Portuguese, QLocale::Brazil).toString(l.valor, 'g', 4)
                                     : numeroBr(l.valor, 2),
                              QString::number(l.carcaca), l.lado == 1 ? QStringLiteral("A") : QStringLiteral("B"),
                              dataBr(l.dia));
        }
        if (r.implausiveis.size() > 8)
            lista << QStringLiteral("e mais %1").arg(r.implausiveis.size() - 8);
        y = p.paragrafo(kEsq, y, kDir - kEsq,
                        QStringLiteral("Leituras implausíveis: ") + lista.join(QStringLiteral("; ")), fonte(8), 3.6);
    }
    y += 1;
    p.linha(kEsq, y, kDir, y, 0.2);
    y += 2;
    // The reading rules, with the plausible range and the small-supplier threshold filled in from
    // the same constants the data use.
    const QString regras =
        QStringLiteral(
            "Como ler: cada meia carcaça conta uma vez, com a última medição no tempo (a data da medição do pH; no "
            "empate, a da abertura de câmara mais recente), entre as leituras plausíveis (%1 a %2) feitas em câmaras "
            "de resfriamento. A carcaça é a unidade das parcelas: suas duas meias quase sempre concordam, então não "
            "são duas provas independentes; uma carcaça conta como pH ≥ 6,00 quando a sua meia mais alta ficou em "
            "pH ≥ 6,00 (risco de carne escura, DFD, e perda de habilitação para exportação). O intervalo de 95% de "
            "cada parcela é o de Wilson. Fornecedores com menos de %3 carcaças com pH aparecem em itálico e com "
            "\"*\" ao lado da parcela. O funil compara cada pecuarista com a parcela do período, com limites que "
            "incluem a variação real entre fornecedores; o gráfico p′ compara cada dia com limites que incluem a "
            "variação real entre dias (as páginas dizem como). O CPF/CNPJ dos pecuaristas não é mostrado.")
            .arg(numeroBr(plantdb::kPhPlausibleMin, 2), numeroBr(plantdb::kPhPlausibleMax, 2))
            .arg(kPoucasCarcacas);
    p.paragrafo(kEsq, y, kDir - kEsq, regras, fonte(8), 3.6);
}

// Ranks either ranchers or farms. The position column is just the row index plus one, so `linhas`
// must already be in the order the note states (share descending).
void ranking(Pintor& p, const Resultado& r, const std::vector<Linha>& linhas, bool propriedades)
{
    std::vector<Coluna> primeiras = {{QStringLiteral("Pos."), 9}};
    // The code column is as wide as the widest code or its heading, plus padding, because codes
    // are shrink-fitted and never cut.
    double larguraCodigo = p.medidor().textWidth(fonte(7, true), QStringLiteral("Código")) + 2.4;
    for (const Linha& l : linhas)
        larguraCodigo = std::max(larguraCodigo, p.medidor().textWidth(fonte(7), l.codigo) + 2.4);
    if (propriedades) {
        // Farm columns: the name and the owner are abbreviated, and the município/UF is elided.
        primeiras.push_back({QStringLiteral("Propriedade"), 42, report::HAlign::Left, Ajuste::Abrevia});
        primeiras.push_back({QStringLiteral("Município/UF"), 30, report::HAlign::Left, Ajuste::Corta});
        primeiras.push_back({QStringLiteral("Pecuarista"), 36, report::HAlign::Left, Ajuste::Abrevia});
    } else {
        primeiras.push_back({QStringLiteral("Código"), larguraCodigo});
        primeiras.push_back({QStringLiteral("Pecuarista"), 70, report::HAlign::Left, Ajuste::Abrevia});
        primeiras.push_back({QStringLiteral("Funil"), 12, report::HAlign::Left});
    }
    std::size_t destinos = 0;
    // `primeiras` is passed by value and comes back extended with the statistics columns and as
    // many destination columns as fit.
    const std::vector<Coluna> colunas = colunasResumo(p, r, primeiras, destinos);
    std::vector<std::vector<QString>> celulas;
    std::vector<bool> destaque;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const Linha& l = linhas[i];
        std::vector<QString> c = {QString::number(i + 1)};
        // The leading cells must match the columns chosen above: name, place and code for farms;
        // code, name and funnel side for ranchers.
        if (propriedades)
            c.insert(c.end(), {l.nome, l.local, l.codigo});
        else
            c.insert(c.end(), {l.codigo, l.nome, verdadeiroFunil(l)});
        const auto resto = celulasResumo(l, destinos);
        c.insert(c.end(), resto.begin(), resto.end());
        celulas.push_back(c);
        destaque.push_back(l.pequeno);
    }
    p.tabela(propriedades ? QStringLiteral("Propriedades rurais por parcela de carcaças com pH ≥ 6,00")
                          : QStringLiteral("Pecuaristas por parcela de carcaças com pH ≥ 6,00"),
             QStringLiteral("Em ordem decrescente da parcela de carcaças com pH ≥ 6,00. ") +
                 (propriedades ? QString() : QStringLiteral("Funil: acima ou abaixo dos limites de 99,8% do funil. ")) +
                 notaColunas(r, destinos),
             colunas, celulas, destaque);
}

// The summary table for groups with their own leading columns. primeirasCelulas must return
// exactly one cell per column in `primeiras`; the statistics and destination cells follow.
void resumoSimples(Pintor& p, const Resultado& r, const QString& titulo, std::vector<Coluna> primeiras,
                   const std::vector<Linha>& linhas,
                   const std::function<std::vector<QString>(const Linha&)>& primeirasCelulas, const QString& nota)
{
    std::size_t destinos = 0;
    const std::vector<Coluna> colunas = colunasResumo(p, r, std::move(primeiras), destinos);
    std::vector<std::vector<QString>> celulas;
    std::vector<bool> destaque;
    for (const Linha& l : linhas) {
        std::vector<QString> c = primeirasCelulas(l);
        const auto resto = celulasResumo(l, destinos);
        c.insert(c.end(), resto.begin(), resto.end());
        celulas.push_back(c);
        destaque.push_back(l.pequeno);
    }
    p.tabela(titulo, nota + notaColunas(r, destinos), colunas, celulas, destaque);
}

// The funnel page. The plot spans x 28…200 and y 30…165; the key and the list of named ranchers
// fill x 210…287; the method text runs under the plot.
void funil(Pintor& p, const Resultado& r)
{
    p.novaPagina(QStringLiteral("Funil: parcela de carcaças com pH ≥ 6,00 de cada pecuarista contra suas carcaças"));
    p.novosRotulos();
    const double x0 = 28, x1 = 200, yTopo = 30, yBase = 165;
    // nMax starts at 1 and fMax at the period's share, so the axes keep a usable scale even with
    // no ranchers.
    int nMax = 1;
    double fMax = r.media;
    for (const Linha& l : r.pecuaristas) {
        nMax = std::max(nMax, l.carcacas);
        fMax = std::max(fMax, l.fracao());
    }
    // The size axis gets 5% headroom and is rounded up to a whole step. For example, nMax 1000
    // gives 1050, a step of 200 and xMax ceil(5.25) × 200 = 1200.
    const double passoX = passo(nMax * 1.05, 6);
    const double xMax = std::ceil(nMax * 1.05 / passoX) * passoX;
    // The top covers the highest share and the 99.8% upper limit at a tenth of the largest size
    // (at least one carcass), capped at 100%.
    const double topo = std::min(1.0, std::max(fMax, r.funil.limites(std::max(1, nMax / 10), kZ998).superior));
    const double passoY = passo(topo * 1.05, 6);
    const double yMax = std::min(1.0, std::ceil(topo * 1.05 / passoY) * passoY);
    auto xDe = [&](double n) { return x0 + n / xMax * (x1 - x0); };
    auto yDe = [&](double f) { return yBase - std::clamp(f, 0.0, yMax) / yMax * (yBase - yTopo); };

    p.eixos(x0, x1, yTopo, yBase, yMax, passoY, QStringLiteral("% das carcaças com pH ≥ 6,00"));
    // Size ticks and their whole-number labels, centred in a 20 mm box under each tick.
    for (double v = 0; v <= xMax + 1e-9; v += passoX) {
        p.linha(xDe(v), yBase, xDe(v), yBase + 1.2);
        p.texto(xDe(v) - 10, yBase + 2, 20, inteiroBr(std::llround(v)), fonte(7), report::HAlign::Center);
    }
    p.texto(x0, yBase + 6, x1 - x0, QStringLiteral("Carcaças com pH do pecuarista no período"), fonte(8, true),
            report::HAlign::Center);

    // the period's share and the limits for each size, drawn as short segments
    p.linha(x0, yDe(r.media), x1, yDe(r.media), 0.4);
    // The limit curves are drawn as 120 straight segments across the size axis. Both ends are
    // rounded up to whole carcasses, and the first end is at least 1. For example, with xMax 1200,
    // segment 0 runs from n = 1 to n = 10.
    const int passos = 120;
    for (int i = 0; i < passos; ++i) {
        const double na = std::max(1.0, xMax * i / passos), nb = xMax * (i + 1) / passos;
        for (double z : {kZ95, kZ998}) {
            const Limites la = r.funil.limites(int(std::ceil(na)), z), lb = r.funil.limites(int(std::ceil(nb)), z);
            for (auto [fa, fb] : {std::pair{la.superior, lb.superior}, std::pair{la.inferior, lb.inferior}}) {
                // A segment lying wholly above the scale or wholly at or below zero is skipped.
                // One that crosses out is drawn with its ends clamped by yDe.
                if ((fa > yMax && fb > yMax) || (fa <= 0 && fb <= 0))
                    continue;
                // The 95% limits are thin and dashed; the 99.8% limits are solid and heavier,
                // matching the key drawn at the side.
                if (z == kZ95)
                    p.tracejada(xDe(na), yDe(fa), xDe(nb), yDe(fb), 0.3, 1.0, 0.8);
                else
                    p.linha(xDe(na), yDe(fa), xDe(nb), yDe(fb), 0.5);
            }
        }
    }

    // ranchers: filled squares, hollow when few carcasses; those outside 99,8% labelled where a
    // label fits, all of them listed at the side
    std::vector<const Linha*> nomeados;
    // Each rancher is a 1.8 mm square: black, or white for a small supplier. Only those with fora
    // != 0 are named.
    for (const Linha& l : r.pecuaristas) {
        const double x = xDe(l.carcacas), y = yDe(l.fracao());
        p.retangulo(QRectF(x - 0.9, y - 0.9, 1.8, 1.8), l.pequeno ? QColor(Qt::white) : QColor(Qt::black), 0.25);
        if (l.fora != 0)
            nomeados.push_back(&l);
    }
    // Labels are placed after all squares. They may overhang the plot's right edge by 6 mm. A
    // label with no free place is not drawn, but the rancher still appears in the side list.
    for (const Linha* l : nomeados)
        p.rotulo(xDe(l->carcacas), yDe(l->fracao()), l->codigo.isEmpty() ? QStringLiteral("s/ código") : l->codigo,
                 fonte(6.5, true), x0, x1 + 6);

    // key and the list of the named ones
    double y = yTopo;
    // The side column starts at x 210 and is 77 mm wide.
    const double px = 210, pw = kDir - px;
    p.linha(px, y + 1.5, px + 10, y + 1.5, 0.4);
    p.texto(px + 12, y, pw - 12, QStringLiteral("parcela do período: %1").arg(percentualBr(r.media, 2)), fonte(7.5));
    y += 4.3;
    p.tracejada(px, y + 1.5, px + 10, y + 1.5, 0.3, 1.0, 0.8);
    p.texto(px + 12, y, pw - 12, QStringLiteral("limites de 95%"), fonte(7.5));
    y += 4.3;
    p.linha(px, y + 1.5, px + 10, y + 1.5, 0.5);
    p.texto(px + 12, y, pw - 12, QStringLiteral("limites de 99,8%"), fonte(7.5));
    y += 4.3;
    p.retangulo(QRectF(px + 4, y + 0.6, 1.8, 1.8), Qt::black, 0.25);
    p.texto(px + 12, y, pw - 12, QStringLiteral("pecuarista"), fonte(7.5));
    y += 4.3;
    p.retangulo(QRectF(px + 4, y + 0.6, 1.8, 1.8), Qt::white, 0.25);
    p.texto(px + 12, y, pw - 12, QStringLiteral("menos de %1 carcaças").arg(kPoucasCarcacas), fonte(7.5));
    y += 6;
    p.texto(px, y, pw, QStringLiteral("Fora dos limites de 99,8%:"), fonte(8, true));
    y += 4.3;
    if (nomeados.empty())
        p.texto(px, y, pw, QStringLiteral("nenhum pecuarista"), fonte(7.5, false, true));
    std::size_t i = 0;
    // The list stops once y reaches 186, before the method text and the footer. Each entry takes
    // 7.1 mm (3.2 + 3.9), and the ones left out are counted in the line below.
    for (; i < nomeados.size() && y < 186; ++i) {
        const Linha& l = *nomeados[i];
        p.texto(px, y, pw,
                QStringLiteral("%1 %2: %3 de %4%5")
                    .arg(l.codigo, l.fora > 0 ? QStringLiteral("ACIMA") : QStringLiteral("abaixo"),
                         percentualBr(l.fracao()), inteiroBr(l.carcacas), l.pequeno ? QStringLiteral(" *") : QString()),
                fonte(7, true));
        y += 3.2;
        p.texto(px + 3, y, pw - 3, p.abrevia(l.nome, fonte(7), pw - 3), fonte(7));
        y += 3.9;
    }
    if (i < nomeados.size())
        p.texto(px, y, pw, QStringLiteral("… e mais %1: veja a tabela dos pecuaristas.").arg(nomeados.size() - i),
                fonte(7, false, true));

    // how the limits are made, and why
    const QString metodo =
        QStringLiteral(
            "Limites: parcela do período ± z·√(p(1−p)/n + τ²), z = 1,96 (95%) e 3,09 (99,8%), n as carcaças do "
            "pecuarista. τ² é a variação real entre pecuaristas, estimada pelo método aditivo de Spiegelhalter a "
            "partir dos desvios de todos (φ = %1, τ = %2 pontos percentuais%3). Escolhemos o ajuste aditivo, e não o "
            "multiplicativo: os pecuaristas vão de poucas a milhares de carcaças, e a variação de lote a lote "
            "(transporte, jejum, manejo) não diminui com o tamanho do fornecedor; o fator multiplicativo estreitaria "
            "os limites dos grandes até marcá-los por diferenças pequenas. Um ponto acima da linha de 99,8% "
            "dificilmente é acaso; entre as linhas, a diferença cabe no acaso e na variação de sempre.")
            .arg(numeroBr(r.funil.phi, 2), numeroBr(std::sqrt(r.funil.tau2) * 100, 1),
                 r.funil.tau2 > 0 ? QString() : QStringLiteral(": sem variação além do acaso, limites binomiais"));
    // The method text sits 11 mm under the axis, as wide as the plot plus its 6 mm label overhang.
    p.paragrafo(kEsq, yBase + 11, x1 - kEsq + 6, metodo, fonte(7), 3.2);
}

// The p′ chart page. The plot spans x 28…283 and y 30…120, with one equal column per slaughter day
// and the days outside the limits listed below.
void graficoP(Pintor& p, const Resultado& r)
{
    p.novaPagina(QStringLiteral("Gráfico p′ (Laney): parcela diária de carcaças com pH ≥ 6,00"));
    p.novosRotulos();
    const double x0 = 28, x1 = kDir - 4, yTopo = 30, yBase = 120;
    double fMax = r.media;
    // The scale includes each day's upper limit, so the limit steps are never clamped flat against
    // the top.
    for (const DiaControle& d : r.dias)
        fMax = std::max({fMax, d.resumo.fracao(), d.limites.superior});
    // The 0.01 floor keeps a scale when every share and limit is zero. Five divisions are used
    // here, against six on the funnel.
    const double passoY = passo(std::max(0.01, fMax) * 1.05, 5);
    const double yMax = std::min(1.0, std::ceil(std::max(0.01, fMax) * 1.05 / passoY) * passoY);
    const std::size_t n = r.dias.size();
    // With no days the width is divided by one, avoiding a division by zero. xDe gives the centre
    // of day i's column.
    const double largura = (x1 - x0) / double(std::max<std::size_t>(1, n));
    auto xDe = [&](std::size_t i) { return x0 + largura * (double(i) + 0.5); };
    auto yDe = [&](double f) { return yBase - std::clamp(f, 0.0, yMax) / yMax * (yBase - yTopo); };

    p.eixos(x0, x1, yTopo, yBase, yMax, passoY, QStringLiteral("% das carcaças do dia com pH ≥ 6,00"));
    p.linha(x0, yDe(r.media), x1, yDe(r.media), 0.4);
    // Only every k-th day gets a date label, so labels stay at least 14 mm apart. For example, 60
    // days gives columns of 4.25 mm and ceil(3.29) = 4, so every fourth day is labelled.
    const std::size_t pulo = std::max<std::size_t>(1, std::size_t(std::ceil(14.0 / largura)));
    for (std::size_t i = 0; i < n; ++i) {
        const DiaControle& d = r.dias[i];
        // The day's limits run as flat steps across its own column, from a to b.
        const double a = x0 + largura * double(i), b = a + largura;
        // the day's limits as steps; dashed, so the centre line stays apart
        p.tracejada(a, yDe(d.limites.superior), b, yDe(d.limites.superior), 0.35, 1.0, 0.7);
        // A lower limit at or below zero is not drawn.
        if (d.limites.inferior > 0)
            p.tracejada(a, yDe(d.limites.inferior), b, yDe(d.limites.inferior), 0.35, 1.0, 0.7);
        // Joins each day's share to the next day's with a thin line, so the last day draws no
        // joining line.
        if (i + 1 < n)
            p.linha(xDe(i), yDe(d.resumo.fracao()), xDe(i + 1), yDe(r.dias[i + 1].resumo.fracao()), 0.25);
        if (i % pulo == 0) {
            p.linha(xDe(i), yBase, xDe(i), yBase + 1.2);
            // The date label is the first five characters of dataBr's text.
            p.texto(xDe(i) - 8, yBase + 2, 16, dataBr(d.dia).left(5), fonte(6.5), report::HAlign::Center);
        }
    }
    // A second pass, so the markers sit on top of the limit steps and joining lines. Days outside
    // the limits get a larger filled square and a label.
    for (std::size_t i = 0; i < n; ++i) {
        const DiaControle& d = r.dias[i];
        const double x = xDe(i), y = yDe(d.resumo.fracao());
        if (d.fora != 0) {
            p.retangulo(QRectF(x - 1.4, y - 1.4, 2.8, 2.8), Qt::black, 0.3);
            p.rotulo(x, y, dataBr(d.dia).left(5), fonte(6.5, true), x0, x1);
        } else {
            p.retangulo(QRectF(x - 0.9, y - 0.9, 1.8, 1.8), Qt::white, 0.3);
        }
    }
    double y = yBase + 6;
    y = p.paragrafo(
            x0, y, x1 - x0,
            QStringLiteral(
                "Dia de abate · linha cheia: parcela do período (%1) · tracejado: limites do dia · quadrado cheio: dia "
                "fora dos limites. Limites de Laney: parcela ± 3·σz·√(p(1−p)/n), n as carcaças do dia; σz = %2 é a "
                "variação de um dia para o outro medida pela amplitude móvel média dos desvios dos dias (÷ 1,128)%3. "
                "Um gráfico p comum supõe que só o acaso binomial separa os dias e marcaria dias demais; o p′ só "
                "marca o que passa da variação de sempre.")
                .arg(percentualBr(r.media, 2), numeroBr(r.laney.sigmaZ, 2),
                     r.laney.sigmaZMedido < 1
                         ? QStringLiteral(" (medido %1, nunca abaixo de 1)").arg(numeroBr(r.laney.sigmaZMedido, 2))
                         : QString()),
            fonte(7.5), 3.5) +
        2;

    // the days outside the limits and who weighed most on them
    p.texto(kEsq, y, kDir - kEsq, QStringLiteral("Dias fora dos limites e os pecuaristas que mais pesaram"),
            fonte(10, true));
    y += 5.5;
    int listados = 0, fora = 0;
    std::vector<const DiaControle*> ordem; // the days above first: they matter most
    for (const DiaControle& d : r.dias)
        if (d.fora > 0)
            ordem.push_back(&d);
    for (const DiaControle& d : r.dias)
        if (d.fora < 0)
            ordem.push_back(&d);
    // Every day outside the limits is counted in `fora`, but it is only written while y is at most
    // 183. `continue` rather than `break` keeps the count going for the overflow note.
    for (const DiaControle* pd : ordem) {
        const DiaControle& d = *pd;
        ++fora;
        if (y > 183)
            continue;
        ++listados;
        QStringList pesos;
        for (const auto& w : d.pesos)
            pesos << QStringLiteral("%1 (%2 de %3 carcaças ≥ 6,00; %4 %5 do esperado)")
                         .arg(w.pecuarista, inteiroBr(w.acima), inteiroBr(w.carcacas),
                              numeroBr(std::fabs(w.excesso), 1),
                              w.excesso > 0 ? QStringLiteral("acima") : QStringLiteral("abaixo"));
        // The day's summary takes the first 62 mm. The ranchers who weighed most are wrapped
        // beside it, from 64 mm in.
        p.texto(kEsq, y, 62,
                QStringLiteral("%1: %2 de %3 (%4)")
                    .arg(dataBr(d.dia), percentualBr(d.resumo.fracao()), inteiroBr(d.resumo.carcacas),
                         d.fora > 0 ? QStringLiteral("acima") : QStringLiteral("abaixo")),
                fonte(8, true));
        y = p.paragrafo(kEsq + 64, y, kDir - kEsq - 64,
                        pesos.isEmpty() ? QStringLiteral("nenhum pecuarista se destacou") : pesos.join(u"; "), fonte(8),
                        3.8) +
            0.8;
    }
    // The overflow note is pinned at y 192.5, just above the footer rule, whatever y has reached.
    if (fora == 0)
        p.texto(kEsq, y, kDir - kEsq, QStringLiteral("Nenhum dia fora dos limites."), fonte(8, false, true));
    else if (listados < fora)
        p.texto(kEsq, 192.5, kDir - kEsq,
                QStringLiteral("… e mais %1 dias fora dos limites: veja a tabela dos dias.").arg(fora - listados),
                fonte(8, false, true));
}

void tabelaDias(Pintor& p, const Resultado& r)
{
    // The column widths add up to 277 mm, the full width between the margins.
    std::vector<Coluna> colunas = {
        {QStringLiteral("Dia de abate"), 22, report::HAlign::Left},
        {QStringLiteral("Carcaças"), 14},
        {QStringLiteral("≥ 6,00"), 12},
        {QStringLiteral("% ≥ 6,00"), 15},
        {QStringLiteral("LIC"), 14},
        {QStringLiteral("LSC"), 14},
        {QStringLiteral("Situação"), 16, report::HAlign::Left},
        {QStringLiteral("Meias"), 12},
        {QStringLiteral("Meias ≥ 6,00"), 17},
        {QStringLiteral("pH médio"), 13},
        {QStringLiteral("Pecuaristas que mais pesaram"), 128, report::HAlign::Left, Ajuste::Corta}};
    std::vector<std::vector<QString>> celulas;
    std::vector<bool> destaque;
    for (const DiaControle& d : r.dias) {
        QStringList pesos;
        for (const auto& w : d.pesos)
            pesos << QStringLiteral("%1 (%2%3)")
                         .arg(w.pecuarista, w.excesso > 0 ? "+" : "−", numeroBr(std::fabs(w.excesso), 1));
        celulas.push_back({dataBr(d.dia), inteiroBr(d.resumo.carcacas), inteiroBr(d.resumo.carcacasAcima),
                           percentualBr(d.resumo.fracao()), percentualBr(d.limites.inferior),
                           percentualBr(d.limites.superior),
                           d.fora > 0   ? QStringLiteral("ACIMA")
                           : d.fora < 0 ? QStringLiteral("abaixo")
                                        : QString(),
                           inteiroBr(d.resumo.meias), inteiroBr(d.resumo.acima), numeroBr(d.resumo.mediaPh(), 2),
                           pesos.join(QStringLiteral("; "))});
        // No day row is drawn in italics.
        destaque.push_back(false);
    }
    p.tabela(QStringLiteral("Dias de abate"),
             QStringLiteral("LIC/LSC: limites inferior e superior do gráfico p′ (Laney) para as carcaças do dia, em "
                            "torno da parcela do período (%1), com σz = %2. Entre parênteses, as carcaças com pH ≥ "
                            "6,00 do pecuarista acima (+) ou abaixo (−) do que a parcela do período prevê para as "
                            "suas carcaças do dia.")
                 .arg(percentualBr(r.media, 2), numeroBr(r.laney.sigmaZ, 2)),
             colunas, celulas, destaque);
}

} // namespace

// Builds the report in a fixed page order: cover, ranchers, funnel, p′ chart, farms, chambers,
// typification, days. Footers come last because they need the final page count.
report::Document documento(const Resultado& r, report::TextMeasurer& medidor)
{
    Pintor p(r, medidor);
    report::Document& doc = p.doc();
    doc.name = QStringLiteral("Qualidade do pH %1 a %2").arg(dataBr(r.de), dataBr(r.ate));
    doc.title = doc.name;
    doc.setup.orientation = report::Orientation::Landscape;
    doc.setup.printJobName = doc.name;
    capa(p, r);
    ranking(p, r, r.pecuaristas, false);
    funil(p, r);
    graficoP(p, r);
    ranking(p, r, r.propriedades, true);
    resumoSimples(
        p, r, QStringLiteral("Câmaras de resfriamento"),
        {{QStringLiteral("Código"), 13}, {QStringLiteral("Câmara"), 62, report::HAlign::Left, Ajuste::Corta}},
        r.camaras,
        [](const Linha& l) {
            return std::vector<QString>{l.codigo, l.nome};
        },
        QStringLiteral("Código: o código da câmara, único na planta. Uma carcaça conta em cada câmara onde uma de suas "
                       "meias foi medida. "));
    resumoSimples(
        p, r, QStringLiteral("Tipificação: sexo e dentição"),
        {{QStringLiteral("Sexo e dentição"), 62, report::HAlign::Left, Ajuste::Corta}}, r.tipificacoes,
        [](const Linha& l) { return std::vector<QString>{l.nome}; }, QString());
    tabelaDias(p, r);
    p.rodapes();
    // doc is a reference to the Pintor's member, so a plain return would copy it. std::move moves
    // it out instead, before the Pintor is destroyed.
    return std::move(doc);
}

} // namespace qualidade
