// The figures of the pH quality of a period, made from the counted halves with the carcass as
// the unit: summaries per group, Wilson intervals, the funnel's and the p′ chart's limits, and
// the findings for the first page.
#include "QualidadePh.h"

#include "platform/plantdb/rules.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numeric>

namespace qualidade {

// Wilson score interval for acima of total: the centre is pulled toward one half by z²/2n and the
// half-width keeps a term in z²/4n², so 0 of 10 still gives an upper bound above zero, where p ±
// z·se would give the empty range 0 to 0.
Intervalo wilson95(int acima, int total)
{
    // No carcasses: the default-constructed Intervalo, with no division by zero.
    if (total <= 0)
        return {};
    const double n = total, p = double(acima) / n, z2 = kZ95 * kZ95;
    const double centro = (p + z2 / (2 * n)) / (1 + z2 / n);
    const double meio = kZ95 / (1 + z2 / n) * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n));
    return {std::max(0.0, centro - meio), std::min(1.0, centro + meio)};
}

// Binomial limits p0 ± z·√(p0(1−p0)/n), clipped to [0, 1]; for example p0 0.2, n 100, z 3 gives s
// 0.04 and limits 0.08 to 0.32. A group with no carcasses gets the whole range.
Limites limites(double p0, int n, double z)
{
    if (n <= 0)
        return {0, 1};
    const double s = std::sqrt(p0 * (1 - p0) / n);
    return {std::max(0.0, p0 - z * s), std::min(1.0, p0 + z * s)};
}

QString numeroBr(double v, int casas)
{
    // Built once on the first call and reused; the Brazilian locale puts a comma before the
    // decimals and a dot between thousands.
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return br.toString(v, 'f', casas);
}

QString inteiroBr(long long v)
{
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return br.toString(v);
}

QString percentualBr(double fracao, int casas) { return numeroBr(fracao * 100.0, casas) + u'%'; }

// `dia` is a serial day counted from the base date in the code, so day 1 is the day after it.
QString dataBr(int dia) { return QDate(1899, 12, 30).addDays(dia).toString(QStringLiteral("dd/MM/yyyy")); }

// An unknown sex letter is shown as it is, and a negative dentition means it was not informed; "M"
// with 2 gives "Macho, dentição 2".
QString tipificacaoTexto(const QString& sexo, int denticao)
{
    QString s = sexo == u"M"     ? QStringLiteral("Macho")
                : sexo == u"F"   ? QStringLiteral("Fêmea")
                : sexo.isEmpty() ? QStringLiteral("Sexo não informado")
                                 : QStringLiteral("Sexo %1").arg(sexo);
    s += denticao >= 0 ? QStringLiteral(", dentição %1").arg(denticao) : QStringLiteral(", dentição não informada");
    return s;
}

