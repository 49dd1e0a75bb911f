#pragma once
// The pH register as a spreadsheet: the rows of the data sets the printed form prints (the half
// carcasses of each chamber opening, the totals of each opening and the grand totals) as three
// sheets, written as one XLSX workbook or as three CSV files.

#include "FiltrosRelatorio.h"
#include "Planilha.h"

#include <QString>
#include <QTimeZone>
#include <QStringList>

#include <vector>

namespace exportacao {

class SessaoRelatorio;

// The three sheets of the session's run, after its consulta(): "Meias carcaças", "Totais por
// câmara", "Total geral". Each begins with what the rows are: the form, the line, the slaughter
// date `data` and every filter. Every chamber opening goes under IN-list key 8 as the printed
// form records it, so the grand totals count the same openings.
std::vector<Folha> folhasDoRegistro(SessaoRelatorio& sessao, const FiltrosRelatorio& filtros, double data);

// The files written for `saida` (an absolute path ending in .xlsx or .csv): the workbook, or
// the CSV of the halves with ARQUIVO-totais-camaras.csv and ARQUIVO-total-geral.csv beside it.
QStringList arquivosDaPlanilha(const QString& saida);

// Writes the sheets of the session's run at `saida` (see arquivosDaPlanilha): the workbook whole
// or not at all, the three CSV files all together or none. Returns the number of half
// carcasses. Throws on failure.
std::size_t gravaPlanilhaDoRegistro(SessaoRelatorio& sessao, const FiltrosRelatorio& filtros, double data,
                                    const QString& saida, const QTimeZone& fuso);

} // namespace exportacao
