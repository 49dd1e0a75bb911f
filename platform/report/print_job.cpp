#include "print_job.h"

#include "renderer.h"

#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace report {

static bool runDialog(QPrinter& printer, const PrintJob& job)
{
    if (job.dialog)
        return job.dialog(printer, job.currentPage, job.pageCount);
    QPrintDialog dialog(&printer, job.parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, job.currentPage > 0);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    const int last = job.pageCount > 0 ? job.pageCount : 9999;
    dialog.setMinMax(1, last);
    dialog.setFromTo(1, last);
    return dialog.exec() == QDialog::Accepted;
}

bool printReport(Report& report, TextMeasurer& measurer, const ProductionOptions& options, const PrintJob& job)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report.page.printJobName);
    // Without any printer the only way out is a file: a PDF named after the job in Documents.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        printer.setOutputFileName(QDir(docs).filePath(report.page.printJobName + QStringLiteral(".pdf")));
    }
    applyPageLayout(printer, report.page);
    printer.setFullPage(true);
    if (!runDialog(printer, job))
        return false;
    int from = 0, to = 0;
    switch (printer.printRange()) {
    case QPrinter::PageRange:
        from = printer.fromPage();
        to = printer.toPage();
        break;
    case QPrinter::CurrentPage:
        from = to = std::max(1, job.currentPage);
        break;
    default:
        break;
    }
    ProductionOptions o = options;
    if (job.status)
        o.status = job.status;
    auto doc = Production(report, measurer, o).run();
    if (from > doc->pageCount()) {
        if (job.status)
            job.status(QStringLiteral("Nenhuma página a imprimir"));
        return false;
    }
    printDocument(*doc, printer, from, to, [&](int page, int count) {
        if (job.status)
            job.status(QStringLiteral("Imprimindo página %1 de %2").arg(page).arg(count));
    });
    return true;
}

} // namespace report