namespace {

// z of a share against the period's: how many binomial standard errors (at the group's size) away.
double zDe(double fracao, int n, double p0)
{
    // An empty group, or a period share of 0 or 1, has no spread to measure against, so z is 0
    // rather than a division by zero.
    if (n <= 0 || p0 <= 0 || p0 >= 1)
        return 0;
    // For example share 0.3 over 100 carcasses against p0 0.2: the standard error is 0.04, so z is
    // 2.5.
    return (fracao - p0) / std::sqrt(p0 * (1 - p0) / n);
}

// Dereferences the reading, so callers must first check that the half has one; the threshold is in
// hundredths of pH.
bool alta(const MeiaPh& m) { return *m.phCentesimos >= plantdb::kPhHighHundredths; }

// Adds the halves of `c` picked by `lados` (bit 0 side A, bit 1 side B; counted halves only) to
// a group: the carcass once, high when its highest half picked is.
void acumula(Linha& l, const CarcacaPh& c, int lados, std::size_t destinos)
{
    // The per-destination counts are sized on first use; a vector of the wrong size is reset to
    // zeros.
    if (l.conformes.size() != destinos)
        l.conformes.assign(destinos, 0);
    bool algum = false, altaAlguma = false;
    for (std::size_t lado = 0; lado < 2; ++lado) {
        const MeiaPh& m = c.meias[lado];
        if (!(lados & (1 << lado)) || !m.phCentesimos)
            continue;
        algum = true;
        ++l.meias;
        l.somaCentesimos += *m.phCentesimos;
        if (alta(m)) {
            ++l.acima;
            altaAlguma = true;
        }
        // `conformes` is a 64-bit mask, so destinations past the 64th are never counted.
        for (std::size_t i = 0; i < destinos && i < 64; ++i)
            if (m.conformes & (std::uint64_t(1) << i))
                ++l.conformes[i];
    }
    // The carcass counts once even with both halves picked: halves at 5.80 and 6.10 add 2 halves
    // and 1 high half, but 1 carcass and 1 high carcass.
    if (algum) {
        ++l.carcacas;
        l.carcacasAcima += altaAlguma ? 1 : 0;
    }
}

// Finishes a group once all its carcasses are in: the interval and z use carcasses, not halves,
// and the size check also covers groups that received nothing.
void fecha(Linha& l, double p0, std::size_t destinos)
{
    if (l.conformes.size() != destinos)
        l.conformes.assign(destinos, 0);
    l.ic = wilson95(l.carcacasAcima, l.carcacas);
    l.pequeno = l.carcacas < kPoucasCarcacas;
    l.z = zDe(l.fracao(), l.carcacas, p0);
}

// Ranked by share of high carcasses, then by carcasses (more first), then by name.
void ordena(std::vector<Linha>& v)
{
    // Stable, so exact ties keep the order of the map the groups came from.
    std::stable_sort(v.begin(), v.end(), [](const Linha& a, const Linha& b) {
        if (a.fracao() != b.fracao())
            return a.fracao() > b.fracao();
        if (a.carcacas != b.carcacas)
            return a.carcacas > b.carcacas;
        return a.nome < b.nome;
    });
}

// Two-proportion z of the change from (k1 of n1) to (k2 of n2).
double zMudanca(int k1, int n1, int k2, int n2)
{
    // Pooled two-proportion z: 10 of 100 then 20 of 100 pools to 0.15, standard error about
    // 0.0505, so z is about 1.98. Either side empty, or a pooled share of 0 or 1, gives 0.
    if (n1 == 0 || n2 == 0)
        return 0;
    const double p = double(k1 + k2) / (n1 + n2);
    if (p <= 0 || p >= 1)
        return 0;
    return (double(k2) / n2 - double(k1) / n1) / std::sqrt(p * (1 - p) * (1.0 / n1 + 1.0 / n2));
}

// Id 0 is the group of lots without a purchase order; any other id missing from the register is
// shown by its number.
QString nomePecuarista(const Dados& d, double id)
{
    const auto it = d.pecuaristas.find(id);
    if (it == d.pecuaristas.end())
        return id == 0 ? QStringLiteral("(lote sem ordem de compra)") : QStringLiteral("(pecuarista %1)").arg(id);
    return it->second.nome;
}

// A finding's text and its weight, which is mostly a z, used to rank the findings.
struct Candidata {
    double peso;
    QString texto;
};

// d2 of a moving range of two: the mean range of two standard normal values, 2/√π.
constexpr double kD2 = 1.1283791670955126;

} // namespace

// Funnel limits at size n: the binomial variance plus tau2, the spread found between units, so
// with tau2 at 0 they equal limites(p0, n, z).
Limites Funil::limites(int n, double z) const
{
    if (n <= 0)
        return {0, 1};
    const double s = std::sqrt(p0 * (1 - p0) / n + tau2);
    return {std::max(0.0, p0 - z * s), std::min(1.0, p0 + z * s)};
}

