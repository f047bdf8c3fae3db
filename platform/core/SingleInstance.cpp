#include "platform/core/SingleInstance.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tarvik {

namespace {

int flockRetrying(int fd, int operation)
{
    int rc;
    do {
        rc = ::flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

} // namespace

int lockFolder(const QString& folder, FolderLockUse use, bool* alreadyHeld)
{
    if (alreadyHeld)
        *alreadyHeld = false;
    if (folder.isEmpty())
        return 0;
    int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    if (fd == 0) {
        // 0 means "no handle" to the caller.
        const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 1);
        ::close(fd);
        if (moved < 0)
            return 0;
        fd = moved;
    }
    // A shared lock conflicts with a holder's exclusive one but not with other testers.
    if (flockRetrying(fd, (use == FolderLockUse::Hold ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) {
        if (use == FolderLockUse::Hold)
            return fd;
        ::close(fd);
        return 0;
    }
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    if (alreadyHeld)
        *alreadyHeld = held;
    return 0;
}

void unlockFolder(int handle)
{
    if (handle > 0)
        ::close(handle);
}

} // namespace tarvik
