#pragma once
// Printing a report: the print dialog (page range, the current page when there is one), then a
// production run for the printer (the report's events run again), then the pages chosen.
// Used by the page viewer and by callers that print without a preview.

#include "production.h"

#include <functional>

class QPrinter;
class QWidget;

namespace report {

// Stands in for the print dialog: gets the printer, the current page (0: none) and the page
// count known so far (0: unknown); returns false to cancel.
using PrintDialogFunction = std::function<bool(QPrinter& printer, int currentPage, int pageCount)>;

struct PrintJob {
    QWidget* parent = nullptr;                  // of the dialog
    PrintDialogFunction dialog;                 // empty: QPrintDialog
    int currentPage = 0;                        // offered as the current page
    int pageCount = 0;                          // known from a preview, for the dialog's range
    std::function<void(const QString&)> status; // progress of production and printing
};

// The PDF file proposed when the report is printed to a file: its file name (or print job name)
// with ".pdf", characters that a file name cannot hold replaced by "-", in the user's documents
// folder (the home folder when there is none or it does not exist).
QString proposedPdfFile(const Report& report);

// Readies a printer for the print dialog: the job named after the report's print job and, when
// no printer is installed (a file is then the only way out), the proposed PDF file. Call it
// before the dialog is made: the dialog reads the file name when it is created.
void preparePrinter(QPrinter& printer, const Report& report);

// Returns whether anything was printed (false when cancelled or when the range chosen holds no
// page). Errors of production and printing reach the caller.
bool printReport(Report& report, TextMeasurer& measurer, const ProductionOptions& options, const PrintJob& job);

} // namespace report
