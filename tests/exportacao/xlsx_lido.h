/*
 * Reads an XLSX workbook back without the writer's code. leZip walks the zip central directory and
 * inflates each entry with raw zlib; leXlsx then resolves shared strings, maps each cell style to
 * its number format and places each worksheet's cells by row and column letter. Cells come back as
 * text, with flags for string and formula cells and their format code, so tests check values and
 * formats as stored. Only stored and deflated entries are read; any other method yields an empty
 * entry.
 */
#pragma once
// An XLSX file read back for tests: the zip entries inflated here (zlib) and the sheets' XML
// read with Qt, so a workbook is checked by code other than the writer's.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <zlib.h>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace xlsx_teste {

// Reads n bytes at offset at as a little-endian unsigned value, the order zip headers use. For
// example, the bytes 50 4B 05 06 read with n=4 give 0x06054B50.
inline quint32 le(const QByteArray& b, qsizetype at, int n)
{
    quint32 v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// The entries of a zip file by name, inflated.
inline std::map<QString, QByteArray> leZip(const QByteArray& zip)
{
    std::map<QString, QByteArray> entradas;
    // The end-of-central-directory record is located by its signature, searched from the end of
    // the data.
    const qsizetype fim = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (fim < 0)
        return entradas;
    // In that record, offset 10 holds the total entry count and offset 16 the start of the central
    // directory.
    const int total = static_cast<int>(le(zip, fim + 10, 2));
    qsizetype at = le(zip, fim + 16, 4);
    // The loop also stops at any entry whose central header signature is wrong, so a damaged
    // directory yields only the entries read before it.
    for (int i = 0; i < total && le(zip, at, 4) == 0x02014b50; ++i) {
        const quint32 metodo = le(zip, at + 10, 2), comprimido = le(zip, at + 20, 4), tamanho = le(zip, at + 24, 4);
        const quint32 nome = le(zip, at + 28, 2), extra = le(zip, at + 30, 2), comentario = le(zip, at + 32, 2);
        const quint32 local = le(zip, at + 42, 4);
        const QString arquivo = QString::fromUtf8(zip.mid(at + 46, nome));
        // The data starts after the 30-byte local header plus that header's own name and extra
        // lengths, which are read from the local header rather than the central one.
        const qsizetype dados = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
        QByteArray saida;
        // Method 0 means stored: the bytes are copied as they are.
        if (metodo == 0) {
            saida = zip.mid(dados, comprimido);
        } else if (metodo == 8) {
            saida.resize(tamanho);
            z_stream z{};
            // Negative window bits select raw deflate, because zip entries carry no zlib header.
            inflateInit2(&z, -MAX_WBITS);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + dados));
            z.avail_in = comprimido;
            z.next_out = reinterpret_cast<Bytef*>(saida.data());
            // The output is sized to the declared uncompressed size; the single Z_FINISH call must
            // reach the stream end, or the entry is left empty.
            z.avail_out = tamanho;
            const int r = inflate(&z, Z_FINISH);
            inflateEnd(&z);
            if (r != Z_STREAM_END)
                saida.clear();
        }
        entradas[arquivo] = saida;
        // A central entry is 46 fixed bytes followed by its variable name, extra and comment
        // fields.
        at += 46 + nome + extra + comentario;
    }
    return entradas;
}

// One cell as read back: its value text, whether it was a string, its style's number format, and
// whether it carried a formula.
struct CelulaLida {
    QString valor;
    bool texto = false;
    QString formato; // number format of the cell's style
    bool formula = false;
};
using FolhaLida = std::vector<std::vector<CelulaLida>>;

// Turns the letters of a reference into a zero-based column, counting in base 26 with A=1. For
// example, "AB12" gives 1*26+2=28, and 27 after subtracting one.
inline int coluna(const QString& ref)
{
    int c = 0;
    for (QChar ch : ref) {
        if (!ch.isLetter())
            break;
        c = c * 26 + (ch.unicode() - 'A' + 1);
    }
    return c - 1;
}

