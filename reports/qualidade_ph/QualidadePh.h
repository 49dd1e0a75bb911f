#pragma once
// The pH quality of a period: each carcass of the session's company slaughtered in the period,
// with the counted measurement of each of its halves, and the figures made of them. The carcass
// is the unit of every rate (a carcass is high when its highest counted half is at or above
// 6,00: its two halves agree almost always, so they are no independent trials); halves stay as
// counts beside. Per rancher, farm, day, chamber and sex/dentition: carcasses and halves with pH,
// high ones, the share of high carcasses with its 95% Wilson interval, the share of halves each
// destination accepts by the register's "Conforme Para"; a funnel of the ranchers whose limits
// allow for the variation between suppliers (Spiegelhalter's additive random effect), a p′ chart
// of the days (Laney), and the findings that matter most. No database here (QualidadePhDados
// reads the rows).

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace qualidade {

// One half of a carcass as the period counts it: its latest plausible reading in time in a
// cooling chamber (see QualidadePhDados); none: "sem medição".
struct MeiaPh {
    std::optional<int> phCentesimos; // pH in hundredths
    double camara = 0;               // the chamber of the counted reading
    std::uint64_t conformes = 0;     // bit i: the register's "Conforme Para" names destination i
};

// A carcass of the period.
struct CarcacaPh {
    std::int64_t id = 0;
    int dia = 0;                            // slaughter date, the original runtime's day count
    double linha = 0;                       // production line
    double pecuarista = 0, propriedade = 0; // 0: the lot has no purchase order / farm
    QString sexo;                           // typification; empty when none
    int denticao = -1;                      // -1 when none
    bool resfriada = false;                 // recorded in a cooling chamber at least once
    std::array<MeiaPh, 2> meias;            // side A, side B
};

// A reading outside the plausible range: left out of every figure, counted and listed apart.
struct LeituraImplausivel {
    std::int64_t carcaca = 0;
    int lado = 1; // 1 side A, 2 side B
    int dia = 0;
    double valor = 0;
};

struct Destino {
    QString sigla, descricao;
};
struct Pecuarista {
    double codigo = 0;
    QString nome;
};
struct Propriedade {
    QString nome, municipio, uf;
    double pecuarista = 0;
};
struct Camara {
    double codigo = 0; // CODIGO_CAMARA, unique in the plant
    QString descricao; // "NUMERO - DESCRICAO"
};

// Everything the figures are made of.
struct Dados {
    int de = 0, ate = 0;           // the period, day counts, both included
    QString empresa;               // the session's company as printed ("1 - RAZÃO SOCIAL")
    bool julgaPorBanda = false;    // the company judges "Conforme Para" by the half (else the carcass)
    QStringList linhas;            // the lines of the period, as printed
    std::vector<Destino> destinos; // the bits of MeiaPh::conformes, in order of priority
    std::map<double, Pecuarista> pecuaristas;
    std::map<double, Propriedade> propriedades;
    std::map<double, Camara> camaras;
    std::map<double, QString> nomesLinhas; // line id -> description
    std::vector<CarcacaPh> carcacas;
    std::vector<LeituraImplausivel> implausiveis;
};

// A share with its 95% Wilson score interval.
struct Intervalo {
    double inferior = 0, superior = 0;
};
Intervalo wilson95(int acima, int total);

// Control limits of a share (clipped to [0, 1]).
struct Limites {
    double inferior = 0, superior = 0;
};
// Binomial limits of a share p0 for a group of n: p0 ± z·√(p0(1−p0)/n).
Limites limites(double p0, int n, double z);

// Funnel limits that allow for overdispersion between units, by Spiegelhalter's additive random
// effect: the z-scores of the units against p0, winsorised at 10% on each side, give
// φ = Σz²/I; when φ·I exceeds I − 1, the between-unit variance
// τ² = (I·φ − (I − 1)) / (Σw − Σw²/Σw), w = n/(p0(1−p0)), is added to each unit's binomial
// variance: limits p0 ± z·√(p0(1−p0)/n + τ²).
struct Funil {
    double p0 = 0;
    double phi = 1;  // the winsorised mean of z² (1: as a binomial allows)
    double tau2 = 0; // between-unit variance of the share; 0 when there is no overdispersion
    int unidades = 0;
    Limites limites(int n, double z) const;
};
// units: (high, total) of each unit with a total above 0.
Funil funil(const std::vector<std::pair<int, int>>& unidades, double p0);

// Laney's p′ chart: each day's binomial sigma at its size times σz, the spread of the days'
// z-scores measured by their average moving range (σz = MR̄/1,128), never below 1 (a spread
// narrower than a binomial's is no reason to tighten the limits). One day: σz = 1.
struct Laney {
    double p0 = 0;
    double sigmaZ = 1;
    double sigmaZMedido = 1;      // before the floor at 1
    Limites limites(int n) const; // p0 ± 3·σz·√(p0(1−p0)/n)
};
// days: (high, total) in order of date.
Laney laney(const std::vector<std::pair<int, int>>& dias, double p0);

inline constexpr double kZ95 = 1.959963984540054;  // two-sided 95%
inline constexpr double kZ998 = 3.090232306167813; // two-sided 99,8%
inline constexpr double kZ3Sigma = 3.0;
// Groups with fewer carcasses than this are marked: at the plant's usual share of about 15%
// fewer than 5 high carcasses are expected, too few for the normal limits of the funnel, and
// the 95% interval of a share is over 25 points wide.
inline constexpr int kPoucasCarcacas = 30;

// One row of a summary table.
struct Linha {
    double id = 0;
    QString codigo, nome, local;  // local: município/UF of a farm, or the rancher of a farm
    int carcacas = 0;             // carcasses with at least one counted half in the group
    int carcacasAcima = 0;        // of them, those whose highest counted half in the group is >= 6,00
    int meias = 0;                // halves with pH
    int acima = 0;                // of them at or above 6,00
    long long somaCentesimos = 0; // of the halves' pH
    std::vector<int> conformes;   // halves with pH per destination
    double mediaPh() const { return meias ? double(somaCentesimos) / meias / 100.0 : 0.0; }
    double fracao() const { return carcacas ? double(carcacasAcima) / carcacas : 0.0; } // carcasses
    double fracaoMeias() const { return meias ? double(acima) / meias : 0.0; }
    Intervalo ic;         // of fracao()
    bool pequeno = false; // fewer than kPoucasCarcacas carcasses
    double z = 0;         // (share - period share) / its binomial standard error at this size
    // ranchers: the funnel's limits at this size, and where the share stands (+1 above the
    // 99,8% limit, -1 below it); "consistente": above the 95% limit in each half of the period
    Limites funil95, funil998;
    int fora = 0;
    bool consistente = false;
};

// A day of the p′ chart.
struct DiaControle {
    int dia = 0;
    Linha resumo;
    Limites limites; // Laney's 3-sigma limits for the day's carcasses
    int fora = 0;    // +1 above the upper limit, -1 below the lower one, 0 inside
    // On a day outside the limits, the ranchers that weighed most: their high carcasses of the
    // day against what the period's share predicts for their carcasses of the day. Above: only
    // those above their expectation, largest excess first; below: only those below it, largest
    // shortfall first.
    struct Peso {
        QString pecuarista;
        int carcacas = 0, acima = 0;
        double excesso = 0; // acima - expected: > 0 above, < 0 below
    };
    std::vector<Peso> pesos;
};

struct Resultado {
    int de = 0, ate = 0;
    QString empresa;
    bool julgaPorBanda = false;
    QStringList linhas;
    std::vector<Destino> destinos;
    Linha geral;
    int carcacasPeriodo = 0; // carcasses slaughtered in the period on the lines
    int semCamara = 0;       // of them, never placed in a cooling chamber
    int meiasSemMedicao = 0; // halves without a counted reading (never-chambered carcasses' included)
    std::vector<LeituraImplausivel> implausiveis;
    double media = 0; // the period's share of high carcasses (funnel and p′ chart centre)
    Funil funil;
    Laney laney;
    std::vector<Linha> pecuaristas, propriedades, camaras, tipificacoes; // ranked where stated
    std::vector<DiaControle> dias;
    std::vector<QString> constatacoes; // the three findings that matter most, most important first
    QString nivel;                     // the period's level in one sentence
};

// The figures. Ranchers and farms ranked by share of high carcasses (then by carcasses, more
// first, then by name); chambers by description and code; typifications by sex and dentition;
// days in order.
Resultado calcula(const Dados& dados);

// Brazilian numbers: comma decimal, dot thousands.
QString numeroBr(double v, int casas);
QString inteiroBr(long long v);
QString percentualBr(double fracao, int casas = 1); // "12,3%"
QString dataBr(int dia);                            // "dd/mm/aaaa"
QString tipificacaoTexto(const QString& sexo, int denticao);

} // namespace qualidade
