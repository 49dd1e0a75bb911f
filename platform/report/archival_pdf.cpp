#include "archival_pdf.h"

#include "renderer.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QHashFunctions>
#include <QPainter>
#include <QPdfWriter>
#include <QTimeZone>

#include <stdexcept>

namespace report {

namespace {

constexpr int kResolution = 1200;

QString xmlEscaped(const QString& s)
{
    return s.toHtmlEscaped(); // &, <, > and the double quote
}

// The metadata packet. Every Info entry Qt writes has its XMP twin, as PDF/A asks: Title as
// dc:title, Creator as xmp:CreatorTool, Producer as pdf:Producer, CreationDate as
// xmp:CreateDate.
QByteArray xmpPacket(const ArchivalPdfInfo& info, const QString& creator, const QString& producer)
{
    const QString date = info.date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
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
             "    <rdf:Description xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" rdf:about=\"\" pdf:Producer=\"%1\"/>\n")
             .arg(xmlEscaped(producer));
    x += QStringLiteral("    <rdf:Description xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" rdf:about=\"\""
                        " pdfaid:part=\"1\" pdfaid:conformance=\"B\"/>\n"
                        "  </rdf:RDF>\n"
                        "</x:xmpmeta>\n"
                        "<?xpacket end='w'?>");
    return x.toUtf8();
}

// Overwrites the bytes between `open` and `close` after the first `open`, which must be exactly
// as long as `value`.
void replaceSameLength(QByteArray& pdf, const QByteArray& open, const QByteArray& close, const QByteArray& value)
{
    const qsizetype a = pdf.indexOf(open);
    if (a < 0)
        throw std::runtime_error("PDF sem " + open.toStdString());
    const qsizetype start = a + open.size();
    const qsizetype end = pdf.indexOf(close, start);
    if (end < 0 || end - start != value.size())
        throw std::runtime_error("PDF com " + open.toStdString() + " inesperado");
    pdf.replace(start, value.size(), value);
}

} // namespace

QByteArray archivalPdf(const Document& doc, const ArchivalPdfInfo& info)
{
    const QDateTime utc = info.date.toUTC();
    if (!utc.isValid() || utc.date().year() < 1000 || utc.date().year() > 9999)
        throw std::invalid_argument("data do documento fora do intervalo");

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
        writer.setDocumentXmpMetadata(xmpPacket(info, QStringLiteral("R10"), QStringLiteral("Qt " QT_VERSION_STR)));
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
    replaceSameLength(pdf, "/CreationDate (", ")", utc.toString(QStringLiteral("'D:'yyyyMMddHHmmss'Z'")).toLatin1());

    // The document id: a digest of the file with the id blanked, instead of a random one. Both
    // halves are the same, as for a file never updated.
    const QByteArray idOpen = "/ID [ <";
    const qsizetype at = pdf.lastIndexOf(idOpen);
    if (at < 0)
        throw std::runtime_error("PDF sem /ID");
    const qsizetype hexLength = pdf.indexOf('>', at + idOpen.size()) - (at + idOpen.size());
    if (hexLength <= 0)
        throw std::runtime_error("PDF com /ID inesperado");
    const QByteArray zeros(hexLength, '0');
    const QByteArray blank = idOpen + zeros + "> <" + zeros + "> ]";
    const QByteArray current = pdf.mid(at, blank.size());
    if (current.mid(idOpen.size() + hexLength, 3) != "> <" || !current.endsWith("> ]"))
        throw std::runtime_error("PDF com /ID inesperado");
    pdf.replace(at, blank.size(), blank);
    const QByteArray id =
        QCryptographicHash::hash(pdf, QCryptographicHash::Md5).toHex().left(hexLength).rightJustified(hexLength, '0');
    pdf.replace(at, blank.size(), idOpen + id + "> <" + id + "> ]");
    return pdf;
}

} // namespace report
