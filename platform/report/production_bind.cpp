// Production, first stage: bind and measure. Runs a band's before-print and its elements' print
// events, reads and formats the values, breaks texts into lines through the text measurer and
// turns the band into slabs (and flows, for its sub-reports) with their measured heights; walks
// a report's rows band by band. A sub-report's rows are bound as pagination reads them, so a
// long one is never held whole. Nothing here decides where on a page a band goes.
#include "production_p.h"

#include "format.h"

#include "platform/db/date_time.h"
#include "platform/db/db_error.h"

#include <algorithm>

namespace report {

QString Production::Impl::textOf(TextElement& e, Report& owner)
{
    QString text;
    switch (e.kind()) {
    case ElementKind::Label:
        text = static_cast<Label&>(e).caption;
        break;
    case ElementKind::DBText: {
        auto& d = static_cast<DBText&>(e);
        Pipeline* p = d.pipeline ? d.pipeline : owner.pipeline;
        if (!p)
            throw db::DatabaseError(QStringLiteral("%1: no pipeline").arg(d.name), db::DatabaseError::Kind::Usage);
        if (!p->active())
            break; // a closed data set prints nothing
        const db::Field& f = p->field(d.fieldName);
        const bool isDate = f.type() == db::FieldType::DateTime || f.type() == db::FieldType::TimeStamp;
        text = formatValue(f.value(), d.displayFormat, d.blankWhenZero, isDate, fs);
        break;
    }
    case ElementKind::SystemVariable: {
        auto& s = static_cast<SystemVariable&>(e);
        switch (s.variable) {
        case SystemVariableKind::PrintDate:
            text =
                db::formatDateTime(s.displayFormat.isEmpty() ? fs.shortDateFormat : s.displayFormat, printDateTime, fs);
            break;
        case SystemVariableKind::PrintDateTime:
            text = db::formatDateTime(
                s.displayFormat.isEmpty() ? fs.shortDateFormat + QLatin1Char(' ') + fs.longTimeFormat : s.displayFormat,
                printDateTime, fs);
            break;
        default:
            // measured with the widest likely numbers; written once the count is known
            text = pageVariableText(s.variable, std::max(report.m_pageNo, 1), std::max(knownPageCount, 1));
            break;
        }
        break;
    }
    default:
        break;
    }
    if (e.onGetText)
        e.onGetText(text);
    return text;
}

void Production::Impl::bindText(TextElement& e, Report& owner, Bound& b)
{
    const QString text = textOf(e, owner);
    if (counting() && !e.wordWrap && !(e.minFontSize > 0 && e.minFontSize < e.font.size)) {
        // Counting pages: a one-line text takes its designed height whatever it says, and
        // nothing is drawn, so it is neither measured nor broken. What stands in for its
        // primitives reaches as low as they would (slabs take their extent from them).
        b.neededBottom = e.top + e.height;
        Primitive p;
        p.rect = QRectF(e.left, e.top, 0, e.height);
        if (!e.transparent) {
            p.kind = PrimitiveKind::Rect; // the background, stretched with its band as drawn
            b.prims.push_back(p);
        }
        if (!text.isEmpty() || e.kind() == ElementKind::SystemVariable) {
            p.kind = PrimitiveKind::Text;
            p.rect.setHeight(e.height > 0 ? e.height : measurer.lineHeight(e.font));
            b.prims.push_back(p);
        }
        return;
    }
    const double lh = measurer.lineHeight(e.font);
    double width = e.width;
    if (width <= 0)
        width = measurer.textWidth(e.font, text);
    bool pageVariable = false;
    if (e.kind() == ElementKind::SystemVariable) {
        const auto v = static_cast<SystemVariable&>(e).variable;
        pageVariable = v == SystemVariableKind::PageNumber || v == SystemVariableKind::PageCount ||
                       v == SystemVariableKind::PageNOfM;
    }
    QStringList lines;
    Font font = e.font;
    double shift = 0; // a shrunk text is centred on the designed line
    if (e.wordWrap) {
        lines = measurer.wrap(e.font, text, width);
    } else {
        QString line = text;
        if (e.minFontSize > 0 && e.minFontSize < e.font.size) {
            font.size = measurer.fittingSize(e.font, line, width, e.minFontSize);
            if (font.size < e.font.size)
                shift = (lh - measurer.lineHeight(font)) / 2;
        }
        // (page numbers are written later, into a box sized for them)
        if (e.ellipsis && !pageVariable && measurer.textWidth(font, line) > width + kEps)
            line = measurer.elide(font, line, width);
        lines << line;
    }
    const double needed = e.wordWrap ? std::max(e.height, lines.size() * lh) : e.height;
    b.neededBottom = e.top + needed;
    if (!e.transparent) {
        Primitive bg;
        bg.kind = PrimitiveKind::Rect;
        bg.rect = QRectF(e.left, e.top, width, needed);
        bg.fill = e.background;
        b.prims.push_back(bg);
    }
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty() && !(e.kind() == ElementKind::SystemVariable))
            continue;
        Primitive p;
        p.kind = PrimitiveKind::Text;
        // one line in its element's box; wrapped lines one line-height each
        const double boxH = !e.wordWrap && e.height > 0 ? e.height : lh;
        p.rect = QRectF(e.left, e.top + i * lh + shift, width, std::max(0.0, boxH - shift));
        p.text = lines[i];
        p.font = font;
        p.align = e.alignment;
        p.color = e.color;
        p.clip = measurer.textWidth(font, lines[i]) > width + kEps;
        if (pageVariable)
            p.variable = static_cast<int>(static_cast<SystemVariable&>(e).variable);
        b.prims.push_back(std::move(p));
    }
}

