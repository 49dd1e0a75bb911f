#pragma once
// Library-wide routines that run one statement each on the main connection: the current
// company's logo, the database server's clock, and the two operations on the IN-list table
// TAVRO.CLAUSULA_IN, through which the report passes lists of values into its statements.
// Each creates a fresh statement object and releases it before returning, also on failure.
//
// IN-list keys:
//   1 NUMERO    chamber codes already listed in the filter window (chamber search leaves them out)
//   2 NUMERO    chamber codes of the run (chamber filter)
//   3 CARACTER  destination codes (destination filter and search)
//   4 NUMERO    lot numbers (lot filter and search)
//   5 CARACTER  destination codes of the run's half carcasses, NUMERO 1 (legend)
//   6 CARACTER  anomaly codes met in the run, NUMERO 1 (reasons, summed per code)
//   8 NUMERO    chamber-opening identifiers printed so far (grand totals)
// Key 7 is not used. A writer deletes its key, then inserts one row per value.
//
// The overloads without a connection use Global_Library->DBXConnection.

#include "platform/db/connection.h"
#include "platform/db/variant.h"

#include <QImage>

#include <cstdint>
#include <optional>
#include <stdexcept>

// The error of an IN-list value of a kind the table has no column for. what() is UTF-8.
class ETipoDadoInvalido : public std::invalid_argument {
public:
    ETipoDadoInvalido();
    static QString Mensagem(); // "Tipo de dado inválido!"
};

// The logo of the session's current company, or nothing: no row, a null column, content that
// is not a readable BMP, or any failure on the way (nothing is reported).
std::optional<QImage> GetLogotipoEmpresa();
std::optional<QImage> GetLogotipoEmpresa(db::Connection& conexao);

// The server's current date and time as a day count (server local time).
double GetDataHoraServidor();
double GetDataHoraServidor(db::Connection& conexao);

// Deletes every row of a key.
void DeleteClausulaIn(std::int32_t Chave);
void DeleteClausulaIn(db::Connection& conexao, std::int32_t Chave);

// Inserts one row under a key, the value in the column its kind calls for: NUMERO for 16- and
// 32-bit integers, single, double, currency and byte; DATA for dates; CARACTER for 8-bit and
// UTF-16 strings. Any other kind throws ETipoDadoInvalido before anything runs.
void InsertClausulaIn(std::int32_t Chave, const db::Variant& Dados);
void InsertClausulaIn(db::Connection& conexao, std::int32_t Chave, const db::Variant& Dados);

// The column line of the insert for a kind ("NUMERO ) ", "DATA )", "CARACTER ) "); throws
// ETipoDadoInvalido for the kinds the table cannot take.
QString ColunaClausulaIn(db::VarType tipo);
