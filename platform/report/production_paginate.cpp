// Production, second stage: paginate and emit. Places the bound slabs and flows from their
// measured heights alone (columns across or down, page and column breaks, repeated headers,
// keep-together, records per page, stretching frames of bands that hold sub-reports) and emits
// their primitives in page coordinates, clipped to the printable area.
#include "production_p.h"

#include <algorithm>

namespace report {

double Production::Impl::colX(size_t i) const
{
    const Ctx& c = ctxs[i];
    double x = ctxBase(i);
    if (c.flow && c.phase == Phase::Body)
        x += c.flow->columnLefts[static_cast<size_t>(c.col)];
    return x;
}

double Production::Impl::limit() const
{
    double l = bodyBottom;
    for (const Ctx& c : ctxs)
        if (c.flow && c.phase == Phase::Body && c.flow->columnFooter)
            l -= c.flow->columnFooter->height;
    return l;
}

void Production::Impl::setY(double v)
{
    y = v;
    for (Ctx& c : ctxs)
        c.maxY = std::max(c.maxY, y);
}

void Production::Impl::emitPrims(const std::vector<Primitive>& prims, double x, double top, double clipBottom)
{
    if (dry || counting())
        return;
    const double clipRight = rightEdge();
    const double clipTop = report.page.marginTop;
    Page& pg = page();
    for (const Primitive& src : prims) {
        Primitive p = src;
        p.rect.translate(x, top);
        if (p.kind == PrimitiveKind::Line) {
            // ends ordered so clipping stays simple
            if (p.rect.top() > clipBottom + kEps || p.rect.left() > clipRight + kEps)
                continue;
            if (p.rect.bottom() > clipBottom)
                p.rect.setBottom(clipBottom);
            if (p.rect.right() > clipRight)
                p.rect.setRight(clipRight);
        } else {
            if (p.kind == PrimitiveKind::Text) {
                // a line mostly below the limit is left out; one that only touches it is kept
                if (p.rect.top() < clipTop - kEps || p.rect.top() + 0.7 * p.rect.height() > clipBottom + kEps)
                    continue;
                if (p.rect.bottom() > clipBottom)
                    p.rect.setBottom(clipBottom);
                if (p.rect.right() > clipRight + kEps) {
                    p.rect.setRight(clipRight);
                    p.clip = true;
                }
                if (p.rect.width() <= 0)
                    continue;
            } else {
                QRectF r = p.rect.intersected(QRectF(QPointF(marginLeft(), clipTop), QPointF(clipRight, clipBottom)));
                if (r.isEmpty())
                    continue;
                if (p.kind == PrimitiveKind::Image && r != p.rect)
                    continue; // a cut picture is worse than none
                p.rect = r;
            }
        }
        pg.primitives.push_back(std::move(p));
    }
}

void Production::Impl::emitSlab(const Slab& s, double x, double top, double bottomLimit)
{
    emitPrims(s.prims, x, top, bottomLimit);
    if (dry || counting() || s.height <= 0 || s.prims.empty())
        return;
    double l = s.prims.front().rect.left(), r = s.prims.front().rect.right();
    for (const Primitive& p : s.prims) {
        l = std::min(l, std::min(p.rect.left(), p.rect.right()));
        r = std::max(r, std::max(p.rect.left(), p.rect.right()));
    }
    page().bands.push_back({s.band, QRectF(x + l, top, r - l, std::min(s.height, bottomLimit - top))});
}

// Moves to the next column of the innermost flow that has one left, or to a new page.
void Production::Impl::advance()
{
    for (size_t i = ctxs.size(); i-- > 0;) {
        Ctx& c = ctxs[i];
        if (!c.flow || c.phase != Phase::Body || c.flow->traversal != ColumnTraversal::TopToBottom)
            continue;
        if (static_cast<size_t>(c.col) + 1 >= c.flow->columnLefts.size())
            continue;
        emitColumnFooter(i);
        ++c.col;
        setY(c.colTop);
        if (c.flow->columnHeader) {
            emitSlab(*c.flow->columnHeader, colX(i), y);
            setY(y + c.flow->columnHeader->height);
        }
        for (size_t j = i + 1; j < ctxs.size(); ++j)
            resetCtx(j);
        topY = y;
        return;
    }
    newPage();
}

void Production::Impl::emitColumnFooter(size_t i)
{
    const Ctx& c = ctxs[i];
    if (c.flow && c.phase == Phase::Body && c.flow->columnFooter)
        emitPrims(c.flow->columnFooter->prims, colX(i), y, bodyBottom);
}

// A context starts again at the current position (new page or new column of an outer flow).
void Production::Impl::resetCtx(size_t i)
{
    Ctx& c = ctxs[i];
    if (c.flow && c.phase == Phase::Body) {
        if (c.continued && c.flow->titleAgain) {
            emitSlab(*c.flow->titleAgain, ctxBase(i), y);
            setY(y + c.flow->titleAgain->height);
        }
        c.continued = true;
    }
    c.col = 0;
    c.colTop = y;
    c.maxY = y;
    c.rowY = y;
    c.rowH = 0;
    c.details = 0;
    if (c.flow && c.phase == Phase::Body && c.flow->columnHeader) {
        const Slab& h = *c.flow->columnHeader;
        if (c.flow->traversal == ColumnTraversal::LeftToRight) {
            for (double left : c.flow->columnLefts)
                emitSlab(h, ctxBase(i) + left, y);
        } else {
            emitSlab(h, colX(i), y);
        }
        setY(y + h.height);
    }
    c.maxY = y;
}

void Production::Impl::newPage()
{
    if (dry)
        throw NoFit{};
    for (size_t i = 0; i < ctxs.size(); ++i)
        emitColumnFooter(i);
    closeSegments();
    finishPage();
    startPage();
    // bands still open go on below the repeated headers, their frames beneath the rest
    for (OpenBand& ob : openBands) {
        ob.segTop = y;
        ob.first = false;
        ob.insertAt = page().primitives.size();
    }
    for (size_t i = 0; i < ctxs.size(); ++i)
        resetCtx(i);
    topY = y;
}

// Starts a page only if the current one already holds body content.
void Production::Impl::requestNewPage()
{
    if (!atTop())
        newPage();
}

void Production::Impl::startPage()
{
    if (!keepPages && !doc->pages.empty()) {
        deliver(std::move(doc->pages.back()));
        doc->pages.clear();
    } else if (keepPages && outputPass && !doc->pages.empty()) {
        pageFinished();
    }
    Page pg;
    pg.number = ++pagesInPass;
    pg.width = report.page.pageWidth();
    pg.height = report.page.pageHeight();
    doc->pages.push_back(std::move(pg));
    Production::setRunState(report, page().number, knownPageCount, secondPass, printDateTime);
    if (options.status)
        options.status(QStringLiteral("Gerando página %1").arg(page().number));
    y = report.page.marginTop;
    Band* footer = report.findBand(BandKind::PageFooter);
    bodyBottom = report.page.pageHeight() - report.page.marginBottom - (footer && footer->visible ? footer->height : 0);
    lastHeaderH = 0;
    if (Band* h = report.findBand(BandKind::PageHeader)) {
        Node n = bindWhole(*h, report);
        if (n.kind == Node::SlabNode) {
            emitSlab(n.slab, marginLeft(), y, bodyBottom);
            lastHeaderH = n.slab.height;
            y += n.slab.height;
        }
    }
    // Repeated group headers go in the page body itself, whatever flow broke the page.
    std::vector<Ctx> inner;
    std::vector<OpenBand> innerBands;
    inner.swap(ctxs);
    innerBands.swap(openBands);
    ctxs.assign(1, Ctx{});
    resetCtx(0);
    startingPage = true;
    const auto& groups = report.groups();
    for (size_t l = 0; l < groups.size() && l < repeatActive.size(); ++l) {
        if (!repeatActive[l] || !groups[l]->reprintHeader)
            continue;
        Node n = bindBand(groups[l]->header, report);
        topY = y;
        const double before = y;
        placeNode(n, 0);
        repeatHeight[l] = y - before;
    }
    startingPage = false;
    if (!inner.empty()) {
        ctxs.swap(inner);
        openBands.swap(innerBands);
    }
    topY = y;
}

void Production::Impl::finishPage()
{
    if (doc->pages.empty())
        return;
    Band* footer = report.findBand(BandKind::PageFooter);
    if (!footer)
        return;
    const double footerTop = bodyBottom;
    Node n = bindWhole(*footer, report);
    if (n.kind == Node::SlabNode)
        emitSlab(n.slab, marginLeft(), footerTop, report.page.pageHeight() - report.page.marginBottom);
}

// A finished page of a streaming pass: page numbers written, then to the sink (if any).
void Production::Impl::deliver(Page&& pg)
{
    if (!sink)
        return;
    for (Primitive& p : pg.primitives)
        if (p.variable >= 0)
            p.text = pageVariableText(static_cast<SystemVariableKind>(p.variable), pg.number, finalPageCount);
    sink->page(pg);
}

// A finished page of a buffered output pass: page numbers written as far as they are known,
// then shown to the caller's hook with the pages so far.
void Production::Impl::pageFinished()
{
    if (!options.pageFinished)
        return;
    Page& pg = doc->pages.back();
    for (Primitive& p : pg.primitives)
        if (p.variable >= 0)
            p.text = pageVariableText(static_cast<SystemVariableKind>(p.variable), pg.number, knownPageCount);
    options.pageFinished(*doc, doc->pageCount());
}

// The stretching elements of bands that hold sub-reports, for the part on this page.
void Production::Impl::closeSegments()
{
    // the band reaches down to the lowest content placed on this page
    const double bottom = std::max(y, ctxs.front().maxY);
    for (OpenBand& ob : openBands)
        emitStretchers(ob, bottom, false);
}

void Production::Impl::emitStretchers(const OpenBand& ob, double bottom, bool last)
{
    auto& prims = page().primitives;
    size_t at = std::min(ob.insertAt, prims.size());
    for (const Stretcher& s : ob.node->stretchers) {
        Primitive p = s.prim;
        const double top = ob.first ? ob.segTop + p.rect.top() : ob.segTop;
        const double bot = last ? bottom - s.bottomInset : bottom;
        if (bot <= top)
            continue;
        if (p.kind == PrimitiveKind::Line && p.rect.width() > 0)
            continue; // horizontal rules of a stretching band are not repeated
        p.rect = QRectF(p.rect.left(), 0, p.rect.width(), bot - top);
        const size_t before = prims.size();
        emitPrims({p}, ob.x, top, limit());
        std::rotate(prims.begin() + static_cast<std::ptrdiff_t>(at),
                    prims.begin() + static_cast<std::ptrdiff_t>(before), prims.end());
        at += prims.size() - before;
    }
}

void Production::Impl::placeSlab(const Slab& s, double off)
{
    Ctx& c = ctxs.back();
    const double need = std::max(s.height, s.extent);
    if (c.flow && c.phase == Phase::Body && c.flow->traversal == ColumnTraversal::LeftToRight) {
        const size_t n = c.flow->columnLefts.size();
        if (c.col == 0) {
            if (y + need > limit() + kEps && !atTop())
                advance();
            Ctx& cc = ctxs.back();
            cc.rowY = y;
            cc.rowH = 0;
        } else if (ctxs.back().rowY + need > limit() + kEps) {
            advance();
            Ctx& cc = ctxs.back();
            cc.rowY = y;
            cc.rowH = 0;
        }
        Ctx& cc = ctxs.back();
        const size_t i = ctxs.size() - 1;
        emitSlab(s, ctxBase(i) + cc.flow->columnLefts[static_cast<size_t>(cc.col)] + off, cc.rowY);
        cc.rowH = std::max(cc.rowH, s.height);
        setY(std::max(y, cc.rowY + cc.rowH));
        if (static_cast<size_t>(++cc.col) >= n)
            cc.col = 0;
        return;
    }
    if (y + need > limit() + kEps && !atTop())
        advance();
    emitSlab(s, colX(ctxs.size() - 1) + off, y);
    setY(y + s.height);
}

// Ends an open left-to-right row before anything that is not a cell.
void Production::Impl::endRow()
{
    Ctx& c = ctxs.back();
    if (c.flow && c.phase == Phase::Body && c.flow->traversal == ColumnTraversal::LeftToRight && c.col != 0) {
        setY(c.rowY + c.rowH);
        c.col = 0;
    }
}

void Production::Impl::placeNode(const Node& n, double off)
{
    switch (n.kind) {
    case Node::None:
        return;
    case Node::BreakNode:
        endRow();
        requestNewPage();
        return;
    case Node::SlabNode: {
        Ctx& c = ctxs.back();
        // (the page body counts its own records, whatever kind of node they are)
        const bool counted = n.detail && ctxs.size() > 1;
        if (counted && c.flow->maxRecordsPerPage > 0 && c.details >= c.flow->maxRecordsPerPage)
            newPage();
        placeSlab(n.slab, off + n.x);
        if (counted)
            ++ctxs.back().details;
        return;
    }
    case Node::BandNode: {
        endRow();
        const size_t depth = openBands.size();
        openBands.push_back({&n, colX(ctxs.size() - 1) + off + n.x, y, true, dry ? 0 : page().primitives.size()});
        for (const Node& part : n.parts)
            placeNode(part, off + n.x);
        if (!dry)
            emitStretchers(openBands.back(), y, true);
        openBands.resize(depth);
        return;
    }
    case Node::FlowNode:
        endRow();
        placeFlow(*n.flow, off + n.x);
        return;
    }
}

void Production::Impl::restore(Saved&& s)
{
    y = s.y;
    topY = s.topY;
    ctxs = std::move(s.ctxs);
    openBands = std::move(s.openBands);
}

// Whether place() would put its content without a page break, from here or from the top of
// a fresh page. Pure: runs the placement on the measured heights without output.
bool Production::Impl::fits(const std::function<void()>& place, bool freshPage)
{
    Saved s = save();
    const auto savedRepeat = repeatActive;
    const auto savedRepeatHeight = repeatHeight;
    const bool wasDry = dry;
    dry = true;
    bool ok = true;
    try {
        if (freshPage) {
            y = report.page.marginTop + lastHeaderH;
            for (size_t l = 0; l < repeatActive.size(); ++l)
                if (repeatActive[l] && report.groups()[l]->reprintHeader)
                    y += repeatHeight[l];
            for (size_t i = 0; i < ctxs.size(); ++i)
                resetCtx(i);
            topY = y;
        }
        place();
    } catch (const NoFit&) {
        ok = false;
    }
    dry = wasDry;
    restore(std::move(s));
    repeatActive = savedRepeat;
    repeatHeight = savedRepeatHeight;
    return ok;
}

// Keep-together: moves to a fresh page when the content does not fit here but fits there.
void Production::Impl::keepTogether(const std::function<void()>& place)
{
    if (!dry && !atTop() && !fits(place, false) && fits(place, true))
        newPage();
}

// The k-th section of a flow not yet placed for good, read from its source when not yet
// read; null past its end. A section read before the one being asked for stays held, so its
// own sub-reports are read whole before the source moves on.
FlowItem* Production::Impl::peekItem(Flow& f, size_t k)
{
    while (f.ahead.size() <= k) {
        if (!f.ahead.empty())
            readWhole(f.ahead.back().node);
        FlowItem* item = f.source.next();
        if (!item)
            return nullptr;
        f.ahead.push_back(std::move(*item));
    }
    return &f.ahead[k];
}

// Reads the sub-reports of a held section to their end.
void Production::Impl::readWhole(const Node& n)
{
    for (const Node& part : n.parts) {
        if (part.kind != Node::FlowNode)
            continue;
        Flow& f = *part.flow;
        for (size_t k = 0; peekItem(f, k); ++k) { }
        if (!f.ahead.empty())
            readWhole(f.ahead.back().node);
    }
}

void Production::Impl::placeFlow(Flow& f, double off)
{
    if (f.keepTogether)
        keepTogether([&] { placeFlowBody(f, off); });
    placeFlowBody(f, off);
}

// Places a flow's sections in order. A trial placement keeps what it reads for the placement
// that follows; the real one lets each section go once it is placed.
void Production::Impl::placeFlowBody(Flow& f, double off)
{
    const bool trial = dry;
    size_t read = 0; // sections this trial has read
    auto peek = [&](size_t k) { return peekItem(f, read + k); };
    auto placed = [&] {
        if (trial)
            ++read;
        else
            f.ahead.pop_front();
    };
    auto inBody = [](const FlowItem* item) {
        return item && item->sec != Section::Title && item->sec != Section::Summary;
    };
    peek(0); // starts the flow: its columns and headings are known from here

    Ctx c;
    c.flow = &f;
    c.offset = off;
    c.colTop = c.maxY = c.rowY = y;
    ctxs.push_back(c);
    const size_t i = ctxs.size() - 1;
    const double hh = f.columnHeader ? f.columnHeader->height : 0;
    const double foot = f.columnFooter ? f.columnFooter->height : 0;
    size_t leads = 0;
    double leadH = 0;
    bool slabs = true;
    for (const FlowItem* item; (item = peek(leads)) && item->sec == Section::Title; ++leads) {
        slabs = slabs && item->node.kind == Node::SlabNode;
        leadH += item->node.kind == Node::SlabNode ? item->node.slab.height : 0;
    }
    const FlowItem* first = peek(leads);
    const bool hasBody = inBody(first);
    double firstH = 0;
    if (hasBody && first->node.kind == Node::SlabNode)
        firstH = std::max(first->node.slab.height, first->node.slab.extent);
    // the title does not stay alone at the foot of a page either: it goes with the first row
    if (leads > 0 && hasBody && !atTop()) {
        if (slabs && y + leadH + hh + firstH > bodyBottom - foot + kEps)
            advance();
    }
    for (size_t k = 0; k < leads; ++k) {
        placeNode(peek(0)->node, 0);
        placed();
    }
    if (hasBody) {
        // the column heading does not stay alone at the foot of a page
        if (y + hh + firstH > bodyBottom - foot + kEps && !atTop())
            advance();
        ctxs[i].phase = Phase::Body;
        resetCtx(i);
        for (const FlowItem* item; inBody(item = peek(0));) {
            placeNode(item->node, 0);
            placed();
        }
        endRow();
        const double footEnd = y + (f.columnFooter ? f.columnFooter->height : 0);
        emitColumnFooter(i);
        setY(std::max(footEnd, ctxs[i].maxY));
        ctxs[i].phase = Phase::Tail;
    } else {
        ctxs[i].phase = Phase::Tail;
    }
    for (const FlowItem* item; (item = peek(0));) {
        placeNode(item->node, 0);
        placed();
    }
    ctxs.pop_back();
}

} // namespace report
