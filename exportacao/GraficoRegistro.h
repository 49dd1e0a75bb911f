#pragma once
// The pH of the register's run as pictures (reports/grafico_ph): one A4 landscape page for the
// whole day and one per chamber opening, from the halves of the data sets the printed form
// prints and each opening's destination limits from its chamber legend, so the pictures and the
// register agree.

#include "FiltrosRelatorio.h"

#include "platform/report/page_model.h"

#include <QString>

#include <cstddef>

namespace exportacao {

class SessaoRelatorio;

struct GraficoDoDia {
    report::Document documento;
    int aberturas = 0;     // chamber openings drawn, each on a page of its own
    std::size_t meias = 0; // half carcasses of the day
};

// The pages of the session's run: with `consultado` (its consulta() found chamber openings) the
// day and each opening; otherwise the day's page alone, which says nothing matched. Every page's
// subtitle names the line (`nomeLinha`), the slaughter date `data` and the filters that narrow it.
GraficoDoDia graficoDoRegistro(SessaoRelatorio& sessao, bool consultado, const QString& nomeLinha, double data,
                               const FiltrosRelatorio& filtros);

} // namespace exportacao
