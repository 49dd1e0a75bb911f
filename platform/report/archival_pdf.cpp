// Archival PDF: writing the PDF/A document through Qt, then replacing the creation date and the
// document id with values from the data and moving the cross-reference offsets to match. The
// dates carry the plant's UTC offset: a date without one is read in whatever zone the reader
// is in (PDF readers take the Info date in their own zone, XMP readers take UTC), so the two
// would disagree and show the wrong time.
#include "archival_pdf.h"

#include "renderer.h"

#include "platform/db/date_time.h"
#include "platform/io/atomic_file.h"

#include <QBuffer>
#include <QFile>
#include <QCryptographicHash>
#include <QHashFunctions>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <vector>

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

// The id of a file whose MD5 (taken with the id blanked) is `md5`: hex of the id's length.
QByteArray idOf(const QByteArray& md5, const DocumentId& d)
{
    return md5.toHex().left(d.hexLength).rightJustified(d.hexLength, '0');
}

// The id a file gets: the MD5 of its bytes with the id blanked.
QByteArray digestOf(QByteArray pdf, const DocumentId& d)
{
    pdf.replace(d.offset, d.blank.size(), d.blank);
    return idOf(QCryptographicHash::hash(pdf, QCryptographicHash::Md5), d);
}

// Reads `length` bytes at `at` of Qt's file.
QByteArray readAt(QIODevice& in, qint64 at, qint64 length)
{
    QByteArray bytes;
    if (in.seek(at))
        bytes = in.read(length);
    if (bytes.size() != length)
        throw std::runtime_error(
            QStringLiteral("Não foi possível ler o PDF gerado: %1").arg(in.errorString()).toStdString());
    return bytes;
}

// Where Qt's file keeps its cross-reference table, and the table and trailer themselves.
struct Tail {
    qint64 xref = 0;                                       // offset of "xref"
    QByteArray bytes;                                      // from "xref" to the end
    qsizetype startxrefNumber = 0, startxrefNumberEnd = 0; // the number after "startxref", in bytes
    std::vector<qsizetype> entries; // where each in-use object's 20-byte entry is, by object number (-1: none)
};

Tail tailOf(QIODevice& in)
{
    Tail t;
    const qint64 size = in.size();
    const qint64 lastStart = std::max<qint64>(0, size - 1024);
    const QByteArray last = readAt(in, lastStart, size - lastStart);
    const qsizetype sx = last.lastIndexOf("startxref\n");
    if (sx < 0)
        surprise(QStringLiteral("final"), QStringLiteral("\"startxref\""), last, last.size() - 40);
    qsizetype numberEnd = sx + 10;
    while (numberEnd < last.size() && last.at(numberEnd) >= '0' && last.at(numberEnd) <= '9')
        ++numberEnd;
    bool ok = false;
    t.xref = last.mid(sx + 10, numberEnd - sx - 10).toLongLong(&ok);
    if (!ok || t.xref <= 0 || t.xref >= size)
        surprise(QStringLiteral("startxref"), QStringLiteral("o deslocamento de \"xref\""), last, sx + 10);
    t.bytes = readAt(in, t.xref, size - t.xref);
    if (!t.bytes.startsWith("xref\n"))
        surprise(QStringLiteral("startxref"), QStringLiteral("o deslocamento de \"xref\""), t.bytes, 0);
    t.startxrefNumber = t.bytes.size() - (last.size() - sx) + 10;
    t.startxrefNumberEnd = t.startxrefNumber + (numberEnd - sx - 10);
    // Sections: a header "first count", then count entries "oooooooooo ggggg n \n".
    qsizetype at = 5;
    while (at < t.bytes.size() && t.bytes.at(at) >= '0' && t.bytes.at(at) <= '9') {
        const qsizetype lineEnd = t.bytes.indexOf('\n', at);
        const QList<QByteArray> header = t.bytes.mid(at, lineEnd < 0 ? -1 : lineEnd - at).trimmed().split(' ');
        bool okFirst = false, okCount = false;
        const qsizetype first = header.size() == 2 ? header[0].toLongLong(&okFirst) : 0;
        const qsizetype count = header.size() == 2 ? header[1].toLongLong(&okCount) : 0;
        if (lineEnd < 0 || !okFirst || !okCount || first < 0 || count < 0 || first + count > 10'000'000 ||
            lineEnd + 1 + count * 20 > t.bytes.size())
            surprise(QStringLiteral("xref"), QStringLiteral("uma seção \"primeiro quantidade\""), t.bytes, at);
        at = lineEnd + 1;
        if (t.entries.size() < size_t(first + count))
            t.entries.resize(size_t(first + count), -1);
        for (qsizetype i = 0; i < count; ++i, at += 20)
            if (t.bytes.at(at + 17) == 'n')
                t.entries[size_t(first + i)] = at;
    }
    return t;
}

