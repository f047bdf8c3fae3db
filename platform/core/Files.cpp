#include "platform/core/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}

// Follows symbolic links so that a write replaces the link's target, not the link. A relative
// link is joined to the link's folder as written, never shortened: ".." after a linked folder
// means the parent of the folder it links to, as the system reads it.
QString resolveLinks(const QString& path)
{
    QString current = path;
    for (int hops = 0; hops < 40; ++hops) {
        QByteArray link(PATH_MAX, Qt::Uninitialized);
        const ssize_t size = ::readlink(nativeName(current).constData(), link.data(), static_cast<size_t>(link.size()));
        if (size < 0 || size == link.size())
            return current;
        link.truncate(size);
        if (link.startsWith('/')) {
            current = QFile::decodeName(link);
        } else {
            const QString folder = folderOf(current);
            current = folder + (folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) +
                      QFile::decodeName(link);
        }
    }
    return current;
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

// The reason of the last failed system call.
QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Sets the reason of the last failed system call; always false.
bool failed(QString* error)
{
    if (error)
        *error = systemReason();
    return false;
}

struct FileDescriptor
{
    int fd;
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool unnamedTemporaryFiles = true;

// The temporary files of a target NAME are ".NAME.tarvik." followed by six letters or digits. The
// mark keeps other programs' files out: rsync, for one, writes a live ".NAME.XXXXXX" unlocked.
bool isTemporaryName(const QByteArray& name, const QByteArray& prefix)
{
    if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
        return false;
    return std::all_of(name.cbegin() + prefix.size(), name.cend(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

QByteArray randomSuffix()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix(6, Qt::Uninitialized);
    for (char& c : suffix)
        c = letters[QRandomGenerator::global()->bounded(static_cast<int>(sizeof letters - 1))];
    return suffix;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `name` in `folder` still is the file open as `fd`.
bool names(int folder, const char* name, int fd)
{
    struct stat named;
    struct stat held;
    return ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &held) == 0 &&
           sameFile(named, held);
}

// A writer holds a lock on its temporary file while it lives, so a temporary file of `prefix`
// that can be locked was left by a write that was interrupted (the process killed).
void removeLeftovers(const QByteArray& folder, const QByteArray& prefix)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryName(QByteArray(entry->d_name), prefix))
            continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            names(dirFd, entry->d_name, fd))
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// Gives the unnamed file open as `fd` the name `name`; never replaces a file.
bool linkUnnamed(int fd, const QByteArray& name)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    // Without /proc, only a process allowed to link any open file can name it.
    return errno == ENOENT && ::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0;
}

// The new content of a file, written beside it and put in its place whole. Where the file system
// offers unnamed files it has no name until the instant of the rename; elsewhere it is a hidden
// ".NAME.tarvik.XXXXXX". Either way this process holds a lock on it until it is in place, so that
// a later write can tell the leftover of an interrupted one and remove it.
class TempFile
{
public:
    explicit TempFile(const QString& target)
        : m_target(nativeName(target)), m_folder(nativeName(folderOf(target))),
          m_prefix('.' + nativeName(QFileInfo(target).fileName()) + ".tarvik.")
    {
        removeLeftovers(m_folder, m_prefix);
        if (unnamedTemporaryFiles) {
            m_fd = ::open(m_folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
            if (m_fd >= 0) {
                ::flock(m_fd, LOCK_EX);
                return;
            }
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return;
        }
        for (int attempt = 0; attempt < 10 && m_fd < 0; ++attempt) {
            QByteArray name = m_folder + '/' + m_prefix + "XXXXXX";
            const int fd = ::mkostemp(name.data(), O_CLOEXEC);
            if (fd < 0)
                return;
            // Another write cleaning up at this moment may have taken the new file for a leftover.
            if (::flock(fd, LOCK_EX) == 0 && names(AT_FDCWD, name.constData(), fd)) {
                m_fd = fd;
                m_name = name;
            } else {
                ::close(fd);
                errno = EAGAIN;
            }
        }
    }
    ~TempFile()
    {
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd() const { return m_fd; }

    // Flushes the file, then renames it over the target, or (replace false) gives it the target's
    // name only while that name is free. The data is on disk before the rename, so a crash leaves
    // either the old or the new file, never a torn one.
    bool commit(bool replace)
    {
        if (::fsync(m_fd) != 0)
            return false;
        if (m_name.isEmpty()) {
            if (!replace)
                return linkUnnamed(m_fd, m_target);
            // There is no replacing link: a name of the temporary pattern, for the rename only.
            for (int attempt = 0; attempt < 10 && m_name.isEmpty(); ++attempt) {
                const QByteArray name = m_folder + '/' + m_prefix + randomSuffix();
                if (linkUnnamed(m_fd, name))
                    m_name = name;
                else if (errno != EEXIST)
                    return false;
            }
            if (m_name.isEmpty())
                return false;
        }
        const int moved =
            replace ? ::rename(m_name.constData(), m_target.constData())
                    : ::renameat2(AT_FDCWD, m_name.constData(), AT_FDCWD, m_target.constData(), RENAME_NOREPLACE);
        if (moved != 0)
            return false;
        m_name.clear();
        return true;
    }

private:
    QByteArray m_target;
    QByteArray m_folder;
    QByteArray m_prefix;
    QByteArray m_name; // while the file has a name of its own
    int m_fd = -1;
};

mode_t newFileMode(mode_t wanted)
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return wanted & ~mask;
}

// Gives the new file the replaced file's group and mode, and its owner where the process may set
// it (root); others of the file's group keep their access to it.
void keepAttributes(int fd, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    ::fchmod(fd, old.st_mode & 07777);
}

enum class Placement {
    Replace, // over the target, keeping its owner, group and mode
    NewName, // under the target's name while it is free, with the source's owner, group and mode
};

// Copies `source` whole into a temporary file beside `target`, with the source's time stamps.
bool copyWhole(const QString& source, const QString& target, Placement placement, QString* error)
{
    const FileDescriptor in{::open(nativeName(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    struct stat st;
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0)
        return failed(error);
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return failed(error);
    }
    TempFile temp(target);
    if (temp.fd() < 0)
        return failed(error);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n > 0 && !writeAll(temp.fd(), buffer, n)))
            return failed(error);
        if (n == 0)
            break;
    }
    struct stat old;
    if (placement == Placement::NewName)
        keepAttributes(temp.fd(), st);
    else if (statPath(target, old) && S_ISREG(old.st_mode))
        keepAttributes(temp.fd(), old);
    else
        ::fchmod(temp.fd(), newFileMode(st.st_mode & 0755)); // never writable by others
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(temp.fd(), times);
    return temp.commit(placement == Placement::Replace) || failed(error);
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
    if (!isWritableTarget(path)) {
        if (error)
            *error = QStringLiteral("not writable");
        return false;
    }
    const QString target = resolveLinks(path);
    struct stat old;
    const bool existed = statPath(target, old);
    TempFile temp(target);
    if (temp.fd() < 0 || !writeAll(temp.fd(), data.constData(), data.size()))
        return failed(error);
    if (existed)
        keepAttributes(temp.fd(), old);
    else
        ::fchmod(temp.fd(), newFileMode(0666));
    return temp.commit(true) || failed(error);
}

