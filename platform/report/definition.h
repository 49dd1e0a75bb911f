#pragma once
// The definition of a banded report: page set-up, bands, groups, sub-reports, regions and the
// printable elements. Positions and sizes are millimetres; x is measured from the left edge of
// the band's printable width, y from the top of the band (or region). Everything here may be
// changed at run time by the events (captions, visibility, colours, heights); production reads
// the definition anew at every printing of a band.

#include "pipeline.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace report {

class Band;
class Element;
class Report;

enum class HAlign { Left, Center, Right };

struct Font {
    QString family = QStringLiteral("Arial");
    double size = 8; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;

    QString key() const; // one text that identifies the font, for dumps and tests
    bool operator==(const Font&) const = default;
};
// Fonts are compared and hashed by value (caches keyed by font build no text).
size_t qHash(const Font& font, size_t seed = 0) noexcept;

enum class ElementKind { Label, DBText, SystemVariable, Shape, Line, Image, Region, SubReport };

class Element {
public:
    Element(ElementKind kind, const QString& name) : m_kind(kind), name(name) { }
    virtual ~Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    ElementKind kind() const { return m_kind; }

private:
    ElementKind m_kind;

public:
    QString name;
    double left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    int tag = 0; // free for the report's own logic
    // Grows with its band when the band stretches (a frame drawn round a whole section).
    bool stretchWithParent = false;
    // Fires each time the element is about to be printed, after its band's before-print.
    std::function<void(Element&)> onPrint;
};

class TextElement : public Element {
public:
    using Element::Element;
    Font font;
    QColor color = Qt::black;
    HAlign alignment = HAlign::Left;
    bool wordWrap = false; // break into lines at the width; the element (and band) grows
    // Shrink to fit: a one-line text wider than the box is drawn smaller, down to this size in
    // points, keeping its alignment and centred on the designed line; 0: never shrinks. A text
    // that fits keeps the designed size.
    double minFontSize = 0;
    // A one-line text still wider than its box ends in "…" where it is cut; false: clipped.
    bool ellipsis = true;
    bool transparent = true; // otherwise the box is filled with background
    QColor background = Qt::white;
    // Last word on the printed text: gets the text production computed and may change it.
    std::function<void(QString&)> onGetText;
};

class Label : public TextElement {
public:
    explicit Label(const QString& name = {}) : TextElement(ElementKind::Label, name) { }
    QString caption;
};

class DBText : public TextElement {
public:
    explicit DBText(const QString& name = {}) : TextElement(ElementKind::DBText, name) { }
    Pipeline* pipeline = nullptr; // null: the pipeline of the report that owns the band
    QString fieldName;
    // Dates: "dd/mm/yyyy hh:nn:ss" style; numbers: "#,0.00;-#,0.00" style. Empty: plain text.
    QString displayFormat;
    bool blankWhenZero = false;
};

enum class SystemVariableKind {
    PrintDate,     // the date of the run (displayFormat, default the short date format)
    PrintDateTime, // date and time of the run
    PageNumber,    // n
    PageCount,     // m
    PageNOfM,      // "Page n of m"
};

class SystemVariable : public TextElement {
public:
    explicit SystemVariable(const QString& name = {}) : TextElement(ElementKind::SystemVariable, name) { }
    SystemVariableKind variable = SystemVariableKind::PrintDate;
    QString displayFormat;
};

class Shape : public Element {
public:
    explicit Shape(const QString& name = {}) : Element(ElementKind::Shape, name) { }
    bool filled = true; // false: an open frame
    QColor brushColor = Qt::white;
    bool outlined = true;
    QColor penColor = Qt::black;
    double penWidth = 0.2; // mm
};

// A rule along one side of its box.
enum class LinePosition { Top, Bottom, Left, Right };

class Line : public Element {
public:
    explicit Line(const QString& name = {}) : Element(ElementKind::Line, name) { }
    LinePosition position = LinePosition::Top;
    double weight = 0.75; // points
    QColor color = Qt::black;
};

class Image : public Element {
public:
    explicit Image(const QString& name = {}) : Element(ElementKind::Image, name) { }
    QImage picture;         // one object: every page draws this same image
    bool keepAspect = true; // scaled to fit the box keeping its aspect ratio, centred
};

// A group of elements moved, shown and stretched together. Child positions are relative to
// the region's top-left corner. A region is never split across pages.
class Region : public Element {
public:
    explicit Region(const QString& name = {}) : Element(ElementKind::Region, name) { }
    std::vector<std::unique_ptr<Element>> elements;
    bool stretch = true; // grows to fit wrapped text of its elements

    template <class T> T& add(const QString& elementName, double x, double y, double w, double h)
    {
        auto e = std::make_unique<T>(elementName);
        e->left = x;
        e->top = y;
        e->width = w;
        e->height = h;
        T& ref = *e;
        elements.push_back(std::move(e));
        return ref;
    }
};