// The sheets of an XLSX file in workbook order, cells as text with their kind and format.
inline std::vector<FolhaLida> leXlsx(const QString& caminho)
{
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const auto zip = leZip(f.readAll());
    QStringList compartilhados;
    // Each si element starts a new shared string and each t inside it appends to it, so text split
    // over several runs joins into one string.
    if (zip.count(QStringLiteral("xl/sharedStrings.xml"))) {
        QXmlStreamReader x(zip.at(QStringLiteral("xl/sharedStrings.xml")));
        while (!x.atEnd()) {
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"si")
                compartilhados << QString();
            else if (x.isStartElement() && x.name() == u"t")
                compartilhados.back() += x.readElementText();
        }
    }
    // Built-in formats 0 to 2 are seeded because a workbook need not declare them; numFmt elements
    // add formats or override them by id.
    std::map<int, QString> formatos = {
        {0, QStringLiteral("General")}, {1, QStringLiteral("0")}, {2, QStringLiteral("0.00")}};
    std::vector<QString> estilos;
    {
        QXmlStreamReader x(zip.at(QStringLiteral("xl/styles.xml")));
        // Only xf entries inside cellXfs are counted, so entries elsewhere cannot shift the index
        // that a cell's s attribute refers to.
        bool emCellXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"numFmt")
                formatos[x.attributes().value(QLatin1String("numFmtId")).toInt()] =
                    x.attributes().value(QLatin1String("formatCode")).toString();
            else if (x.isStartElement() && x.name() == u"cellXfs")
                emCellXfs = true;
            else if (x.isEndElement() && x.name() == u"cellXfs")
                emCellXfs = false;
            else if (emCellXfs && x.isStartElement() && x.name() == u"xf")
                estilos.push_back(formatos[x.attributes().value(QLatin1String("numFmtId")).toInt()]);
        }
    }
    std::vector<FolhaLida> folhas;
    // Sheets are read as sheet1.xml, sheet2.xml and so on, stopping at the first missing number.
    for (int n = 1; zip.count(QStringLiteral("xl/worksheets/sheet%1.xml").arg(n)); ++n) {
        FolhaLida folha;
        QXmlStreamReader x(zip.at(QStringLiteral("xl/worksheets/sheet%1.xml").arg(n)));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"row") {
                folha.emplace_back();
            } else if (x.isStartElement() && x.name() == u"c") {
                CelulaLida c;
                const int col = coluna(x.attributes().value(QLatin1String("r")).toString());
                // a shared string, or the text a formula gave
                const auto tipo = x.attributes().value(QLatin1String("t"));
                // Type s is an index into the shared strings and str is a formula's text result;
                // both count as text.
                c.texto = tipo == QLatin1String("s") || tipo == QLatin1String("str");
                const bool compartilhado = tipo == QLatin1String("s");
                const int s = x.attributes().value(QLatin1String("s")).toInt();
                // A style index beyond the cellXfs list leaves the format empty.
                c.formato = s < int(estilos.size()) ? estilos[s] : QString();
                // Reads up to the cell's end tag, taking the v element's text as the value and
                // noting whether an f element appears.
                while (!(x.isEndElement() && x.name() == u"c") && !x.atEnd()) {
                    x.readNext();
                    if (x.isStartElement() && x.name() == u"v")
                        c.valor = x.readElementText();
                    else if (x.isStartElement() && x.name() == u"f")
                        c.formula = true;
                }
                // The shared index is resolved here; QStringList::value returns an empty string
                // for an index out of range.
                if (compartilhado)
                    c.valor = compartilhados.value(c.valor.toInt());
                // The row is widened to reach the column, so any skipped columns stay as empty
                // cells.
                folha.back().resize(std::max<size_t>(folha.back().size(), col + 1));
                folha.back()[col] = c;
            }
        }
        folhas.push_back(folha);
    }
    return folhas;
}

} // namespace xlsx_teste
