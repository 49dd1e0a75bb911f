#pragma once
// The pH picture of a slaughter day: the statistics of the halves' pH (histogram in bins of
// 0,05, mean, median, share at or above 6,0, halves each destination accepts) and the A4
// landscape page that draws them with the report engine's page primitives. No database here:
// r10 grafico reads the halves and the destinations' limits from the register's data sets.
// A destination accepts a half exactly when the register's "Conforme Para" column of that half
// names it; the limits shown are those the register's rule applied (plantdb::phLimitsApplied).

#include "platform/plantdb/rules.h"
#include "platform/report/page_model.h"

#include <QString>

#include <optional>
#include <vector>

namespace grafico {

// One half carcass: its measured pH (none when not measured), whether its chamber opening has
// maturation (which picks the destination limits that judge it) and the register's "Conforme
// Para" text for it (the destination codes it conforms to, separated by ", ").
struct Meia {
    std::optional<double> ph;
    bool maturado = false;
    QString conformePara;
};

// Readings outside the plant's plausible range (plantdb::phPlausible) are counted and listed
// apart, left out of the histogram, the axis and the mean and median.

// A destination with its accepted pH ranges, as the chamber legend reads them.
struct Destino {
    QString descricao; // "SIGLA - DESCRICAO"
    std::optional<double> minimo, limite, minimoMaturado, limiteMaturado;
};

struct AceiteDestino {
    QString descricao;
    std::optional<double> minimo, limite;                      // the range without maturation
    std::optional<double> minimoMaturado, limiteMaturado;      // the range with maturation
    bool julgaSemMaturacao = false, julgaComMaturacao = false; // halves of openings without / with maturation seen
    plantdb::PhLimits aplicadaSem, aplicadaCom;                // the limits the register applies to each kind of half
    int aceitas = 0;                                           // halves whose "Conforme Para" names this destination
    int julgadas = 0;                                          // halves with pH (the share's base)
    double fracao = 0;                                         // aceitas / julgadas (0 without halves with pH)
};

struct Estatisticas {
    int meias = 0;                    // all halves
    int semPh = 0;                    // halves without pH, left out of everything below
    int comPh = 0;                    // halves with pH, implausible readings included
    std::vector<double> implausiveis; // readings outside the plausible range, ascending
    int plausiveis = 0;               // the halves the histogram, mean, median and share at or above 6,00 count
    double minimo = 0, maximo = 0, media = 0, mediana = 0;
    int acimaDe6 = 0; // halves with pH >= 6,00
    double fracaoAcimaDe6 = 0;
    double inicioClasses = 0; // lower edge of the first bin
    double larguraClasse = 0.05;
    // halves per bin (inicio + i*largura, inicio + (i+1)*largura]: closed on the right, so a half
    // at a maximum limit stands left of its line, on the accepted side
    std::vector<int> classes;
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
