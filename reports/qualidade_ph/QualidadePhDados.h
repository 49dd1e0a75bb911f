#pragma once
// Reading a period's carcasses from the plant database, in the library's Oracle SQL over its
// connection, so the same statements run on the embedded database and on a plant's Oracle.
//
// The period holds the carcasses of the session's company (TAVRO.PKG_TAVRO.GET_EMPRESA)
// slaughtered between the two dates on the lines given, whether or not they ever reached a
// cooling chamber. A half's counted measurement is its latest plausible reading in time
// (DATA_MEDICAO_PH; a reading without its time after every timed one; ties by the later chamber
// opening, then the later record) among its records in cooling chambers (type "C", whatever
// their active flag is today: a period is history). Readings outside the plausible range
// (plantdb::phPlausible) are listed apart; a half without a counted reading is "sem medição".
//
// "Conforme Para" is the register's: the destinations the plant's rule (plantdb::halvesConform)
// accepts for the carcass's latest record of each side in any chamber opening, by the half when
// the company judges by the half and by the whole carcass otherwise, none for a carcass to
// rendering, and only the codes whose text fits the register's 100 characters. It is worked out
// here from the same records instead of asking the server once per half.
//
// The number of statements is fixed: it does not grow with the days, carcasses or ranchers.

#include "QualidadePh.h"

#include "platform/db/connection.h"

#include <QStringList>

#include <vector>

namespace qualidade {

// The IN-list key under which the lines of a period travel.
inline constexpr int kChaveLinhas = 31;

// The statements, as Oracle text (one string per line).
QStringList sqlEmpresa();      // the session's company: code, name, judges by the half
QStringList sqlContagem();     // how many carcasses the period holds (DE, ATE, EMPRESA; lines under kChaveLinhas)
QStringList sqlCarcacas();     // the carcasses and their records (the same parameters)
QStringList sqlPecuaristas();  // ranchers of the period's lots: ID, code and name (never CPF/CNPJ)
QStringList sqlPropriedades(); // farms of the period's lots: ID, name, município, UF, owner
QStringList sqlCamaras();      // cooling chambers: ID, code, "NUMERO - DESCRICAO"
QStringList sqlDestinos();     // destinations the register's "Conforme Para" may list, by priority, with limits
QStringList sqlLinhas();       // the company's lines of the run, for printing

// Reads the period [de, ate] (day counts) on `linhas` for the session's company. Throws
// db::DatabaseError on failure, std::runtime_error when the session has no company.
Dados leDados(db::Connection& conexao, int de, int ate, const std::vector<double>& linhas);

} // namespace qualidade
