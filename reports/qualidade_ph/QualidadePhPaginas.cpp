// The pages of the pH quality of a period, drawn with the report engine's primitives: texts,
// lines and rectangles in millimetres on A4 landscape, greys and line styles instead of colour.
#include "QualidadePhPaginas.h"

#include <algorithm>
#include <cmath>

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

double alturaTexto(double pontos) { return pontos * 0.3528 * 1.25; }

struct Coluna {
    QString titulo;
    double largura;
    report::HAlign alinhamento = report::HAlign::Right;
};

class Pintor {
public:
    Pintor(const Resultado& r, report::TextMeasurer& m) : m_r(r), m_medidor(m) { }

    report::Document& doc() { return m_doc; }
    report::Page& pagina() { return m_doc.pages.back(); }

    // A new page with the report's heading and the page's title.
    void novaPagina(const QString& titulo)
    {
        report::Page p;
        p.number = m_doc.pageCount() + 1;
        p.width = kLargura;
        p.height = kAltura;
        m_doc.pages.push_back(p);
        texto(kEsq, 8, 190, QStringLiteral("Qualidade do pH das Meias Carcaças"), fonte(9, true));
        texto(200, 8, kDir - 200, QStringLiteral("Período %1 a %2").arg(dataBr(m_r.de), dataBr(m_r.ate)), fonte(9),
              report::HAlign::Right);
        texto(kEsq, 13.5, kDir - kEsq, titulo, fonte(13, true));
        linha(kEsq, 20.5, kDir, 20.5, 0.3);
    }

    // Page numbers and the footer, once every page is drawn.
    void rodapes()
    {
        for (report::Page& p : m_doc.pages) {
            report::Primitive l;
            l.kind = report::PrimitiveKind::Line;
            l.rect = QRectF(QPointF(kEsq, 196.5), QPointF(kDir, 196.5));
            l.penWidth = 0.2;
            p.primitives.push_back(l);
            for (auto [x, w, t, a] :
                 {std::tuple{kEsq, 200.0, rodape(), report::HAlign::Left},
                  std::tuple{kDir - 40, 40.0, QStringLiteral("Página %1 de %2").arg(p.number).arg(m_doc.pageCount()),
                             report::HAlign::Right}}) {
                report::Primitive t2;
                t2.kind = report::PrimitiveKind::Text;
                t2.rect = QRectF(x, 197.5, w, alturaTexto(7));
                t2.text = t;
                t2.font = fonte(7);
                t2.align = a;
                t2.clip = true;
                p.primitives.push_back(t2);
            }
        }
    }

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

    // Text broken into lines to fit the width; gives the y below the last line.
    double paragrafo(double x, double y, double largura, const QString& t, const report::Font& f, double entrelinha)
    {
        for (const QString& l : m_medidor.wrap(f, t, largura)) {
            texto(x, y, largura, l, f);
            y += entrelinha;
        }
        return y;
    }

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
        const double dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
        if (len <= 0)
            return;
        for (double s = 0; s < len; s += traco + vao) {
            const double e = std::min(len, s + traco);
            linha(x1 + dx * s / len, y1 + dy * s / len, x1 + dx * e / len, y1 + dy * e / len, pena);
        }
    }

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
        const double alt = 4.4, yFim = 192;
        std::size_t i = 0;
        bool primeira = true;
        do {
            novaPagina(primeira ? titulo : titulo + QStringLiteral(" (continuação)"));
            double y = 23;
            if (!nota.isEmpty())
                y = paragrafo(kEsq, y, kDir - kEsq, nota, fonte(7.5), 3.6) + 1;
            double x = kEsq;
            const double total = [&] {
                double t = 0;
                for (const Coluna& c : colunas)
                    t += c.largura;
                return t;
            }();
            retangulo(QRectF(kEsq, y, total, alt + 0.4), kCinzaCabecalho, 0.2);
            for (const Coluna& c : colunas) {
                texto(x + 0.8, y + 0.7, c.largura - 1.6, c.titulo, fonte(7, true), c.alinhamento);
                x += c.largura;
            }
            y += alt + 0.4;
            if (linhas.empty())
                texto(kEsq + 1, y + 0.7, total - 2, QStringLiteral("Nenhuma meia carcaça com pH no período."),
                      fonte(7.5, false, true));
            for (; i < linhas.size() && y + alt <= yFim; ++i, y += alt) {
                if (i % 2 == 1)
                    retangulo(QRectF(kEsq, y, total, alt), kCinzaZebra, 0);
                const bool italico = i < destaque.size() && destaque[i];
                x = kEsq;
                for (std::size_t c = 0; c < colunas.size(); ++c) {
                    texto(x + 0.8, y + 0.7, colunas[c].largura - 1.6, linhas[i].at(c), fonte(7, false, italico),
                          colunas[c].alinhamento);
                    x += colunas[c].largura;
                }
            }
            linha(kEsq, y, kEsq + total, y, 0.2);
            primeira = false;
        } while (i < linhas.size());
    }

