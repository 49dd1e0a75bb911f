#pragma once
// The keys (CHAVE) under which the pH register passes lists of values to its statements through
// the IN-list table TAVRO.CLAUSULA_IN. The stored statements (sql/*.sql) and the search
// statements write them as numbers, as the original does; the code writes and empties them by
// these names. The quality report keeps its production lines under a key of its own, 31
// (qualidade::kChaveLinhas).

namespace ph_register {

enum ChaveClausulaIn : int {
    // Chamber codes already in the window's list, left out of the chamber search.
    kChavePesquisaCamaras = 1,
    // Chamber filter: chamber codes (FILTRARCAMARA; Q_Relatorio and Q_Anomalias).
    kChaveCamaras = 2,
    // Destination filter and the destination search: destination codes (SIGLA) (FILTRARPROCEDENCIA).
    kChaveDestinos = 3,
    // Lot filter and the lot search: lot numbers (FILTRARLOTE).
    kChaveLotes = 4,
    // Destinations of the run's halves, each once, for the chamber legend (Q_Legenda).
    kChaveLegendaDestinos = 5,
    // Disqualification reasons of the run's halves with their number of occurrences
    // (qLegendaAnomalias).
    kChaveMotivos = 6,
    // Chamber openings printed so far: what the grand totals count (Q_TotalGeral).
    kChaveAberturasImpressas = 8,
};

} // namespace ph_register
