#pragma once
// Archival PDF: a document as PDF/A-1b (fonts embedded, sRGB output intent, XMP metadata) whose
// bytes depend only on the pages and the information given, not on the clock of the machine
// that writes it. Qt's writer stamps the run's clock into the creation date and a random
// document id into the trailer; both are replaced here by values taken from the data (the
// cross-reference offsets moved to match). The fonts are written in the order of a hash, made
// deterministic while the file is written.

#include "page_model.h"

#include "platform/io/atomic_file.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <memory>

namespace report {

struct ArchivalPdfInfo {
    QString title;   // document title (Info and XMP dc:title)
    QString subject; // what the document covers (XMP dc:description), e.g. line and date
    // The document's date as the plant's wall clock shows it: its date() and time() are read,
    // its own zone is not. Must lie in years 1000..9999.
    QDateTime date;
    QString keywords; // written as the metadata's pdf:Keywords (plain text, read back by archiveKeywords)
    // The plant's time zone. The Info and XMP dates state the wall time with the UTC offset
    // this zone's rules give it (db::utcOffsetOfWallTime), e.g. D:20261215123100-03'00' and
    // 2026-12-15T12:31:00-03:00, so that every reader takes them as the same instant and the
    // plant's wall time; machines that archive for one plant with one zone write equal bytes.
    // Without a zone (an invalid one) the dates are written without an offset, which readers
    // take in zones of their own choosing.
    QTimeZone zone;
};

// Whether `pdf` is an archival PDF exactly as archivalPdf wrote it: its document id is the digest
// of its own bytes, so any changed, cut or added byte shows.
bool archiveIntact(const QByteArray& pdf);

// The pdf:Keywords of an archival PDF written by archivalPdf (its metadata is stored
// uncompressed, as PDF/A asks); empty when there are none.
QString archiveKeywords(const QByteArray& pdf);

// The whole document as PDF/A-1b bytes. Equal documents and info give equal bytes.
// Throws std::runtime_error when the PDF cannot be produced.
QByteArray archivalPdf(const Document& doc, const ArchivalPdfInfo& info);

// Writes streamed pages as an archival PDF file, the same bytes archivalPdf gives for those
// pages, holding one page at a time: Qt's PDF goes to a hidden file beside the target, then is
// copied to the target with the date and document id in place (only its cross-reference table
// and trailer in memory). The target appears whole at end() (io::AtomicFile with `links`), or
// not at all when the production fails or the sink is destroyed first. Errors are
// std::runtime_error (io::FileError for the files).
class ArchivalPdfFile : public PageSink {
public:
    ArchivalPdfFile(const QString& path, const ArchivalPdfInfo& info, io::Links links = io::Links::Follow);
    ~ArchivalPdfFile() override;
    ArchivalPdfFile(const ArchivalPdfFile&) = delete;
    ArchivalPdfFile& operator=(const ArchivalPdfFile&) = delete;

    void begin(const Document& header, int pageCount) override;
    void page(const Page& page) override;
    void end() override;

    int pages() const;         // pages written
    QByteArray sha256() const; // of the file, after end()

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace report