// Binds one element (not a sub-report), in its container's coordinates.
Production::Impl::Bound Production::Impl::bindElement(Element& e, Report& owner)
{
    Bound b;
    b.top = e.top;
    b.designBottom = e.top + e.height;
    b.neededBottom = b.designBottom;
    switch (e.kind()) {
    case ElementKind::Label:
    case ElementKind::DBText:
    case ElementKind::SystemVariable:
        bindText(static_cast<TextElement&>(e), owner, b);
        break;
    case ElementKind::Shape: {
        auto& s = static_cast<Shape&>(e);
        Primitive p;
        p.kind = PrimitiveKind::Rect;
        p.rect = QRectF(e.left, e.top, e.width, e.height);
        if (s.filled)
            p.fill = s.brushColor;
        p.penWidth = s.outlined ? s.penWidth : 0;
        p.color = s.penColor;
        b.prims.push_back(p);
        break;
    }
    case ElementKind::Line: {
        auto& l = static_cast<Line&>(e);
        Primitive p;
        p.kind = PrimitiveKind::Line;
        switch (l.position) {
        case LinePosition::Top:
            p.rect = QRectF(QPointF(e.left, e.top), QPointF(e.left + e.width, e.top));
            break;
        case LinePosition::Bottom:
            p.rect = QRectF(QPointF(e.left, e.top + e.height), QPointF(e.left + e.width, e.top + e.height));
            break;
        case LinePosition::Left:
            p.rect = QRectF(QPointF(e.left, e.top), QPointF(e.left, e.top + e.height));
            break;
        case LinePosition::Right:
            p.rect = QRectF(QPointF(e.left + e.width, e.top), QPointF(e.left + e.width, e.top + e.height));
            break;
        }
        p.penWidth = l.weight * kPointMm;
        p.color = l.color;
        b.prims.push_back(p);
        break;
    }
    case ElementKind::Image: {
        auto& im = static_cast<Image&>(e);
        if (im.picture.isNull() || e.width <= 0 || e.height <= 0)
            break;
        QRectF r(e.left, e.top, e.width, e.height);
        if (im.keepAspect) {
            const double ar = double(im.picture.width()) / im.picture.height();
            double w = e.width, h = e.width / ar;
            if (h > e.height) {
                h = e.height;
                w = h * ar;
            }
            r = QRectF(e.left + (e.width - w) / 2, e.top + (e.height - h) / 2, w, h);
        }
        Primitive p;
        p.kind = PrimitiveKind::Image;
        p.rect = r;
        p.image = im.picture;
        b.prims.push_back(p);
        break;
    }
    case ElementKind::Region: {
        auto& rg = static_cast<Region&>(e);
        std::vector<Bound> children;
        double needed = e.height;
        for (auto& c : rg.elements) {
            if (!c->visible || c->kind() == ElementKind::SubReport)
                continue;
            if (c->onPrint)
                c->onPrint(*c);
            if (!c->visible)
                continue;
            Bound cb = bindElement(*c, owner);
            cb.stretcher = c->stretchWithParent;
            cb.bottomInset = e.height - cb.designBottom;
            if (rg.stretch)
                needed = std::max(needed, reach(cb, e.height));
            children.push_back(std::move(cb));
        }
        const double growth = needed - e.height;
        for (Bound& cb : children) {
            for (Primitive& p : cb.prims) {
                if (cb.stretcher && growth > 0)
                    stretchPrim(p, growth);
                p.rect.translate(e.left, e.top);
                b.prims.push_back(std::move(p));
            }
        }
        b.neededBottom = e.top + needed;
        break;
    }
    case ElementKind::SubReport:
        break;
    }
    return b;
}

