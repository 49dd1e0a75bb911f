#pragma once
// Production: runs a report over its pipelines and makes the page model. Each band printing
// goes through the same stages: bind (the band's before-print and the elements' print events
// run first, then values are read and formatted), measure (text broken into lines once, through
// the text measurer), paginate (placement decided from the measured heights alone) and emit
// (primitives in page coordinates). One pass, or two when the report asks for them: the first
// only paginates, the second knows the page count.

#include "definition.h"
#include "page_model.h"
#include "text_measurer.h"

#include "platform/db/format_settings.h"

#include <functional>
#include <memory>

namespace report {

struct ProductionOptions {
    double printDateTime = 0;                           // day count of the run; 0: now
    const db::FormatSettings* formatSettings = nullptr; // null: the process-wide settings
    std::function<void(const QString&)> status;         // progress messages
    // Buffered run, output pass: called each time a page is finished with the document so far,
    // whose first `finished` pages are complete. Their page-count texts read "…" until the
    // count is known (a one-pass run learns it at the end, when every page is written again).
    std::function<void(const Document& doc, int finished)> pageFinished;
};

class Production {
public:
    Production(Report& report, TextMeasurer& measurer, ProductionOptions options = {});
    ~Production();
    Production(const Production&) = delete;
    Production& operator=(const Production&) = delete;

    // Runs the report (every pass) and returns the pages of the output pass. Exceptions from
    // the events and the data sets end the run and reach the caller.
    std::shared_ptr<Document> run();

    // Streams the report: a first pass learns the page count keeping no page, then the output
    // pass hands each page to `sink` as soon as it is finished (page numbers written), so no
    // more than one page is held. A report that asked for one pass and prints no page count
    // is produced in that one pass; one that prints it has its events run in the counting pass
    // too. The pages are those run() gives. Returns the page count.
    int run(PageSink& sink);

    struct Impl;

private:
    void begin();
    void endFirstPass(int pageCount);
    void finish(int pageCount);
    static void setRunState(Report& r, int pageNo, int pageCount, bool secondPass, double printDateTime);
    std::unique_ptr<Impl> m;
};

// The text the engine writes for a page-number system variable; a count of 0 or less is not
// known yet and reads "…".
QString pageVariableText(SystemVariableKind kind, int pageNo, int pageCount);

} // namespace report
