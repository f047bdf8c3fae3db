#include "platform/core/SingleInstance.h"

#include "platform/core/Files.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tarvik {

namespace {

constexpr char accessListName[] = "system.posix_acl_access";
constexpr quint16 aclRead = 04;
constexpr quint16 aclWrite = 02;

// Sets the name that cannot be opened or locked, and why.
void failed(QString* error, const QString& name, const QString& reason)
{
    if (error)
        *error = name + QStringLiteral(": ") + reason;
}

QString reasonOf(int status)
{
    return QString::fromLocal8Bit(std::strerror(status));
}

// Takes the lock without waiting: 0, or the reason it was not taken (EWOULDBLOCK: another holder).
int take(int fd, int operation)
{
    int rc;
    do {
        rc = ::flock(fd, operation | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

// Read and write for each of owner, group and others to whom the rights file grants write.
mode_t lockFileMode(mode_t rights)
{
    return ((rights & S_IWUSR) ? S_IRUSR | S_IWUSR : 0) | ((rights & S_IWGRP) ? S_IRGRP | S_IWGRP : 0) |
           ((rights & S_IWOTH) ? S_IROTH | S_IWOTH : 0);
}

// The access list of `path` as the kernel keeps it (a version, then a tag, permissions and id per
// entry), with read and write for each entry that grants write and nothing for the others.
// Empty where the file has none.
QByteArray writersAccessList(const QByteArray& path)
{
    constexpr qsizetype header = 4;
    constexpr qsizetype entry = 8;
    const ssize_t size = ::getxattr(path.constData(), accessListName, nullptr, 0);
    if (size <= 0)
        return {};
    QByteArray list(size, Qt::Uninitialized);
    const ssize_t read = ::getxattr(path.constData(), accessListName, list.data(), static_cast<size_t>(size));
    if (read != size || (size - header) % entry != 0)
        return {};
    for (qsizetype at = header + 2; at < list.size(); at += entry) {
        quint16 permissions;
        std::memcpy(&permissions, list.constData() + at, sizeof permissions);
        permissions = (permissions & aclWrite) ? aclRead | aclWrite : 0;
        std::memcpy(list.data() + at, &permissions, sizeof permissions);
    }
    return list;
}

// Gives the lock file, where the process may, the rights file's owner and group, and read and
// write for exactly those whom the rights file lets write now: rights given on it or taken away
// since the lock file was made reach the lock file at the next start that may set them. Without a
// rights file, the mode a new file would get.
void giveRights(int fd, const QString& rightsFile)
{
    const QByteArray path = QFile::encodeName(rightsFile);
    struct stat rights;
    QByteArray accessList;
    if (::stat(path.constData(), &rights) == 0) {
        // Root gives owner and group, the lock file's owner a group it is a member of.
        if (::fchown(fd, rights.st_uid, rights.st_gid) != 0 &&
            ::fchown(fd, static_cast<uid_t>(-1), rights.st_gid) != 0) {
            // The file keeps its owner and group.
        }
        accessList = writersAccessList(path);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        rights.st_mode = 0666 & ~mask;
    }
    ::fchmod(fd, lockFileMode(rights.st_mode));
    // Also drops a list the file took from its folder's default.
    if (accessList.isEmpty())
        ::fremovexattr(fd, accessListName);
    else
        ::fsetxattr(fd, accessListName, accessList.constData(), static_cast<size_t>(accessList.size()), 0);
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

// Opens the lock file, never through a link and only when it is a regular file, or creates it;
// either way it has the rights file's rights, where the process may give them. -1 with the reason
// in `reason` otherwise.
int openLockFile(int folderFd, const QByteArray& lockName, const QString& rightsFile, QString& reason)
{
    const auto notRegular = [&] {
        struct stat st;
        return ::fstatat(folderFd, lockName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode);
    };
    // Another start may create or remove the file between the two calls; a few rounds settle it.
    for (int round = 0; round < 3; ++round) {
        int fd = ::openat(folderFd, lockName.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st;
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
                giveRights(fd, rightsFile);
                return fd;
            }
            ::close(fd);
            reason = QStringLiteral("it is not a regular file");
            return -1;
        }
        if (errno != ENOENT) {
            reason = notRegular() ? QStringLiteral("it is not a regular file") : reasonOf(errno);
            return -1;
        }
        fd = createLockFile(folderFd, lockName, rightsFile);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST) {
            reason = reasonOf(errno);
            return -1;
        }
    }
    reason = reasonOf(EAGAIN);
    return -1;
}

// Whether a process holds a lock on the lock file. /proc/locks lists every lock by its file's
// device and inode to any account, so this needs no right to open the file, and no lock that
// another could stand in the way of.
bool lockFileInUse(int folderFd, const QByteArray& lockName)
{
    struct stat st;
    if (::fstatat(folderFd, lockName.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return false;
    return !files::flockHolders(st.st_dev, st.st_ino).isEmpty();
}

// The folder, never through a link: for reading where the account may, so that it can carry the
// sign, else only as the place of the lock file. -1 with errno set when it cannot be opened.
int openFolder(const QString& folder, bool& readable)
{
    const QByteArray path = QFile::encodeName(folder);
    int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    readable = fd >= 0;
    if (fd < 0 && errno == EACCES)
        fd = ::open(path.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return fd;
}

} // namespace

FolderLockUse lockUseFor(const QString& rightsFile)
{
    return files::isWritableTarget(rightsFile) ? FolderLockUse::Hold : FolderLockUse::Test;
}

FolderLock lockFolder(const QString& folder, const QString& lockName, const QString& rightsFile, FolderLockUse use,
                      bool* alreadyHeld, QString* error)
{
    bool heldByAnother = false;
    FolderLock lock;
    const auto done = [&] {
        if (alreadyHeld)
            *alreadyHeld = heldByAnother;
        return lock;
    };
    if (folder.isEmpty()) {
        failed(error, folder, reasonOf(ENOENT));
        return done();
    }
    bool readable = false;
    const int folderFd = openFolder(folder, readable);
    if (folderFd < 0) {
        failed(error, folder, reasonOf(errno));
        return done();
    }
    const QByteArray name = QFile::encodeName(lockName);
    if (use == FolderLockUse::Test) {
        // Either tells: a holder whose sign someone else had taken still shows in /proc/locks, and
        // where that cannot be read the sign is left. A shared lock conflicts with a holder's
        // exclusive one but not with other testers, and is let go at once.
        heldByAnother = lockFileInUse(folderFd, name) || (readable && take(folderFd, LOCK_SH) == EWOULDBLOCK);
        ::close(folderFd);
        return done();
    }
    const QString fileName = (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + lockName;
    QString reason;
    const int fileFd = openLockFile(folderFd, name, rightsFile, reason);
    if (fileFd < 0) {
        // Rights given on the settings after the lock file was made have not reached it yet: only
        // a start that may set them can open it, but whether another copy runs can still be told.
        heldByAnother = lockFileInUse(folderFd, name);
        if (!heldByAnother)
            failed(error, fileName, reason);
        ::close(folderFd);
        return done();
    }
    if (const int status = take(fileFd, LOCK_EX); status != 0) {
        heldByAnother = status == EWOULDBLOCK;
        if (!heldByAnother)
            failed(error, fileName, reasonOf(status));
        ::close(fileFd);
        ::close(folderFd);
        return done();
    }
    lock.file = fileFd;
    // Only the sign for testers: anyone who may read the folder can lock it, so a failure keeps no
    // holder out (testers then see the lock file in /proc/locks).
    if (readable && take(folderFd, LOCK_EX) == 0)
        lock.folder = folderFd;
    else
        ::close(folderFd);
    return done();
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
