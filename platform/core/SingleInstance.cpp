#include "platform/core/SingleInstance.h"

#include "platform/core/Files.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {

namespace {

// Takes the lock without waiting. Otherwise closes `fd` and says whether another holder has it.
bool take(int fd, int operation, bool* alreadyHeld)
{
    int rc;
    do {
        rc = ::flock(fd, operation | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return true;
    if (alreadyHeld)
        *alreadyHeld = errno == EWOULDBLOCK;
    ::close(fd);
    return false;
}

// Read and write for each of owner, group and others to whom the rights file grants write.
mode_t lockFileMode(mode_t rights)
{
    return ((rights & S_IWUSR) ? S_IRUSR | S_IWUSR : 0) | ((rights & S_IWGRP) ? S_IRGRP | S_IWGRP : 0) |
           ((rights & S_IWOTH) ? S_IROTH | S_IWOTH : 0);
}

// A new lock file's owner, group and mode come from the rights file, so that exactly those who may
// write it can open the lock file; without one, from the mode a new file would get.
void giveRights(int fd, const QString& rightsFile)
{
    struct stat rights;
    if (::stat(QFile::encodeName(rightsFile).constData(), &rights) == 0) {
        // Where the process may: root gives owner and group, a member of the group the group.
        if (::fchown(fd, rights.st_uid, rights.st_gid) != 0 &&
            ::fchown(fd, static_cast<uid_t>(-1), rights.st_gid) != 0) {
            // The file keeps our group; writers of the other group fall back to the folder.
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        rights.st_mode = 0666 & ~mask;
    }
    ::fchmod(fd, lockFileMode(rights.st_mode));
}

// A new lock file, with its rights before it has its name: a writer of another account who finds
// the name can open the file then. -1 with errno EEXIST when another start gave it first.
int createLockFile(int folderFd, const QByteArray& lockName, const QString& rightsFile)
{
    const int fd = files::unnamedTemporaryFilesAllowed()
                       ? ::openat(folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR)
                       : -1;
    if (fd >= 0) {
        giveRights(fd, rightsFile);
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        if (::linkat(AT_FDCWD, self.constData(), folderFd, lockName.constData(), AT_SYMLINK_FOLLOW) == 0)
            return fd;
        const int error = errno;
        ::close(fd);
        if (error == EEXIST) {
            errno = error;
            return -1;
        }
    }
    // Without unnamed files (or /proc) the file has its name a moment before its rights.
    const int named =
        ::openat(folderFd, lockName.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (named >= 0)
        giveRights(named, rightsFile);
    return named;
}

// Opens the lock file, never through a link and only when it is a regular file, or creates it.
int openLockFile(int folderFd, const QByteArray& lockName, const QString& rightsFile)
{
    // Another start may create or remove the file between the two calls; a few rounds settle it.
    for (int round = 0; round < 3; ++round) {
        int fd = ::openat(folderFd, lockName.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st;
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
                return fd;
            ::close(fd);
            return -1;
        }
        if (errno != ENOENT)
            return -1;
        fd = createLockFile(folderFd, lockName, rightsFile);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

} // namespace

FolderLockUse lockUseFor(const QString& rightsFile)
{
    return files::isWritableTarget(rightsFile) ? FolderLockUse::Hold : FolderLockUse::Test;
}

FolderLock lockFolder(const QString& folder, const QString& lockName, const QString& rightsFile, FolderLockUse use,
                      bool* alreadyHeld)
{
    if (alreadyHeld)
        *alreadyHeld = false;
    FolderLock lock;
    if (folder.isEmpty())
        return lock;
    const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0)
        return lock;
    if (use == FolderLockUse::Test) {
        // A shared lock conflicts with a holder's exclusive one but not with other testers.
        if (take(folderFd, LOCK_SH, alreadyHeld))
            ::close(folderFd);
        return lock;
    }
    const int fileFd = openLockFile(folderFd, QFile::encodeName(lockName), rightsFile);
    if (fileFd < 0) {
        // A writer without the lock file (its group is not ours, or it is missing from a folder we
        // may not write) must still keep out other copies: the folder's lock is all that is left,
        // though a reader can take that one too.
        if (take(folderFd, LOCK_EX, alreadyHeld))
            lock.folder = folderFd;
        return lock;
    }
    if (!take(fileFd, LOCK_EX, alreadyHeld)) {
        ::close(folderFd);
        return lock;
    }
    lock.file = fileFd;
    // Only the sign for testers: anyone who may read the folder can lock it, so a failure is no
    // reason to refuse.
    if (take(folderFd, LOCK_EX, nullptr))
        lock.folder = folderFd;
    return lock;
}

void unlockFolder(FolderLock& lock)
{
    for (int* fd : {&lock.file, &lock.folder}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

} // namespace tarvik
