// The figures of the pH quality of a period, made from the counted halves: summaries per group,
// Wilson intervals, funnel and p-chart limits, and the findings for the first page.
#include "QualidadePh.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numeric>

namespace qualidade {

Intervalo wilson95(int acima, int total)
{
    if (total <= 0)
        return {};
    const double n = total, p = double(acima) / n, z2 = kZ95 * kZ95;
    const double centro = (p + z2 / (2 * n)) / (1 + z2 / n);
    const double meio = kZ95 / (1 + z2 / n) * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n));
    return {std::max(0.0, centro - meio), std::min(1.0, centro + meio)};
}

Limites limites(double p0, int n, double z)
{
    if (n <= 0)
        return {0, 1};
    const double s = std::sqrt(p0 * (1 - p0) / n);
    return {std::max(0.0, p0 - z * s), std::min(1.0, p0 + z * s)};
}

QString numeroBr(double v, int casas)
{
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return br.toString(v, 'f', casas);
}

QString inteiroBr(long long v)
{
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return br.toString(v);
}

QString percentualBr(double fracao, int casas) { return numeroBr(fracao * 100.0, casas) + u'%'; }

QString dataBr(int dia) { return QDate(1899, 12, 30).addDays(dia).toString(QStringLiteral("dd/MM/yyyy")); }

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

// z of a share against the period's: how many standard errors (at the group's size) away.
double zDe(const Linha& l, double p0)
{
    if (l.meias == 0 || p0 <= 0 || p0 >= 1)
        return 0;
    return (l.fracao() - p0) / std::sqrt(p0 * (1 - p0) / l.meias);
}

void acumula(Linha& l, const MeiaPh& m, std::size_t destinos)
{
    if (l.conformes.size() != destinos)
        l.conformes.assign(destinos, 0);
    ++l.meias;
    l.somaPh += *m.phCentesimos / 100.0;
    if (*m.phCentesimos >= kPhAlto)
        ++l.acima;
    for (std::size_t i = 0; i < destinos && i < 64; ++i)
        if (m.conformes & (std::uint64_t(1) << i))
            ++l.conformes[i];
}

void fecha(Linha& l, double p0, std::size_t destinos)
{
    if (l.conformes.size() != destinos)
        l.conformes.assign(destinos, 0);
    l.ic = wilson95(l.acima, l.meias);
    l.pequeno = l.meias < kPoucasMeias;
    l.z = zDe(l, p0);
}

// Ranked by share at or above 6,00, then by halves (more first), then by name.
void ordena(std::vector<Linha>& v)
{
    std::stable_sort(v.begin(), v.end(), [](const Linha& a, const Linha& b) {
        if (a.fracao() != b.fracao())
            return a.fracao() > b.fracao();
        if (a.meias != b.meias)
            return a.meias > b.meias;
        return a.nome < b.nome;
    });
}

// Two-proportion z of the change from (k1 of n1) to (k2 of n2).
double zMudanca(int k1, int n1, int k2, int n2)
{
    if (n1 == 0 || n2 == 0)
        return 0;
    const double p = double(k1 + k2) / (n1 + n2);
    if (p <= 0 || p >= 1)
        return 0;
    return (double(k2) / n2 - double(k1) / n1) / std::sqrt(p * (1 - p) * (1.0 / n1 + 1.0 / n2));
}

QString nomePecuarista(const Dados& d, double id)
{
    const auto it = d.pecuaristas.find(id);
    if (it == d.pecuaristas.end())
        return id == 0 ? QStringLiteral("(lote sem ordem de compra)") : QStringLiteral("(pecuarista %1)").arg(id);
    return it->second.nome;
}

struct Candidata {
    double peso;
    QString texto;
};

} // namespace

