#include "production.h"

#include "format.h"

#include "platform/db/date_time.h"
#include "platform/db/db_error.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <optional>

namespace report {

namespace {

constexpr double kEps = 0.001;
constexpr double kPointMm = 25.4 / 72.0;

// An atomic piece of output: one printing of a band without sub-reports, or the part of a band
// above, between or below its sub-reports. Coordinates relative to the slab's top-left.
struct Slab {
    QString band;      // the band's name, for the page's band boxes
    double height = 0; // how far the cursor moves
    double extent = 0; // lowest bottom of its primitives; may exceed height (elements beside a sub-report)
    std::vector<Primitive> prims;
};

struct Flow;

// Stretching element of a band that holds sub-reports: drawn once per page the band covers.
struct Stretcher {
    Primitive prim;     // rect relative to the band; its height is the designed height
    double bottomInset; // designed distance from the element's bottom to the band's bottom
};

struct Node {
    enum Kind { None, SlabNode, BandNode, FlowNode, BreakNode } kind = None;
    Slab slab;                         // SlabNode
    std::vector<Node> parts;           // BandNode: slabs and flows, top to bottom
    std::vector<Stretcher> stretchers; // BandNode
    std::unique_ptr<Flow> flow;        // FlowNode
    double x = 0;                      // offset from the enclosing column's left edge
    bool detail = false;               // counts against the records-per-page limit
};

// A bound sub-report: title, body in columns, summary.
struct Flow {
    std::vector<Node> lead, body, tail;
    std::vector<double> columnLefts; // at least one
    ColumnTraversal traversal = ColumnTraversal::TopToBottom;
    std::optional<Slab> columnHeader, columnFooter;
    std::optional<Slab> titleAgain; // the title, repeated where the rows continue
    bool keepTogether = false;
    int maxRecordsPerPage = 0;
};

struct NoFit { };

enum class Phase { Lead, Body, Tail };

// An active flow on the page (index 0 is the page body itself).
struct Ctx {
    const Flow* flow = nullptr;
    double offset = 0; // from the enclosing context's column left edge (root: page left margin)
    Phase phase = Phase::Lead;
    int col = 0;
    double colTop = 0;
    double maxY = 0;
    double rowY = 0, rowH = 0; // left-to-right columns
    int details = 0;           // detail records on this page
    bool continued = false;    // the rows have started: a further reset is a continuation
};

struct OpenBand {
    const Node* node;
    double x;
    double segTop;
    bool first = true;
    size_t insertAt = 0; // where on the page its stretching frames go: beneath its content
};

enum class Section { Title, GroupHeader, Detail, GroupFooter, Summary, Break };

} // namespace

QString pageVariableText(SystemVariableKind kind, int pageNo, int pageCount)
{
    switch (kind) {
    case SystemVariableKind::PageNumber:
        return QString::number(pageNo);
    case SystemVariableKind::PageCount:
        return QString::number(pageCount);
    case SystemVariableKind::PageNOfM:
        return QStringLiteral("Page %1 of %2").arg(pageNo).arg(pageCount);
    default:
        return {};
    }
}

struct Production::Impl {
    Report& report;
    TextMeasurer& measurer;
    ProductionOptions options;
    db::FormatSettings fs;
    double printDateTime = 0;

    std::shared_ptr<Document> doc;
    bool secondPass = false;
    int knownPageCount = 0; // the count the report's events see and texts are measured with
    // Streaming: pages are handed to the sink as they are finished (none kept); without a
    // sink the pass only counts them. Buffered: every page stays in doc.
    bool keepPages = true;
    PageSink* sink = nullptr;
    int finalPageCount = 0; // written into page-number texts of streamed pages
    int pagesInPass = 0;

    // pagination state
    double y = 0, topY = 0, bodyBottom = 0;
    std::vector<Ctx> ctxs;
    std::vector<OpenBand> openBands;
    bool dry = false;
    bool startingPage = false; // placing the repeated headers: never break again
    double lastHeaderH = 0;
    std::vector<bool> repeatActive;   // main-report groups whose header repeats
    std::vector<double> repeatHeight; // height each active header took when last placed
    Flow mainFlow;                    // columns and column heading of the main report

