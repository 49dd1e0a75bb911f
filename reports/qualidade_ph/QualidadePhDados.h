#pragma once
// Reading a period's halves from the plant database, in the library's Oracle SQL over its
// connection, so the same statements run on the embedded database and on a plant's Oracle.
//
// Counts-once rule: a half carcass (carcass and side) placed in several chamber openings of the
// period counts once, with its last measurement in time: among its records with a pH, the one
// of the latest chamber opening (opening time, then the latest record) — the record the
// server's CONCATENA_DESTINO judges for the register's "Conforme Para". A half without any pH in
// the period is counted apart, as never measured.
//
// The period holds the chamber openings whose slaughter date lies between the two dates, in the
// active cooling chambers (type "C") the register lists, on the lines given. The number of
// statements is fixed: it does not grow with the days, halves or ranchers.

#include "QualidadePh.h"

#include "platform/db/connection.h"

#include <QStringList>

#include <vector>

namespace qualidade {

// The IN-list key under which the lines of a period travel.
inline constexpr int kChaveLinhas = 31;

// The statements, as Oracle text (one string per line).
QStringList sqlMeias();        // the counted halves (parameters DE, ATE; lines under kChaveLinhas)
QStringList sqlPecuaristas();  // ranchers of the period's lots: ID, code and name (never CPF/CNPJ)
QStringList sqlPropriedades(); // farms of the period's lots: ID, name, município, UF, owner
QStringList sqlCamaras();      // cooling chambers: ID, "NUMERO - DESCRICAO"
QStringList sqlDestinos();     // destinations the register's "Conforme Para" may list, by priority

QStringList sqlLinhas(); // the lines of the run with their companies, for printing

// Reads the period [de, ate] (day counts) on `linhas`. Throws db::DatabaseError on failure.
Dados leDados(db::Connection& conexao, int de, int ate, const std::vector<double>& linhas);

} // namespace qualidade
