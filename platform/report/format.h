#pragma once
// Display formats of data texts: numbers in the "#,0.00;-#,0.00" style (sections for positive,
// negative and zero values; 0 a digit always shown, # a digit shown when significant, a comma
// between digit placeholders asks for thousands separators, the point places the decimal
// separator; text in quotes is literal) and dates in the "dd/mm/yyyy hh:nn:ss" style.

#include "platform/db/format_settings.h"
#include "platform/db/variant.h"

#include <QString>

namespace report {

QString formatFloat(const QString& format, double value, const db::FormatSettings& fs);

// The text a data text prints for a value: null prints empty; dates (or date fields) take a
// date format, numbers a number format; blankWhenZero blanks a numeric zero.
QString formatValue(const db::Variant& value, const QString& displayFormat, bool blankWhenZero, bool isDateField,
                    const db::FormatSettings& fs);

} // namespace report
