#pragma once
// Archival PDF: a document as PDF/A-1b (fonts embedded, sRGB output intent, XMP metadata) whose
// bytes depend only on the pages and the information given, not on the clock or the time zone
// of the machine that writes it. Qt's writer stamps the run's clock, with the machine's offset,
// into the creation date and a random document id into the trailer; both are replaced here by
// values taken from the data (the cross-reference offsets moved to match). The fonts are written
// in the order of a hash, made deterministic while the file is written.

#include "page_model.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace report {

struct ArchivalPdfInfo {
    QString title;   // document title (Info and XMP dc:title)
    QString subject; // what the document covers (XMP dc:description), e.g. line and date
    // The document's date as the plant's wall clock shows it: its date() and time() are written
    // as they are, without a time zone (PDF and XMP allow a date whose zone is not known), so
    // the same data give the same bytes in every zone. Must lie in years 1000..9999.
    QDateTime date;
    QString keywords; // written as the metadata's pdf:Keywords (plain text, read back by archiveKeywords)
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

} // namespace report