    Impl(Report& r, TextMeasurer& mm, ProductionOptions o) : report(r), measurer(mm), options(std::move(o)) { }

    // ---------------------------------------------------------------- bind and measure

    struct Bound {
        std::vector<Primitive> prims; // relative to the band (or region)
        double top = 0, designBottom = 0, neededBottom = 0;
        bool stretcher = false;
        double bottomInset = 0;
    };

    QString textOf(TextElement& e, Report& owner)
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
                text = db::formatDateTime(s.displayFormat.isEmpty() ? fs.shortDateFormat : s.displayFormat,
                                          printDateTime, fs);
                break;
            case SystemVariableKind::PrintDateTime:
                text = db::formatDateTime(s.displayFormat.isEmpty()
                                              ? fs.shortDateFormat + QLatin1Char(' ') + fs.longTimeFormat
                                              : s.displayFormat,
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

    void bindText(TextElement& e, Report& owner, Bound& b)
    {
        const QString text = textOf(e, owner);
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
    Bound bindElement(Element& e, Report& owner)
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
    static double reach(const Bound& b, double containerHeight)
    {
        if (b.neededBottom <= b.designBottom + kEps)
            return b.neededBottom;
        return b.neededBottom + std::max(0.0, containerHeight - b.designBottom);
    }

    static void stretchPrim(Primitive& p, double growth)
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

    Node bindBand(Band& band, Report& owner)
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

    std::unique_ptr<Flow> bindSubReport(SubReport& s)
    {
        Report& r = s.report();
        if (r.beforePrint)
            r.beforePrint();
        auto flow = std::make_unique<Flow>();
        flow->keepTogether = s.keepTogether;
        flow->columnLefts = r.columnLefts.empty() ? std::vector<double>{0.0} : r.columnLefts;
        flow->traversal = r.columnTraversal;
        flow->maxRecordsPerPage = r.maxRecordsPerPage;
        if (Band* ch = r.findBand(BandKind::ColumnHeader)) {
            Node h = bindBand(*ch, r);
            if (h.kind == Node::SlabNode)
                flow->columnHeader = std::move(h.slab);
        }
        if (Band* cf = r.findBand(BandKind::ColumnFooter)) {
            Node f = bindBand(*cf, r);
            if (f.kind == Node::SlabNode && f.slab.height > 0)
                flow->columnFooter = std::move(f.slab);
        }
        Flow* fp = flow.get();
        walk(
            r,
            [&](Section sec, int, Node&& node) {
                switch (sec) {
                case Section::Title:
                    fp->lead.push_back(std::move(node));
                    break;
                case Section::Summary:
                    fp->tail.push_back(std::move(node));
                    break;
                default:
                    fp->body.push_back(std::move(node));
                    break;
                }
            },
            [&](Section sec) {
                Node br;
                br.kind = Node::BreakNode;
                (sec == Section::Summary ? fp->tail : fp->body).push_back(std::move(br));
            });
        if (r.afterPrint)
            r.afterPrint();
        if (s.reprintTitle && flow->lead.size() == 1 && flow->lead.front().kind == Node::SlabNode)
            flow->titleAgain = flow->lead.front().slab;
        return flow;
    }

    // Walks a report's rows: title, group headers, details, group footers, summary. out gets
    // each bound band; newPage asks for a page break before the given section.
    template <class Out, class NewPage> void walk(Report& r, Out&& out, NewPage&& newPage)
    {
        if (Band* t = r.findBand(BandKind::Title)) {
            Node n = bindBand(*t, r);
            if (n.kind != Node::None)
                out(Section::Title, 0, std::move(n));
        }
        const auto& groups = r.groups();
        Band* detail = r.findBand(BandKind::Detail);
        Pipeline* p = r.pipeline;
        if (!p) {
            if (detail) {
                Node n = bindBand(*detail, r);
                n.detail = true;
                if (n.kind != Node::None)
                    out(Section::Detail, 0, std::move(n));
            }
        } else {
            // group keys of every row, read once, so breaks are known without moving back
            std::vector<std::vector<db::Variant>> keys;
            if (!groups.empty()) {
                p->first();
                while (!p->eof()) {
                    std::vector<db::Variant> k;
                    for (const auto& g : groups)
                        k.push_back(p->value(g->fieldName));
                    keys.push_back(std::move(k));
                    p->next();
                }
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
                        if (groups[l]->newPage)
                            newPage(Section::GroupHeader);
                        Node n = bindBand(groups[l]->header, r);
                        out(Section::GroupHeader, static_cast<int>(l), std::move(n));
                    }
                }
                if (detail) {
                    Node n = bindBand(*detail, r);
                    n.detail = true;
                    if (n.kind != Node::None)
                        out(Section::Detail, 0, std::move(n));
                }
                if (!groups.empty()) {
                    const size_t to = row + 1 >= keys.size() ? 0 : firstDiff(row, row + 1);
                    for (size_t l = groups.size(); l-- > to;) {
                        Node n = bindBand(groups[l]->footer, r);
                        out(Section::GroupFooter, static_cast<int>(l), std::move(n));
                    }
                }
                p->next();
                ++row;
            }
        }
        if (Band* s = r.findBand(BandKind::Summary)) {
            if (s->visible && s->newPage)
                newPage(Section::Summary);
            Node n = bindBand(*s, r);
            if (n.kind != Node::None)
                out(Section::Summary, 0, std::move(n));
        }
    }

