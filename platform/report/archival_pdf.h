#pragma once
// Archival PDF: a document as PDF/A-1b (fonts embedded, sRGB output intent, XMP metadata) whose
// bytes depend only on the pages and the information given. Qt's writer stamps the run's clock
// into the creation date and a random document id into the trailer; both are replaced here by
// values of the same length taken from the data, so the cross-reference offsets stay valid. The
// fonts are written in the order of a hash, made deterministic while the file is written.

#include "page_model.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace report {

struct ArchivalPdfInfo {
    QString title;   // document title (Info and XMP dc:title)
    QString subject; // what the document covers (XMP dc:description), e.g. line and date
    QDateTime date;  // the document's date, written as UTC; must lie in years 1000..9999
};

// The whole document as PDF/A-1b bytes. Equal documents and info give equal bytes.
// Throws std::runtime_error when the PDF cannot be produced.
QByteArray archivalPdf(const Document& doc, const ArchivalPdfInfo& info);

} // namespace report
