#pragma once
// An exclusive lock on a folder between processes (flock on the folder itself, released by the
// kernel when the process ends, also when it is killed). A program that keeps a folder of files
// with an index beside them (the archive and its manifest) holds it while it reads and changes
// them, so two runs never interleave.

#include <QString>

#include <functional>

namespace io {

class FolderLock {
public:
    // Takes the lock on `folder` (which must exist), waiting while another process holds it;
    // `waiting` is called once before waiting. Throws io::FileError when the folder cannot be
    // opened or locked.
    explicit FolderLock(const QString& folder, const std::function<void()>& waiting = {});
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace io
