#pragma once
// A field of a data set: name, type and size, and the value of the data set's current row.

#include "field_type.h"
#include "variant.h"

#include <QString>

namespace db {

class DataSet;

enum ProviderFlag : unsigned {
    pfInUpdate = 1,
    pfInWhere = 2,
    pfInKey = 4,
    pfHidden = 8,
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0;
    int precision = 0;
    int scale = 0;
};

class Field {
public:
    Field(DataSet* owner, int index, FieldDef def);

    const QString& name() const { return m_def.name; }
    FieldType type() const { return m_def.type; }
    int size() const { return m_def.size; }
    int precision() const { return m_def.precision; }
    int scale() const { return m_def.scale; }
    const FieldDef& def() const { return m_def; }
    int index() const { return m_index; }
    DataSet* dataSet() const { return m_owner; }

    unsigned providerFlags = pfInUpdate | pfInWhere;
    bool readOnly = false;
    bool visible = true;
    QString displayLabel;

    // The value in the current row (null when the data set has no current row).
    Variant value() const;
    bool isNull() const;
    QString asString() const; // Variant::toText with the process-wide settings
    double asFloat() const;
    int asInteger() const;
    long long asLargeInt() const;
    double asDateTime() const; // day count
    bool asBoolean() const;
    QByteArray asBytes() const;

    // Writes the current row's value; the data set must be in edit or insert state. The value is
    // converted to the field's type.
    void setValue(const Variant& v);
    void setAsString(const QString& s) { setValue(Variant::fromString(s)); }
    void setAsInteger(int v) { setValue(Variant::fromInt32(v)); }
    void setAsFloat(double v) { setValue(Variant::fromDouble(v)); }
    void clear() { setValue(Variant::null()); }

private:
    DataSet* m_owner;
    int m_index;
    FieldDef m_def;
};

} // namespace db