private:
    QString rodape() const
    {
        return QStringLiteral("Cada meia carcaça conta uma vez, com sua última medição no período · %1 linha(s)")
            .arg(m_r.linhas.size());
    }

    const Resultado& m_r;
    report::TextMeasurer& m_medidor;
    report::Document m_doc;
};

double passo(double maximo, int divisoes)
{
    const double bruto = std::max(1e-9, maximo / divisoes);
    const double potencia = std::pow(10.0, std::floor(std::log10(bruto)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * potencia >= bruto - 1e-12)
            return m * potencia;
    return 10.0 * potencia;
}

// The statistics columns shared by every summary table; the destinations that fit follow.
constexpr std::size_t kDestinosNaTabela = 8;

std::vector<Coluna> colunasResumo(const Resultado& r, std::vector<Coluna> primeiras, double larguraLivre)
{
    primeiras.insert(primeiras.end(), {{QStringLiteral("Cab."), 11},
                                       {QStringLiteral("Meias"), 13},
                                       {QStringLiteral("pH médio"), 13},
                                       {QStringLiteral("≥ 6,00"), 12},
                                       {QStringLiteral("% ≥ 6,00"), 14},
                                       {QStringLiteral("IC 95%"), 25}});
    double usada = 0;
    for (const Coluna& c : primeiras)
        usada += c.largura;
    const std::size_t n = std::min(kDestinosNaTabela, r.destinos.size());
    const double w = n ? std::min(13.0, (larguraLivre - usada) / double(n)) : 0;
    for (std::size_t i = 0; i < n; ++i)
        primeiras.push_back({QStringLiteral("%1 %").arg(r.destinos[i].sigla), w});
    return primeiras;
}

std::vector<QString> celulasResumo(const Resultado& r, const Linha& l)
{
    std::vector<QString> c = {
        inteiroBr(l.cabecas),
        inteiroBr(l.meias),
        numeroBr(l.mediaPh(), 2),
        inteiroBr(l.acima),
        percentualBr(l.fracao()),
        QStringLiteral("%1 – %2").arg(numeroBr(l.ic.inferior * 100, 1), numeroBr(l.ic.superior * 100, 1))};
    for (std::size_t i = 0; i < std::min(kDestinosNaTabela, r.destinos.size()); ++i)
        c.push_back(l.meias ? percentualBr(double(l.conformes.at(i)) / l.meias, 0) : QStringLiteral("—"));
    return c;
}

QString notaDestinos(const Resultado& r)
{
    QString t = QStringLiteral("Colunas de destino: % das meias carcaças com pH que o destino aceita pela regra "
                               "\"Conforme Para\" do R10 (aprovadas, com o pH na faixa do destino).");
    if (r.destinos.size() > kDestinosNaTabela)
        t += QStringLiteral(" Os demais %1 destinos estão na planilha.").arg(r.destinos.size() - kDestinosNaTabela);
    return t;
}

void capa(Pintor& p, const Resultado& r)
{
    p.novaPagina(QStringLiteral("Resumo do período"));
    double y = 26;
    auto campo = [&](const QString& rotulo, const QString& valor) {
        p.texto(kEsq, y, 32, rotulo, fonte(10, true));
        y = p.paragrafo(kEsq + 32, y, kDir - kEsq - 32, valor, fonte(10), 4.6);
    };
    campo(QStringLiteral("Período:"),
          QStringLiteral("%1 a %2 (%3 dias com abate)").arg(dataBr(r.de), dataBr(r.ate)).arg(r.dias.size()));
    campo(QStringLiteral("Empresa:"), r.empresa);
    campo(QStringLiteral("Linhas:"), r.linhas.join(QStringLiteral("; ")));
    y += 3;
    p.retangulo(QRectF(kEsq, y, kDir - kEsq, 7), kCinzaCabecalho, 0.3);
    p.texto(kEsq + 2, y + 1.3, 200, QStringLiteral("As três constatações que mais importam"), fonte(11, true));
    y += 10;
    if (r.constatacoes.empty())
        y = p.paragrafo(kEsq + 2, y, kDir - kEsq - 4,
                        QStringLiteral("Nenhuma meia carcaça com pH no período e nas linhas escolhidas."), fonte(11),
                        5.2);
    for (std::size_t i = 0; i < r.constatacoes.size(); ++i) {
        p.texto(kEsq + 2, y, 8, QStringLiteral("%1.").arg(i + 1), fonte(11, true));
        y = p.paragrafo(kEsq + 10, y, kDir - kEsq - 12, r.constatacoes[i], fonte(11), 5.2) + 2;
    }
    y += 2;
    p.linha(kEsq, y, kDir, y, 0.3);
    y += 3;
    y = p.paragrafo(kEsq, y, kDir - kEsq, QStringLiteral("No período: ") + r.nivel, fonte(10, true), 4.6) + 2;

    // the period in figures
    const double x2 = 150;
    double ya = y, yb = y;
    auto numero = [&](double x, double& yy, const QString& rotulo, const QString& valor) {
        p.texto(x, yy, 95, rotulo, fonte(9));
        p.texto(x + 95, yy, 35, valor, fonte(9, true), report::HAlign::Right);
        yy += 4.6;
    };
    numero(kEsq, ya, QStringLiteral("Cabeças com pH medido"), inteiroBr(r.geral.cabecas));
    numero(kEsq, ya, QStringLiteral("Meias carcaças com pH"), inteiroBr(r.geral.meias));
    numero(kEsq, ya, QStringLiteral("Meias carcaças sem pH (fora das contagens)"), inteiroBr(r.semPh));
    numero(kEsq, ya, QStringLiteral("pH médio"), numeroBr(r.geral.mediaPh(), 2));
    numero(x2, yb, QStringLiteral("Pecuaristas"), inteiroBr(long(r.pecuaristas.size())));
    numero(x2, yb, QStringLiteral("Propriedades rurais"), inteiroBr(long(r.propriedades.size())));
    numero(x2, yb, QStringLiteral("Câmaras"), inteiroBr(long(r.camaras.size())));
    int acima = 0, abaixo = 0;
    for (const DiaControle& d : r.dias)
        (d.fora > 0 ? acima : abaixo) += d.fora != 0 ? 1 : 0;
    numero(x2, yb, QStringLiteral("Dias acima / abaixo dos limites do gráfico p"),
           QStringLiteral("%1 / %2").arg(acima).arg(abaixo));
    y = std::max(ya, yb) + 3;
    p.linha(kEsq, y, kDir, y, 0.2);
    y += 2.5;
    const QString regras =
        QStringLiteral(
            "Como ler: cada meia carcaça com pH conta uma vez; se foi medida em mais de uma abertura de câmara do "
            "período, vale a última medição no tempo (a da abertura mais recente). pH ≥ 6,00 indica risco de carne "
            "escura (DFD) e perda de habilitação para exportação. O intervalo de 95% de cada parcela é o de Wilson. "
            "Fornecedores com menos de %1 meias carcaças com pH aparecem em itálico e marcados com \"*\": poucas "
            "meias para julgar. No funil, cada pecuarista é comparado à parcela do período com limites de 95% e "
            "99,8% para o seu número de meias; no gráfico p, cada dia com limites de 3 sigma para o número de meias "
            "do dia. O CPF/CNPJ dos pecuaristas não é mostrado.")
            .arg(kPoucasMeias);
    p.paragrafo(kEsq, y, kDir - kEsq, regras, fonte(8), 3.8);
}

void ranking(Pintor& p, const Resultado& r, const std::vector<Linha>& linhas, bool propriedades)
{
    std::vector<Coluna> primeiras = {{QStringLiteral("Pos."), 9}};
    if (propriedades) {
        primeiras.push_back({QStringLiteral("Propriedade"), 42, report::HAlign::Left});
        primeiras.push_back({QStringLiteral("Município/UF"), 30, report::HAlign::Left});
        primeiras.push_back({QStringLiteral("Pecuarista"), 34, report::HAlign::Left});
    } else {
        primeiras.push_back({QStringLiteral("Código"), 14});
        primeiras.push_back({QStringLiteral("Pecuarista"), 70, report::HAlign::Left});
    }
    std::vector<Coluna> colunas = colunasResumo(r, primeiras, kDir - kEsq - 8);
    colunas.push_back({QString(), 8, report::HAlign::Left});
    std::vector<std::vector<QString>> celulas;
    std::vector<bool> destaque;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const Linha& l = linhas[i];
        std::vector<QString> c = {QString::number(i + 1)};
        if (propriedades)
            c.insert(c.end(), {l.nome, l.local, l.codigo});
        else
            c.insert(c.end(), {l.codigo, l.nome});
        const auto resto = celulasResumo(r, l);
        c.insert(c.end(), resto.begin(), resto.end());
        c.push_back(l.pequeno ? QStringLiteral("*") : QString());
        celulas.push_back(c);
        destaque.push_back(l.pequeno);
    }
    p.tabela(propriedades ? QStringLiteral("Propriedades rurais por parcela de meias com pH ≥ 6,00")
                          : QStringLiteral("Pecuaristas por parcela de meias com pH ≥ 6,00"),
             QStringLiteral("Em ordem decrescente da parcela com pH ≥ 6,00. * menos de %1 meias carcaças com pH: "
                            "poucas meias para julgar (itálico). ")
                     .arg(kPoucasMeias) +
                 notaDestinos(r),
             colunas, celulas, destaque);
}

