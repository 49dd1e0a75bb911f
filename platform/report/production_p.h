#pragma once
// Production's private header: the structures its stages share, and the production state with
// the stages as its members. Not part of the engine's interface; included only by the files of
// production: production_bind.cpp (bind and measure: events, values, text broken into lines),
// production_paginate.cpp (paginate and emit: placement from the measured heights, primitives
// in page coordinates) and production.cpp (the run: passes, page numbers, the public API).

#include "production.h"

#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace report {

inline constexpr double kEps = 0.001;
inline constexpr double kPointMm = 25.4 / 72.0;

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

enum class Section { Title, GroupHeader, Detail, GroupFooter, Summary, Break };

// One bound section of a report, in the order the walk meets it. A page break the report asks
// for is a BreakNode, with the section it comes before.
struct FlowItem {
    Section sec = Section::Detail;
    int level = 0; // group level of a group header or footer
    Node node;
};

// A report's sections as its walk binds them: a coroutine that binds the next section only when
// it is asked for, so a long sub-report is never held whole. The walk moves the report's data
// set, so a section's own sub-reports are read (placed, or bound whole) before the next one is
// asked for.
class Sections {
public:
    struct promise_type {
        FlowItem* current = nullptr;
        std::exception_ptr error;
        Sections get_return_object() { return Sections(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(FlowItem& item) noexcept
        {
            current = &item;
            return {};
        }
        void return_void() noexcept { }
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sections() = default;
    Sections(Sections&& o) noexcept : h(std::exchange(o.h, nullptr)) { }
    Sections& operator=(Sections&& o) noexcept
    {
        if (this != &o) {
            reset();
            h = std::exchange(o.h, nullptr);
        }
        return *this;
    }
    ~Sections() { reset(); }

    // The next section (the caller may move from it), or null at the end; rethrows what the
    // walk threw.
    FlowItem* next()
    {
        if (!h || h.done())
            return nullptr;
        h.resume();
        if (h.promise().error)
            std::rethrow_exception(std::exchange(h.promise().error, nullptr));
        return h.done() ? nullptr : h.promise().current;
    }

private:
    explicit Sections(Handle handle) : h(handle) { }
    void reset()
    {
        if (h)
            h.destroy();
        h = nullptr;
    }
    Handle h;
};

// A bound sub-report: title, body in columns, summary. Its layout (columns, headings) is known
// once it has started, its sections as they are read.
struct Flow {
    std::vector<double> columnLefts{0.0}; // at least one
    ColumnTraversal traversal = ColumnTraversal::TopToBottom;
    std::optional<Slab> columnHeader, columnFooter;
    std::optional<Slab> titleAgain; // the title, repeated where the rows continue
    bool keepTogether = false;
    int maxRecordsPerPage = 0;

    Sections source;            // what is still to be bound
    std::deque<FlowItem> ahead; // read from the source and not yet placed for good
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
    // A streaming pass without a sink only counts pages: it places every band but emits nothing.
    bool counting() const { return !keepPages && !sink; }
    int finalPageCount = 0;  // written into page-number texts of streamed pages
    bool outputPass = false; // buffered: the pass whose pages the run returns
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

    // ---------------------------------------------------- bind and measure (production_bind.cpp)

    struct Bound {
        std::vector<Primitive> prims; // relative to the band (or region)
        double top = 0, designBottom = 0, neededBottom = 0;
        bool stretcher = false;
        double bottomInset = 0;
    };

    QString textOf(TextElement& e, Report& owner);
    void bindText(TextElement& e, Report& owner, Bound& b);
    Bound bindElement(Element& e, Report& owner);
    static double reach(const Bound& b, double containerHeight);
    static void stretchPrim(Primitive& p, double growth);
    Node bindBand(Band& band, Report& owner);
    // A band that is not placed as a whole (headings, page header and footer): its sub-reports
    // are run to their end at once, as they are not placed.
    Node bindWhole(Band& band, Report& owner)
    {
        Node n = bindBand(band, owner);
        readWhole(n);
        return n;
    }
    std::unique_ptr<Flow> bindSubReport(SubReport& s);
    Sections produceSubReport(SubReport& s, Flow& flow);
    Sections walk(Report& r);

    // ------------------------------------------------ paginate and emit (production_paginate.cpp)

    Page& page() { return doc->pages.back(); }
    double marginLeft() const { return report.page.marginLeft; }
    double rightEdge() const { return report.page.pageWidth() - report.page.marginRight; }

    double ctxBase(size_t i) const { return i == 0 ? marginLeft() : colX(i - 1) + ctxs[i].offset; }
    double colX(size_t i) const;
    double limit() const;
    bool atTop() const { return startingPage || y <= topY + kEps; }
    void setY(double v);
    void emitPrims(const std::vector<Primitive>& prims, double x, double top, double clipBottom);

    void emitSlab(const Slab& s, double x, double top) { emitSlab(s, x, top, limit()); }
    void emitSlab(const Slab& s, double x, double top, double bottomLimit);
    void advance();
    void emitColumnFooter(size_t i);
    void resetCtx(size_t i);
    void newPage();
    void requestNewPage();
    void startPage();
    void finishPage();
    void deliver(Page&& pg);
    void pageFinished(); // buffered output pass: the last page is finished
    void closeSegments();
    void emitStretchers(const OpenBand& ob, double bottom, bool last);
    void placeSlab(const Slab& s, double off);
    void endRow();
    void placeNode(const Node& n, double off);

    struct Saved {
        double y, topY;
        std::vector<Ctx> ctxs;
        std::vector<OpenBand> openBands;
    };
    Saved save() const { return {y, topY, ctxs, openBands}; }
    void restore(Saved&& s);
    bool fits(const std::function<void()>& place, bool freshPage);
    void keepTogether(const std::function<void()>& place);
    FlowItem* peekItem(Flow& f, size_t k);
    void readWhole(const Node& n);
    void placeFlow(Flow& f, double off);
    void placeFlowBody(Flow& f, double off);

    // --------------------------------------------------------------------- the run (production.cpp)

    void runPass();
};

} // namespace report
