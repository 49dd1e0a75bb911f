// The pH chart: computing the statistics of the halves' pH, and drawing the histogram, the
// figures and the destinations table on one page of the page model.
#include "GraficoPh.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace grafico {

namespace {

// Rounds to the nearest whole hundredth, so 6.0 gives 600. Bin edges and the comparison against
// plantdb::kPhHighHundredths then work on exact integers instead of binary fractions.
long long centesimos(double v) { return std::llround(v * 100.0); }

// The code a legend description starts with ("UE - UNIÃO EUROPEIA": "UE").
QString sigla(const QString& descricao) { return descricao.section(QStringLiteral(" - "), 0, 0).trimmed(); }

} // namespace

// The locale is built once, on the first call. Format 'f' always prints exactly casas decimals
// with QLocale's default group separator, so 1234.5 with 2 gives "1.234,50".
QString numeroBr(double v, int casas)
{
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return br.toString(v, 'f', casas);
}

// The fraction is scaled to percent and printed with one decimal: 0.123 becomes numeroBr(12.3, 1)
// + '%', that is "12,3%".
QString percentualBr(double fracao) { return numeroBr(fracao * 100.0, 1) + u'%'; }

// Each half falls into exactly one of three cases: no pH, implausible pH, or plausible pH.
// Destination shares are taken over the last two cases. Minimum, maximum, mean, median, the count
// at or above the high mark and the bins use only plausible readings, in hundredths.
Estatisticas calcula(const std::vector<Meia>& meias, const std::vector<Destino>& destinos)
{
    Estatisticas e;
    e.meias = static_cast<int>(meias.size());
    std::vector<long long> valores; // plausible readings in hundredths
    for (const Meia& m : meias) {
        // A NaN reading is treated the same as a missing one and counted in semPh.
        if (!m.ph || std::isnan(*m.ph))
            ++e.semPh;
        else if (!plantdb::phPlausible(*m.ph))
            e.implausiveis.push_back(*m.ph);
        else
            valores.push_back(centesimos(*m.ph));
    }
    // Sorted ascending, so the page's list of implausible readings starts with the lowest, and its
    // first twelve are the twelve lowest.
    std::sort(e.implausiveis.begin(), e.implausiveis.end());
    e.plausiveis = static_cast<int>(valores.size());
    // Implausible readings count as "with pH", so semPh + comPh always equals meias.
    e.comPh = e.plausiveis + static_cast<int>(e.implausiveis.size());

    // Each destination accepts the halves the register's column says it accepts; the share is
    // taken over every half with pH.
    for (const Destino& d : destinos) {
        // The legend's raw ranges are copied for the row. The applied limits below decide what the
        // table and the limit lines show.
        AceiteDestino a{d.descricao, d.minimo, d.limite, d.minimoMaturado, d.limiteMaturado};
        const plantdb::PhRange faixa{d.minimo, d.limite, d.minimoMaturado, d.limiteMaturado};
        // The applied limits are computed for both kinds of half: false for halves without
        // maturation, true for matured halves.
        a.aplicadaSem = plantdb::phLimitsApplied(faixa, false);
        a.aplicadaCom = plantdb::phLimitsApplied(faixa, true);
        // The code before " - " in the description is what each half's "Conforme Para" entries are
        // compared with.
        const QString codigo = sigla(d.descricao);
        // Every half with pH counts in julgadas, implausible ones included. Acceptance comes only
        // from the conformePara text, never from comparing the pH with the limits.
        for (const Meia& m : meias) {
            if (!m.ph || std::isnan(*m.ph))
                continue;
            (m.maturado ? a.julgaComMaturacao : a.julgaSemMaturacao) = true;
            // This count is the base of the share, so it equals comPh for every destination.
            ++a.julgadas;
            // Entries are split on ',' and trimmed, so "UE, CHI" and "UE,CHI" both match the code
            // "UE". An empty conformePara yields one empty entry, which matches only an empty
            // code.
            const QStringList aceitos = m.conformePara.split(u',');
            if (std::any_of(aceitos.begin(), aceitos.end(), [&](const QString& c) { return c.trimmed() == codigo; }))
                ++a.aceitas;
        }
        // With no half with pH the share is 0. The table then prints "—" instead of the number and
        // the percentage.
        a.fracao = a.julgadas ? double(a.aceitas) / a.julgadas : 0.0;
        e.destinos.push_back(a);
    }
    // Without plausible readings the remaining fields keep their defaults and classes stays empty.
    // pagina checks plausiveis before it touches classes.
    if (valores.empty())
        return e;

    std::sort(valores.begin(), valores.end());
    const size_t n = valores.size();
    e.minimo = valores.front() / 100.0;
    e.maximo = valores.back() / 100.0;
    // The sum of hundredths is accumulated as a double and then divided back to pH units.
    e.media = std::accumulate(valores.begin(), valores.end(), 0.0) / 100.0 / double(n);
    // For an even count the two middle hundredths are averaged: 612 and 615 give 1227 / 200 =
    // 6.135. This is why pagina may print the median with three decimals.
    e.mediana = n % 2 ? valores[n / 2] / 100.0 : (valores[n / 2 - 1] + valores[n / 2]) / 200.0;
    e.acimaDe6 = static_cast<int>(
        std::count_if(valores.begin(), valores.end(), [](long long c) { return c >= plantdb::kPhHighHundredths; }));
    // n is at least 1 here, because the empty case returned above.
    e.fracaoAcimaDe6 = double(e.acimaDe6) / double(n);

    // Bins (a, a + 0,05] on the 0,05 grid, from the one holding the lowest reading to the one
    // holding the highest; plausible readings keep them within 121 bins.
    constexpr long long largura = 5;
    // This is the lower edge of the bin holding the lowest reading. Lowest 600 gives 599 / 5 * 5 =
    // 595, the bin (5,95; 6,00]. Lowest 601 gives 600, the bin (6,00; 6,05]. Integer division
    // truncates toward zero, which is why positive readings are needed.
    const long long inicio = (valores.front() - 1) / largura * largura; // readings are positive
    e.larguraClasse = largura / 100.0;
    e.inicioClasses = inicio / 100.0;
    // Bin count up to the one holding the highest reading. With inicio 595 and highest 612: (612 -
    // 595 - 1) / 5 + 1 = 4 bins, the last being (6,10; 6,15].
    e.classes.assign(static_cast<size_t>((valores.back() - inicio - 1) / largura + 1), 0);
    for (long long c : valores)
        ++e.classes[static_cast<size_t>((c - inicio - 1) / largura)];
    return e;
}

