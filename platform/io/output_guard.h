#pragma once
// The files this process reads and must never write over: the open plant database above all.
// Whoever opens such a file registers it for as long as it is open; every output of the program
// goes through io::AtomicFile, whose create() asks protectedInputAt() first, so no command, page
// folder or archive name can replace the database, also not through a link or another spelling
// of its path.

#include <QString>
#include <QStringList>

namespace io {

class ProtectedInput {
public:
    // `paths`: the file and its companions (a database's journal); `what`: how a refusal names
    // it, e.g. "o banco de dados aberto (plant.db)".
    ProtectedInput(const QStringList& paths, const QString& what);
    ~ProtectedInput();
    ProtectedInput(const ProtectedInput&) = delete;
    ProtectedInput& operator=(const ProtectedInput&) = delete;

private:
    unsigned long long m_id;
};

// What protected input `path` names (same file after links, or the same resolved path when the
// file does not exist yet); empty when none.
QString protectedInputAt(const QString& path);

} // namespace io