    // ---------------------------------------------------------------- paginate and emit

    Page& page() { return doc->pages.back(); }
    double marginLeft() const { return report.page.marginLeft; }
    double rightEdge() const { return report.page.pageWidth() - report.page.marginRight; }

    double ctxBase(size_t i) const { return i == 0 ? marginLeft() : colX(i - 1) + ctxs[i].offset; }
    double colX(size_t i) const
    {
        const Ctx& c = ctxs[i];
        double x = ctxBase(i);
        if (c.flow && c.phase == Phase::Body)
            x += c.flow->columnLefts[static_cast<size_t>(c.col)];
        return x;
    }
    double limit() const
    {
        double l = bodyBottom;
        for (const Ctx& c : ctxs)
            if (c.flow && c.phase == Phase::Body && c.flow->columnFooter)
                l -= c.flow->columnFooter->height;
        return l;
    }
    bool atTop() const { return startingPage || y <= topY + kEps; }
    void setY(double v)
    {
        y = v;
        for (Ctx& c : ctxs)
            c.maxY = std::max(c.maxY, y);
    }

    void emitPrims(const std::vector<Primitive>& prims, double x, double top, double clipBottom)
    {
        if (dry)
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
                    QRectF r =
                        p.rect.intersected(QRectF(QPointF(marginLeft(), clipTop), QPointF(clipRight, clipBottom)));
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

    void emitSlab(const Slab& s, double x, double top) { emitSlab(s, x, top, limit()); }
    void emitSlab(const Slab& s, double x, double top, double bottomLimit)
    {
        emitPrims(s.prims, x, top, bottomLimit);
        if (dry || s.height <= 0 || s.prims.empty())
            return;
        double l = s.prims.front().rect.left(), r = s.prims.front().rect.right();
        for (const Primitive& p : s.prims) {
            l = std::min(l, std::min(p.rect.left(), p.rect.right()));
            r = std::max(r, std::max(p.rect.left(), p.rect.right()));
        }
        page().bands.push_back({s.band, QRectF(x + l, top, r - l, std::min(s.height, bottomLimit - top))});
    }

    // Moves to the next column of the innermost flow that has one left, or to a new page.
    void advance()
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

    void emitColumnFooter(size_t i)
    {
        const Ctx& c = ctxs[i];
        if (c.flow && c.phase == Phase::Body && c.flow->columnFooter)
            emitPrims(c.flow->columnFooter->prims, colX(i), y, bodyBottom);
    }

    // A context starts again at the current position (new page or new column of an outer flow).
    void resetCtx(size_t i)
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

    void newPage()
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
    void requestNewPage()
    {
        if (!atTop())
            newPage();
    }

    void startPage()
    {
        if (!keepPages && !doc->pages.empty()) {
            deliver(std::move(doc->pages.back()));
            doc->pages.clear();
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
        bodyBottom =
            report.page.pageHeight() - report.page.marginBottom - (footer && footer->visible ? footer->height : 0);
        lastHeaderH = 0;
        if (Band* h = report.findBand(BandKind::PageHeader)) {
            Node n = bindBand(*h, report);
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

    void finishPage()
    {
        if (doc->pages.empty())
            return;
        Band* footer = report.findBand(BandKind::PageFooter);
        if (!footer)
            return;
        const double footerTop = bodyBottom;
        Node n = bindBand(*footer, report);
        if (n.kind == Node::SlabNode)
            emitSlab(n.slab, marginLeft(), footerTop, report.page.pageHeight() - report.page.marginBottom);
    }

    // A finished page of a streaming pass: page numbers written, then to the sink (if any).
    void deliver(Page&& pg)
    {
        if (!sink)
            return;
        for (Primitive& p : pg.primitives)
            if (p.variable >= 0)
                p.text = pageVariableText(static_cast<SystemVariableKind>(p.variable), pg.number, finalPageCount);
        sink->page(pg);
    }

    // The stretching elements of bands that hold sub-reports, for the part on this page.
    void closeSegments()
    {
        // the band reaches down to the lowest content placed on this page
        const double bottom = std::max(y, ctxs.front().maxY);
        for (OpenBand& ob : openBands)
            emitStretchers(ob, bottom, false);
    }

    void emitStretchers(const OpenBand& ob, double bottom, bool last)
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

    void placeSlab(const Slab& s, double off)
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
    void endRow()
    {
        Ctx& c = ctxs.back();
        if (c.flow && c.phase == Phase::Body && c.flow->traversal == ColumnTraversal::LeftToRight && c.col != 0) {
            setY(c.rowY + c.rowH);
            c.col = 0;
        }
    }

    void placeNode(const Node& n, double off)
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

    struct Saved {
        double y, topY;
        std::vector<Ctx> ctxs;
        std::vector<OpenBand> openBands;
    };
    Saved save() const { return {y, topY, ctxs, openBands}; }
    void restore(Saved&& s)
    {
        y = s.y;
        topY = s.topY;
        ctxs = std::move(s.ctxs);
        openBands = std::move(s.openBands);
    }

    // Whether place() would put its content without a page break, from here or from the top of
    // a fresh page. Pure: runs the placement on the measured heights without output.
    template <class Place> bool fits(Place&& place, bool freshPage)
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
    template <class Place> void keepTogether(Place&& place)
    {
        if (!dry && !atTop() && !fits(place, false) && fits(place, true))
            newPage();
    }

    void placeFlow(const Flow& f, double off)
    {
        if (f.keepTogether)
            keepTogether([&] { placeFlowBody(f, off); });
        placeFlowBody(f, off);
    }

    void placeFlowBody(const Flow& f, double off)
    {
        Ctx c;
        c.flow = &f;
        c.offset = off;
        c.colTop = c.maxY = c.rowY = y;
        ctxs.push_back(c);
        const size_t i = ctxs.size() - 1;
        const double hh = f.columnHeader ? f.columnHeader->height : 0;
        const double foot = f.columnFooter ? f.columnFooter->height : 0;
        double firstH = 0;
        if (!f.body.empty() && f.body.front().kind == Node::SlabNode)
            firstH = std::max(f.body.front().slab.height, f.body.front().slab.extent);
        // the title does not stay alone at the foot of a page either: it goes with the first row
        if (!f.lead.empty() && !f.body.empty() && !atTop()) {
            double leadH = 0;
            bool slabs = true;
            for (const Node& n : f.lead) {
                slabs = slabs && n.kind == Node::SlabNode;
                leadH += n.kind == Node::SlabNode ? n.slab.height : 0;
            }
            if (slabs && y + leadH + hh + firstH > bodyBottom - foot + kEps)
                advance();
        }
        for (const Node& n : f.lead)
            placeNode(n, 0);
        if (!f.body.empty()) {
            // the column heading does not stay alone at the foot of a page
            if (y + hh + firstH > bodyBottom - foot + kEps && !atTop())
                advance();
            ctxs[i].phase = Phase::Body;
            resetCtx(i);
            for (const Node& n : f.body)
                placeNode(n, 0);
            endRow();
            const double footEnd = y + (f.columnFooter ? f.columnFooter->height : 0);
            emitColumnFooter(i);
            setY(std::max(footEnd, ctxs[i].maxY));
            ctxs[i].phase = Phase::Tail;
        } else {
            ctxs[i].phase = Phase::Tail;
        }
        for (const Node& n : f.tail)
            placeNode(n, 0);
        ctxs.pop_back();
    }

    // ---------------------------------------------------------------- the run

    void runPass()
    {
        doc = std::make_shared<Document>();
        doc->name = report.page.printJobName;
        doc->setup = report.page;
        pagesInPass = 0;
        ctxs.assign(1, Ctx{});
        openBands.clear();
        const size_t ng = report.groups().size();
        repeatActive.assign(ng, false);
        repeatHeight.assign(ng, 0.0);
        dry = false;
        // The main report's own columns and column heading: the page body is a flow too.
        mainFlow = Flow{};
        mainFlow.columnLefts = report.columnLefts.empty() ? std::vector<double>{0.0} : report.columnLefts;
        mainFlow.traversal = report.columnTraversal;
        startPage();
        if (Band* ch = report.findBand(BandKind::ColumnHeader)) {
            Node h = bindBand(*ch, report);
            if (h.kind == Node::SlabNode)
                mainFlow.columnHeader = std::move(h.slab);
        }
        if (Band* cf = report.findBand(BandKind::ColumnFooter)) {
            Node f = bindBand(*cf, report);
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
        int keepLevel = -1;
        auto placeMain = [&](Section sec, int level, const Node& node) {
            if (sec == Section::Break) {
                placeNode(node, 0);
                return;
            }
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
            if (sec == Section::Detail && report.maxRecordsPerPage > 0 && ctxs[0].details >= report.maxRecordsPerPage)
                newPage();
            const double before = y;
            const int pageBefore = page().number;
            placeNode(node, 0);
            if (sec == Section::Detail)
                ++ctxs[0].details;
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
        walk(
            report,
            [&](Section sec, int level, Node&& node) {
                if (keepLevel < 0 && sec == Section::GroupHeader && groups[static_cast<size_t>(level)]->keepTogether)
                    keepLevel = level;
                if (keepLevel < 0) {
                    placeMain(sec, level, node);
                    return;
                }
                held.push_back({sec, level, std::move(node)});
                if (sec == Section::GroupFooter && level == keepLevel) {
                    keepTogether(placeHeld);
                    placeHeld();
                    held.clear();
                    keepLevel = -1;
                }
            },
            [&](Section) {
                if (keepLevel < 0) {
                    requestNewPage();
                } else {
                    Node br;
                    br.kind = Node::BreakNode;
                    held.push_back({Section::Break, 0, std::move(br)});
                }
            });
        finishPage();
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
};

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
    setRunState(d.report, d.report.m_pageNo, pageCount, d.secondPass, d.printDateTime);
    if (d.report.afterPrint)
        d.report.afterPrint();
    if (d.options.status)
        d.options.status(QStringLiteral("%1 páginas").arg(pageCount));
}

void Production::endFirstPass(int pageCount)
{
    Impl& d = *m;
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
    if (d.report.passes >= 2) {
        d.runPass();
        endFirstPass(d.doc->pageCount());
    }
    d.runPass();
    d.doc->title = d.report.page.documentTitle; // the events may have set it during the run
    finish(d.doc->pageCount());
    return d.doc;
}

namespace {

bool printsPageCount(const std::vector<std::unique_ptr<Element>>& elements);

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
    d.keepPages = false;
    begin();
    const bool twoPasses = d.report.passes >= 2;
    int count = 0;
    if (twoPasses || printsPageCount(d.report)) {
        // The counting pass keeps no page. A report that asked for one pass sees its events run
        // here too, but learns the count no earlier than in a buffered one-pass run.
        d.sink = nullptr;
        d.runPass();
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
    finish(d.pagesInPass);
    sink.end();
    return d.pagesInPass;
}

} // namespace report