namespace {

const QColor kCinzaBarra(200, 200, 200);
const QColor kCinzaCabecalho(192, 192, 192);

report::Font fonte(double tamanho, bool negrito = false)
{
    report::Font f;
    f.size = tamanho;
    f.bold = negrito;
    return f;
}

// Converts points to millimetres (0.3528 mm per point) and adds 25% line spacing, so 9 pt gives a
// box about 3.97 mm high.
double alturaTexto(double pontos) { return pontos * 0.3528 * 1.25; }

// The box height follows the font size. Clipping cuts any text wider than largura instead of
// letting it spill into neighbouring cells.
void texto(report::Page& p, double x, double y, double largura, const QString& t, const report::Font& f,
           report::HAlign alinhamento = report::HAlign::Left)
{
    report::Primitive pr;
    pr.kind = report::PrimitiveKind::Text;
    pr.rect = QRectF(x, y, largura, alturaTexto(f.size));
    pr.text = t;
    pr.font = f;
    pr.align = alinhamento;
    pr.clip = true;
    p.primitives.push_back(pr);
}

// The two endpoints travel as the corners of the primitive's rect, in the order given.
void linha(report::Page& p, double x1, double y1, double x2, double y2, double pena = 0.2)
{
    report::Primitive pr;
    pr.kind = report::PrimitiveKind::Line;
    pr.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    pr.penWidth = pena;
    p.primitives.push_back(pr);
}

// Draws 1.5 mm dashes every 2.5 mm, with the last dash cut at y2. When y1 >= y2 nothing is drawn.
void tracejada(report::Page& p, double x, double y1, double y2, double pena)
{
    for (double y = y1; y < y2; y += 2.5)
        linha(p, x, y, x, std::min(y + 1.5, y2), pena);
}

// Callers pass a default-constructed QColor() for the outline-only boxes of the empty plot and the
// table rows.
void retangulo(report::Page& p, const QRectF& r, const QColor& fundo, double pena = 0.2)
{
    report::Primitive pr;
    pr.kind = report::PrimitiveKind::Rect;
    pr.rect = r;
    pr.fill = fundo;
    pr.penWidth = pena;
    p.primitives.push_back(pr);
}

// Formats whichever ends are present, two decimals each: 5.5 and 5.8 give ">= 5,50 E <= 5,80".
// With neither end it gives the "sem faixa de pH" text.
QString faixa(const std::optional<double>& minimo, const std::optional<double>& limite)
{
    if (minimo && limite)
        return QStringLiteral(">= %1 E <= %2").arg(numeroBr(*minimo, 2), numeroBr(*limite, 2));
    if (minimo)
        return QStringLiteral(">= %1").arg(numeroBr(*minimo, 2));
    if (limite)
        return QStringLiteral("<= %1").arg(numeroBr(*limite, 2));
    return QStringLiteral("sem faixa de pH");
}

QString faixa(const plantdb::PhLimits& l) { return faixa(l.minimo, l.limite); }

// The limits the register applies to the halves of the destination's row, as the table says them.
QString faixaAplicada(const AceiteDestino& d)
{
    // The matured text is the destination's own matured range only when the applied matured limits
    // carry maturado. Otherwise it says the common range is used.
    const QString comum = faixa(d.aplicadaSem);
    const QString m =
        d.aplicadaCom.maturado ? faixa(d.aplicadaCom) : QStringLiteral("sem faixa própria, usa a comum %1").arg(comum);
    // Both kinds judged gives "common; M: matured". Only matured halves gives just the "M:" part.
    // Only plain halves, or no half with pH at all, gives the common range.
    if (d.julgaSemMaturacao && d.julgaComMaturacao)
        return comum + QStringLiteral("; M: ") + m;
    if (d.julgaComMaturacao)
        return QStringLiteral("M: ") + m;
    return comum;
}

// A reading as the page lists it: two decimals, or in powers of ten when it is absurdly large.
QString leitura(double v)
{
    // Implausible readings can be infinite or huge. Those from 1e6 in magnitude are printed in 'g'
    // form with four significant digits, so they fit in the list.
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    if (!std::isfinite(v))
        return v > 0 ? QStringLiteral("+∞") : QStringLiteral("−∞");
    return std::fabs(v) < 1e6 ? numeroBr(v, 2) : br.toString(v, 'g', 4);
}

// A limit line to draw: where, which destination, which end, with maturation or not.
struct Limite {
    double valor;
    int destino; // 1-based, as numbered in the table
    // True for a lower limit (tag "mín"), false for an upper one (tag "máx").
    bool minimo;
    // Copied from the PhLimits the value came from. It picks a dashed rather than a solid line and
    // adds " M" to the tag.
    bool maturado;
};

// Chooses the count-axis step as the first of 1, 2, 5 or 10 times a power of ten that reaches a
// fifth of the maximum, never below 1. For 37: raw 7.4, power 1, so 1, 2 and 5 are too small and
// the step is 10. For 3: raw 1, so the step is 1.
double passoEscala(double maximo)
{
    const double bruto = std::max(1.0, maximo / 5.0);
    const double potencia = std::pow(10.0, std::floor(std::log10(bruto)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * potencia >= bruto)
            return m * potencia;
    return 10.0 * potencia;
}

} // namespace

// Lays out one 297 x 210 mm page in millimetres: title lines, the statistics panel at x 208 to
// 287, the plot at x 24 to 198 and y 48 to 140, the destinations table from y 152, and a fixed
// footnote at y 198.5. Only e is read; nothing here recomputes the statistics.
report::Page pagina(const Cabecalho& cab, const Estatisticas& e, int numero)
{
    report::Page p;
    p.number = numero;
    p.width = 297;
    p.height = 210;

    texto(p, 10, 8, 277, QStringLiteral("Distribuição do pH das Meias Carcaças"), fonte(14, true));
    texto(p, 10, 16, 277, cab.titulo, fonte(11, true));
    texto(p, 10, 22, 200, cab.subtitulo, fonte(9));
    // The maturation banner appears only when the header names one: a black box with centred white
    // bold text.
    if (!cab.maturacao.isEmpty()) {
        retangulo(p, QRectF(230, 21.5, 57, 5), Qt::black, 0);
        report::Primitive t;
        t.kind = report::PrimitiveKind::Text;
        t.rect = QRectF(230, 22.2, 57, alturaTexto(9));
        t.text = cab.maturacao;
        t.font = fonte(9, true);
        t.align = report::HAlign::Center;
        t.color = Qt::white;
        t.clip = true;
        p.primitives.push_back(t);
    }
    linha(p, 10, 28, 287, 28, 0.3);

    // Statistics panel on the right.
    const double px = 208, pw = 79;
    double y = 34;
    // Each panel row puts the label on the left and the value right-aligned in the last 24 mm,
    // then moves the shared y down 5.2 mm. Later rows and the legend therefore follow however many
    // rows came before.
    auto painel = [&](const QString& rotulo, const QString& valor, bool negrito = false) {
        texto(p, px, y, pw - 22, rotulo, fonte(9, negrito));
        texto(p, px + pw - 24, y, 24, valor, fonte(9, negrito), report::HAlign::Right);
        y += 5.2;
    };
    painel(QStringLiteral("Meias carcaças"), QString::number(e.meias), true);
    painel(QStringLiteral("Com pH medido"), QString::number(e.comPh));
    painel(QStringLiteral("Sem pH (fora do gráfico)"), QString::number(e.semPh));
    if (!e.implausiveis.empty())
        painel(QStringLiteral("pH fora de 3 a 9 (fora do gráfico)"), QString::number(e.implausiveis.size()), true);
    // These rows appear only with plausible readings, since the statistics are all zeros
    // otherwise.
    if (e.plausiveis > 0) {
        painel(QStringLiteral("pH mínimo"), numeroBr(e.minimo, 2));
        painel(QStringLiteral("pH máximo"), numeroBr(e.maximo, 2));
        painel(QStringLiteral("Média"), numeroBr(e.media, 2), true);
        // The median of an even count can fall between hundredths: shown then with three decimals.
        painel(QStringLiteral("Mediana"), numeroBr(e.mediana, std::llround(e.mediana * 1000) % 10 ? 3 : 2), true);
        painel(QStringLiteral("pH ≥ 6,00"),
               QStringLiteral("%1 (%2)").arg(e.acimaDe6).arg(percentualBr(e.fracaoAcimaDe6)), true);
        painel(QStringLiteral("Classes de"), numeroBr(e.larguraClasse, 2));
        // Line-style legend: a short solid line for limits without maturation and a short dashed
        // one for matured limits, matching the plot's lines.
        y += 2;
        linha(p, px, y + 1.5, px + 12, y + 1.5, 0.5);
        texto(p, px + 14, y, pw - 14, QStringLiteral("limite sem maturação"), fonte(8));
        y += 5;
        tracejada(p, px + 6, y - 0.5, y + 4, 0.5);
        texto(p, px + 14, y, pw - 14, QStringLiteral("limite com maturação (M)"), fonte(8));
        y += 5;
        texto(p, px, y, pw, QStringLiteral("Nº no alto da linha: destino na tabela"), fonte(7));
    }

    // Plot area.
    const double x0 = 24, x1 = 198, yTopo = 48, yBase = 140;
    // With nothing to plot, the plot area becomes an outlined box with a message. The message
    // chooses among three cases in order: no halves, no half with pH, or only implausible
    // readings.
    if (e.plausiveis == 0) {
        retangulo(p, QRectF(x0, yTopo - 12, x1 - x0, yBase - yTopo + 12), QColor(), 0.3);
        const QString aviso =
            e.meias == 0 ? QStringLiteral("Nenhuma meia carcaça para os filtros escolhidos.")
            : e.comPh == 0
                ? QStringLiteral("Nenhuma das %1 meias carcaças tem pH medido.").arg(e.meias)
                : QStringLiteral("Nenhuma das %1 meias carcaças tem pH plausível (de 3,00 a 9,00).").arg(e.meias);
        texto(p, x0, (yTopo + yBase) / 2 - 6, x1 - x0, aviso, fonte(13, true), report::HAlign::Center);
        texto(p, x0, (yTopo + yBase) / 2 + 2, x1 - x0, QStringLiteral("Não há histograma de pH a desenhar."), fonte(10),
              report::HAlign::Center);
    } else {
        // Destination limits that fall near the data widen the axis; farther ones are listed only.
        std::vector<Limite> limites;
        for (size_t i = 0; i < e.destinos.size(); ++i) {
            const AceiteDestino& d = e.destinos[i];
            const int n = static_cast<int>(i + 1);
            // the limits the register applied: the plain ones for halves without maturation and
            // for matured halves of a destination without a matured range, the matured ones else
            auto acrescenta = [&](const plantdb::PhLimits& l) {
                if (l.minimo)
                    limites.push_back({*l.minimo, n, true, l.maturado});
                if (l.limite)
                    limites.push_back({*l.limite, n, false, l.maturado});
            };
            // Plain limits are shown when plain halves were judged, or when matured halves were
            // judged by the plain limits because the destination has no matured range.
            if (d.julgaSemMaturacao || (d.julgaComMaturacao && !d.aplicadaCom.maturado))
                acrescenta(d.aplicadaSem);
            if (d.julgaComMaturacao && d.aplicadaCom.maturado)
                acrescenta(d.aplicadaCom);
        }
        // The upper edge of the last bin: inicio 5.95 with 4 bins gives 6.15.
        const double fimDados = e.inicioClasses + e.larguraClasse * double(e.classes.size());
        double lo = e.inicioClasses, hi = fimDados;
        // Only limits within 0.5 of the bins widen the axis. With bins 5.95 to 6.15, a limit at
        // 5.80 moves lo to 5.80, while one at 7.00 is ignored. Later it is also left undrawn
        // because it falls outside [lo, hi].
        for (const Limite& l : limites) {
            if (l.valor >= e.inicioClasses - 0.5 && l.valor < lo)
                lo = l.valor;
            if (l.valor <= fimDados + 0.5 && l.valor > hi)
                hi = l.valor;
        }
        // Snaps both ends outward to the 0.05 grid and adds one 0.05 margin. The 1e-9 keeps a
        // value already on the grid from moving a step through rounding error: lo 5.95 gives 119 /
        // 20 - 0.05 = 5.90, and hi 6.15 gives 6.20.
        lo = std::floor(lo * 20.0 + 1e-9) / 20.0 - 0.05;
        hi = std::ceil(hi * 20.0 - 1e-9) / 20.0 + 0.05;
        // The margins make hi exceed lo by at least 0.10, so the division is never by zero.
        auto xDe = [&](double v) { return x0 + (v - lo) / (hi - lo) * (x1 - x0); };

        // classes is non-empty whenever plausiveis > 0, so dereferencing max_element is valid, and
        // maior is at least 1.
        const int maior = *std::max_element(e.classes.begin(), e.classes.end());
        const double passo = passoEscala(maior);
        // The axis top is the largest count rounded up to a whole step: 37 with step 10 gives 40.
        const double topoEscala = std::ceil(maior / passo) * passo;
        auto yDe = [&](double n) { return yBase - n / topoEscala * (yBase - yTopo); };

        // Bars: grey with black outlines and their counts, legible without colour.
        for (size_t i = 0; i < e.classes.size(); ++i) {
            if (e.classes[i] == 0)
                continue;
            const double a = xDe(e.inicioClasses + e.larguraClasse * double(i));
            const double b = xDe(e.inicioClasses + e.larguraClasse * double(i + 1));
            retangulo(p, QRectF(QPointF(a, yDe(e.classes[i])), QPointF(b, yBase)), kCinzaBarra, 0.2);
            // Counts are written only over bars at least 2.5 mm wide; narrower bars would get
            // overlapping numbers.
            if (b - a >= 2.5)
                texto(p, a - 3, yDe(e.classes[i]) - alturaTexto(6), b - a + 6, QString::number(e.classes[i]), fonte(6),
                      report::HAlign::Center);
        }

        // Axes, scale and captions.
        linha(p, x0, yBase, x1, yBase, 0.3);
        linha(p, x0, yTopo - 4, x0, yBase, 0.3);
        // The 1e-9 keeps the top tick despite accumulated addition error.
        for (double v = 0; v <= topoEscala + 1e-9; v += passo) {
            linha(p, x0 - 1.2, yDe(v), x0, yDe(v), 0.2);
            texto(p, x0 - 16, yDe(v) - 1.3, 14, numeroBr(v, 0), fonte(7), report::HAlign::Right);
        }
        texto(p, 10, 30.5, 60, QStringLiteral("Meias carcaças"), fonte(8, true)); // above the tags' rows
        // grade is the number of 0.05 steps on the axis. pulo grows until labelled ticks are at
        // least 11 mm apart: 5.90 to 6.20 gives 6 steps of 29 mm, so every tick is labelled.
        const int grade = static_cast<int>(std::lround((hi - lo) / 0.05));
        int pulo = 1;
        while ((x1 - x0) / (double(grade) / pulo) < 11)
            ++pulo;
        for (int i = 0; i <= grade; ++i) {
            const double v = lo + 0.05 * i;
            const double x = xDe(v);
            // Every grid tick is drawn. Labelled ticks are 1.5 mm long, the others 0.8 mm.
            linha(p, x, yBase, x, yBase + (i % pulo == 0 ? 1.5 : 0.8), 0.2);
            if (i % pulo == 0)
                texto(p, x - 8, yBase + 2, 16, numeroBr(v, 2), fonte(7), report::HAlign::Center);
        }
        texto(p, x0, yBase + 6.5, x1 - x0,
              QStringLiteral("pH (classes de %1; cada barra conta as meias carcaças da classe)")
                  .arg(numeroBr(e.larguraClasse, 2)),
              fonte(8, true), report::HAlign::Center);

        // Limit lines, each with a tag naming its destination number and end; limits at one value
        // share a tag, tags that would touch move to a lower row, and a tag for which no row is
        // left is listed under the plot instead of covering another.
        std::sort(limites.begin(), limites.end(), [](const Limite& a, const Limite& b) { return a.valor < b.valor; });
        struct Etiqueta {
            double valor;
            QStringList partes;
            // Cleared as soon as any merged limit is not matured, so a shared tag is dashed only
            // if all its limits are.
            bool maturado; // every limit of the tag is matured: dashed line
        };
        std::vector<Etiqueta> etiquetas;
        for (const Limite& l : limites) {
            // Limits outside the widened axis get neither line nor tag. The table's "pH aceito"
            // column still states them.
            if (l.valor < lo || l.valor > hi)
                continue;
            // A tag part reads like "2 mín" or "2 máx M": the destination's table number, the end,
            // and M when matured.
            const QString parte =
                QStringLiteral("%1 %2%3").arg(l.destino).arg(l.minimo ? QStringLiteral("mín") : QStringLiteral("máx"),
                                                             l.maturado ? QStringLiteral(" M") : QString());
            // Limits are sorted, so equal values are adjacent. A limit whose hundredths equal the
            // previous tag's joins that tag, and an identical part is not repeated.
            if (!etiquetas.empty() && centesimos(etiquetas.back().valor) == centesimos(l.valor)) {
                if (!etiquetas.back().partes.contains(parte))
                    etiquetas.back().partes << parte;
                etiquetas.back().maturado = etiquetas.back().maturado && l.maturado;
            } else {
                etiquetas.push_back({l.valor, {parte}, l.maturado});
            }
        }
        constexpr int kFilas = 3; // rows from 36 to 46,8 mm: under the axis title, above the bars
        // The right edge, plus a 0.8 mm gap, of the last tag placed in each row. -1e9 marks an
        // empty row.
        std::vector<double> fimFila(kFilas, -1e9);
        QStringList semEtiqueta;
        for (const Etiqueta& t : etiquetas) {
            const double x = xDe(t.valor);
            const QString rotulo = t.partes.join(QStringLiteral(", "));
            // Estimated width: 3 mm of padding plus 1.45 mm per character of the joined label.
            const double largura = 3.0 + 1.45 * double(rotulo.size());
            // The tag is centred on its line but kept inside the plot's width.
            const double esquerda = std::clamp(x - largura / 2, x0, x1 - largura);
            int fila = 0;
            // Tags come in ascending x, so each row's last tag is the only one that can collide.
            // The tag takes the first row whose last tag ends left of its left edge.
            while (fila < kFilas && fimFila[size_t(fila)] > esquerda)
                ++fila;
            // The line starts just under its tag (row top + 3.2 mm), or at yTopo - 2 when no row
            // was free.
            if (t.maturado)
                tracejada(p, x, fila < kFilas ? 36 + 3.6 * fila + 3.2 : yTopo - 2, yBase, 0.45);
            else
                linha(p, x, fila < kFilas ? 36 + 3.6 * fila + 3.2 : yTopo - 2, x, yBase, 0.45);
            // With all three rows taken, the line is still drawn, but its label and value go to
            // the list printed in the panel at y 128.
            if (fila == kFilas) {
                semEtiqueta << QStringLiteral("%1 em %2").arg(rotulo, numeroBr(t.valor, 2));
                continue;
            }
            fimFila[size_t(fila)] = esquerda + largura + 0.8;
            // Rows start at 36, 39.6 and 43.2 mm.
            const double yTag = 36 + 3.6 * fila;
            retangulo(p, QRectF(esquerda, yTag, largura, 3.2), Qt::white, 0.2);
            texto(p, esquerda, yTag + 0.2, largura, rotulo, fonte(6.5, true), report::HAlign::Center);
        }
        if (!semEtiqueta.isEmpty())
            texto(p, px, 128, pw, QStringLiteral("Linhas sem etiqueta: ") + semEtiqueta.join(QStringLiteral("; ")),
                  fonte(6.5));
    }

    // Destinations table across the page.
    double ty = 152;
    const double colNum = 10, colDest = 19, colFaixa = 150, colAceitas = 222, colPct = 250, fim = 287;
    const double alt = 4.6;
    retangulo(p, QRectF(colNum, ty, fim - colNum, alt), kCinzaCabecalho, 0.2);
    const report::Font cabecalho = fonte(8, true);
    texto(p, colNum + 1, ty + 0.6, 8, QStringLiteral("Nº"), cabecalho);
    texto(p, colDest + 1, ty + 0.6, colFaixa - colDest - 2, QStringLiteral("Destino"), cabecalho);
    texto(p, colFaixa + 1, ty + 0.6, colAceitas - colFaixa - 2, QStringLiteral("pH aceito"), cabecalho);
    texto(p, colAceitas, ty + 0.6, colPct - colAceitas - 1, QStringLiteral("Aceitas"), cabecalho,
          report::HAlign::Right);
    texto(p, colPct, ty + 0.6, fim - colPct - 1, QStringLiteral("% das com pH"), cabecalho, report::HAlign::Right);
    ty += alt;
    // At most eight destination rows fit. With ten or more destinations, the ninth row becomes the
    // "… e mais" note: 12 destinations give 8 rows and "e mais 4". With exactly nine, all are
    // listed, since the note would take the ninth row anyway.
    const size_t cabem = 8;
    if (e.destinos.empty()) {
        retangulo(p, QRectF(colNum, ty, fim - colNum, alt), QColor(), 0.2);
        texto(p, colNum + 1, ty + 0.6, fim - colNum - 2,
              QStringLiteral("Nenhum destino com classificação de rastreabilidade nestas meias carcaças."), fonte(8));
    }
    for (size_t i = 0; i < e.destinos.size(); ++i) {
        if (i == cabem && e.destinos.size() > cabem + 1) {
            texto(p, colNum + 1, ty + 0.6, fim - colNum - 2,
                  QStringLiteral("… e mais %1 destinos não listados nesta página.").arg(e.destinos.size() - cabem),
                  fonte(8));
            break;
        }
        const AceiteDestino& d = e.destinos[i];
        retangulo(p, QRectF(colNum, ty, fim - colNum, alt), QColor(), 0.2);
        linha(p, colDest, ty, colDest, ty + alt);
        linha(p, colFaixa, ty, colFaixa, ty + alt);
        // Row separators sit 10 mm left of the "Aceitas" header and 0.5 mm left of the percentage
        // header, so the count column is wider than its header cell.
        linha(p, colAceitas - 10, ty, colAceitas - 10, ty + alt);
        linha(p, colPct - 0.5, ty, colPct - 0.5, ty + alt);
        const report::Font f = fonte(8);
        texto(p, colNum + 1, ty + 0.6, 8, QString::number(i + 1), fonte(8, true));
        texto(p, colDest + 1, ty + 0.6, colFaixa - colDest - 2, d.descricao, f);
        texto(p, colFaixa + 1, ty + 0.6, colAceitas - colFaixa - 12, faixaAplicada(d), fonte(7));
        // A destination that judged no half shows "—" for both the count and the share, not 0.
        const bool julgou = d.julgadas > 0;
        texto(p, colAceitas - 10, ty + 0.6, colPct - colAceitas + 9,
              julgou ? QString::number(d.aceitas) : QStringLiteral("—"), f, report::HAlign::Right);
        texto(p, colPct, ty + 0.6, fim - colPct - 1, julgou ? percentualBr(d.fracao) : QStringLiteral("—"), f,
              report::HAlign::Right);
        ty += alt;
    }
    // Below the table: the axis title holds the line under the plot.
    if (!e.implausiveis.empty()) {
        QStringList lista;
        // Lists at most the twelve lowest readings, since they were sorted, and then the number
        // left out.
        for (size_t i = 0; i < e.implausiveis.size() && i < 12; ++i)
            lista << leitura(e.implausiveis[i]);
        if (e.implausiveis.size() > 12)
            lista << QStringLiteral("… e mais %1").arg(e.implausiveis.size() - 12);
        // Placed just below the last table row drawn, so its height follows the number of rows.
        texto(p, 10, ty + 1.2, 277,
              QStringLiteral("Leituras de pH implausíveis (fora de 3,00 a 9,00), fora do gráfico e da média: %1")
                  .arg(lista.join(QStringLiteral("; "))),
              fonte(7, true));
    }
    // The footnote stays at a fixed height near the page's bottom edge, whatever the table's
    // length.
    texto(p, 10, 198.5, 277,
          QStringLiteral(
              "Aceitas: meias carcaças cuja coluna \"Conforme Para\" do R10 traz o destino (faixa \"M\" nas aberturas "
              "com maturação); % sobre as meias carcaças com pH. Classes (a; a + 0,05]: no limite máximo, do lado "
              "aceito."),
          fonte(7));
    return p;
}

} // namespace grafico