// Sizes the funnel from (high, total) per unit: each unit's z, then phi as the mean of the squared
// winsorised z, then tau2 from the excess of phi over chance, with weights n/(p0(1−p0)).
Funil funil(const std::vector<std::pair<int, int>>& unidades, double p0)
{
    Funil f;
    f.p0 = p0;
    f.unidades = int(unidades.size());
    // No units, or a period share of 0 or 1: the funnel keeps only p0 and the unit count, and tau2
    // keeps its default.
    if (unidades.empty() || p0 <= 0 || p0 >= 1)
        return f;
    const double v = p0 * (1 - p0);
    std::vector<double> z;
    double somaW = 0, somaW2 = 0;
    for (const auto& [k, n] : unidades) {
        z.push_back(zDe(double(k) / n, n, p0));
        somaW += n / v;
        somaW2 += (n / v) * (n / v);
    }
    // winsorised at 10% on each side: the k lowest take the (k+1)th value, the k highest the
    // (k+1)th from the top, so one wild unit does not make every limit wide
    std::sort(z.begin(), z.end());
    // With 25 units k is 2: the two lowest take z[2] and the two highest take z[22]; below 10
    // units k is 0 and nothing is changed.
    const std::size_t i = z.size(), k = i / 10;
    for (std::size_t j = 0; j < k; ++j) {
        z[j] = z[k];
        z[i - 1 - j] = z[i - 1 - k];
    }
    double soma = 0;
    for (double x : z)
        soma += x * x;
    // phi near 1 means the units differ only by chance; above 1 they differ more.
    f.phi = soma / double(i);
    const double denominador = somaW - somaW2 / somaW;
    // tau2 is set only when i·phi exceeds i−1; for example 10 units with phi 1.5 give a numerator
    // of 6.
    if (double(i) * f.phi > double(i) - 1 && denominador > 0)
        f.tau2 = (double(i) * f.phi - (double(i) - 1)) / denominador;
    return f;
}

// The plain p-chart limits widened by sigmaZ, the spread of the daily z beyond chance.
Limites Laney::limites(int n) const
{
    if (n <= 0)
        return {0, 1};
    const double s = sigmaZ * std::sqrt(p0 * (1 - p0) / n);
    return {std::max(0.0, p0 - kZ3Sigma * s), std::min(1.0, p0 + kZ3Sigma * s)};
}

// The days must come in date order: sigma of z is the mean moving range of consecutive days' z
// over d2, so z values 0, 2, 1 give ranges 2 and 1, mean 1.5, sigma about 1.33. It is floored at
// 1, so limits never get narrower than the plain chart's.
Laney laney(const std::vector<std::pair<int, int>>& dias, double p0)
{
    Laney l;
    l.p0 = p0;
    // Fewer than two days leave no moving range, so only p0 is set.
    if (dias.size() < 2 || p0 <= 0 || p0 >= 1)
        return l;
    double soma = 0, anterior = 0;
    for (std::size_t i = 0; i < dias.size(); ++i) {
        const double z = zDe(double(dias[i].first) / dias[i].second, dias[i].second, p0);
        if (i > 0)
            soma += std::fabs(z - anterior);
        anterior = z;
    }
    l.sigmaZMedido = soma / double(dias.size() - 1) / kD2;
    l.sigmaZ = std::max(1.0, l.sigmaZMedido);
    return l;
}