void resumoSimples(Pintor& p, const Resultado& r, const QString& titulo, const QString& primeira,
                   const std::vector<Linha>& linhas)
{
    std::vector<Coluna> colunas = colunasResumo(r, {{primeira, 70, report::HAlign::Left}}, kDir - kEsq - 8);
    colunas.push_back({QString(), 8, report::HAlign::Left});
    std::vector<std::vector<QString>> celulas;
    std::vector<bool> destaque;
    for (const Linha& l : linhas) {
        std::vector<QString> c = {l.nome};
        const auto resto = celulasResumo(r, l);
        c.insert(c.end(), resto.begin(), resto.end());
        c.push_back(l.pequeno ? QStringLiteral("*") : QString());
        celulas.push_back(c);
        destaque.push_back(l.pequeno);
    }
    p.tabela(titulo,
             QStringLiteral("* menos de %1 meias carcaças com pH: poucas meias para julgar. ").arg(kPoucasMeias) +
                 notaDestinos(r),
             colunas, celulas, destaque);
}

void funil(Pintor& p, const Resultado& r)
{
    p.novaPagina(QStringLiteral("Funil: parcela com pH ≥ 6,00 de cada pecuarista contra o número de meias"));
    const double x0 = 28, x1 = 210, yTopo = 30, yBase = 180;
    int nMax = 1;
    double fMax = r.media;
    for (const Linha& l : r.pecuaristas) {
        nMax = std::max(nMax, l.meias);
        fMax = std::max(fMax, l.fracao());
    }
    const double passoX = passo(nMax * 1.05, 6);
    const double xMax = std::ceil(nMax * 1.05 / passoX) * passoX;
    const double topo = std::min(1.0, std::max(fMax, limites(r.media, std::max(1, nMax / 10), kZ998).superior));
    const double passoY = passo(topo * 1.05, 6);
    const double yMax = std::min(1.0, std::ceil(topo * 1.05 / passoY) * passoY);
    auto xDe = [&](double n) { return x0 + n / xMax * (x1 - x0); };
    auto yDe = [&](double f) { return yBase - std::clamp(f, 0.0, yMax) / yMax * (yBase - yTopo); };

    p.linha(x0, yBase, x1, yBase, 0.3);
    p.linha(x0, yTopo, x0, yBase, 0.3);
    for (double v = 0; v <= yMax + 1e-9; v += passoY) {
        p.linha(x0 - 1.2, yDe(v), x0, yDe(v));
        p.texto(x0 - 17, yDe(v) - 1.3, 15, percentualBr(v, passoY < 0.01 ? 1 : 0), fonte(7), report::HAlign::Right);
    }
    for (double v = 0; v <= xMax + 1e-9; v += passoX) {
        p.linha(xDe(v), yBase, xDe(v), yBase + 1.2);
        p.texto(xDe(v) - 10, yBase + 2, 20, inteiroBr(std::llround(v)), fonte(7), report::HAlign::Center);
    }
    p.texto(x0, yBase + 6, x1 - x0, QStringLiteral("Meias carcaças com pH do pecuarista no período"), fonte(8, true),
            report::HAlign::Center);
    p.texto(kEsq, yTopo - 6, 80, QStringLiteral("% das meias com pH ≥ 6,00"), fonte(8, true));

    // the period's share and the limits for each size, drawn as short segments
    p.linha(x0, yDe(r.media), x1, yDe(r.media), 0.4);
    const int passos = 120;
    for (int i = 0; i < passos; ++i) {
        const double na = std::max(1.0, xMax * i / passos), nb = xMax * (i + 1) / passos;
        for (double z : {kZ95, kZ998}) {
            const double sa = std::sqrt(r.media * (1 - r.media) / na), sb = std::sqrt(r.media * (1 - r.media) / nb);
            for (int sinal : {1, -1}) {
                const double fa = r.media + sinal * z * sa, fb = r.media + sinal * z * sb;
                if ((fa > yMax && fb > yMax) || (fa < 0 && fb < 0))
                    continue;
                if (z == kZ95)
                    p.tracejada(xDe(na), yDe(fa), xDe(nb), yDe(fb), 0.3, 1.0, 0.8);
                else
                    p.linha(xDe(na), yDe(fa), xDe(nb), yDe(fb), 0.5);
            }
        }
    }

    // ranchers: filled squares, hollow when too few halves; those outside 99,8% named
    std::vector<const Linha*> nomeados;
    for (const Linha& l : r.pecuaristas) {
        const double x = xDe(l.meias), y = yDe(l.fracao());
        p.retangulo(QRectF(x - 0.9, y - 0.9, 1.8, 1.8), l.pequeno ? QColor(Qt::white) : QColor(Qt::black), 0.25);
        const Limites lim = limites(r.media, l.meias, kZ998);
        if (l.meias > 0 && (l.fracao() > lim.superior || l.fracao() < lim.inferior))
            nomeados.push_back(&l);
    }
    for (const Linha* l : nomeados)
        p.texto(xDe(l->meias) + 1.5, yDe(l->fracao()) - 3.2, 30, l->codigo.isEmpty() ? l->nome : l->codigo,
                fonte(6.5, true));

    // key and the list of the named ones
    double y = yTopo;
    const double px = 218, pw = kDir - px;
    p.linha(px, y + 1.5, px + 10, y + 1.5, 0.4);
    p.texto(px + 12, y, pw - 12, QStringLiteral("parcela do período: %1").arg(percentualBr(r.media, 2)), fonte(7.5));
    y += 4.5;
    p.tracejada(px, y + 1.5, px + 10, y + 1.5, 0.3, 1.0, 0.8);
    p.texto(px + 12, y, pw - 12, QStringLiteral("limites de 95%"), fonte(7.5));
    y += 4.5;
    p.linha(px, y + 1.5, px + 10, y + 1.5, 0.5);
    p.texto(px + 12, y, pw - 12, QStringLiteral("limites de 99,8%"), fonte(7.5));
    y += 4.5;
    p.retangulo(QRectF(px + 4, y + 0.6, 1.8, 1.8), Qt::black, 0.25);
    p.texto(px + 12, y, pw - 12, QStringLiteral("pecuarista"), fonte(7.5));
    y += 4.5;
    p.retangulo(QRectF(px + 4, y + 0.6, 1.8, 1.8), Qt::white, 0.25);
    p.texto(px + 12, y, pw - 12, QStringLiteral("menos de %1 meias").arg(kPoucasMeias), fonte(7.5));
    y += 7;
    y = p.paragrafo(px, y, pw,
                    QStringLiteral("Um ponto acima da linha de 99,8% dificilmente é acaso: o pecuarista envia gado "
                                   "que acaba em pH alto. Entre as linhas, a diferença cabe no acaso do número de "
                                   "meias; um pecuarista pequeno num dia ruim não é tendência."),
                    fonte(7.5), 3.5) +
        2;
    p.texto(px, y, pw, QStringLiteral("Fora dos limites de 99,8%:"), fonte(8, true));
    y += 4.5;
    if (nomeados.empty()) {
        p.texto(px, y, pw, QStringLiteral("nenhum pecuarista"), fonte(7.5, false, true));
    }
    for (std::size_t i = 0; i < nomeados.size() && y < 192; ++i, y += 3.8) {
        const Linha& l = *nomeados[i];
        p.texto(px, y, pw,
                QStringLiteral("%1 %2 – %3 de %4 (%5)")
                    .arg(l.codigo, l.nome, percentualBr(l.fracao()), inteiroBr(l.meias),
                         l.z > 0 ? QStringLiteral("acima") : QStringLiteral("abaixo")),
                fonte(7));
    }
}

