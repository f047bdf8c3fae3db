#include "platform/core/SingleInstance.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tarvik {

QString namedMutexPath(const QString& name)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return runtime + QLatin1Char('/') + name + QStringLiteral(".lock");
    return QStringLiteral("/tmp/%1.%2.lock").arg(name).arg(::getuid());
}

int createNamedMutex(const QString& name, bool* alreadyExists)
{
    if (alreadyExists)
        *alreadyExists = false;
    // No links followed: in a shared folder such as /tmp a planted link must not lead us elsewhere.
    int fd =
        ::open(QFile::encodeName(namedMutexPath(name)).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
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