Resultado calcula(const Dados& d)
{
    Resultado r;
    r.de = d.de;
    r.ate = d.ate;
    r.empresa = d.empresa;
    r.julgaPorBanda = d.julgaPorBanda;
    r.linhas = d.linhas;
    r.destinos = d.destinos;
    r.implausiveis = d.implausiveis;
    // Counts every carcass of the period, including those with no measured half.
    r.carcacasPeriodo = int(d.carcacas.size());
    const std::size_t nd = d.destinos.size();

    std::map<double, Linha> pec, prop, cam;
    std::map<int, Linha> dia;
    std::map<std::pair<QString, int>, Linha> tip;
    std::map<std::pair<int, double>, std::pair<int, int>> pecDia; // (day, rancher) -> (carcasses, high)
    // Integer midpoint: de 100 and ate 109 give 104, so days 100 to 104 are the first half and 105
    // to 109 the second.
    const int meio = d.de + (d.ate - d.de) / 2;                   // last day of the first half
    std::map<double, std::array<int, 4>> metades;                 // rancher -> n1, k1, n2, k2
    std::array<int, 4> metadesGeral{};

    for (const CarcacaPh& c : d.carcacas) {
        // Counted before the measurement check, so carcasses without pH also count here.
        if (!c.resfriada)
            ++r.semCamara;
        int lados = 0;
        bool altaC = false;
        for (int lado = 0; lado < 2; ++lado) {
            const MeiaPh& m = c.meias[std::size_t(lado)];
            if (!m.phCentesimos) {
                ++r.meiasSemMedicao;
                continue;
            }
            lados |= 1 << lado;
            altaC = altaC || alta(m);
        }
        // A carcass with no measured half enters no group and no half-period count.
        if (!lados)
            continue;
        acumula(r.geral, c, lados, nd);
        acumula(pec[c.pecuarista], c, lados, nd);
        acumula(prop[c.propriedade], c, lados, nd);
        acumula(dia[c.dia], c, lados, nd);
        acumula(tip[{c.sexo, c.denticao}], c, lados, nd);
        // a chamber takes the carcass's halves counted in it
        if (lados == 3 && c.meias[0].camara == c.meias[1].camara)
            acumula(cam[c.meias[0].camara], c, 3, nd);
        else
            for (int lado = 0; lado < 2; ++lado)
                if (lados & (1 << lado))
                    acumula(cam[c.meias[std::size_t(lado)].camara], c, 1 << lado, nd);
        // Per day and rancher (carcasses, high ones), used to find who weighed most on a day out
        // of control.
        auto& pd = pecDia[{c.dia, c.pecuarista}];
        ++pd.first;
        pd.second += altaC ? 1 : 0;
        auto& mt = metades[c.pecuarista];
        // Offset 0 holds the first half's n and k, offset 2 the second's.
        const int o = c.dia <= meio ? 0 : 2;
        ++mt[std::size_t(o)];
        mt[std::size_t(o + 1)] += altaC ? 1 : 0;
        ++metadesGeral[std::size_t(o)];
        metadesGeral[std::size_t(o + 1)] += altaC ? 1 : 0;
    }
    // The period's share of high carcasses: p0 for every z, the funnel and the p′ chart.
    r.media = r.geral.fracao();
    fecha(r.geral, r.media, nd);

    std::vector<std::pair<int, int>> unidades;
    for (const auto& [id, l] : pec)
        unidades.emplace_back(l.carcacasAcima, l.carcacas);
    r.funil = funil(unidades, r.media);

    for (auto& [id, l] : pec) {
        l.id = id;
        const auto it = d.pecuaristas.find(id);
        // The code is printed without decimals; a rancher not in the register gets an empty code.
        l.codigo = it != d.pecuaristas.end() ? QString::number(it->second.codigo, 'f', 0) : QString();
        l.nome = nomePecuarista(d, id);
        fecha(l, r.media, nd);
        l.funil95 = r.funil.limites(l.carcacas, kZ95);
        l.funil998 = r.funil.limites(l.carcacas, kZ998);
        // +1 above the funnel's 99.8% upper limit, −1 below its lower limit, 0 inside.
        l.fora = l.fracao() > l.funil998.superior ? 1 : l.fracao() < l.funil998.inferior ? -1 : 0;
        if (l.fora > 0) {
            // persistent: above the 95% limit in each half of the period, at that half's size
            const auto& mt = metades[id];
            // A half with no carcasses counts as not above, so a rancher seen in only one half is
            // never consistent.
            auto acimaNa = [&](int n, int k) { return n > 0 && double(k) / n > r.funil.limites(n, kZ95).superior; };
            l.consistente = acimaNa(mt[0], mt[1]) && acimaNa(mt[2], mt[3]);
        }
        r.pecuaristas.push_back(l);
    }
    ordena(r.pecuaristas);
    for (auto& [id, l] : prop) {
        l.id = id;
        const auto it = d.propriedades.find(id);
        if (it != d.propriedades.end()) {
            l.nome = it->second.nome;
            l.local = it->second.municipio + (it->second.uf.isEmpty() ? QString() : u'/' + it->second.uf);
            // For a property, `codigo` holds the owning rancher's name, not a number.
            l.codigo = nomePecuarista(d, it->second.pecuarista);
        } else {
            l.nome = QStringLiteral("(sem propriedade rural)");
        }
        fecha(l, r.media, nd);
        r.propriedades.push_back(l);
    }
    ordena(r.propriedades);
    for (auto& [id, l] : cam) {
        l.id = id;
        const auto it = d.camaras.find(id);
        if (it != d.camaras.end()) {
            l.nome = it->second.descricao;
            l.codigo = QString::number(it->second.codigo, 'f', 0);
        } else {
            l.nome = QStringLiteral("(câmara %1)").arg(id);
        }
        fecha(l, r.media, nd);
        r.camaras.push_back(l);
    }
    // Chambers are listed by name and then by numeric code, not ranked by share.
    std::stable_sort(r.camaras.begin(), r.camaras.end(), [](const Linha& a, const Linha& b) {
        return a.nome != b.nome ? a.nome < b.nome : a.codigo.toDouble() < b.codigo.toDouble();
    });
    // Typifications keep map order, by sex letter and then dentition.
    for (auto& [chave, l] : tip) {
        l.codigo = chave.first;
        l.id = chave.second;
        l.nome = tipificacaoTexto(chave.first, chave.second);
        fecha(l, r.media, nd);
        r.tipificacoes.push_back(l);
    }

    // p′ chart: each day against the period's share, Laney's limits for the day's carcasses
    std::vector<std::pair<int, int>> porDia;
    for (const auto& [dd, l] : dia)
        porDia.emplace_back(l.carcacasAcima, l.carcacas);
    r.laney = laney(porDia, r.media);
    // The day map is in ascending order, which keeps porDia chronological as laney needs.
    for (auto& [dd, l] : dia) {
        DiaControle c;
        c.dia = dd;
        l.id = dd;
        l.nome = dataBr(dd);
        fecha(l, r.media, nd);
        c.resumo = l;
        c.limites = r.laney.limites(l.carcacas);
        c.fora = l.fracao() > c.limites.superior ? 1 : l.fracao() < c.limites.inferior ? -1 : 0;
        if (c.fora != 0) {
            // -1e300 is below any rancher id, so lower_bound lands on the first entry of day dd.
            for (auto it = pecDia.lower_bound({dd, -1e300}); it != pecDia.end() && it->first.first == dd; ++it) {
                // High carcasses beyond what the period share predicts: 6 high of 10 at a share of
                // 0.2 is an excess of 4.
                const double excesso = it->second.second - it->second.first * r.media;
                // Only ranchers pushing the day in the direction it left the limits are kept, at
                // most three, largest first.
                if (excesso * c.fora > 0)
                    c.pesos.push_back(
                        {nomePecuarista(d, it->first.second), it->second.first, it->second.second, excesso});
            }
            std::stable_sort(c.pesos.begin(), c.pesos.end(), [&](const auto& a, const auto& b) {
                return c.fora > 0 ? a.excesso > b.excesso : a.excesso < b.excesso;
            });
            if (c.pesos.size() > 3)
                c.pesos.resize(3);
        }
        r.dias.push_back(c);
    }

    // The level of the period in one sentence, and the findings ranked by strength.
    r.nivel = QStringLiteral("%1 de %2 carcaças com pH (%3) tiveram alguma meia em pH ≥ 6,00; intervalo de 95%: %4 "
                             "a %5.")
                  .arg(inteiroBr(r.geral.carcacasAcima), inteiroBr(r.geral.carcacas), percentualBr(r.geral.fracao()),
                       percentualBr(r.geral.ic.inferior), percentualBr(r.geral.ic.superior));
    // With no measured carcass only the level sentence is filled and there are no findings.
    if (r.geral.carcacas == 0)
        return r;

    // Each block adds at most one candidate, and the three heaviest become the findings.
    std::vector<Candidata> candidatas;
    {
        std::vector<const Linha*> acima;
        for (const Linha& l : r.pecuaristas)
            if (!l.pequeno && l.fora > 0)
                acima.push_back(&l);
        std::stable_sort(acima.begin(), acima.end(), [](const Linha* a, const Linha* b) { return a->z > b->z; });
        if (!acima.empty()) {
            QStringList nomes;
            double pior = 0;
            int consistentes = 0;
            // Up to three ranchers are named, largest z first; the weight is the largest z among
            // all of them.
            for (std::size_t i = 0; i < acima.size() && i < 3; ++i)
                nomes << QStringLiteral("%1 (%2 de %3 carcaças%4)")
                             .arg(acima[i]->nome, percentualBr(acima[i]->fracao()), inteiroBr(acima[i]->carcacas),
                                  acima[i]->consistente ? QStringLiteral(", nas duas metades do período") : QString());
            for (const Linha* l : acima) {
                pior = std::max(pior, l->z);
                consistentes += l->consistente ? 1 : 0;
            }
            const QString como = consistentes == int(acima.size()) ? QStringLiteral(", de forma consistente")
                                 : consistentes > 0
                                     ? QStringLiteral(" (%1 deles de forma consistente)").arg(consistentes)
                                     : QString();
            candidatas.push_back({pior, QStringLiteral("%1 pecuarista(s) acima do limite de 99,8% do funil%2: %3%4.")
                                            .arg(acima.size())
                                            .arg(como, nomes.join(QStringLiteral("; ")),
                                                 acima.size() > 3 ? QStringLiteral("; e outros") : QString())});
        } else {
            // The fixed weights of the "nothing found" texts rank them 0.5, 0.4, 0.3 among
            // themselves, below most findings.
            candidatas.push_back(
                {0.5, QStringLiteral("Nenhum pecuarista com carcaças suficientes ficou acima do limite "
                                     "de 99,8% do funil: as diferenças entre eles cabem no acaso.")});
        }
    }
    {
        QStringList dias;
        double pior = 0;
        int n = 0;
        for (const DiaControle& c : r.dias) {
            if (c.fora <= 0)
                continue;
            ++n;
            // Divided by sigmaZ so a day's strength sits on the same footing as the p′ chart
            // limits.
            pior = std::max(pior, c.resumo.z / r.laney.sigmaZ);
            // Only the first two days above the limit, in date order, are named.
            if (dias.size() < 2) {
                QString t = QStringLiteral("%1 (%2 de %3 carcaças)")
                                .arg(dataBr(c.dia), percentualBr(c.resumo.fracao()), inteiroBr(c.resumo.carcacas));
                if (!c.pesos.empty())
                    t += QStringLiteral(", mais pesou %1").arg(c.pesos.front().pecuarista);
                dias << t;
            }
        }
        if (n > 0)
            candidatas.push_back(
                {pior, QStringLiteral("%1 dia(s) acima do limite do gráfico p′: %2%3.")
                           .arg(n)
                           .arg(dias.join(QStringLiteral("; ")), n > 2 ? QStringLiteral("; e outros") : QString())});
        else
            candidatas.push_back(
                {0.4, QStringLiteral("Nenhum dia acima do limite do gráfico p′: o processo ficou estável.")});
    }
    {
        // the rancher whose share rose most between the halves of the period
        double melhorZ = 0;
        double melhorId = 0;
        for (const auto& [id, mt] : metades) {
            // Ranchers with too few carcasses in either half are skipped, since their change would
            // be mostly chance.
            if (mt[0] < kPoucasCarcacas || mt[2] < kPoucasCarcacas)
                continue;
            const double z = zMudanca(mt[1], mt[0], mt[3], mt[2]);
            // Only rises count, because melhorZ starts at 0.
            if (z > melhorZ) {
                melhorZ = z;
                melhorId = id;
            }
        }
        if (melhorZ >= kZ998) {
            const auto& mt = metades[melhorId];
            candidatas.push_back(
                {melhorZ,
                 QStringLiteral("%1 piorou ao longo do período: %2 das carcaças em pH ≥ 6,00 até %3 e %4 depois.")
                     .arg(nomePecuarista(d, melhorId), percentualBr(double(mt[1]) / mt[0]), dataBr(meio),
                          percentualBr(double(mt[3]) / mt[2]))});
        }
        // Divided by sigmaZ so the day-to-day spread beyond chance is not read as a change.
        const double zGeral = zMudanca(metadesGeral[1], metadesGeral[0], metadesGeral[3], metadesGeral[2]) /
                              r.laney.sigmaZ; // the days vary more than chance: a change must exceed that
        // Requires carcasses in both halves; a change under kZ95 still gives a "did not change"
        // line, weighted 0.3.
        if (metadesGeral[0] > 0 && metadesGeral[2] > 0)
            candidatas.push_back({std::fabs(zGeral) >= kZ95 ? std::fabs(zGeral) : 0.3,
                                  QStringLiteral("A parcela de carcaças em pH ≥ 6,00 %1: %2 até %3 e %4 depois.")
                                      .arg(zGeral >= kZ95    ? QStringLiteral("subiu no período")
                                           : zGeral <= -kZ95 ? QStringLiteral("caiu no período")
                                                             : QStringLiteral("não mudou além do acaso no período"),
                                           percentualBr(double(metadesGeral[1]) / metadesGeral[0]), dataBr(meio),
                                           percentualBr(double(metadesGeral[3]) / metadesGeral[2]))});
    }
    // For chambers and typifications, the group with the largest z above the rancher funnel's
    // 99.8% upper limit at its size, weighted 0.9·z.
    for (const auto* grupo : {&r.camaras, &r.tipificacoes}) {
        const Linha* pior = nullptr;
        for (const Linha& l : *grupo)
            if (!l.pequeno && l.fracao() > r.funil.limites(l.carcacas, kZ998).superior && (!pior || l.z > pior->z))
                pior = &l;
        if (pior)
            candidatas.push_back(
                {pior->z * 0.9,
                 QStringLiteral("%1 %2 ficou acima do limite de 99,8%: %3 de %4 carcaças em pH ≥ 6,00.")
                     .arg(grupo == &r.camaras ? QStringLiteral("A câmara") : QStringLiteral("O grupo"),
                          grupo == &r.camaras ? QStringLiteral("%1 (código %2)").arg(pior->nome, pior->codigo)
                                              : pior->nome,
                          percentualBr(pior->fracao()), inteiroBr(pior->carcacas))});
    }
    // Stable, so candidates of equal weight keep the order the blocks added them.
    std::stable_sort(candidatas.begin(), candidatas.end(),
                     [](const Candidata& a, const Candidata& b) { return a.peso > b.peso; });
    for (std::size_t i = 0; i < candidatas.size() && i < 3; ++i)
        r.constatacoes.push_back(candidatas[i].texto);
    return r;
}

} // namespace qualidade
