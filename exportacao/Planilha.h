#pragma once
// A small spreadsheet model and its two file forms: XLSX (through libxlsxwriter, numbers as
// numbers, dates as dates) and CSV as Brazilian spreadsheet programs read it (UTF-8 with a byte
// order mark, ";" between fields, decimal comma, dates dd/mm/aaaa).

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QStringList>

#include <vector>

namespace exportacao {

struct Celula {
    enum class Tipo { Vazia, Texto, Numero, DataHora };
    Tipo tipo = Tipo::Vazia;
    QString texto;
    double numero = 0; // Numero: the value; DataHora: the day count (days since 30/12/1899)
    int casas = -1;    // Numero: decimal places shown in the XLSX (-1: as the value is)

    static Celula deTexto(const QString& t) { return {Tipo::Texto, t, 0, -1}; }
    static Celula deNumero(double v, int casas = -1) { return {Tipo::Numero, {}, v, casas}; }
    static Celula deDataHora(double dia) { return {Tipo::DataHora, {}, dia, -1}; }
};

struct Folha {
    QString nome; // at most 31 characters, none of []:*?/\ .
    QStringList cabecalho;
    std::vector<std::vector<Celula>> linhas;
    QStringList descricao; // what the rows are (form, line, date, filters): the first row of the file
};

// Writes the sheets as an XLSX file at `caminho` (the file is written by name). `titulo` and
// `criado` (a day count: the plant's wall time in the zone `fuso`; 0: now) go into the document's
// properties, which state the moment in UTC. Each sheet holds its
// description in the first row, the column heading with filters in the second, the rows below,
// columns as wide as their content. A text longer than a cell holds (32.767 characters) is cut
// with a visible mark; control characters a cell cannot hold show as U+FFFD. Throws
// std::runtime_error.
void gravaXlsx(const std::vector<Folha>& folhas, const QString& caminho, const QString& titulo, double criado,
               const QTimeZone& fuso);

// One sheet as CSV text. A text that a spreadsheet would take for a formula (starting with
// = + - @, a tab or a carriage return) is written after an apostrophe; a text that a Brazilian
// spreadsheet would read as a number or a date (an identification "076161", a reason list
// "3,12") is written as the formula ="…" of that text, so it reads back as the same text.
QByteArray textoCsv(const Folha& folha);

// The text of one CSV cell as textoCsv writes it (without the field quoting).
QString celulaCsv(const QString& texto);

} // namespace exportacao
