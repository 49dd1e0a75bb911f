#pragma once
// The pH picture of a slaughter day: the statistics of the halves' pH (histogram in bins of
// 0,05, mean, median, share at or above 6,0, halves each destination accepts) and the A4
// landscape page that draws them with the report engine's page primitives. No database here:
// r10 grafico reads the halves and the destinations' limits from the register's data sets.

#include "platform/report/page_model.h"

#include <QString>

#include <optional>
#include <vector>

namespace grafico {

// One half carcass: its measured pH (none when not measured) and whether its chamber opening
// has maturation (which picks the destination limits that judge it).
struct Meia {
    std::optional<double> ph;
    bool maturado = false;
};

// A destination with its accepted pH ranges, as the chamber legend reads them.
struct Destino {
    QString descricao; // "SIGLA - DESCRICAO"
    std::optional<double> minimo, limite, minimoMaturado, limiteMaturado;
};

struct AceiteDestino {
    QString descricao;
    std::optional<double> minimo, limite;                      // the range without maturation
    std::optional<double> minimoMaturado, limiteMaturado;      // the range with maturation
    bool julgaSemMaturacao = false, julgaComMaturacao = false; // which ranges judged halves
    int aceitas = 0;                                           // halves with pH inside the range of their opening
    int julgadas = 0;  // halves with pH whose opening's range has at least one limit
    double fracao = 0; // aceitas / julgadas (0 when none judged)
};

struct Estatisticas {
    int meias = 0; // all halves
    int semPh = 0; // halves without pH, left out of everything below
    int comPh = 0;
    double minimo = 0, maximo = 0, media = 0, mediana = 0;
    int acimaDe6 = 0; // halves with pH >= 6,00
    double fracaoAcimaDe6 = 0;
    double inicioClasses = 0; // lower edge of the first bin
    double larguraClasse = 0.05;
    std::vector<int> classes; // halves per bin [inicio + i*largura, inicio + (i+1)*largura)
    std::vector<AceiteDestino> destinos;
};

// pH values are compared in hundredths, as they are measured and printed.
Estatisticas calcula(const std::vector<Meia>& meias, const std::vector<Destino>& destinos);

// A number as Brazilian readers write it: comma decimal, dot thousands.
QString numeroBr(double v, int casas);
QString percentualBr(double fracao); // "12,3%"

// What a page is about: its title lines.
struct Cabecalho {
    QString titulo;    // e.g. "Câmara 01 — abertura 14/12/2026 18:00"
    QString subtitulo; // e.g. line and date
    QString maturacao; // "MATURAÇÃO", "SEM MATURAÇÃO" or a mix for the day
};

// One A4 landscape page (297 x 210 mm) with the histogram, the limit lines, the statistics and
// the destinations table; a page that says so when there are no halves or none with pH.
report::Page pagina(const Cabecalho& cabecalho, const Estatisticas& e, int numero);

} // namespace grafico
