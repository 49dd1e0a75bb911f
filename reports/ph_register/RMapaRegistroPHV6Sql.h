#pragma once
// The statements of the pH register: the stored Oracle texts of sql/ (one string per line), and
// the statements the window composes at run time: the detail for a run's chamber openings and
// the three search statements.

#include <QString>
#include <QStringList>

namespace ph_register::sql {

// The "Conforme Para" column of a half: the rendering reason of its typification, or the
// destinations it conforms to (per side when the company judges per side), cut to 100
// characters. An expression on the aliases T (typification), R (carcass), P (company
// parameters) and I (the half, its BANDA).
QString conformePara();

QStringList linhaProducao();          // Q_LinhaProducao
QStringList relatorio();              // Q_Relatorio (master: chamber openings)
QStringList relatorioItem();          // Q_RelatorioItem (detail: half carcasses), as stored
QStringList lotes();                  // Q_Lotes
QStringList total();                  // Q_Total
QStringList legenda();                // Q_Legenda
QStringList anomalias();              // Q_Anomalias
QStringList legendaAnomalias();       // qLegendaAnomalias
QStringList totalGeral();             // Q_TotalGeral
QStringList emissaoRelatorio();       // company setting DATA_EMISSAO_RELATORIO
QStringList inserirTextoQuantidade(); // one IN-list row with text and count (keys 5 and 6)

// The detail statement for a run: every " = :Id_Historico_Abertura_Camara" becomes
// " IN (<openings>)" and every " = :id_camara" becomes " IN (<chambers>)", without regard to
// case. The lists are the master rows' ids in plain text form, joined by ",".
QString composeDetail(const QString& storedText, const QString& aberturas, const QString& camaras);

// A text as an SQL string literal: in single quotes, quotes inside doubled.
QString quoted(const QString& text);

// Search statements for the multi-select dialog. Values that are not lists travel as literals:
// the company code written as a number, the date as the text the date edit shows.
QString pesquisaDestino();
QString pesquisaLote(double codigoEmpresa, const QString& dataAbateTexto);
QString pesquisaCamara(double codigoEmpresa, const QString& dataAbateTexto);

} // namespace ph_register::sql
