#include "platform/core/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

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

// A step's result: 0 when it succeeded, else the system's error number saying why it failed.
using Status = int;

Status lastError()
{
    return errno;
}

QString reasonOf(Status status)
{
    return QString::fromLocal8Bit(std::strerror(status));
}

// The reason of the last failed system call.
QString systemReason()
{
    return reasonOf(errno);
}

// Sets the reason of a failed step; always false.
bool failed(QString* error, Status status)
{
    if (error)
        *error = reasonOf(status);
    return false;
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

bool unnamedTemporaryFiles = true;

// Where a write lands: the file a name's links lead to, its folder, and the start of the names
// of its temporary files.
struct Target
{
    QByteArray path;
    QByteArray folder;
    QByteArray temporaryPrefix;
};

// The temporary files of a target NAME are ".NAME.tarvik." followed by six letters or digits. The
// mark keeps other programs' files out: rsync, for one, writes a live ".NAME.XXXXXX" unlocked. A
// long NAME is cut short there, so that the temporary name still fits the file system's limit.
Target targetAt(const QString& path)
{
    constexpr qsizetype marks = 1 + 8 + 6; // ".", ".tarvik.", the six letters
    const QByteArray fileName = nativeName(QFileInfo(path).fileName());
    return {nativeName(path), nativeName(folderOf(path)), '.' + fileName.left(NAME_MAX - marks) + ".tarvik."};
}

Target resolveTarget(const QString& path)
{
    return targetAt(resolveLinks(path));
}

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

// Whether the account may create files in the target's folder.
bool folderWritable(const Target& target)
{
    struct stat st;
    return ::stat(target.folder.constData(), &st) == 0 && writable(target.folder, st);
}

// Whether the target may be written: an existing file must be a regular file that the account may
// write, whatever its folder allows (a mode without any write bit is read-only even for root); a
// missing one needs a folder that lets the account create it.
Status checkWritable(const Target& target)
{
    struct stat st;
    if (::stat(target.folder.constData(), &st) != 0)
        return lastError();
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    if (::lstat(target.path.constData(), &st) != 0) {
        if (errno != ENOENT)
            return lastError();
        return folderWritable(target) ? 0 : EACCES;
    }
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (!S_ISREG(st.st_mode))
        return EINVAL;
    return writable(target.path, st) ? 0 : EACCES;
}

// The target open and under the suite's lock, with its status; not open when no file has the name.
struct LockedFile
{
    FileDescriptor file;
    struct stat st = {};
};

// The suite's writers share an exclusive flock on the file itself, held from before its read
// until after its replacement. A writer that was waiting may find the name taken by the file
// the writer before it put in place: it then locks that one.
Status lockTarget(const Target& target, LockedFile& locked)
{
    for (;;) {
        FileDescriptor file(::open(target.path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!file.isOpen())
            return errno == ENOENT ? 0 : lastError();
        while (::flock(file.get(), LOCK_EX) != 0) {
            if (errno != EINTR)
                return lastError();
        }
        struct stat named;
        if (::fstat(file.get(), &locked.st) != 0)
            return lastError();
        if (::stat(target.path.constData(), &named) == 0 && sameFile(named, locked.st)) {
            locked.file = std::move(file);
            return 0;
        }
    }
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
        const FileDescriptor file(
            ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat st;
        if (file.isOpen() && ::fstat(file.get(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::flock(file.get(), LOCK_EX | LOCK_NB) == 0 && names(dirFd, entry->d_name, file.get()))
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// Leftovers can only come from a process that was killed, so the first write to a file in each
// process is enough to remove them: the folder, which may hold many files, is read once.
void sweepLeftoversOnce(const Target& target)
{
    static QMutex mutex;
    static QSet<QByteArray> swept;
    {
        const QMutexLocker locker(&mutex);
        const QByteArray key = target.folder + '/' + target.temporaryPrefix;
        if (swept.contains(key))
            return;
        swept.insert(key);
    }
    removeLeftovers(target.folder, target.temporaryPrefix);
}

// Gives the unnamed file open as `fd` the name `name`; never replaces a file.
Status linkUnnamed(int fd, const QByteArray& name)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    // Without /proc, only a process allowed to link any open file can name it.
    if (errno == ENOENT && ::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0)
        return 0;
    return lastError();
}

// After a rename the folder holds the new name in memory only: until the folder is flushed, a
// power cut can bring back the old file. The new file is in place whatever the flush says.
void flushFolder(const QByteArray& folder)
{
    const FileDescriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.isOpen())
        ::fsync(dir.get());
}

// The new content of a file, written beside it and put in its place whole. Where the file system
// offers unnamed files it has no name until the instant of the rename; elsewhere it is a hidden
// ".NAME.tarvik.XXXXXX". Either way this process holds a lock on it until it is in place and
// after, so that a later write can tell the leftover of an interrupted one, and a writer that
// opens the new file waits for this one to finish.
class TempFile
{
public:
    TempFile() = default;
    ~TempFile()
    {
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd() const { return m_file.get(); }

    // `mode` is given at creation, so that the umask, or the folder's default access list, applies
    // as to any new file there; a file that replaces another starts readable by its owner only.
    Status create(const Target& target, mode_t mode = 0600)
    {
        if (unnamedTemporaryFiles) {
            FileDescriptor file(::open(target.folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
            if (file.isOpen()) {
                ::flock(file.get(), LOCK_EX);
                m_file = std::move(file);
                return 0;
            }
            // File systems without unnamed files say so in several ways.
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != EPERM)
                return lastError();
        }
        for (int attempt = 0; attempt < 10; ++attempt) {
            const QByteArray name = target.folder + '/' + target.temporaryPrefix + randomSuffix();
            FileDescriptor file(
                ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode));
            if (!file.isOpen() && errno == EEXIST)
                continue;
            if (!file.isOpen())
                return lastError();
            // Another write removing leftovers at this moment may have taken the new file for one.
            if (::flock(file.get(), LOCK_EX) == 0 && names(AT_FDCWD, name.constData(), file.get())) {
                m_file = std::move(file);
                m_name = name;
                return 0;
            }
        }
        return EAGAIN;
    }

    // Flushes the file, then renames it over the target: the data is on disk before the rename,
    // so a crash leaves either the old or the new file, never a torn one.
    Status replace(const Target& target)
    {
        if (::fsync(fd()) != 0)
            return lastError();
        if (m_name.isEmpty()) {
            // There is no replacing link: a name of the temporary pattern, for the rename only.
            for (int attempt = 0; attempt < 10 && m_name.isEmpty(); ++attempt) {
                const QByteArray name = target.folder + '/' + target.temporaryPrefix + randomSuffix();
                const Status linked = linkUnnamed(fd(), name);
                if (linked == 0)
                    m_name = name;
                else if (linked != EEXIST)
                    return linked;
            }
            if (m_name.isEmpty())
                return EEXIST;
        }
        if (::rename(m_name.constData(), target.path.constData()) != 0)
            return lastError();
        m_name.clear();
        flushFolder(target.folder);
        return 0;
    }

    // Flushes the file and gives it the target's name while that name is free (EEXIST otherwise).
    Status publish(const Target& target)
    {
        if (::fsync(fd()) != 0)
            return lastError();
        if (m_name.isEmpty()) {
            if (const Status linked = linkUnnamed(fd(), target.path); linked != 0)
                return linked;
        } else if (::renameat2(AT_FDCWD, m_name.constData(), AT_FDCWD, target.path.constData(), RENAME_NOREPLACE) !=
                   0) {
            return lastError();
        }
        m_name.clear();
        flushFolder(target.folder);
        return 0;
    }

private:
    FileDescriptor m_file;
    QByteArray m_name; // while the file has a name of its own
};

// The names of a file's extended attributes (POSIX ACLs among them); none where the file system
// has no such attributes.
Status attributeNames(int fd, QByteArrayList& names)
{
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == EOPNOTSUPP ? 0 : lastError();
        QByteArray list(size, Qt::Uninitialized);
        const ssize_t listed = ::flistxattr(fd, list.data(), static_cast<size_t>(size));
        if (listed < 0 && errno == ERANGE)
            continue; // it grew meanwhile
        if (listed < 0)
            return lastError();
        list.truncate(listed);
        names = list.split('\0');
        names.removeAll(QByteArray());
        return 0;
    }
}

// Makes `to`'s extended attributes those of `from`: the new file may have taken an access list
// from its folder's default that the old file did not have.
Status copyExtendedAttributes(int from, int to)
{
    QByteArrayList theirs;
    QByteArrayList mine;
    if (const Status listed = attributeNames(from, theirs); listed != 0)
        return listed;
    if (const Status listed = attributeNames(to, mine); listed != 0)
        return listed;
    for (const QByteArray& name : mine) {
        if (!theirs.contains(name) && ::fremovexattr(to, name.constData()) != 0)
            return lastError();
    }
    for (const QByteArray& name : theirs) {
        const ssize_t size = ::fgetxattr(from, name.constData(), nullptr, 0);
        QByteArray value(std::max<ssize_t>(size, 0), Qt::Uninitialized);
        const ssize_t read = size < 0 ? size : ::fgetxattr(from, name.constData(), value.data(), value.size());
        if (read < 0 || ::fsetxattr(to, name.constData(), value.constData(), static_cast<size_t>(read), 0) != 0)
            return lastError();
    }
    return 0;
}

// Gives the new file all that says who may use the old one: owner, group, mode, access lists and
// the other extended attributes. Anything the file system refuses fails the step, so that no
// write takes a right away without a word.
Status carryAttributes(int from, const struct stat& old, int to)
{
    if (::fchown(to, old.st_uid, old.st_gid) != 0 || ::fchmod(to, old.st_mode & 07777) != 0)
        return lastError();
    if (const Status copied = copyExtendedAttributes(from, to); copied != 0)
        return copied;
    struct stat now;
    if (::fstat(to, &now) != 0)
        return lastError();
    const bool kept =
        now.st_uid == old.st_uid && now.st_gid == old.st_gid && (now.st_mode & 07777) == (old.st_mode & 07777);
    return kept ? 0 : EPERM;
}

// Where these fail, the folder or the file system does not let the replacement keep the file as
// it was (a folder the account may not create files in, a file that is a mount point, an owner or
// an access list that cannot be set): the write then goes in place.
bool replacementRefused(Status status)
{
    return status == EACCES || status == EPERM || status == EBUSY || status == EOPNOTSUPP || status == EROFS;
}

Status replaceLocked(const Target& target, const LockedFile& locked, const QByteArray& data)
{
    TempFile temp;
    if (const Status created = temp.create(target); created != 0)
        return created;
    if (!writeAll(temp.fd(), data.constData(), data.size()))
        return lastError();
    if (const Status carried = carryAttributes(locked.file.get(), locked.st, temp.fd()); carried != 0)
        return carried;
    return temp.replace(target);
}

// The whole content over the file, flushed.
bool overwrite(int fd, const QByteArray& data)
{
    return ::lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, data.constData(), data.size()) &&
           ::ftruncate(fd, data.size()) == 0 && ::fsync(fd) == 0;
}

// The whole new content over the file, which keeps all it had, as the design's platform writes.
// A kill or a power cut in its middle can leave the file torn, so it serves only where the
// replacement cannot keep the file's rights.
Status writeInPlace(const Target& target, const LockedFile& locked, const QByteArray& current, const QByteArray& data)
{
    const FileDescriptor file(::open(target.path.constData(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!file.isOpen())
        return lastError();
    if (!names(AT_FDCWD, target.path.constData(), locked.file.get()) ||
        !names(AT_FDCWD, target.path.constData(), file.get()))
        return EAGAIN; // a writer that keeps no lock replaced the file meanwhile
    // The room first: a full disk refuses the write before a byte of the file has changed.
    if (data.size() > current.size() && ::fallocate(file.get(), FALLOC_FL_KEEP_SIZE, 0, data.size()) != 0 &&
        errno != EOPNOTSUPP)
        return lastError();
    if (overwrite(file.get(), data))
        return 0;
    // What the file held fits where it was: put back, the file is as it was.
    const Status status = lastError();
    overwrite(file.get(), current);
    return status;
}

// A file that no file had the name of: published only while the name is still free.
Status createNew(const Target& target, const QByteArray& data)
{
    TempFile temp;
    if (const Status created = temp.create(target, 0666); created != 0)
        return created;
    if (!writeAll(temp.fd(), data.constData(), data.size()))
        return lastError();
    return temp.publish(target);
}

// The safe replacement where the folder lets the account create the new file beside the old one;
// in place where it does not, where the file is a mount point, or where the replacement cannot
// keep the file's rights.
Status writeLocked(const Target& target, const LockedFile& locked, const QByteArray& current, const QByteArray& data)
{
    if (!locked.file.isOpen())
        return createNew(target, data);
    struct stat folder;
    const bool mountPoint = ::stat(target.folder.constData(), &folder) == 0 && folder.st_dev != locked.st.st_dev;
    if (!folderWritable(target) || mountPoint)
        return writeInPlace(target, locked, current, data);
    const Status replaced = replaceLocked(target, locked, data);
    return replacementRefused(replaced) ? writeInPlace(target, locked, current, data) : replaced;
}

ReadState readOpenFile(int fd, QByteArray& contents, QString* error)
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return ReadState::Unreadable;
    };
    struct stat st;
    if (::fstat(fd, &st) != 0)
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
        const ssize_t n = ::read(fd, data.data() + filled, static_cast<size_t>(data.size() - filled));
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

// Opens a file to copy from: a regular file, links followed.
Status openSource(const QString& name, FileDescriptor& source, struct stat& st)
{
    source = FileDescriptor(::open(nativeName(name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!source.isOpen() || ::fstat(source.get(), &st) != 0)
        return lastError();
    if (!S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return 0;
}

// The source's whole content into the temporary file.
Status copyContent(int source, int temp)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(source, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n > 0 && !writeAll(temp, buffer, n)))
            return lastError();
        if (n == 0)
            return 0;
    }
}

Status copyTimes(const struct stat& source, int temp)
{
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    return ::futimens(temp, times) == 0 ? 0 : lastError();
}

// A copy's temporary file, and the mode it is created with: that of a new file, the source's mode
// never writable by others (group and world); where it replaces a file, that file's attributes
// come later.
Status createCopy(const Target& target, const struct stat& source, TempFile& temp)
{
    struct stat st;
    const bool replacing = ::lstat(target.path.constData(), &st) == 0;
    return temp.create(target, replacing ? 0600 : source.st_mode & 0755);
}

// The attributes a copy gives its target: those of the file it replaces; a new file has its own.
Status targetAttributes(const Target& target, int temp)
{
    const FileDescriptor old(::open(target.path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!old.isOpen() && errno == ENOENT)
        return 0;
    struct stat st;
    if (!old.isOpen() || ::fstat(old.get(), &st) != 0)
        return lastError();
    return carryAttributes(old.get(), st, temp);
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

bool isWritableTarget(const QString& path, QString* error)
{
    const Status status = path.isEmpty() ? ENOENT : checkWritable(resolveTarget(path));
    return status == 0 || failed(error, status);
}

// QSaveFile is not used: it resolves a relative link reached through a linked folder from the
// path's text rather than as the system does, and carries no owner or group.
bool updateFile(const QString& path, const Change& change, QString* error)
{
    if (path.isEmpty())
        return failed(error, ENOENT);
    const Target target = resolveTarget(path);
    for (;;) {
        LockedFile locked;
        if (const Status status = lockTarget(target, locked); status != 0)
            return failed(error, status);
        // A missing file is an empty one.
        QByteArray current;
        if (locked.file.isOpen() && readOpenFile(locked.file.get(), current, error) != ReadState::Read)
            return false;
        sweepLeftoversOnce(target);
        const std::optional<QByteArray> next = change(current);
        if (!next)
            return true;
        if (const Status status = checkWritable(target); status != 0)
            return failed(error, status);
        const Status written = writeLocked(target, locked, current, *next);
        // Another writer created the file first: the change is made again on what it wrote.
        if (written == EEXIST && !locked.file.isOpen())
            continue;
        return written == 0 || failed(error, written);
    }
}

bool writeFile(const QString& path, const QByteArray& data, QString* error)
{
    return updateFile(
        path, [&](const QByteArray&) { return std::optional<QByteArray>(data); }, error);
}

bool copyFile(const QString& source, const QString& target, QString* error)
{
    if (!fileExists(source) || target.isEmpty())
        return failed(error, ENOENT);
    FileDescriptor in;
    struct stat st;
    if (const Status opened = openSource(source, in, st); opened != 0)
        return failed(error, opened);
    const Target to = resolveTarget(target);
    if (const Status status = checkWritable(to); status != 0)
        return failed(error, status);
    sweepLeftoversOnce(to);
    TempFile temp;
    Status status = createCopy(to, st, temp);
    if (status == 0)
        status = copyContent(in.get(), temp.fd());
    if (status == 0)
        status = targetAttributes(to, temp.fd());
    if (status == 0)
        status = copyTimes(st, temp.fd());
    if (status == 0)
        status = temp.replace(to);
    return status == 0 || failed(error, status);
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
    // No hard link here: a whole copy with all the file had, that gets the backup's name only when
    // complete.
    FileDescriptor in;
    struct stat st;
    const Target backup = targetAt(backupName);
    sweepLeftoversOnce(backup);
    TempFile temp;
    Status status = openSource(name, in, st);
    if (status == 0)
        status = temp.create(backup);
    if (status == 0)
        status = copyContent(in.get(), temp.fd());
    if (status == 0)
        status = carryAttributes(in.get(), st, temp.fd());
    if (status == 0)
        status = copyTimes(st, temp.fd());
    return status == 0 && temp.publish(backup) == 0;
}

bool deleteFile(const QString& name)
{
    return !name.isEmpty() && ::unlink(nativeName(name).constData()) == 0;
}

void setUnnamedTemporaryFiles(bool allowed)
{
    unnamedTemporaryFiles = allowed;
}

bool unnamedTemporaryFilesAllowed()
{
    return unnamedTemporaryFiles;
}

ReadState readRegularFile(const QString& name, QByteArray& contents, QString* error)
{
    contents.clear();
    if (name.isEmpty())
        return ReadState::Missing;
    // O_NONBLOCK, so that opening a FIFO in the file's place does not wait for a writer.
    const FileDescriptor file(::open(nativeName(name).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file.isOpen()) {
        if (errno == ENOENT || errno == ENOTDIR)
            return ReadState::Missing;
        if (error)
            *error = systemReason();
        return ReadState::Unreadable;
    }
    return readOpenFile(file.get(), contents, error);
}

QString configFile(const char* variable, const QString& name)
{
    const QString configured = qEnvironmentVariable(variable);
    if (!configured.isEmpty())
        return configured;
    // A relative base folder would depend on the folder the tool was started from.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/tarvik-pos/") + name;
}

QString machineConfigFile(const char* variable, const QString& name)
{
    const QString configured = qEnvironmentVariable(variable);
    return configured.isEmpty() ? QStringLiteral("/etc/tarvik-pos/") + name : configured;
}

} // namespace tarvik::files