bool copyFile(const QString& source, const QString& target, QString* error)
{
    if (!fileExists(source) || target.isEmpty()) {
        errno = ENOENT;
        return failed(error);
    }
    return copyWhole(source, resolveLinks(target), Placement::Replace, error);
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
    // The name may be a symbolic link: the backup holds the file it resolves to, not the link.
    if (::linkat(AT_FDCWD, nativeName(name).constData(), AT_FDCWD, nativeName(backupName).constData(),
                 AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno != EPERM && errno != EXDEV && errno != EMLINK)
        return false;
    // No hard link here: a whole copy that gets the backup's name only when complete.
    return copyWhole(name, backupName, Placement::NewName, nullptr);
}

bool deleteFile(const QString& name)
{
    return !name.isEmpty() && ::unlink(nativeName(name).constData()) == 0;
}

void setUnnamedTemporaryFiles(bool allowed)
{
    unnamedTemporaryFiles = allowed;
}

ReadState readRegularFile(const QString& name, QByteArray& contents, QString* error)
{
    contents.clear();
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return ReadState::Unreadable;
    };
    if (name.isEmpty())
        return ReadState::Missing;
    // O_NONBLOCK, so that opening a FIFO in the file's place does not wait for a writer.
    const FileDescriptor file{::open(nativeName(name).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return ReadState::Missing;
        return fail(systemReason());
    }
    struct stat st;
    if (::fstat(file.fd, &st) != 0)
        return fail(systemReason());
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
        const ssize_t n = ::read(file.fd, data.data() + filled, static_cast<size_t>(data.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(systemReason());
        if (n == 0)
            break;
        filled += n;
    }
    data.resize(filled);
    contents = std::move(data);
    return ReadState::Read;
}

QString suiteFolder(const char* baseVariable, const QString& homeFallback)
{
    QString base = qEnvironmentVariable(baseVariable);
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + QLatin1Char('/') + homeFallback;
    return base + QStringLiteral("/tarvik-pos");
}

QString configFile(const char* variable, const QString& name)
{
    const QString configured = qEnvironmentVariable(variable);
    if (!configured.isEmpty())
        return configured;
    return suiteFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) + QLatin1Char('/') + name;
}

QString machineConfigFile(const char* variable, const QString& name)
{
    const QString configured = qEnvironmentVariable(variable);
    return configured.isEmpty() ? QStringLiteral("/etc/tarvik-pos/") + name : configured;
}

} // namespace tarvik::files
