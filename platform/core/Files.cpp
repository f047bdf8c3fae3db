#include "platform/core/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik::files {

namespace {

QByteArray nativeName(const QString& name)
{
    return QFile::encodeName(name);
}

bool statPath(const QString& name, struct stat& st)
{
    return !name.isEmpty() && ::stat(nativeName(name).constData(), &st) == 0;
}

// A mode without any write bit is read-only even for root, as the read-only attribute is.
bool writable(const QByteArray& path, const struct stat& st)
{
    return (st.st_mode & 0222) != 0 && ::access(path.constData(), W_OK) == 0;
}

// Follows symbolic links so that a write replaces the link's target, not the link.
QString resolveLinks(const QString& path)
{
    QString current = path;
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return current;
        current = info.symLinkTarget();
    }
    return current;
}

QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

struct TempFile
{
    QByteArray name;
    int fd = -1;

    explicit TempFile(const QString& target)
    {
        const QFileInfo info(target);
        name = nativeName(folderOf(target) + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
        fd = ::mkostemp(name.data(), O_CLOEXEC);
    }
    ~TempFile()
    {
        if (fd >= 0)
            ::close(fd);
        if (!name.isEmpty())
            ::unlink(name.constData());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Flushes, closes and renames over `target`; afterwards nothing is left to clean up.
    bool commit(const QByteArray& target)
    {
        const bool flushed = ::fsync(fd) == 0;
        const bool closed = ::close(fd) == 0;
        fd = -1;
        if (!flushed || !closed || ::rename(name.constData(), target.constData()) != 0)
            return false;
        // The file's data is on disk before the rename, so a crash leaves either the old or the
        // new file, never a torn one.
        name.clear();
        return true;
    }
};

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool fileExists(const QString& name)
{
    struct stat st;
    return statPath(name, st) && S_ISREG(st.st_mode);
}

bool directoryExists(const QString& name)
{
    struct stat st;
    return statPath(name, st) && S_ISDIR(st.st_mode);
}

std::optional<QDateTime> fileAge(const QString& name)
{
    if (!fileExists(name))
        return std::nullopt;
    QDateTime local = QFileInfo(name).lastModified().toLocalTime();
    const QTime t = local.time();
    local.setTime(QTime(t.hour(), t.minute(), t.second() - t.second() % 2));
    return local;
}

bool isWritableTarget(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString target = resolveLinks(path);
    struct stat st;
    const QString folder = folderOf(target);
    if (!statPath(folder, st) || !S_ISDIR(st.st_mode) || !writable(nativeName(folder), st))
        return false;
    if (::lstat(nativeName(target).constData(), &st) == 0)
        return S_ISREG(st.st_mode) && writable(nativeName(target), st);
    return true;
}

bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error)
{
    auto fail = [&](const char* reason) {
        if (error)
            *error = QString::fromLatin1(reason);
        return false;
    };
    if (!isWritableTarget(path))
        return fail("not writable");
    const QString target = resolveLinks(path);
    const QByteArray nativeTarget = nativeName(target);
    struct stat st;
    const bool existed = ::stat(nativeTarget.constData(), &st) == 0;

    TempFile temp(target);
    if (temp.fd < 0)
        return fail("cannot create a temporary file");
    if (!writeAll(temp.fd, data.constData(), data.size()))
        return fail("cannot write");
    if (existed) {
        ::fchmod(temp.fd, st.st_mode & 07777);
        if (::geteuid() == 0)
            (void)!::fchown(temp.fd, st.st_uid, st.st_gid);
    } else {
        ::fchmod(temp.fd, newFileMode());
    }
    if (!temp.commit(nativeTarget))
        return fail("cannot replace the file");
    return true;
}

bool copyFile(const QString& source, const QString& target)
{
    if (!fileExists(source) || target.isEmpty())
        return false;
    const QByteArray nativeSource = nativeName(source);
    const int in = ::open(nativeSource.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st;
    if (::fstat(in, &st) != 0) {
        ::close(in);
        return false;
    }
    const QString resolved = resolveLinks(target);
    TempFile temp(resolved);
    bool ok = temp.fd >= 0;
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = writeAll(temp.fd, buffer, n);
    }
    ::close(in);
    if (!ok)
        return false;
    ::fchmod(temp.fd, st.st_mode & 07777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(temp.fd, times);
    return temp.commit(nativeName(resolved));
}

bool renameFile(const QString& oldName, const QString& newName)
{
    if (oldName.isEmpty() || newName.isEmpty())
        return false;
    return ::renameat2(AT_FDCWD, nativeName(oldName).constData(), AT_FDCWD, nativeName(newName).constData(),
                       RENAME_NOREPLACE) == 0;
}

bool backUpFile(const QString& name, const QString& backupName)
{
    if (!fileExists(name) || backupName.isEmpty())
        return false;
    const QByteArray nativeBackup = nativeName(backupName);
    if (::link(nativeName(name).constData(), nativeBackup.constData()) == 0)
        return true;
    if (errno != EPERM && errno != EXDEV && errno != EMLINK)
        return false;
    // No hard links here: a whole copy under a temporary name, moved to a name that stays free.
    const QString temp = backupName + QStringLiteral(".part");
    if (!copyFile(name, temp))
        return false;
    if (renameFile(temp, backupName))
        return true;
    deleteFile(temp);
    return false;
}

bool deleteFile(const QString& name)
{
    return !name.isEmpty() && ::unlink(nativeName(name).constData()) == 0;
}

ReadState readRegularFile(const QString& name, QByteArray& contents, QString* error)
{
    contents.clear();
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return ReadState::Unreadable;
    };
    auto failErrno = [&](int code) { return fail(QString::fromLocal8Bit(std::strerror(code))); };
    if (name.isEmpty())
        return ReadState::Missing;
    // O_NONBLOCK, so that opening a FIFO in the file's place does not wait for a writer.
    const int fd = ::open(nativeName(name).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return ReadState::Missing;
        return failErrno(errno);
    }
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return failErrno(errno);
    if (S_ISDIR(st.st_mode))
        return fail(QStringLiteral("it is a folder"));
    if (!S_ISREG(st.st_mode))
        return fail(QStringLiteral("it is not a regular file"));
    const auto tooLarge = [&] { return fail(QStringLiteral("it is larger than %1 MiB").arg(maxReadSize >> 20)); };
    if (st.st_size > maxReadSize)
        return tooLarge();
    // One byte more than the size, to notice a file that grows while it is read.
    QByteArray data(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == data.size()) {
            if (filled > maxReadSize)
                return tooLarge();
            data.resize(std::min(data.size() * 2, maxReadSize + 1));
        }
        const ssize_t n = ::read(fd, data.data() + filled, static_cast<size_t>(data.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failErrno(errno);
        if (n == 0)
            break;
        filled += n;
    }
    data.resize(filled);
    contents = std::move(data);
    return ReadState::Read;
}

QString configFile(const char* variable, const QString& name)
{
    const QString configured = qEnvironmentVariable(variable);
    if (!configured.isEmpty())
        return configured;
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/tarvik-pos/") + name;
}

} // namespace tarvik::files