Resultado calcula(const Dados& d)
{
    Resultado r;
    r.de = d.de;
    r.ate = d.ate;
    r.empresa = d.empresa;
    r.linhas = d.linhas;
    r.destinos = d.destinos;
    const std::size_t nd = d.destinos.size();

    // The halves with pH, by carcass (a carcass's head counts once in each group it reaches).
    std::vector<const MeiaPh*> comPh;
    comPh.reserve(d.meias.size());
    for (const MeiaPh& m : d.meias) {
        if (m.phCentesimos)
            comPh.push_back(&m);
        else
            ++r.semPh;
    }
    std::sort(comPh.begin(), comPh.end(), [](const MeiaPh* a, const MeiaPh* b) {
        return a->carcaca != b->carcaca ? a->carcaca < b->carcaca : a->lado < b->lado;
    });

    for (const MeiaPh* m : comPh)
        acumula(r.geral, *m, nd);
    r.media = r.geral.fracao();

    std::map<double, Linha> pec, prop, cam;
    std::map<int, Linha> dia;
    std::map<std::pair<QString, int>, Linha> tip;
    std::map<std::pair<int, double>, std::pair<int, int>> pecDia; // (day, rancher) -> (halves, >= 6)
    const int meio = d.de + (d.ate - d.de) / 2;                   // last day of the first half
    std::map<double, std::array<int, 4>> metades;                 // rancher -> n1, k1, n2, k2
    std::array<int, 4> metadesGeral{};

    for (std::size_t i = 0; i < comPh.size();) {
        std::size_t j = i;
        while (j < comPh.size() && comPh[j]->carcaca == comPh[i]->carcaca)
            ++j;
        // each group the carcass's halves reach counts the head once
        auto cabeca = [&](auto& mapa, auto chave, std::size_t k) {
            for (std::size_t a = i; a < k; ++a)
                if (chave(*comPh[a]) == chave(*comPh[k]))
                    return;
            ++mapa[chave(*comPh[k])].cabecas;
        };
        for (std::size_t k = i; k < j; ++k) {
            const MeiaPh& m = *comPh[k];
            acumula(pec[m.pecuarista], m, nd);
            acumula(prop[m.propriedade], m, nd);
            acumula(cam[m.camara], m, nd);
            acumula(dia[m.dia], m, nd);
            acumula(tip[{m.sexo, m.denticao}], m, nd);
            cabeca(
                pec, [](const MeiaPh& x) { return x.pecuarista; }, k);
            cabeca(
                prop, [](const MeiaPh& x) { return x.propriedade; }, k);
            cabeca(
                cam, [](const MeiaPh& x) { return x.camara; }, k);
            cabeca(
                dia, [](const MeiaPh& x) { return x.dia; }, k);
            cabeca(
                tip, [](const MeiaPh& x) { return std::make_pair(x.sexo, x.denticao); }, k);
            auto& pd = pecDia[{m.dia, m.pecuarista}];
            ++pd.first;
            const bool alto = *m.phCentesimos >= kPhAlto;
            pd.second += alto ? 1 : 0;
            auto& mt = metades[m.pecuarista];
            const int o = m.dia <= meio ? 0 : 2;
            ++mt[o];
            mt[o + 1] += alto ? 1 : 0;
            ++metadesGeral[o];
            metadesGeral[o + 1] += alto ? 1 : 0;
        }
        r.geral.cabecas += 1;
        i = j;
    }
    fecha(r.geral, r.media, nd);

    for (auto& [id, l] : pec) {
        l.id = id;
        const auto it = d.pecuaristas.find(id);
        l.codigo = it != d.pecuaristas.end() ? QString::number(it->second.codigo, 'f', 0) : QString();
        l.nome = nomePecuarista(d, id);
        fecha(l, r.media, nd);
        r.pecuaristas.push_back(l);
    }
    ordena(r.pecuaristas);
    for (auto& [id, l] : prop) {
        l.id = id;
        const auto it = d.propriedades.find(id);
        if (it != d.propriedades.end()) {
            l.nome = it->second.nome;
            l.local = it->second.municipio + (it->second.uf.isEmpty() ? QString() : u'/' + it->second.uf);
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
        l.nome = it != d.camaras.end() ? it->second : QStringLiteral("(câmara %1)").arg(id);
        fecha(l, r.media, nd);
        r.camaras.push_back(l);
    }
    std::stable_sort(r.camaras.begin(), r.camaras.end(),
                     [](const Linha& a, const Linha& b) { return a.nome < b.nome; });
    for (auto& [chave, l] : tip) {
        l.codigo = chave.first;
        l.id = chave.second;
        l.nome = tipificacaoTexto(chave.first, chave.second);
        fecha(l, r.media, nd);
        r.tipificacoes.push_back(l);
    }

    // p-chart: each day against the period's share with 3-sigma limits for the day's count.
    for (auto& [dd, l] : dia) {
        DiaControle c;
        c.dia = dd;
        l.id = dd;
        l.nome = dataBr(dd);
        fecha(l, r.media, nd);
        c.resumo = l;
        c.limites3Sigma = limites(r.media, l.meias, kZ3Sigma);
        if (l.fracao() > c.limites3Sigma.superior)
            c.fora = 1;
        else if (l.fracao() < c.limites3Sigma.inferior)
            c.fora = -1;
        if (c.fora != 0) {
            for (auto it = pecDia.lower_bound({dd, -1e300}); it != pecDia.end() && it->first.first == dd; ++it) {
                const double excesso = it->second.second - it->second.first * r.media;
                c.pesos.push_back({nomePecuarista(d, it->first.second), it->second.first, it->second.second, excesso});
            }
            // above: who added most; below: who fell most short
            std::stable_sort(c.pesos.begin(), c.pesos.end(), [&](const auto& a, const auto& b) {
                return c.fora > 0 ? a.excesso > b.excesso : a.excesso < b.excesso;
            });
            if (c.pesos.size() > 3)
                c.pesos.resize(3);
        }
        r.dias.push_back(c);
    }

    // The level of the period in one sentence, and the findings ranked by strength.
    r.nivel = QStringLiteral("%1 de %2 meias carcaças com pH (%3) ficaram em pH ≥ 6,00; intervalo de 95%: %4 a %5.")
                  .arg(inteiroBr(r.geral.acima), inteiroBr(r.geral.meias), percentualBr(r.geral.fracao()),
                       percentualBr(r.geral.ic.inferior), percentualBr(r.geral.ic.superior));
    if (r.geral.meias == 0)
        return r;

    std::vector<Candidata> candidatas;
    {
        std::vector<const Linha*> acima;
        for (const Linha& l : r.pecuaristas)
            if (!l.pequeno && l.fracao() > limites(r.media, l.meias, kZ998).superior)
                acima.push_back(&l);
        if (!acima.empty()) {
            QStringList nomes;
            double pior = 0;
            for (std::size_t i = 0; i < acima.size() && i < 3; ++i)
                nomes << QStringLiteral("%1 (%2 de %3 meias)")
                             .arg(acima[i]->nome, percentualBr(acima[i]->fracao()), inteiroBr(acima[i]->meias));
            for (const Linha* l : acima)
                pior = std::max(pior, l->z);
            candidatas.push_back(
                {pior, QStringLiteral("%1 pecuarista(s) acima do limite de 99,8% do funil, de forma consistente: %2%3.")
                           .arg(acima.size())
                           .arg(nomes.join(QStringLiteral("; ")),
                                acima.size() > 3 ? QStringLiteral("; e outros") : QString())});
        } else {
            candidatas.push_back({0.5, QStringLiteral("Nenhum pecuarista com meias suficientes ficou acima do limite "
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
            pior = std::max(pior, c.resumo.z);
            if (dias.size() < 2) {
                QString t = QStringLiteral("%1 (%2 de %3 meias)")
                                .arg(dataBr(c.dia), percentualBr(c.resumo.fracao()), inteiroBr(c.resumo.meias));
                if (!c.pesos.empty() && c.pesos.front().excesso > 0)
                    t += QStringLiteral(", mais pesou %1").arg(c.pesos.front().pecuarista);
                dias << t;
            }
        }
        if (n > 0)
            candidatas.push_back(
                {pior, QStringLiteral("%1 dia(s) acima do limite de 3 sigma do gráfico p: %2%3.")
                           .arg(n)
                           .arg(dias.join(QStringLiteral("; ")), n > 2 ? QStringLiteral("; e outros") : QString())});
        else
            candidatas.push_back(
                {0.4, QStringLiteral("Nenhum dia acima do limite de 3 sigma do gráfico p: o processo ficou estável.")});
    }
    {
        // the rancher whose share rose most between the halves of the period
        double melhorZ = 0;
        double melhorId = 0;
        for (const auto& [id, mt] : metades) {
            if (mt[0] < kPoucasMeias || mt[2] < kPoucasMeias)
                continue;
            const double z = zMudanca(mt[1], mt[0], mt[3], mt[2]);
            if (z > melhorZ) {
                melhorZ = z;
                melhorId = id;
            }
        }
        if (melhorZ >= kZ998) {
            const auto& mt = metades[melhorId];
            candidatas.push_back(
                {melhorZ, QStringLiteral("%1 piorou ao longo do período: %2 das meias em pH ≥ 6,00 até %3 e %4 depois.")
                              .arg(nomePecuarista(d, melhorId), percentualBr(double(mt[1]) / mt[0]), dataBr(meio),
                                   percentualBr(double(mt[3]) / mt[2]))});
        }
        const double zGeral = zMudanca(metadesGeral[1], metadesGeral[0], metadesGeral[3], metadesGeral[2]);
        if (metadesGeral[0] > 0 && metadesGeral[2] > 0)
            candidatas.push_back({std::fabs(zGeral) >= kZ95 ? std::fabs(zGeral) : 0.3,
                                  QStringLiteral("A parcela em pH ≥ 6,00 %1: %2 até %3 e %4 depois.")
                                      .arg(zGeral >= kZ95    ? QStringLiteral("subiu no período")
                                           : zGeral <= -kZ95 ? QStringLiteral("caiu no período")
                                                             : QStringLiteral("ficou estável no período"),
                                           percentualBr(double(metadesGeral[1]) / metadesGeral[0]), dataBr(meio),
                                           percentualBr(double(metadesGeral[3]) / metadesGeral[2]))});
    }
    for (const auto* grupo : {&r.camaras, &r.tipificacoes}) {
        const Linha* pior = nullptr;
        for (const Linha& l : *grupo)
            if (!l.pequeno && l.fracao() > limites(r.media, l.meias, kZ998).superior && (!pior || l.z > pior->z))
                pior = &l;
        if (pior)
            candidatas.push_back(
                {pior->z * 0.9, QStringLiteral("%1 %2 ficou acima do limite de 99,8%: %3 de %4 meias em pH ≥ 6,00.")
                                    .arg(grupo == &r.camaras ? QStringLiteral("A câmara") : QStringLiteral("O grupo"),
                                         pior->nome, percentualBr(pior->fracao()), inteiroBr(pior->meias))});
    }
    std::stable_sort(candidatas.begin(), candidatas.end(),
                     [](const Candidata& a, const Candidata& b) { return a.peso > b.peso; });
    for (std::size_t i = 0; i < candidatas.size() && i < 3; ++i)
        r.constatacoes.push_back(candidatas[i].texto);
    return r;
}

} // namespace qualidade
