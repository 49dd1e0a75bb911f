#pragma once
// The pH quality of a period: each half carcass's counted pH measurement with the rancher,
// farm, day, chamber and typification it belongs to, and the figures made of them — halves at
// or above pH 6,00 and their share with a 95% Wilson interval per rancher, farm, day, chamber
// and sex/dentition, the share conforming to each destination by the register's "Conforme
// Para", a funnel of the ranchers against the period's share, a p-chart of the days, and the
// findings that matter most. No database here (QualidadePhDados reads the rows).

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace qualidade {

// One half carcass as the period counts it: its last measurement in time (see QualidadePhDados).
struct MeiaPh {
    std::int64_t carcaca = 0;
    int lado = 1;                           // 1 side A, 2 side B
    int dia = 0;                            // slaughter date, the original runtime's day count
    double linha = 0;                       // production line
    double camara = 0;                      // chamber id
    double pecuarista = 0, propriedade = 0; // 0: the lot has no purchase order / farm
    QString sexo;                           // typification; empty when none
    int denticao = -1;                      // -1 when none
    std::optional<int> phCentesimos;        // pH in hundredths; none: never measured in the period
    std::uint64_t conformes = 0;            // bit i: the register's "Conforme Para" lists destination i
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

// Everything the figures are made of.
struct Dados {
    int de = 0, ate = 0;           // the period, day counts, both included
    QString empresa;               // the session's company as printed
    QStringList linhas;            // the lines of the period, as printed
    std::vector<Destino> destinos; // the bits of MeiaPh::conformes, in order of priority
    std::map<double, Pecuarista> pecuaristas;
    std::map<double, Propriedade> propriedades;
    std::map<double, QString> camaras; // chamber id -> "NUMERO - DESCRICAO"
    std::vector<MeiaPh> meias;
};

// A share with its 95% Wilson score interval.
struct Intervalo {
    double inferior = 0, superior = 0;
};
Intervalo wilson95(int acima, int total);

// Control limits of a share p0 for a group of n (clipped to [0, 1]).
struct Limites {
    double inferior = 0, superior = 0;
};
Limites limites(double p0, int n, double z);

inline constexpr double kZ95 = 1.959963984540054;  // two-sided 95%
inline constexpr double kZ998 = 3.090232306167813; // two-sided 99,8%
inline constexpr double kZ3Sigma = 3.0;
inline constexpr int kPhAlto = 600; // pH 6,00 in hundredths
// Groups with fewer halves than this are marked: their share is too uncertain to rank (at a
// share near 10%, 50 halves still give a 95% interval about 17 points wide).
inline constexpr int kPoucasMeias = 50;

// One row of a summary table.
struct Linha {
    double id = 0;
    QString codigo, nome, local; // local: município/UF of a farm, or the rancher of a farm
    int cabecas = 0;             // carcasses with at least one counted half in the group
    int meias = 0;               // halves with pH
    int acima = 0;               // of them at or above 6,00
    double somaPh = 0;
    std::vector<int> conformes; // halves with pH per destination
    double mediaPh() const { return meias ? somaPh / meias : 0.0; }
    double fracao() const { return meias ? double(acima) / meias : 0.0; }
    Intervalo ic;
    bool pequeno = false; // fewer than kPoucasMeias halves
    double z = 0;         // (share - period share) / its standard error at this size
};

// A day of the p-chart.
struct DiaControle {
    int dia = 0;
    Linha resumo;
    Limites limites3Sigma;
    int fora = 0; // +1 above the upper limit, -1 below the lower one, 0 inside
    // The ranchers that weighed most on a day outside the limits: excess halves at or above
    // 6,00 over what the period's share predicts for their halves of the day, largest first.
    struct Peso {
        QString pecuarista;
        int meias = 0, acima = 0;
        double excesso = 0;
    };
    std::vector<Peso> pesos;
};

struct Resultado {
    int de = 0, ate = 0;
    QString empresa;
    QStringList linhas;
    std::vector<Destino> destinos;
    Linha geral;
    int semPh = 0;    // halves of the period never measured
    double media = 0; // the period's share at or above 6,00 (funnel and p-chart centre)
    std::vector<Linha> pecuaristas, propriedades, camaras, tipificacoes; // ranked where stated
    std::vector<DiaControle> dias;
    std::vector<QString> constatacoes; // the three findings that matter most, most important first
    QString nivel;                     // the period's level in one sentence
};

// The figures. Ranchers and farms ranked by share at or above 6,00 (then by halves, more first);
// chambers by description; typifications by sex and dentition; days in order.
Resultado calcula(const Dados& dados);

// Brazilian numbers: comma decimal, dot thousands.
QString numeroBr(double v, int casas);
QString inteiroBr(long long v);
QString percentualBr(double fracao, int casas = 1); // "12,3%"
QString dataBr(int dia);                            // "dd/mm/aaaa"
QString tipificacaoTexto(const QString& sexo, int denticao);

} // namespace qualidade