// How far down a stretching container must reach for an element: one that grew keeps the
// room its design leaves between it and the container's bottom edge (a wrapped text keeps its
// cell's inner margin, a grown cell its gap to the next row).
double Production::Impl::reach(const Bound& b, double containerHeight)
{
    if (b.neededBottom <= b.designBottom + kEps)
        return b.neededBottom;
    return b.neededBottom + std::max(0.0, containerHeight - b.designBottom);
}

void Production::Impl::stretchPrim(Primitive& p, double growth)
{
    if (p.kind == PrimitiveKind::Line) {
        if (p.rect.height() > 0 || p.rect.width() == 0)
            p.rect.setBottom(p.rect.bottom() + growth);
        else
            p.rect.translate(0, growth); // a horizontal rule at the foot moves down
    } else if (p.kind == PrimitiveKind::Rect) {
        p.rect.setHeight(p.rect.height() + growth);
    }
}

Node Production::Impl::bindBand(Band& band, Report& owner)
{
    Node node;
    if (!band.visible)
        return node;
    if (band.beforePrint)
        band.beforePrint(band);
    if (!band.visible)
        return node;

    struct SubBound {
        SubReport* el;
        std::unique_ptr<Flow> flow;
    };
    std::vector<Bound> bounds;
    std::vector<SubBound> subs;
    for (auto& e : band.elements) {
        if (!e->visible)
            continue;
        if (e->onPrint)
            e->onPrint(*e);
        if (!e->visible)
            continue;
        if (e->kind() == ElementKind::SubReport) {
            auto& s = static_cast<SubReport&>(*e);
            subs.push_back({&s, bindSubReport(s)});
            continue;
        }
        Bound b = bindElement(*e, owner);
        b.stretcher = e->stretchWithParent;
        b.bottomInset = band.height - b.designBottom;
        bounds.push_back(std::move(b));
    }
    if (band.afterPrint)
        band.afterPrint(band);

    if (subs.empty()) {
        double h = band.height;
        if (band.stretch)
            for (const Bound& b : bounds)
                h = std::max(h, reach(b, band.height));
        const double growth = h - band.height;
        node.kind = Node::SlabNode;
        node.slab.band = band.name;
        node.slab.height = h;
        node.slab.extent = h;
        for (Bound& b : bounds) {
            for (Primitive& p : b.prims) {
                if (b.stretcher && growth > 0)
                    stretchPrim(p, growth);
                node.slab.extent = std::max(node.slab.extent, p.rect.bottom());
                node.slab.prims.push_back(std::move(p));
            }
        }
        return node;
    }

    // Sub-reports flow; the band is cut into slabs around them.
    std::stable_sort(subs.begin(), subs.end(),
                     [](const SubBound& a, const SubBound& b) { return a.el->top < b.el->top; });
    node.kind = Node::BandNode;
    const size_t n = subs.size();
    std::vector<Slab> slabs(n + 1);
    auto subBottom = [&](size_t k) { return subs[k].el->top + subs[k].el->height; };
    for (size_t k = 0; k <= n; ++k) {
        const double start = k == 0 ? 0 : subBottom(k - 1);
        const double end = k < n ? subs[k].el->top : band.height;
        slabs[k].height = std::max(0.0, end - start);
        slabs[k].extent = slabs[k].height;
    }
    for (Bound& b : bounds) {
        if (b.stretcher) {
            for (Primitive& p : b.prims)
                node.stretchers.push_back({p, b.bottomInset});
            continue;
        }
        size_t k = 0;
        while (k < n && subBottom(k) <= b.top + kEps)
            ++k;
        const double start = k == 0 ? 0 : subBottom(k - 1);
        Slab& s = slabs[k];
        if (k == n && band.stretch)
            s.height = std::max(s.height, reach(b, band.height) - start);
        for (Primitive& p : b.prims) {
            p.rect.translate(0, -start);
            s.extent = std::max(s.extent, p.rect.bottom());
            s.prims.push_back(std::move(p));
        }
    }
    for (size_t k = 0; k <= n; ++k) {
        Node part;
        part.kind = Node::SlabNode;
        part.slab = std::move(slabs[k]);
        part.slab.band = band.name;
        node.parts.push_back(std::move(part));
        if (k < n) {
            Node f;
            f.kind = Node::FlowNode;
            f.x = subs[k].el->left;
            f.flow = std::move(subs[k].flow);
            node.parts.push_back(std::move(f));
        }
    }
    return node;
}

