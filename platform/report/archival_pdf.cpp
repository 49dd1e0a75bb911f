// Archival PDF: writing the PDF/A document through Qt, then replacing the creation date and the
// document id with values from the data and moving the cross-reference offsets to match. The
// dates carry the plant's UTC offset: a date without one is read in whatever zone the reader
// is in (PDF readers take the Info date in their own zone, XMP readers take UTC), so the two
// would disagree and show the wrong time.
#include "archival_pdf.h"

#include "renderer.h"

#include "platform/db/date_time.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QHashFunctions>
#include <QPainter>
#include <QPdfWriter>
#include <QTimeZone>

#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace report {

namespace {

constexpr int kResolution = 1200;

QString xmlEscaped(const QString& s)
{
    return s.toHtmlEscaped(); // &, <, > and the double quote
}

// The document's date in the two forms the file states it: the Info dictionary's
// ("D:20261215123100-03'00'") and the XMP's ("2026-12-15T12:31:00-03:00"), the plant's wall time
// with its UTC offset ("Z" for none; nothing without a zone). Offsets are written in whole
// minutes, as both forms allow.
struct DocumentDate {
    QByteArray info;
    QString xmp;
};

DocumentDate documentDate(const ArchivalPdfInfo& info)
{
    const QDate d = info.date.date();
    const QTime t = info.date.time();
    const QDateTime wall(d, t, QTimeZone::utc()); // only formatted, never converted
    DocumentDate r;
    r.info = wall.toString(QStringLiteral("'D:'yyyyMMddHHmmss")).toLatin1();
    r.xmp = wall.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    if (!info.zone.isValid())
        return r;
    const int offset = db::utcOffsetOfWallTime(d, t, info.zone);
    const int minutes = (std::abs(offset) + 30) / 60;
    const QChar sign = offset < 0 ? u'-' : u'+';
    const QString hh = QStringLiteral("%1").arg(minutes / 60, 2, 10, QChar(u'0'));
    const QString mm = QStringLiteral("%1").arg(minutes % 60, 2, 10, QChar(u'0'));
    r.info += (minutes == 0 ? QStringLiteral("Z") : sign + hh + u'\'' + mm + u'\'').toLatin1();
    r.xmp += minutes == 0 ? QStringLiteral("Z") : sign + hh + u':' + mm;
    return r;
}

// The metadata packet. Every Info entry Qt writes has its XMP twin, as PDF/A asks: Title as
// dc:title, Creator as xmp:CreatorTool, Producer as pdf:Producer, CreationDate as
// xmp:CreateDate.
QByteArray xmpPacket(const ArchivalPdfInfo& info, const QString& date, const QString& creator, const QString& producer)
{
    QString x;
    x += QStringLiteral("<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
                        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                        "  <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                        "    <rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\" rdf:about=\"\">\n"
                        "      <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">");
    x += xmlEscaped(info.title);
    x += QStringLiteral("</rdf:li></rdf:Alt></dc:title>\n");
    if (!info.subject.isEmpty()) {
        x += QStringLiteral("      <dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">");
        x += xmlEscaped(info.subject);
        x += QStringLiteral("</rdf:li></rdf:Alt></dc:description>\n");
    }
    x += QStringLiteral("    </rdf:Description>\n"
                        "    <rdf:Description xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" rdf:about=\"\"");
    x += QStringLiteral(
             " xmp:CreatorTool=\"%1\" xmp:CreateDate=\"%2\" xmp:ModifyDate=\"%2\" xmp:MetadataDate=\"%2\"/>\n")
             .arg(xmlEscaped(creator), date);
    x += QStringLiteral(
             "    <rdf:Description xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" rdf:about=\"\" pdf:Producer=\"%1\"%2/>\n")
             .arg(xmlEscaped(producer), info.keywords.isEmpty()
                                            ? QString()
                                            : QStringLiteral(" pdf:Keywords=\"%1\"").arg(xmlEscaped(info.keywords)));
    x += QStringLiteral("    <rdf:Description xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" rdf:about=\"\""
                        " pdfaid:part=\"1\" pdfaid:conformance=\"B\"/>\n"
                        "  </rdf:RDF>\n"
                        "</x:xmpmeta>\n"
                        "<?xpacket end='w'?>");
    return x.toUtf8();
}

// What was found where something else was expected, for a message: at most 40 bytes, control
// characters shown as dots.
QString found(const QByteArray& pdf, qsizetype at)
{
    if (at < 0 || at >= pdf.size())
        return QStringLiteral("o fim do arquivo");
    QByteArray piece = pdf.mid(at, 40);
    for (char& c : piece)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
            c = '.';
    return u'"' + QString::fromLatin1(piece) + u'"';
}

[[noreturn]] void surprise(const QString& what, const QString& expected, const QByteArray& pdf, qsizetype at)
{
    throw std::runtime_error(QStringLiteral("PDF do Qt com %1 inesperado: esperado %2, encontrado %3")
                                 .arg(what, expected, found(pdf, at))
                                 .toStdString());
}

// Moves the offsets of the cross-reference table and of startxref that lie after `from` by
// `delta` bytes. Qt writes one classic table ("xref", sections of 20-byte entries).
void moveOffsets(QByteArray& pdf, qsizetype from, qsizetype delta)
{
    const qsizetype startxref = pdf.lastIndexOf("startxref\n");
    if (startxref < 0)
        surprise(QStringLiteral("final"), QStringLiteral("\"startxref\""), pdf, pdf.size() - 40);
    const qsizetype numberAt = startxref + 10;
    qsizetype numberEnd = numberAt;
    while (numberEnd < pdf.size() && pdf.at(numberEnd) >= '0' && pdf.at(numberEnd) <= '9')
        ++numberEnd;
    bool ok = false;
    const qsizetype written = pdf.mid(numberAt, numberEnd - numberAt).toLongLong(&ok);
    const qsizetype xref = written > from ? written + delta : written;
    if (!ok || xref < 0 || xref >= pdf.size() || !pdf.mid(xref).startsWith("xref\n"))
        surprise(QStringLiteral("startxref"), QStringLiteral("o deslocamento de \"xref\""), pdf, numberAt);
    qsizetype at = xref + 5;
    while (at < pdf.size() && pdf.at(at) >= '0' && pdf.at(at) <= '9') {
        // A section header "first count", then count entries "oooooooooo ggggg n \n".
        const qsizetype lineEnd = pdf.indexOf('\n', at);
        const QList<QByteArray> header = pdf.mid(at, lineEnd < 0 ? -1 : lineEnd - at).trimmed().split(' ');
        bool okCount = false;
        const qsizetype count = header.size() == 2 ? header[1].toLongLong(&okCount) : 0;
        if (lineEnd < 0 || !okCount || count < 0 || lineEnd + 1 + count * 20 > pdf.size())
            surprise(QStringLiteral("xref"), QStringLiteral("uma seção \"primeiro quantidade\""), pdf, at);
        at = lineEnd + 1;
        for (qsizetype i = 0; i < count; ++i, at += 20) {
            if (pdf.at(at + 17) != 'n')
                continue;
            bool okOffset = false;
            const qsizetype offset = pdf.mid(at, 10).toLongLong(&okOffset);
            if (!okOffset)
                surprise(QStringLiteral("xref"), QStringLiteral("uma entrada de 20 bytes"), pdf, at);
            if (offset > from)
                pdf.replace(at, 10, QByteArray::number(offset + delta).rightJustified(10, '0'));
        }
    }
    if (xref != written)
        pdf.replace(numberAt, numberEnd - numberAt, QByteArray::number(xref));
}

// Puts `value` in place of the text between the first `open` and the next `close`; the objects
// after it move, and the cross-reference table with them.
void replaceValue(QByteArray& pdf, const QByteArray& open, const QByteArray& close, const QByteArray& value,
                  const QString& expected)
{
    const qsizetype a = pdf.indexOf(open);
    if (a < 0)
        throw std::runtime_error(QStringLiteral("PDF do Qt sem %1: esperado %2, não encontrado")
                                     .arg(QString::fromLatin1(open), expected)
                                     .toStdString());
    const qsizetype start = a + open.size();
    const qsizetype end = pdf.indexOf(close, start);
    // The value Qt wrote is short and on one line; anything else is not what this code knows.
    if (end < 0 || end - start > 64 || pdf.mid(start, end - start).contains('\n'))
        surprise(QString::fromLatin1(open), expected, pdf, start);
    pdf.replace(start, end - start, value);
    moveOffsets(pdf, start, value.size() - (end - start));
}

// Where the trailer's document id stands, and the same text with the id blanked.
struct DocumentId {
    qsizetype offset = 0;
    qsizetype hexLength = 0;
    QByteArray current, blank;
    QByteArray withId(const QByteArray& id) const { return kIdOpen + id + "> <" + id + "> ]"; }
    static inline const QByteArray kIdOpen = "/ID [ <";
};

std::optional<DocumentId> documentId(const QByteArray& pdf)
{
    DocumentId d;
    d.offset = pdf.lastIndexOf(DocumentId::kIdOpen);
    if (d.offset < 0)
        return std::nullopt;
    const qsizetype hexStart = d.offset + DocumentId::kIdOpen.size();
    d.hexLength = pdf.indexOf('>', hexStart) - hexStart;
    if (d.hexLength <= 0 || d.hexLength > 64)
        return std::nullopt;
    d.blank = d.withId(QByteArray(d.hexLength, '0'));
    d.current = pdf.mid(d.offset, d.blank.size());
    if (d.current.mid(DocumentId::kIdOpen.size() + d.hexLength, 3) != "> <" || !d.current.endsWith("> ]"))
        return std::nullopt;
    return d;
}

// The id a file gets: the MD5 of its bytes with the id blanked, as hex of the id's length.
QByteArray digestOf(QByteArray pdf, const DocumentId& d)
{
    pdf.replace(d.offset, d.blank.size(), d.blank);
    return QCryptographicHash::hash(pdf, QCryptographicHash::Md5)
        .toHex()
        .left(d.hexLength)
        .rightJustified(d.hexLength, '0');
}

} // namespace

bool archiveIntact(const QByteArray& pdf)
{
    const std::optional<DocumentId> d = documentId(pdf);
    return d && d->current == d->withId(digestOf(pdf, *d)) && pdf.trimmed().endsWith("%%EOF");
}

QString archiveKeywords(const QByteArray& pdf)
{
    const QByteArray open = " pdf:Keywords=\"";
    const qsizetype packet = pdf.indexOf("<x:xmpmeta");
    const qsizetype a = packet < 0 ? -1 : pdf.indexOf(open, packet);
    const qsizetype end = a < 0 ? -1 : pdf.indexOf('"', a + open.size());
    if (end < 0 || end - a > 4096)
        return {};
    QString t = QString::fromUtf8(pdf.mid(a + open.size(), end - a - open.size()));
    t.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return t;
}

QByteArray archivalPdf(const Document& doc, const ArchivalPdfInfo& info)
{
    if (!info.date.date().isValid() || !info.date.time().isValid() || info.date.date().year() < 1000 ||
        info.date.date().year() > 9999)
        throw std::invalid_argument("data do documento fora do intervalo");

    const DocumentDate date = documentDate(info);
    QByteArray pdf;
    {
        // Qt's writer keeps the embedded fonts in a hash and writes them in its order: with the
        // process's random seed the font objects change places from run to run.
        struct SementeFixa {
            SementeFixa() { QHashSeed::setDeterministicGlobalSeed(); }
            ~SementeFixa() { QHashSeed::resetRandomGlobalSeed(); }
        } semente;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        writer.setResolution(kResolution);
        writer.setTitle(info.title);
        writer.setCreator(QStringLiteral("R10"));
        writer.setDocumentXmpMetadata(
            xmpPacket(info, date.xmp, QStringLiteral("R10"), QStringLiteral("Qt " QT_VERSION_STR)));
        applyPageLayout(writer, doc.setup);
        QPainter painter;
        if (!painter.begin(&writer))
            throw std::runtime_error("Não foi possível gerar o PDF");
        const double k = writer.resolution() / 25.4;
        for (int i = 0; i < doc.pageCount(); ++i) {
            if (i > 0)
                writer.newPage();
            paintPage(painter, doc.pages[static_cast<size_t>(i)], k);
        }
        if (!painter.end())
            throw std::runtime_error("Não foi possível gerar o PDF");
    }

    // The creation date of the Info dictionary: the document's date instead of the clock.
    replaceValue(pdf, "/CreationDate (", ")", date.info,
                 QStringLiteral("uma data \"D:aaaammddhhmmss\" seguida de \")\""));

    // The document id: a digest of the file with the id blanked, instead of a random one. Both
    // halves are the same, as for a file never updated.
    const std::optional<DocumentId> at = documentId(pdf);
    if (!at) {
        const QString idExpected = QStringLiteral("\"/ID [ <hex> <hex> ]\" com as duas metades do mesmo tamanho");
        const qsizetype found = pdf.lastIndexOf(DocumentId::kIdOpen);
        if (found < 0)
            throw std::runtime_error(
                QStringLiteral("PDF do Qt sem /ID: esperado %1, não encontrado").arg(idExpected).toStdString());
        surprise(QStringLiteral("/ID"), idExpected, pdf, found);
    }
    pdf.replace(at->offset, at->blank.size(), at->withId(digestOf(pdf, *at)));
    return pdf;
}

} // namespace report
