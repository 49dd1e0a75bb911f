// The part every data set shares: opening and closing, fields by name and position, and the
// listeners that follow the data set (notified over a copy, so a listener may remove itself).
#include "data_set.h"

#include "db_error.h"

#include <QHash>

namespace db {

DataSet::DataSet(const QString& name) : m_name(name) { }

DataSet::~DataSet()
{
    // Followers must not keep a pointer to a data set that is gone.
    auto listeners = m_listeners;
    for (auto& [token, l] : listeners)
        l(*this, DataSetEvent::Destroyed);
}

void DataSet::open()
{
    if (active())
        return;
    doOpen();
    notify(DataSetEvent::Opened);
}

void DataSet::close()
{
    if (!active())
        return;
    doClose();
    m_state = DataSetState::Inactive;
    m_eof = m_bof = true;
    notify(DataSetEvent::Closed);
}

Field* DataSet::findField(const QString& name) const
{
    // Names are nearly always written as the statement spells them: an exact match is looked
    // for first, as it is cheap; then any case, as the original runtime allows. With two names
    // that differ in case only, the first of either case is the one, as it always was.
    if (!m_sameNameInOtherCase) {
        for (const auto& f : m_fields) {
            if (f->name() == name)
                return f.get();
        }
    }
    for (const auto& f : m_fields) {
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    }
    return nullptr;
}

Field& DataSet::fieldByName(const QString& name) const
{
    if (Field* f = findField(name))
        return *f;
    const QString owner = m_name.isEmpty() ? QString() : m_name + QStringLiteral(": ");
    throw DatabaseError(QStringLiteral("%1Field '%2' not found").arg(owner, name), DatabaseError::Kind::Usage);
}

int DataSet::fieldIndex(const QString& name) const
{
    const Field* f = findField(name);
    return f ? f->index() : -1;
}

std::vector<FieldDef> DataSet::fieldDefsOfFields() const
{
    std::vector<FieldDef> defs;
    defs.reserve(m_fields.size());
    for (const auto& f : m_fields)
        defs.push_back(f->def());
    return defs;
}

void DataSet::setCurrentValue(int, const Variant&)
{
    throw DatabaseError(QStringLiteral("%1: data set is read-only").arg(m_name), DatabaseError::Kind::Usage);
}

int DataSet::addListener(Listener l)
{
    const int token = m_nextToken++;
    m_listeners.emplace_back(token, std::move(l));
    return token;
}

void DataSet::removeListener(int token)
{
    std::erase_if(m_listeners, [token](const auto& p) { return p.first == token; });
}

void DataSet::setFields(const std::vector<FieldDef>& defs)
{
    m_fields.clear();
    m_fields.reserve(defs.size());
    QHash<QString, QString> byUpperCase;
    m_sameNameInOtherCase = false;
    for (size_t i = 0; i < defs.size(); ++i) {
        m_fields.push_back(std::make_unique<Field>(this, int(i), defs[i]));
        const QString upper = defs[i].name.toUpper();
        if (auto seen = byUpperCase.constFind(upper); seen == byUpperCase.constEnd())
            byUpperCase.insert(upper, defs[i].name);
        else if (*seen != defs[i].name)
            m_sameNameInOtherCase = true;
    }
}

void DataSet::enableControls()
{
    if (m_controlsDisabled == 0 || --m_controlsDisabled > 0 || !m_heldChange)
        return;
    m_heldChange = false;
    notify(DataSetEvent::Changed);
}

void DataSet::notify(DataSetEvent e)
{
    if (m_controlsDisabled > 0 && (e == DataSetEvent::Scrolled || e == DataSetEvent::Changed)) {
        m_heldChange = true;
        return;
    }
    // A listener may remove itself (or others) while it runs: iterate over a copy of tokens.
    std::vector<int> tokens;
    tokens.reserve(m_listeners.size());
    for (const auto& p : m_listeners)
        tokens.push_back(p.first);
    for (int t : tokens) {
        auto it = std::find_if(m_listeners.begin(), m_listeners.end(), [t](const auto& p) { return p.first == t; });
        if (it != m_listeners.end()) {
            Listener l = it->second;
            l(*this, e);
        }
    }
}

} // namespace db
