// The folder lock between processes: flock on the folder's own descriptor.
#include "folder_lock.h"

#include "atomic_file.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace io {

// Tries a non-blocking lock first, so `waiting` runs only when another process really holds the
// folder, then blocks until the lock is free.
FolderLock::FolderLock(const QString& folder, const std::function<void()>& waiting)
{
    auto falha = [&](const QString& what, int err) {
        throw FileError(QStringLiteral("Não foi possível reservar a pasta %1: %2 (%3)")
                            .arg(QDir::toNativeSeparators(folder), what, QString::fromLocal8Bit(std::strerror(err))));
    };
    // O_CLOEXEC keeps programs this process starts from inheriting the descriptor, which would
    // keep the lock held after this object closes it.
    m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        falha(QStringLiteral("a pasta não pode ser aberta"), errno);
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
        return;
    // Any other error skips `waiting` and goes to the blocking call, which reports it.
    if (errno == EWOULDBLOCK && waiting)
        waiting();
    int rc;
    // A signal during the wait gives EINTR; the wait is simply retried.
    while ((rc = ::flock(m_fd, LOCK_EX)) != 0 && errno == EINTR) { }
    if (rc != 0) {
        const int err = errno;
        ::close(m_fd);
        m_fd = -1;
        falha(QStringLiteral("a pasta não pode ser bloqueada"), err);
    }
}

FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the last descriptor releases the lock
}

} // namespace io
