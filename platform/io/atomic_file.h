#pragma once
// AtomicFile: an output file that appears whole at its path or not at all.
//
// Every file the program writes for a user (PDF, PNG pages, the demo database, archives,
// spreadsheets) goes through this class, so that a full disk, a file-size limit, a failing
// device, a kill at any moment or two runs writing one path at once never leave a truncated or
// mixed file at the target, and never destroy the previous good file there.
//
// How it works: create() makes the target's missing folders and a temporary file beside the
// target (same folder, so the final rename is atomic); the data go to the temporary file;
// commit() flushes it, syncs it to disk, closes it (every step checked) and renames it over the
// target. Until commit() succeeds, the target is untouched. An AtomicFile destroyed or discarded
// without a commit removes its temporary file and the folders that create() made.
//
// Use, when the writer takes a QIODevice (QPdfWriter, QImageWriter, QTextStream, ...):
//
//     io::AtomicFile out(path);
//     out.create();                       // throws io::FileError
//     QPdfWriter pdf(&out); ... painter.end();
//     out.commit();                       // throws io::FileError: write, sync, close or rename failed
//
// When the writer opens the file by name itself (QPrinter, SQLite, libxlsxwriter), give it
// tempPath() and commit when it has closed the file; commit() then syncs what it wrote. Such a
// writer may hide its own write errors: check the file's content before commit() when the format
// allows (the PDF check in platform/report does).
//
// Several files that belong together (the pages of one run) are written each to its own
// AtomicFile, finish()ed, and committed only when all are written, so a failure leaves none.
//
// Errors are io::FileError (a std::runtime_error) with a Portuguese message naming the target and
// the system's reason. A writer killed before its commit leaves its hidden temporary file
// (".name.<pid>-<random>.tmp") beside the target; the next writer of that target removes it once
// that process is gone. The target must be a regular file or not exist: a device, a folder or a
// fifo at that path is refused (renaming over /dev/full would replace the device). A symbolic
// link at the target is followed: the file it names is replaced, the link stays; with
// Links::Replace (files inside a folder the program owns, such as an archive) the link itself is
// replaced by the new file and what it named is left alone.
//
// No output ever replaces a file the process has open as input (the plant database): create()
// refuses any target that io::ProtectedInput has registered (output_guard.h).

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace io {

class FileError : public std::runtime_error {
public:
    explicit FileError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

enum class Links {
    Follow, // a link at the target: the file it names is replaced
    Replace // a link at the target is itself replaced; the folder's own links are still followed
};

class AtomicFile : public QIODevice {
    Q_OBJECT
public:
    explicit AtomicFile(const QString& target, QObject* parent = nullptr);
    AtomicFile(const QString& target, Links links, QObject* parent = nullptr);
    ~AtomicFile() override; // discards an uncommitted file

    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Makes the missing folders and the temporary file, and opens this device for writing.
    void create();
    // Flushes, syncs and closes the temporary file (all checked); it stays beside the target.
    // The first write error seen since create() is reported here at the latest.
    void finish();
    // finish() if not done, then renames the temporary file over the target and syncs the folder.
    void commit();
    // Removes the temporary file and the folders create() made (those left empty). Never throws.
    void discard();
    // Commits files that belong together (the CSV files of one sheet): every one is finished
    // first, then each is renamed over its target; when a rename fails, the targets already
    // replaced get their previous files back (kept meanwhile as hard links), so the set is
    // the old one or the new one.
    static void commitTogether(const std::vector<AtomicFile*>& files);

    QString target() const { return m_target; }
    QString tempPath() const { return m_temp; }
    bool committed() const { return m_committed; }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    [[noreturn]] void fail(const QString& what, int err);
    bool flushBuffer();
    bool writeAll(const char* data, qint64 size);

    QString m_target; // absolute, links followed
    QString m_temp;
    QStringList m_madeDirs; // made by create(), deepest last
    QByteArray m_buffer;
    int m_fd = -1;
    int m_writeErrno = 0; // first failed write
    bool m_finished = false;
    bool m_committed = false;
};

// The absolute path of a file with its folder's and its own symbolic links resolved as far as
// they exist; two paths naming one file give the same text (used to refuse writing over an input).
QString resolvedPath(const QString& path);
// Whether two paths name the same existing file (same device and inode, links followed).
bool sameFile(const QString& a, const QString& b);

// Writes `bytes` to `path` through an AtomicFile: the file appears whole or not at all. Throws
// io::FileError naming the file and the reason.
void writeWholeFile(const QString& path, const QByteArray& bytes, Links links = Links::Follow);

// Removes the temporary files that writers killed before their commit left in `folder` (those
// whose process is gone); returns how many. Never throws.
int removeAbandonedTemporaries(const QString& folder);

} // namespace io