qint64 entryOffset(const Tail& t, qsizetype entry)
{
    bool ok = false;
    const qint64 offset = t.bytes.mid(entry, 10).toLongLong(&ok);
    if (!ok)
        surprise(QStringLiteral("xref"), QStringLiteral("uma entrada de 20 bytes"), t.bytes, entry);
    return offset;
}

// Copies bytes [from, to) of `in` to `out`, through the digests.
void copyRange(QIODevice& in, qint64 from, qint64 to, QIODevice& out, QCryptographicHash& md5,
               QCryptographicHash& sha256)
{
    constexpr qint64 kChunk = 1 << 20;
    if (!in.seek(from))
        throw std::runtime_error(
            QStringLiteral("Não foi possível ler o PDF gerado: %1").arg(in.errorString()).toStdString());
    for (qint64 at = from; at < to;) {
        const QByteArray chunk = in.read(std::min(kChunk, to - at));
        if (chunk.isEmpty())
            throw std::runtime_error(
                QStringLiteral("Não foi possível ler o PDF gerado: %1").arg(in.errorString()).toStdString());
        md5.addData(chunk);
        sha256.addData(chunk);
        if (out.write(chunk) != chunk.size())
            throw std::runtime_error(
                QStringLiteral("Não foi possível gravar o PDF: %1").arg(out.errorString()).toStdString());
        at += chunk.size();
    }
}