class SubReport : public Element {
public:
    explicit SubReport(const QString& name = {});
    ~SubReport() override;
    Report& report() { return *m_report; }
    // Moved whole to the next page when it does not fit the space left but fits a fresh page.
    bool keepTogether = false;
    // The title band prints again above the rows on each further page (or column of an outer
    // flow) the rows continue on, so a table that breaks keeps its heading.
    bool reprintTitle = false;

private:
    std::unique_ptr<Report> m_report;
};

enum class BandKind {
    Title,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    Detail,
    GroupFooter,
    ColumnFooter,
    Summary,
    PageFooter
};

class Band {
public:
    Band(BandKind kind, const QString& name = {}) : m_kind(kind), name(name) { }
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;
    BandKind kind() const { return m_kind; }

private:
    BandKind m_kind;

public:
    QString name;
    double height = 0;
    bool visible = true;
    bool stretch = true;  // grows to fit wrapped text, regions and sub-reports
    bool newPage = false; // summary: starts on a new page (none is added at the top of one)
    std::vector<std::unique_ptr<Element>> elements;
    std::function<void(Band&)> beforePrint;
    std::function<void(Band&)> afterPrint;

    template <class T> T& add(const QString& elementName, double x, double y, double w, double h)
    {
        auto e = std::make_unique<T>(elementName);
        e->left = x;
        e->top = y;
        e->width = w;
        e->height = h;
        T& ref = *e;
        elements.push_back(std::move(e));
        return ref;
    }
    Element* find(const QString& elementName) const; // searches regions too
};

class Group {
public:
    Group(const QString& name, const QString& field)
        : name(name),
          fieldName(field),
          header(BandKind::GroupHeader, name + QStringLiteral("Header")),
          footer(BandKind::GroupFooter, name + QStringLiteral("Footer"))
    {
    }
    QString name;
    QString fieldName; // the group breaks when this field's value changes
    Band header;
    Band footer;
    bool newPage = false;      // every group starts on a new page
    bool reprintHeader = true; // header again at the top of every further page of the group
    bool keepTogether = false; // the whole group on one page when it fits one
};

enum class Orientation { Portrait, Landscape };

struct PageSetup {
    double paperWidth = 210, paperHeight = 297; // mm, portrait dimensions
    Orientation orientation = Orientation::Portrait;
    double marginLeft = 6.35, marginTop = 6.35, marginRight = 6.35, marginBottom = 6.35;
    QString printJobName = QStringLiteral("Report");
    QString documentTitle; // the title in a PDF's metadata; empty: the print job name
    QString fileName;      // the name a PDF of it is proposed under, without folder or extension;
                           // empty: the print job name

    double pageWidth() const { return orientation == Orientation::Portrait ? paperWidth : paperHeight; }
    double pageHeight() const { return orientation == Orientation::Portrait ? paperHeight : paperWidth; }
    double printableWidth() const { return pageWidth() - marginLeft - marginRight; }
};

enum class ColumnTraversal { TopToBottom, LeftToRight };

// A report, and also the content of a sub-report (whose page set-up and page bands are not used).
class Report {
public:
    explicit Report(const QString& name = {});
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    QString name;
    PageSetup page;
    Pipeline* pipeline = nullptr; // null: the detail prints once

    Band& band(BandKind kind); // created on first use (not group bands)
    Band* findBand(BandKind kind) const;
    Band& title() { return band(BandKind::Title); }
    Band& pageHeader() { return band(BandKind::PageHeader); }
    Band& pageFooter() { return band(BandKind::PageFooter); }
    Band& columnHeader() { return band(BandKind::ColumnHeader); }
    Band& columnFooter() { return band(BandKind::ColumnFooter); }
    Band& detail() { return band(BandKind::Detail); }
    Band& summary() { return band(BandKind::Summary); }

    Group& addGroup(const QString& groupName, const QString& field);
    const std::vector<std::unique_ptr<Group>>& groups() const { return m_groups; }

    // Detail columns. Left edges relative to the report's left edge; empty: one column.
    std::vector<double> columnLefts;
    ColumnTraversal columnTraversal = ColumnTraversal::TopToBottom;
    int maxRecordsPerPage = 0; // detail records placed on one page; 0 = no limit

    int passes = 1; // 1, or 2: the first pass only paginates and the second knows the page count

    // Main report: once at the start of every run. Sub-report: each time it prints.
    std::function<void()> beforePrint;
    std::function<void()> endFirstPass; // two-pass runs, when the paginating pass ends
    std::function<void()> afterPrint;   // at the end of every run (sub-report: of each printing)

    // State of the run, for the events.
    int absolutePageNo() const { return m_pageNo; }
    int pageCount() const { return m_pageCount; } // known in the second pass; 0 before
    bool secondPass() const { return m_secondPass; }
    double printDateTime() const { return m_printDateTime; } // day count of the run

    Element* find(const QString& elementName) const; // every band, group band and sub-report

private:
    friend class Production;
    std::vector<std::unique_ptr<Band>> m_bands;
    std::vector<std::unique_ptr<Group>> m_groups;
    int m_pageNo = 0;
    int m_pageCount = 0;
    bool m_secondPass = false;
    double m_printDateTime = 0;
};

} // namespace report
