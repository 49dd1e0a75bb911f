#include "atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace io {

namespace {

constexpr qint64 kBufferSize = 64 * 1024;

QString reason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

int closeDescriptor(int fd)
{
    // close() is not retried on EINTR on Linux: the descriptor is gone either way
    return ::close(fd) == 0 ? 0 : errno;
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd); // some file systems cannot sync a folder; the rename itself has been done
    ::close(fd);
}

// Temporary files of this target left by a writer that was killed (its process is gone).
void removeAbandoned(const QFileInfo& target)
{
    const QString prefix = u'.' + target.fileName() + u'.';
    const QDir folder(target.path());
    for (const QString& name : folder.entryList({prefix + QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden)) {
        const QString middle = name.mid(prefix.size(), name.size() - prefix.size() - 4);
        const qsizetype dash = middle.indexOf(u'-');
        bool ok = false;
        const pid_t pid = pid_t(middle.left(dash).toLongLong(&ok));
        if (!ok || dash < 0 || middle.size() - dash - 1 != 16 || pid <= 0)
            continue;
        if (::kill(pid, 0) != 0 && errno == ESRCH)
            ::unlink(QFile::encodeName(folder.filePath(name)).constData());
    }
}

} // namespace

FileError::FileError(const QString& message) : std::runtime_error(message.toStdString()) { }

QString resolvedPath(const QString& path)
{
    QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (info.exists())
        return info.canonicalFilePath();
    if (info.isSymLink()) // a dangling link: the file it names
        return QFileInfo(info.symLinkTarget()).absoluteFilePath();
    // a new file: its folder's links resolved as far as the folder exists
    QString tail = info.fileName();
    QFileInfo folder(info.path());
    while (!folder.exists() && folder.path() != folder.filePath()) {
        tail = folder.fileName() + u'/' + tail;
        folder = QFileInfo(folder.path());
    }
    const QString base = folder.exists() ? folder.canonicalFilePath() : folder.absoluteFilePath();
    return QDir::cleanPath(base + u'/' + tail);
}

bool sameFile(const QString& a, const QString& b)
{
    struct stat sa {
    }, sb{};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

AtomicFile::AtomicFile(const QString& target, QObject* parent) : QIODevice(parent), m_target(resolvedPath(target)) { }

AtomicFile::~AtomicFile()
{
    if (!m_committed)
        discard();
}

void AtomicFile::fail(const QString& what, int err)
{
    QString text =
        QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(QDir::toNativeSeparators(m_target), what);
    if (err != 0)
        text += QStringLiteral(" (%1)").arg(reason(err));
    setErrorString(text);
    throw FileError(text);
}

void AtomicFile::create()
{
    if (m_fd >= 0 || m_finished || m_committed)
        fail(QStringLiteral("o arquivo já foi aberto"), 0);
    const QByteArray target = QFile::encodeName(m_target);
    struct stat st { };
    if (::stat(target.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        fail(QStringLiteral("o caminho não é um arquivo comum"), 0);

    // the folders that do not exist yet, made from the top down
    const QFileInfo info(m_target);
    QStringList missing;
    for (QFileInfo folder(info.path()); !folder.exists(); folder = QFileInfo(folder.path())) {
        missing.prepend(folder.filePath());
        if (folder.path() == folder.filePath())
            break;
    }
    for (const QString& folder : missing) {
        if (::mkdir(QFile::encodeName(folder).constData(), 0777) != 0 && errno != EEXIST) {
            const int err = errno;
            discard();
            fail(QStringLiteral("não foi possível criar a pasta %1").arg(QDir::toNativeSeparators(folder)), err);
        }
        m_madeDirs << folder;
    }
    if (!QFileInfo(info.path()).isDir()) {
        discard();
        fail(QStringLiteral("%1 não é uma pasta").arg(QDir::toNativeSeparators(info.path())), 0);
    }

    removeAbandoned(info);

    // a name of our own beside the target; O_EXCL makes two writers never share one
    for (int attempt = 0; m_fd < 0; ++attempt) {
        // built by concatenation: a path is never a format pattern ("png%1" stays as it is)
        const QString name =
            info.path() + QStringLiteral("/.") + info.fileName() + u'.' + QString::number(::getpid()) + u'-' +
            QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0')) +
            QStringLiteral(".tmp");
        const int mode = st.st_mode != 0 ? int(st.st_mode & 07777) : 0666;
        m_fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (m_fd >= 0) {
            m_temp = name;
            if (st.st_mode != 0)
                ::fchmod(m_fd, st.st_mode & 07777); // the replaced file's permissions, whatever the umask
        } else if (errno != EEXIST || attempt > 100) {
            const int err = errno;
            discard();
            fail(QStringLiteral("não foi possível criar o arquivo temporário"), err);
        }
    }
    m_writeErrno = 0;
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 AtomicFile::readData(char*, qint64) { return -1; }

qint64 AtomicFile::writeData(const char* data, qint64 size)
{
    if (m_fd < 0 || m_writeErrno != 0)
        return -1;
    // many writers send small pieces: gather them, and write in large blocks
    if (m_buffer.size() + size > kBufferSize && !flushBuffer())
        return -1;
    if (size >= kBufferSize)
        return writeAll(data, size) ? size : -1;
    m_buffer.append(data, size);
    return size;
}

bool AtomicFile::flushBuffer()
{
    const bool ok = writeAll(m_buffer.constData(), m_buffer.size());
    m_buffer.clear();
    return ok;
}

bool AtomicFile::writeAll(const char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_writeErrno = n < 0 ? errno : EIO;
            setErrorString(reason(m_writeErrno));
            return false;
        }
        done += n;
    }
    return true;
}

void AtomicFile::finish()
{
    if (m_finished)
        return;
    if (m_fd < 0)
        fail(QStringLiteral("o arquivo não foi criado"), 0);
    if (m_writeErrno == 0)
        flushBuffer();
    QIODevice::close();
    const int fd = m_fd;
    m_fd = -1;
    int err = m_writeErrno;
    const char* step = "falha na escrita";
    if (err == 0 && ::fsync(fd) != 0) {
        err = errno;
        step = "falha ao salvar no disco";
    }
    const int closeErr = closeDescriptor(fd);
    if (err == 0 && closeErr != 0) {
        err = closeErr;
        step = "falha ao fechar o arquivo";
    }
    if (err != 0)
        fail(QString::fromUtf8(step), err);
    m_finished = true;
}

void AtomicFile::commit()
{
    if (m_committed)
        return;
    finish();
    if (::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_target).constData()) != 0)
        fail(QStringLiteral("falha ao substituir o arquivo"), errno);
    m_committed = true;
    m_temp.clear();
    m_madeDirs.clear();
    syncFolder(QFileInfo(m_target).path());
}

void AtomicFile::discard()
{
    if (isOpen())
        QIODevice::close();
    m_buffer.clear();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.isEmpty()) {
        ::unlink(QFile::encodeName(m_temp).constData());
        m_temp.clear();
    }
    for (auto it = m_madeDirs.crbegin(); it != m_madeDirs.crend(); ++it)
        ::rmdir(QFile::encodeName(*it).constData()); // only when left empty
    m_madeDirs.clear();
    m_finished = false;
}

void writeWholeFile(const QString& path, const QByteArray& bytes)
{
    AtomicFile f(path);
    f.create();
    f.write(bytes);
    f.commit();
}

} // namespace io