// Copies Qt's PDF from `in` to `out` with the Info dictionary's creation date replaced by
// `date` and the random document id by the MD5 of the result (taken with the id blanked), the
// cross-reference table and startxref moved to match. Only the table, the trailer and the Info
// object are held in memory; the pages pass through. Returns the SHA-256 of what was written.
QByteArray finishArchive(QIODevice& in, QIODevice& out, const QByteArray& date)
{
    Tail tail = tailOf(in);

    // The creation date, in the object the trailer names as /Info.
    static const QRegularExpression infoRef(QStringLiteral("/Info\\s+(\\d+)\\s+0\\s+R"));
    const QRegularExpressionMatch m =
        infoRef.match(QString::fromLatin1(tail.bytes.mid(tail.bytes.lastIndexOf("trailer"))));
    const qsizetype infoObject = m.hasMatch() ? m.captured(1).toLongLong() : -1;
    if (infoObject < 0 || size_t(infoObject) >= tail.entries.size() || tail.entries[size_t(infoObject)] < 0)
        surprise(QStringLiteral("trailer"), QStringLiteral("\"/Info n 0 R\" de um objeto da tabela"), tail.bytes,
                 tail.bytes.lastIndexOf("trailer"));
    const qint64 infoAt = entryOffset(tail, tail.entries[size_t(infoObject)]);
    if (infoAt <= 0 || infoAt >= tail.xref)
        surprise(QStringLiteral("xref"), QStringLiteral("o deslocamento do objeto /Info"), tail.bytes,
                 tail.entries[size_t(infoObject)]);
    const QByteArray info = readAt(in, infoAt, std::min<qint64>(4096, tail.xref - infoAt));
    const QByteArray open = "/CreationDate (";
    const QString expected = QStringLiteral("uma data \"D:aaaammddhhmmss\" seguida de \")\"");
    const qsizetype a = info.indexOf(open);
    const qsizetype objEnd = info.indexOf("endobj");
    if (a < 0 || (objEnd >= 0 && a > objEnd))
        throw std::runtime_error(
            QStringLiteral("PDF do Qt sem /CreationDate (: esperado %1, não encontrado").arg(expected).toStdString());
    const qsizetype end = info.indexOf(')', a + open.size());
    // The value Qt wrote is short and on one line; anything else is not what this code knows.
    if (end < 0 || end - a - open.size() > 64 || info.mid(a + open.size(), end - a - open.size()).contains('\n'))
        surprise(QString::fromLatin1(open), expected, info, a + open.size());
    const qint64 dateStart = infoAt + a + open.size();
    const qint64 dateEnd = infoAt + end;
    const qint64 delta = date.size() - (dateEnd - dateStart);

    // The objects after the date move by delta, and the table with them.
    for (const qsizetype entry : tail.entries) {
        if (entry < 0)
            continue;
        const qint64 offset = entryOffset(tail, entry);
        if (offset > dateStart)
            tail.bytes.replace(entry, 10, QByteArray::number(offset + delta).rightJustified(10, '0'));
    }
    tail.bytes.replace(tail.startxrefNumber, tail.startxrefNumberEnd - tail.startxrefNumber,
                       QByteArray::number(tail.xref + delta));

    // The document id: a digest of the file with the id blanked, instead of a random one. Both
    // halves are the same, as for a file never updated.
    const std::optional<DocumentId> id = documentId(tail.bytes);
    if (!id) {
        const QString idExpected = QStringLiteral("\"/ID [ <hex> <hex> ]\" com as duas metades do mesmo tamanho");
        const qsizetype found = tail.bytes.lastIndexOf(DocumentId::kIdOpen);
        if (found < 0)
            throw std::runtime_error(
                QStringLiteral("PDF do Qt sem /ID: esperado %1, não encontrado").arg(idExpected).toStdString());
        surprise(QStringLiteral("/ID"), idExpected, tail.bytes, found);
    }
    tail.bytes.replace(id->offset, id->blank.size(), id->blank);

    QCryptographicHash md5(QCryptographicHash::Md5), sha256(QCryptographicHash::Sha256);
    copyRange(in, 0, dateStart, out, md5, sha256);
    md5.addData(date);
    sha256.addData(date);
    if (out.write(date) != date.size())
        throw std::runtime_error(
            QStringLiteral("Não foi possível gravar o PDF: %1").arg(out.errorString()).toStdString());
    copyRange(in, dateEnd, tail.xref, out, md5, sha256);
    md5.addData(tail.bytes);
    tail.bytes.replace(id->offset, id->blank.size(), id->withId(idOf(md5.result(), *id)));
    sha256.addData(tail.bytes);
    if (out.write(tail.bytes) != tail.bytes.size())
        throw std::runtime_error(
            QStringLiteral("Não foi possível gravar o PDF: %1").arg(out.errorString()).toStdString());
    return sha256.result();
}

// Qt's writer set up for an archival PDF of `info` on `device`, with the page set-up.
void setUp(QPdfWriter& writer, const ArchivalPdfInfo& info, const QString& xmpDate, const PageSetup& setup)
{
    writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    writer.setResolution(kResolution);
    writer.setTitle(info.title);
    writer.setCreator(QStringLiteral("R10"));
    writer.setDocumentXmpMetadata(
        xmpPacket(info, xmpDate, QStringLiteral("R10"), QStringLiteral("Qt " QT_VERSION_STR)));
    applyPageLayout(writer, setup);
}

