#pragma once
// Small helpers of the report tests: in-memory tables, and questions about the page model.

#include "platform/db/client_data_set.h"
#include "platform/report/page_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace report_test {

struct Column {
    QString name;
    db::FieldType type;
};

// An open in-memory client data set holding the rows given.
inline std::unique_ptr<db::ClientDataSet> table(const std::vector<Column>& columns,
                                                const std::vector<std::vector<db::Variant>>& rows)
{
    auto ds = std::make_unique<db::ClientDataSet>();
    for (const Column& c : columns)
        ds->addFieldDef(c.name, c.type, c.type == db::FieldType::WideString ? 200 : 0);
    ds->createDataSet();
    for (const auto& row : rows) {
        ds->append();
        for (size_t i = 0; i < columns.size() && i < row.size(); ++i)
            ds->fieldByName(columns[i].name).setValue(row[i]);
        ds->post();
    }
    ds->first();
    return ds;
}

// Rows 1..n of one integer column N (and a text column T = "row n").
inline std::unique_ptr<db::ClientDataSet> numbers(int n)
{
    std::vector<std::vector<db::Variant>> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back({db::Variant::fromInt32(i), db::Variant::fromString(QStringLiteral("row %1").arg(i))});
    return table({{"N", db::FieldType::Int32}, {"T", db::FieldType::WideString}}, rows);
}

inline std::vector<const report::Primitive*> texts(const report::Page& page, const QString& text)
{
    std::vector<const report::Primitive*> out;
    for (const auto& p : page.primitives)
        if (p.kind == report::PrimitiveKind::Text && p.text == text)
            out.push_back(&p);
    return out;
}

inline int countText(const report::Document& doc, const QString& text)
{
    int n = 0;
    for (const auto& pg : doc.pages)
        n += static_cast<int>(texts(pg, text).size());
    return n;
}

// The page (1-based) on which a text first appears; 0 when nowhere.
inline int pageOf(const report::Document& doc, const QString& text)
{
    for (const auto& pg : doc.pages)
        if (!texts(pg, text).empty())
            return pg.number;
    return 0;
}

inline const report::Primitive* find(const report::Document& doc, const QString& text)
{
    for (const auto& pg : doc.pages)
        if (auto t = texts(pg, text); !t.empty())
            return t.front();
    return nullptr;
}

// Invariants of every produced document: pages numbered 1..n, nothing outside the printable
// area, no two bands overlapping, no page without primitives.
inline void expectSound(const report::Document& doc)
{
    const QStringList problems = report::checkDocument(doc);
    EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.mid(0, 10).join('\n'));
    for (const auto& pg : doc.pages)
        EXPECT_FALSE(pg.primitives.empty()) << "page " << pg.number << " is empty";
}

} // namespace report_test
