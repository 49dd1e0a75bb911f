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

// Returns whether anything was printed (false when cancelled or when the range chosen holds no
// page). Errors of production and printing reach the caller.
bool printReport(Report& report, TextMeasurer& measurer, const ProductionOptions& options, const PrintJob& job);

} // namespace report
