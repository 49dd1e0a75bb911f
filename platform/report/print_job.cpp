// Printing: the print dialog, the PDF file name proposed when printing to a file, the printer's
// page set-up from the report, and a production run sent to the printer.
#include "print_job.h"

#include "renderer.h"

#include <QDir>
#include <QFileInfo>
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

QString proposedPdfFile(const Report& report)
{
    QString name = report.page.fileName.trimmed().isEmpty() ? report.page.printJobName : report.page.fileName;
    for (QChar& c : name) {
        if (c.unicode() < 32 || QStringView(u"/\\:*?\"<>|").contains(c))
            c = u'-';
    }
    name = name.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Report");
    // The documents folder when the user has one; else the home folder, which exists: a file
    // proposed in a folder that does not exist could not be written.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

void preparePrinter(QPrinter& printer, const Report& report)
{
    printer.setDocName(report.page.printJobName);
    // With a printer installed the dialog offers it first; a file name set here would make the
    // file the default instead.
    if (QPrinterInfo::availablePrinters().isEmpty())
        printer.setOutputFileName(proposedPdfFile(report));
}

bool printReport(Report& report, TextMeasurer& measurer, const ProductionOptions& options, const PrintJob& job)
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, report);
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
    if (job.pageCount > 0) {
        // The count is known (from the preview): the range is checked first, and each page goes
        // to the printer as soon as it is made.
        if (from > job.pageCount) {
            if (job.status)
                job.status(QStringLiteral("Nenhuma página a imprimir"));
            return false;
        }
        PrintSink sink(printer, from, to, [&](int page, int known) {
            if (job.status)
                job.status(
                    QStringLiteral("Imprimindo página %1 de %2").arg(page).arg(known > 0 ? known : job.pageCount));
        });
        Production(report, measurer, o).run(sink);
        return sink.pagesPrinted() > 0;
    }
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
