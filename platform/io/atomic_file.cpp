// AtomicFile: a temporary file beside the target, every write checked, then flush, sync and
// rename over the target; the temporaries of killed writers removed, and errors named in
// Portuguese with the system's reason.
#include "atomic_file.h"

#include "output_guard.h"
#include "signal_cleanup.h"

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

// The writer's process id in a temporary file's name ".<target>.<pid>-<16 hex digits>.tmp";
// 0 when the name is not one of ours.
pid_t writerOf(const QString& name, const QString& prefix)
{
    if (!name.startsWith(prefix) || !name.endsWith(QStringLiteral(".tmp")))
        return 0;
    const QString middle = name.mid(prefix.size(), name.size() - prefix.size() - 4);
    const qsizetype dash = middle.indexOf(u'-');
    if (dash <= 0 || middle.size() - dash - 1 != 16)
        return 0;
    for (QChar c : middle.mid(dash + 1))
        if (!c.isDigit() && (c < u'a' || c > u'f'))
            return 0;
    bool ok = false;
    const pid_t pid = pid_t(middle.left(dash).toLongLong(&ok));
    return ok && pid > 0 ? pid : 0;
}

// Removes `folder`'s temporary files whose names start with `prefix` and whose writer is gone.
int removeAbandoned(const QDir& folder, const QString& prefix)
{
    int removed = 0;
    for (const QString& name : folder.entryList({prefix + QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden)) {
        // the writer's id sits between the last two dots before "tmp"
        const qsizetype dot = name.lastIndexOf(u'.', name.size() - 5);
        const pid_t pid = dot > 0 ? writerOf(name, name.left(dot + 1)) : 0;
        if (pid == 0 || pid == ::getpid())
            continue;
        if (::kill(pid, 0) != 0 && errno == ESRCH &&
            ::unlink(QFile::encodeName(folder.filePath(name)).constData()) == 0)
            ++removed;
    }
    return removed;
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

AtomicFile::AtomicFile(const QString& target, QObject* parent) : AtomicFile(target, Links::Follow, parent) { }

AtomicFile::AtomicFile(const QString& target, Links links, QObject* parent) : QIODevice(parent)
{
    if (links == Links::Follow) {
        m_target = resolvedPath(target);
    } else {
        const QFileInfo info(QDir::cleanPath(QFileInfo(target).absoluteFilePath()));
        m_target = QDir::cleanPath(resolvedPath(info.path()) + u'/' + info.fileName());
    }
}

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
    const bool link = ::lstat(target.constData(), &st) == 0 && S_ISLNK(st.st_mode);
    // a link to be replaced (a followed one was resolved already) leaves what it names alone
    if (const QString entrada = link ? QString() : protectedInputAt(m_target); !entrada.isEmpty())
        fail(QStringLiteral("o caminho é %1; escolha outro arquivo").arg(entrada), 0);
    if (link)
        st = {};
    else if (st.st_mode != 0 && !S_ISREG(st.st_mode))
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

    removeAbandoned(QDir(info.path()), u'.' + info.fileName() + u'.');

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
            removeOnSignal(m_temp);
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
    forgetOnSignal(m_temp);
    m_temp.clear();
    m_madeDirs.clear();
    syncFolder(QFileInfo(m_target).path());
}

void AtomicFile::commitTogether(const std::vector<AtomicFile*>& files)
{
    for (AtomicFile* f : files)
        f->finish();
    // the previous file of each target, kept under a temporary name until all are in place
    std::vector<QByteArray> backups(files.size());
    auto dropBackups = [&] {
        for (const QByteArray& b : backups)
            if (!b.isEmpty())
                ::unlink(b.constData());
    };
    for (size_t i = 0; i < files.size(); ++i) {
        const QFileInfo info(files[i]->m_target);
        struct stat st { };
        if (::lstat(QFile::encodeName(files[i]->m_target).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        const QByteArray name = QFile::encodeName(
            info.path() + QStringLiteral("/.") + info.fileName() + u'.' + QString::number(::getpid()) + u'-' +
            QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0')) +
            QStringLiteral(".tmp"));
        if (::link(QFile::encodeName(files[i]->m_target).constData(), name.constData()) == 0)
            backups[i] = name;
    }
    for (size_t i = 0; i < files.size(); ++i) {
        AtomicFile* f = files[i];
        if (::rename(QFile::encodeName(f->m_temp).constData(), QFile::encodeName(f->m_target).constData()) == 0)
            continue;
        const int err = errno;
        for (size_t j = 0; j < i; ++j) {
            const QByteArray target = QFile::encodeName(files[j]->m_target);
            if (!backups[j].isEmpty() && ::rename(backups[j].constData(), target.constData()) == 0)
                backups[j].clear();
            else if (backups[j].isEmpty())
                ::unlink(target.constData()); // it did not exist before
        }
        dropBackups();
        for (size_t j = 0; j < i; ++j) {
            forgetOnSignal(files[j]->m_temp);
            files[j]->m_temp.clear();
        }
        f->fail(QStringLiteral("falha ao substituir o arquivo"), err);
    }
    dropBackups();
    for (AtomicFile* f : files) {
        f->m_committed = true;
        forgetOnSignal(f->m_temp);
        f->m_temp.clear();
        f->m_madeDirs.clear();
        syncFolder(QFileInfo(f->m_target).path());
    }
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
        forgetOnSignal(m_temp);
        m_temp.clear();
    }
    for (auto it = m_madeDirs.crbegin(); it != m_madeDirs.crend(); ++it)
        ::rmdir(QFile::encodeName(*it).constData()); // only when left empty
    m_madeDirs.clear();
    m_finished = false;
}

void writeWholeFile(const QString& path, const QByteArray& bytes, Links links)
{
    AtomicFile f(path, links);
    f.create();
    f.write(bytes);
    f.commit();
}

} // namespace io

namespace io {

int removeAbandonedTemporaries(const QString& folder) { return removeAbandoned(QDir(folder), QStringLiteral(".")); }

} // namespace io