void graficoP(Pintor& p, const Resultado& r)
{
    p.novaPagina(QStringLiteral("Gráfico p: parcela diária de meias com pH ≥ 6,00 e limites de 3 sigma"));
    const double x0 = 28, x1 = kDir - 4, yTopo = 30, yBase = 128;
    double fMax = r.media;
    for (const DiaControle& d : r.dias)
        fMax = std::max({fMax, d.resumo.fracao(), d.limites3Sigma.superior});
    const double passoY = passo(std::max(0.01, fMax) * 1.05, 5);
    const double yMax = std::min(1.0, std::ceil(std::max(0.01, fMax) * 1.05 / passoY) * passoY);
    const std::size_t n = r.dias.size();
    const double largura = (x1 - x0) / double(std::max<std::size_t>(1, n));
    auto xDe = [&](std::size_t i) { return x0 + largura * (double(i) + 0.5); };
    auto yDe = [&](double f) { return yBase - std::clamp(f, 0.0, yMax) / yMax * (yBase - yTopo); };

    p.linha(x0, yBase, x1, yBase, 0.3);
    p.linha(x0, yTopo, x0, yBase, 0.3);
    for (double v = 0; v <= yMax + 1e-9; v += passoY) {
        p.linha(x0 - 1.2, yDe(v), x0, yDe(v));
        p.texto(x0 - 17, yDe(v) - 1.3, 15, percentualBr(v, passoY < 0.01 ? 1 : 0), fonte(7), report::HAlign::Right);
    }
    p.texto(kEsq, yTopo - 6, 80, QStringLiteral("% das meias do dia com pH ≥ 6,00"), fonte(8, true));
    p.linha(x0, yDe(r.media), x1, yDe(r.media), 0.4);
    const std::size_t pulo = std::max<std::size_t>(1, std::size_t(std::ceil(14.0 / largura)));
    for (std::size_t i = 0; i < n; ++i) {
        const DiaControle& d = r.dias[i];
        const double a = x0 + largura * double(i), b = a + largura;
        // the day's limits as steps; dashed, so the centre line stays apart
        p.tracejada(a, yDe(d.limites3Sigma.superior), b, yDe(d.limites3Sigma.superior), 0.35, 1.0, 0.7);
        if (d.limites3Sigma.inferior > 0)
            p.tracejada(a, yDe(d.limites3Sigma.inferior), b, yDe(d.limites3Sigma.inferior), 0.35, 1.0, 0.7);
        if (i + 1 < n)
            p.linha(xDe(i), yDe(d.resumo.fracao()), xDe(i + 1), yDe(r.dias[i + 1].resumo.fracao()), 0.25);
        if (i % pulo == 0) {
            p.linha(xDe(i), yBase, xDe(i), yBase + 1.2);
            p.texto(xDe(i) - 8, yBase + 2, 16, dataBr(d.dia).left(5), fonte(6.5), report::HAlign::Center);
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        const DiaControle& d = r.dias[i];
        const double x = xDe(i), y = yDe(d.resumo.fracao());
        if (d.fora != 0) {
            p.retangulo(QRectF(x - 1.4, y - 1.4, 2.8, 2.8), Qt::black, 0.3);
            p.texto(x - 10, d.fora > 0 ? y - 5 : y + 1.8, 20, dataBr(d.dia).left(5), fonte(6.5, true),
                    report::HAlign::Center);
        } else {
            p.retangulo(QRectF(x - 0.9, y - 0.9, 1.8, 1.8), Qt::white, 0.3);
        }
    }
    p.texto(x0, yBase + 6, x1 - x0,
            QStringLiteral("Dia de abate · linha cheia: parcela do período (%1) · tracejado: limites de 3 sigma do "
                           "dia · quadrado cheio: dia fora dos limites")
                .arg(percentualBr(r.media, 2)),
            fonte(7.5, true), report::HAlign::Center);

    // the days outside the limits and who weighed most on them
    double y = 142;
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
    for (const DiaControle* pd : ordem) {
        const DiaControle& d = *pd;
        ++fora;
        if (y > 183)
            continue;
        ++listados;
        QStringList pesos;
        for (const auto& w : d.pesos)
            pesos << QStringLiteral("%1 (%2 de %3 meias ≥ 6,00; %4%5 sobre o esperado)")
                         .arg(w.pecuarista, inteiroBr(w.acima), inteiroBr(w.meias), w.excesso >= 0 ? "+" : "",
                              numeroBr(w.excesso, 1));
        p.texto(kEsq, y, 60,
                QStringLiteral("%1: %2 de %3 (%4)")
                    .arg(dataBr(d.dia), percentualBr(d.resumo.fracao()), inteiroBr(d.resumo.meias),
                         d.fora > 0 ? QStringLiteral("acima") : QStringLiteral("abaixo")),
                fonte(8, true));
        y = p.paragrafo(kEsq + 62, y, kDir - kEsq - 62, pesos.join(QStringLiteral("; ")), fonte(8), 3.8) + 0.8;
    }
    if (fora == 0)
        p.texto(kEsq, y, kDir - kEsq, QStringLiteral("Nenhum dia fora dos limites de 3 sigma."), fonte(8, false, true));
    else if (listados < fora)
        p.texto(kEsq, 192.5, kDir - kEsq,
                QStringLiteral("… e mais %1 dias fora dos limites: veja a tabela dos dias.").arg(fora - listados),
                fonte(8, false, true));
}

void tabelaDias(Pintor& p, const Resultado& r)
{
    std::vector<Coluna> colunas = {{QStringLiteral("Dia de abate"), 24, report::HAlign::Left},
                                   {QStringLiteral("Cab."), 12},
                                   {QStringLiteral("Meias"), 14},
                                   {QStringLiteral("pH médio"), 14},
                                   {QStringLiteral("≥ 6,00"), 13},
                                   {QStringLiteral("% ≥ 6,00"), 15},
                                   {QStringLiteral("LIC 3σ"), 15},
                                   {QStringLiteral("LSC 3σ"), 15},
                                   {QStringLiteral("Situação"), 18, report::HAlign::Left},
                                   {QStringLiteral("Pecuaristas que mais pesaram"), 137, report::HAlign::Left}};
    std::vector<std::vector<QString>> celulas;
    std::vector<bool> destaque;
    for (const DiaControle& d : r.dias) {
        QStringList pesos;
        for (const auto& w : d.pesos)
            pesos << w.pecuarista;
        celulas.push_back({dataBr(d.dia), inteiroBr(d.resumo.cabecas), inteiroBr(d.resumo.meias),
                           numeroBr(d.resumo.mediaPh(), 2), inteiroBr(d.resumo.acima), percentualBr(d.resumo.fracao()),
                           percentualBr(d.limites3Sigma.inferior), percentualBr(d.limites3Sigma.superior),
                           d.fora > 0   ? QStringLiteral("ACIMA")
                           : d.fora < 0 ? QStringLiteral("abaixo")
                                        : QString(),
                           pesos.join(QStringLiteral("; "))});
        destaque.push_back(false);
    }
    p.tabela(QStringLiteral("Dias de abate"),
             QStringLiteral("LIC/LSC: limites inferior e superior de 3 sigma do gráfico p para o número de meias do "
                            "dia, em torno da parcela do período (%1).")
                 .arg(percentualBr(r.media, 2)),
             colunas, celulas, destaque);
}

} // namespace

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
    resumoSimples(p, r, QStringLiteral("Câmaras"), QStringLiteral("Câmara"), r.camaras);
    resumoSimples(p, r, QStringLiteral("Tipificação: sexo e dentição"), QStringLiteral("Sexo e dentição"),
                  r.tipificacoes);
    tabelaDias(p, r);
    p.rodapes();
    return std::move(doc);
}

} // namespace qualidade
