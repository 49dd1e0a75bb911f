// The registry of files the process reads and must never write over, asked by every output.
#include "output_guard.h"

#include "atomic_file.h"

#include <QFile>

#include <mutex>
#include <vector>

#include <sys/stat.h>

namespace io {

namespace {

// One protected file as seen at registration. `id` ties the entry to the ProtectedInput that added
// it, so that object's destructor removes exactly its own entries. `dev` and `ino` mean something
// only when `exists` is true.
struct Entrada {
    unsigned long long id;
    QString resolved;
    dev_t dev = 0;
    ino_t ino = 0;
    bool exists = false;
    QString what;
};

// Guards both the registry and the id counter, because inputs may be registered, released and
// queried from different threads.
std::mutex g_mutex;
std::vector<Entrada> g_entradas;
unsigned long long g_next = 1;

} // namespace

// Each path is looked at only now. A file that does not exist yet stays matched by its resolved
// path alone, even after it is created.
ProtectedInput::ProtectedInput(const QStringList& paths, const QString& what)
{
    std::lock_guard lock(g_mutex);
    m_id = g_next++;
    for (const QString& p : paths) {
        // An empty path, such as an absent companion, adds no entry.
        if (p.isEmpty())
            continue;
        Entrada e{m_id, resolvedPath(p), 0, 0, false, what};
        struct stat st { };
        if (::stat(QFile::encodeName(p).constData(), &st) == 0) {
            e.dev = st.st_dev;
            e.ino = st.st_ino;
            e.exists = true;
        }
        g_entradas.push_back(std::move(e));
    }
}

ProtectedInput::~ProtectedInput()
{
    std::lock_guard lock(g_mutex);
    // Removes every entry this object added and leaves other registrations alone.
    std::erase_if(g_entradas, [this](const Entrada& e) { return e.id == m_id; });
}

QString protectedInputAt(const QString& path)
{
    // The path is resolved and stat'ed before the lock is taken, so the file-system calls do not
    // hold up other threads.
    const QString resolved = resolvedPath(path);
    struct stat st { };
    const bool exists = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    std::lock_guard lock(g_mutex);
    for (const Entrada& e : g_entradas) {
        // A path matches on the same resolved spelling, or on the same device and inode when both
        // sides exist. The first match in registration order names the refusal.
        if (e.resolved == resolved || (exists && e.exists && e.dev == st.st_dev && e.ino == st.st_ino))
            return e.what;
    }
    return {};
}

} // namespace io
