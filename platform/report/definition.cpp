// The report definition's containers: font keys, sub-reports, bands, groups and finding an
// element by name.
#include "definition.h"

#include <QHashFunctions>

namespace report {

// Builds the family and size, then style letters in the fixed order b, i, u, after a space only
// when any style is set: Arial 8 bold and underlined gives "Arial 8 bu", plain gives "Arial 8".
QString Font::key() const
{
    QString k = family + QLatin1Char(' ') + QString::number(size);
    if (bold || italic || underline) {
        k += QLatin1Char(' ');
        if (bold)
            k += QLatin1Char('b');
        if (italic)
            k += QLatin1Char('i');
        if (underline)
            k += QLatin1Char('u');
    }
    return k;
}

size_t qHash(const Font& font, size_t seed) noexcept
{
    // 0.0 and -0.0 are equal sizes: hash them alike
    const double size = font.size == 0 ? 0.0 : font.size;
    // Each style gets its own bit (1, 2, 4), so fonts that differ only in style hash apart.
    const int flags = (font.bold ? 1 : 0) | (font.italic ? 2 : 0) | (font.underline ? 4 : 0);
    return qHashMulti(seed, font.family, size, flags);
}

SubReport::SubReport(const QString& name)
    : Element(ElementKind::SubReport, name), m_report(std::make_unique<Report>(name))
{
}
SubReport::~SubReport() = default;

// Depth-first, and the first name match wins: an element's own name is checked before its
// children, and a sub-report is searched through its whole report.
static Element* findIn(const std::vector<std::unique_ptr<Element>>& elements, const QString& name)
{
    for (const auto& e : elements) {
        if (e->name == name)
            return e.get();
        if (e->kind() == ElementKind::Region) {
            if (Element* f = findIn(static_cast<Region&>(*e).elements, name))
                return f;
        } else if (e->kind() == ElementKind::SubReport) {
            if (Element* f = static_cast<SubReport&>(*e).report().find(name))
                return f;
        }
    }
    return nullptr;
}

Element* Band::find(const QString& elementName) const { return findIn(elements, elementName); }

Report::Report(const QString& n) : name(n) { }
Report::~Report() = default;

Band& Report::band(BandKind kind)
{
    if (Band* b = findBand(kind))
        return *b;
    // Indexed by the BandKind value, so this list must keep the enum's order.
    static const char* const names[] = {"Title",       "PageHeader",   "ColumnHeader", "GroupHeader", "Detail",
                                        "GroupFooter", "ColumnFooter", "Summary",      "PageFooter"};
    // A named report prefixes its band names, e.g. report "Items" gives "Items.Detail"; an unnamed
    // one gives "Detail".
    const QString prefix = name.isEmpty() ? QString() : name + QLatin1Char('.');
    m_bands.push_back(std::make_unique<Band>(kind, prefix + QLatin1String(names[static_cast<int>(kind)])));
    return *m_bands.back();
}

Band* Report::findBand(BandKind kind) const
{
    for (const auto& b : m_bands)
        if (b->kind() == kind)
            return b.get();
    return nullptr;
}

// Groups keep the order they were added in; duplicate names are not checked.
Group& Report::addGroup(const QString& groupName, const QString& field)
{
    m_groups.push_back(std::make_unique<Group>(groupName, field));
    return *m_groups.back();
}

// Searches the report's bands in creation order, then each group's header and footer; null when
// nothing matches.
Element* Report::find(const QString& elementName) const
{
    for (const auto& b : m_bands)
        if (Element* e = b->find(elementName))
            return e;
    for (const auto& g : m_groups) {
        if (Element* e = g->header.find(elementName))
            return e;
        if (Element* e = g->footer.find(elementName))
            return e;
    }
    return nullptr;
}

} // namespace report