// A sub-report is bound as it is placed: the flow starts its walk when first read.
std::unique_ptr<Flow> Production::Impl::bindSubReport(SubReport& s)
{
    auto flow = std::make_unique<Flow>();
    flow->keepTogether = s.keepTogether;
    flow->source = produceSubReport(s, *flow);
    return flow;
}

// The sub-report's events and sections in their order: before-print, column heading and
// footing, the walk, after-print.
Sections Production::Impl::produceSubReport(SubReport& s, Flow& flow)
{
    Report& r = s.report();
    if (r.beforePrint)
        r.beforePrint();
    flow.columnLefts = r.columnLefts.empty() ? std::vector<double>{0.0} : r.columnLefts;
    flow.traversal = r.columnTraversal;
    flow.maxRecordsPerPage = r.maxRecordsPerPage;
    if (Band* ch = r.findBand(BandKind::ColumnHeader)) {
        Node h = bindWhole(*ch, r);
        if (h.kind == Node::SlabNode)
            flow.columnHeader = std::move(h.slab);
    }
    if (Band* cf = r.findBand(BandKind::ColumnFooter)) {
        Node f = bindWhole(*cf, r);
        if (f.kind == Node::SlabNode && f.slab.height > 0)
            flow.columnFooter = std::move(f.slab);
    }
    Sections rows = walk(r);
    while (FlowItem* item = rows.next()) {
        if (item->sec == Section::Title && s.reprintTitle && item->node.kind == Node::SlabNode)
            flow.titleAgain = item->node.slab;
        co_yield *item;
    }
    if (r.afterPrint)
        r.afterPrint();
}

// Walks a report's rows: title, group headers, details, group footers, summary, yielding each
// bound band, and a page break where the report asks for one.
Sections Production::Impl::walk(Report& r)
{
    auto pageBreak = [](Section before) {
        FlowItem item;
        item.sec = before;
        item.node.kind = Node::BreakNode;
        return item;
    };
    if (Band* t = r.findBand(BandKind::Title)) {
        FlowItem item{Section::Title, 0, bindBand(*t, r)};
        if (item.node.kind != Node::None)
            co_yield item;
    }
    const auto& groups = r.groups();
    Band* detail = r.findBand(BandKind::Detail);
    Pipeline* p = r.pipeline;
    if (!p) {
        if (detail) {
            FlowItem item{Section::Detail, 0, bindBand(*detail, r)};
            item.node.detail = true;
            if (item.node.kind != Node::None)
                co_yield item;
        }
    } else {
        // group keys of every row, read once, so breaks are known without moving back; the
        // data set's details do not follow this read (they may fetch their rows per move)
        std::vector<std::vector<db::Variant>> keys;
        if (!groups.empty()) {
            db::ControlsDisabled quiet(p->dataSet());
            p->first();
            while (!p->eof()) {
                std::vector<db::Variant> k;
                for (const auto& g : groups)
                    k.push_back(p->value(g->fieldName));
                keys.push_back(std::move(k));
                p->next();
            }
            p->first();
            quiet.enable();
        }
        auto firstDiff = [&](size_t a, size_t b) {
            for (size_t l = 0; l < groups.size(); ++l)
                if (!(keys[a][l] == keys[b][l]))
                    return l;
            return groups.size();
        };
        p->first();
        size_t row = 0;
        while (!p->eof()) {
            if (!groups.empty()) {
                const size_t from = row == 0 || row >= keys.size() ? 0 : firstDiff(row - 1, row);
                for (size_t l = from; l < groups.size(); ++l) {
                    if (groups[l]->newPage) {
                        FlowItem item = pageBreak(Section::GroupHeader);
                        co_yield item;
                    }
                    FlowItem item{Section::GroupHeader, static_cast<int>(l), bindBand(groups[l]->header, r)};
                    co_yield item;
                }
            }
            if (detail) {
                FlowItem item{Section::Detail, 0, bindBand(*detail, r)};
                item.node.detail = true;
                if (item.node.kind != Node::None)
                    co_yield item;
            }
            if (!groups.empty()) {
                const size_t to = row + 1 >= keys.size() ? 0 : firstDiff(row, row + 1);
                for (size_t l = groups.size(); l-- > to;) {
                    FlowItem item{Section::GroupFooter, static_cast<int>(l), bindBand(groups[l]->footer, r)};
                    co_yield item;
                }
            }
            p->next();
            ++row;
        }
    }
    if (Band* s = r.findBand(BandKind::Summary)) {
        if (s->visible && s->newPage) {
            FlowItem item = pageBreak(Section::Summary);
            co_yield item;
        }
        FlowItem item{Section::Summary, 0, bindBand(*s, r)};
        if (item.node.kind != Node::None)
            co_yield item;
    }
}

} // namespace report
