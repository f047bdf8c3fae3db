#include "platform/core/SingleInstance.h"

#include "platform/core/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {

namespace {

// Opens `folder` only when no other account can have put anything in it: a folder (not a link to
// one), owned by the effective user, closed to group and others. -1 otherwise.
int openPrivateFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

struct LockFolder
{
    QString path;
    int fd; // open when the folder is private, else -1
};

LockFolder lockFolder(bool create)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime)) {
        const int fd = openPrivateFolder(runtime);
        if (fd >= 0)
            return {runtime, fd};
    }
    // Without a private runtime folder the lock stays under the user's home. A folder in the shared
    // /tmp would not do: another account can create the name first, or create it and remove it
    // again later, so two copies could end up locking in different places.
    const QString home = files::suiteFolder("XDG_CACHE_HOME", QStringLiteral(".cache"));
    if (create && QDir().mkpath(QFileInfo(home).path()))
        ::mkdir(QFile::encodeName(home).constData(), 0700);
    return {home, openPrivateFolder(home)};
}

QString lockFileName(const QString& name)
{
    return name + QStringLiteral(".lock");
}

} // namespace

QString namedMutexPath(const QString& name)
{
    const LockFolder folder = lockFolder(false);
    if (folder.fd >= 0)
        ::close(folder.fd);
    return folder.path + QLatin1Char('/') + lockFileName(name);
}

int createNamedMutex(const QString& name, bool* alreadyExists)
{
    if (alreadyExists)
        *alreadyExists = false;
    const LockFolder folder = lockFolder(true);
    if (folder.fd < 0)
        return 0;
    // Opened within the folder just checked, and no link followed.
    int fd = ::openat(folder.fd, QFile::encodeName(lockFileName(name)).constData(),
                      O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    ::close(folder.fd);
    if (fd < 0)
        return 0;
    // Anything but a file of this account was put there by someone else.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return 0;
    }
    if (fd == 0) {
        // 0 means "no handle" to the caller.
        const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 1);
        ::close(fd);
        if (moved < 0)
            return 0;
        fd = moved;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return fd;
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    if (alreadyExists)
        *alreadyExists = held;
    return 0;
}

void closeNamedMutex(int handle)
{
    if (handle > 0)
        ::close(handle);
}

} // namespace tarvik
