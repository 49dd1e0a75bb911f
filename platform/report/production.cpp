// Production, the run: one or two passes over a report, each placing its bands page by page
// (production_bind.cpp binds them, production_paginate.cpp places them), page numbers written
// once the count is known, and the public API: a buffered run that keeps every page, and a
// streamed run that hands each page to a sink as it is finished.
#include "production_p.h"

#include "platform/db/date_time.h"

#include <QDateTime>

namespace report {

// PageNumber gives the bare number and PageNOfM wraps number and count in a sentence: page 3 with
// count 0 reads "Page 3 of …", with count 5 "Page 3 of 5". Any other kind gives an empty string.
QString pageVariableText(SystemVariableKind kind, int pageNo, int pageCount)
{
    switch (kind) {
    case SystemVariableKind::PageNumber:
        return QString::number(pageNo);
    case SystemVariableKind::PageCount:
        return pageCount > 0 ? QString::number(pageCount) : QStringLiteral("…");
    case SystemVariableKind::PageNOfM:
        return QStringLiteral("Page %1 of %2")
            .arg(pageNo)
            .arg(pageCount > 0 ? QString::number(pageCount) : QStringLiteral("…"));
    default:
        return {};
    }
}

// Each call starts a new Document and resets every per-pass state, so the second pass of a
// two-pass run does not inherit pages, contexts or open bands from the first.
void Production::Impl::runPass()
{
    doc = std::make_shared<Document>();
    doc->name = report.page.printJobName;
    doc->setup = report.page;
    pagesInPass = 0;
    // Context 0 is the main report's body; it starts in the Lead phase, where the title is placed.
    ctxs.assign(1, Ctx{});
    openBands.clear();
    const size_t ng = report.groups().size();
    // One slot per group level: a placed header marks its level active with its height, and its
    // footer clears it.
    repeatActive.assign(ng, false);
    repeatHeight.assign(ng, 0.0);
    dry = false;
    // The main report's own columns and column heading: the page body is a flow too.
    mainFlow = Flow{};
    // A report with no column positions is one column at offset 0.
    mainFlow.columnLefts = report.columnLefts.empty() ? std::vector<double>{0.0} : report.columnLefts;
    mainFlow.traversal = report.columnTraversal;
    startPage();
    if (Band* ch = report.findBand(BandKind::ColumnHeader)) {
        Node h = bindWhole(*ch, report);
        // Only a column band that binds to a plain slab is kept. A hidden band or one holding
        // sub-reports is dropped, and a column footer must also have some height.
        if (h.kind == Node::SlabNode)
            mainFlow.columnHeader = std::move(h.slab);
    }
    if (Band* cf = report.findBand(BandKind::ColumnFooter)) {
        Node f = bindWhole(*cf, report);
        if (f.kind == Node::SlabNode && f.slab.height > 0)
            mainFlow.columnFooter = std::move(f.slab);
    }
    ctxs[0].flow = &mainFlow;
    ctxs[0].phase = Phase::Lead;
    resetCtx(0);
    topY = y;
    const auto& groups = report.groups();
    // A group kept together is bound whole, then placed.
    struct Held {
        Section sec;
        int level;
        Node node;
    };
    std::vector<Held> held;
    // -1 while nothing is held; otherwise the level of the kept-together group whose header
    // started the hold.
    int keepLevel = -1;
    auto placeMain = [&](Section sec, int level, const Node& node) {
        // A page break queued during a hold is placed as a node rather than requested.
        if (sec == Section::Break) {
            placeNode(node, 0);
            return;
        }
        // The first section that is neither title nor summary ends the lead, and the body's top is
        // taken from the current y. A summary first closes the open row, ends the body's column
        // with its footer, drops y below the deepest column and enters Tail, once only.
        if (sec != Section::Title && sec != Section::Summary && ctxs[0].phase == Phase::Lead) {
            ctxs[0].phase = Phase::Body;
            resetCtx(0);
            topY = y;
        } else if (sec == Section::Summary && ctxs[0].phase != Phase::Tail) {
            endRow();
            if (ctxs[0].phase == Phase::Body)
                emitColumnFooter(0);
            setY(std::max(y, ctxs[0].maxY));
            ctxs[0].phase = Phase::Tail;
        }
        // A limit of 0 means none; with a limit of 10, the 11th detail counted on the context
        // opens a new page before it is placed.
        if (sec == Section::Detail && report.maxRecordsPerPage > 0 && ctxs[0].details >= report.maxRecordsPerPage)
            newPage();
        const double before = y;
        const int pageBefore = page().number;
        placeNode(node, 0);
        if (sec == Section::Detail)
            ++ctxs[0].details;
        // The repeated height is the slab's height, or for a band with flows the distance it took
        // if it stayed on one page, else 0.
        if (sec == Section::GroupHeader) {
            repeatActive[static_cast<size_t>(level)] = true;
            repeatHeight[static_cast<size_t>(level)] =
                node.kind == Node::SlabNode ? node.slab.height : (page().number == pageBefore ? y - before : 0);
        } else if (sec == Section::GroupFooter) {
            repeatActive[static_cast<size_t>(level)] = false;
        }
    };
    auto placeHeld = [&] {
        for (const Held& h : held)
            placeMain(h.sec, h.level, h.node);
    };
    Sections rows = walk(report);
    while (FlowItem* item = rows.next()) {
        // Outside a hold a page break is requested at once; inside one it is queued with the held
        // sections so it keeps its order.
        if (item->node.kind == Node::BreakNode) {
            if (keepLevel < 0) {
                requestNewPage();
            } else {
                Node br;
                br.kind = Node::BreakNode;
                held.push_back({Section::Break, 0, std::move(br)});
            }
            continue;
        }
        const Section sec = item->sec;
        const int level = item->level;
        // Holding starts only when nothing is held, so a kept-together group nested inside another
        // joins the outer hold.
        if (keepLevel < 0 && sec == Section::GroupHeader && groups[static_cast<size_t>(level)]->keepTogether)
            keepLevel = level;
        if (keepLevel < 0) {
            placeMain(sec, level, item->node);
            continue;
        }
        // held past the next row: its sub-reports are read now, while their rows are current
        held.push_back({sec, level, std::move(item->node)});
        readWhole(held.back().node);
        // The footer of the level that started the hold ends it: keepTogether gets the placing
        // routine, then the held sections are placed in order and the hold is reset.
        if (sec == Section::GroupFooter && level == keepLevel) {
            keepTogether(placeHeld);
            placeHeld();
            held.clear();
            keepLevel = -1;
        }
    }
    finishPage();
    // The last page is reported to pageFinished only in a buffered run's output pass.
    if (keepPages && outputPass)
        pageFinished();
    // A streamed run keeps no pages: what is left in the document is the last page, handed to
    // deliver, then the list is emptied.
    if (!keepPages) {
        if (!doc->pages.empty())
            deliver(std::move(doc->pages.back()));
        doc->pages.clear();
        return;
    }
    // page numbers, now that the count is known
    const int count = doc->pageCount();
    for (Page& pg : doc->pages)
        for (Primitive& p : pg.primitives)
            if (p.variable >= 0)
                p.text = pageVariableText(static_cast<SystemVariableKind>(p.variable), pg.number, count);
}

Production::Production(Report& report, TextMeasurer& measurer, ProductionOptions options)
    : m(std::make_unique<Impl>(report, measurer, std::move(options)))
{
}

Production::~Production() = default;

void Production::setRunState(Report& r, int pageNo, int pageCount, bool secondPass, double printDateTime)
{
    r.m_pageNo = pageNo;
    r.m_pageCount = pageCount;
    r.m_secondPass = secondPass;
    r.m_printDateTime = printDateTime;
}

void Production::begin()
{
    Impl& d = *m;
    // The print time is the option's day count when it is nonzero, else now. The report's state is
    // reset to page 0 and count 0 before its beforePrint event runs.
    d.fs = d.options.formatSettings ? *d.options.formatSettings : db::FormatSettings::current();
    d.printDateTime =
        d.options.printDateTime != 0 ? d.options.printDateTime : db::dayCountFromDateTime(QDateTime::currentDateTime());
    d.secondPass = false;
    d.knownPageCount = 0;
    setRunState(d.report, 0, 0, false, d.printDateTime);
    if (d.report.beforePrint)
        d.report.beforePrint();
}

void Production::finish(int pageCount)
{
    Impl& d = *m;
    // The report keeps the page number it reached, and the count becomes the final one before
    // afterPrint runs.
    setRunState(d.report, d.report.m_pageNo, pageCount, d.secondPass, d.printDateTime);
    if (d.report.afterPrint)
        d.report.afterPrint();
    if (d.options.status)
        d.options.status(QStringLiteral("%1 páginas").arg(pageCount));
}

void Production::endFirstPass(int pageCount)
{
    Impl& d = *m;
    // knownPageCount lets the second pass measure page-count texts with the real count. The pass
    // flag turns true only after the endFirstPass event, so that event still sees the first pass.
    d.knownPageCount = pageCount;
    setRunState(d.report, d.report.m_pageNo, pageCount, false, d.printDateTime);
    if (d.report.endFirstPass)
        d.report.endFirstPass();
    d.secondPass = true;
}

std::shared_ptr<Document> Production::run()
{
    Impl& d = *m;
    d.keepPages = true;
    d.sink = nullptr;
    begin();
    // With one pass, that pass is the output pass. With two, the first runs as a non-output pass,
    // its document is replaced by the second's, and only its page count carries over.
    d.outputPass = d.report.passes < 2;
    if (!d.outputPass) {
        d.runPass();
        endFirstPass(d.doc->pageCount());
        d.outputPass = true;
    }
    d.runPass();
    d.doc->title = d.report.page.documentTitle; // the events may have set it during the run
    finish(d.doc->pageCount());
    return d.doc;
}

namespace {

// Declared ahead because the two overloads call each other through regions and sub-reports.
bool printsPageCount(const std::vector<std::unique_ptr<Element>>& elements);

// Scans the listed band kinds and each group's header and footer, stopping at the first element
// that prints the count.
bool printsPageCount(const Report& r)
{
    auto inBand = [](const Band* b) { return b && printsPageCount(b->elements); };
    for (BandKind k : {BandKind::Title, BandKind::PageHeader, BandKind::ColumnHeader, BandKind::Detail,
                       BandKind::ColumnFooter, BandKind::Summary, BandKind::PageFooter})
        if (inBand(r.findBand(k)))
            return true;
    for (const auto& g : r.groups())
        if (inBand(&g->header) || inBand(&g->footer))
            return true;
    return false;
}

bool printsPageCount(const std::vector<std::unique_ptr<Element>>& elements)
{
    for (const auto& e : elements) {
        switch (e->kind()) {
        case ElementKind::SystemVariable: {
            const auto v = static_cast<const SystemVariable&>(*e).variable;
            if (v == SystemVariableKind::PageCount || v == SystemVariableKind::PageNOfM)
                return true;
            break;
        }
        case ElementKind::Region:
            if (printsPageCount(static_cast<const Region&>(*e).elements))
                return true;
            break;
        case ElementKind::SubReport:
            if (printsPageCount(static_cast<SubReport&>(*e).report()))
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

} // namespace

int Production::run(PageSink& sink)
{
    Impl& d = *m;
    // With keepPages false, runPass delivers each page instead of keeping it.
    d.keepPages = false;
    begin();
    const bool twoPasses = d.report.passes >= 2;
    int count = 0;
    // Without a counting pass the count stays 0, so the sink begins with the count unknown.
    if (twoPasses || printsPageCount(d.report)) {
        // The counting pass keeps no page. A report that asked for one pass sees its events run
        // here too, but learns the count no earlier than in a buffered one-pass run.
        d.sink = nullptr;
        d.runPass();
        // No pages are kept in this pass, so the count comes from the pass's own tally.
        count = d.pagesInPass;
        if (twoPasses)
            endFirstPass(count);
    }
    d.finalPageCount = count;
    Document header;
    header.name = d.report.page.printJobName;
    header.setup = d.report.page;
    header.title = d.report.page.documentTitle; // as the events have set it so far
    sink.begin(header, count);
    d.sink = &sink;
    d.runPass();
    d.sink = nullptr;
    // finish and the return value both use the output pass's own page count.
    finish(d.pagesInPass);
    sink.end();
    return d.pagesInPass;
}

} // namespace report