void checkDate(const ArchivalPdfInfo& info)
{
    if (!info.date.date().isValid() || !info.date.time().isValid() || info.date.date().year() < 1000 ||
        info.date.date().year() > 9999)
        throw std::invalid_argument("data do documento fora do intervalo");
}

// Qt's writer keeps the embedded fonts in a hash and writes them in its order: with the
// process's random seed the font objects would change places from run to run. The seed is
// fixed while a document is written.
struct FixedHashSeed {
    FixedHashSeed() { QHashSeed::setDeterministicGlobalSeed(); }
    ~FixedHashSeed() { QHashSeed::resetRandomGlobalSeed(); }
    FixedHashSeed(const FixedHashSeed&) = delete;
    FixedHashSeed& operator=(const FixedHashSeed&) = delete;
};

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
    checkDate(info);
    const DocumentDate date = documentDate(info);
    QByteArray qtPdf;
    {
        const FixedHashSeed seed;
        QBuffer buffer(&qtPdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        setUp(writer, info, date.xmp, doc.setup);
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
    QBuffer in(&qtPdf);
    in.open(QIODevice::ReadOnly);
    QByteArray pdf;
    QBuffer out(&pdf);
    out.open(QIODevice::WriteOnly);
    finishArchive(in, out, date.info);
    return pdf;
}

struct ArchivalPdfFile::Impl {
    QString path;
    io::Links links;
    ArchivalPdfInfo info;
    DocumentDate date;
    std::unique_ptr<io::AtomicFile> qtFile; // Qt's own PDF, beside the target, never committed
    std::optional<FixedHashSeed> seed;
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
    double k = 1;
    int pages = 0;
    QByteArray sha256;

    ~Impl()
    {
        if (painter.isActive())
            painter.end();
        writer.reset();
        seed.reset();
        if (qtFile)
            qtFile->discard();
    }
};

ArchivalPdfFile::ArchivalPdfFile(const QString& path, const ArchivalPdfInfo& info, io::Links links)
    : m(std::make_unique<Impl>())
{
    checkDate(info);
    m->path = path;
    m->links = links;
    m->info = info;
    m->date = documentDate(info);
}

ArchivalPdfFile::~ArchivalPdfFile() = default;

void ArchivalPdfFile::begin(const Document& header, int)
{
    m->qtFile = std::make_unique<io::AtomicFile>(m->path, m->links);
    m->qtFile->create();
    m->seed.emplace();
    m->writer = std::make_unique<QPdfWriter>(m->qtFile.get());
    setUp(*m->writer, m->info, m->date.xmp, header.setup);
    if (!m->painter.begin(m->writer.get()))
        throw std::runtime_error("Não foi possível gerar o PDF");
    m->k = m->writer->resolution() / 25.4;
    m->pages = 0;
}

void ArchivalPdfFile::page(const Page& page)
{
    if (!m->painter.isActive())
        throw std::logic_error("ArchivalPdfFile::page before begin");
    if (m->pages > 0)
        m->writer->newPage();
    paintPage(m->painter, page, m->k);
    ++m->pages;
}

void ArchivalPdfFile::end()
{
    if (!m->painter.isActive())
        throw std::logic_error("ArchivalPdfFile::end before begin");
    if (!m->painter.end())
        throw std::runtime_error("Não foi possível gerar o PDF");
    m->writer.reset();
    m->seed.reset();
    m->qtFile->finish();
    QFile in(m->qtFile->tempPath());
    if (!in.open(QIODevice::ReadOnly))
        throw io::FileError(
            QStringLiteral("Não foi possível ler o PDF gerado %1: %2").arg(in.fileName(), in.errorString()));
    io::AtomicFile out(m->path, m->links);
    out.create();
    m->sha256 = finishArchive(in, out, m->date.info);
    in.close();
    out.commit();
    m->qtFile->discard();
    m->qtFile.reset();
}

int ArchivalPdfFile::pages() const { return m->pages; }

QByteArray ArchivalPdfFile::sha256() const { return m->sha256; }

} // namespace report
