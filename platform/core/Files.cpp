#include "platform/core/Files.h"

#include "platform/core/Timing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>
#include <utility>

namespace tarvik::files {

Result Result::failure(int error, QString reason)
{
    Result result;
    result.m_error = error;
    result.m_reason = std::move(reason);
    return result;
}

Result Result::lastError()
{
    return failure(errno != 0 ? errno : EIO);
}

bool Result::missing() const
{
    return m_error == ENOENT || m_error == ENOTDIR;
}

QString Result::reason() const
{
    if (!m_reason.isEmpty())
        return m_reason;
    return QString::fromLocal8Bit(std::strerror(m_error));
}

namespace {

QByteArray nativeName(const QString& name)
{
    return QFile::encodeName(name);
}

// The name for a call made at every read: an ASCII name, as most are, is copied into `buffer` as
// it is (its encoding is the same), without a QByteArray; any other is encoded into `encoded`.
const char* nativeName(const QString& name, char (&buffer)[PATH_MAX], QByteArray& encoded)
{
    if (name.size() < PATH_MAX) {
        const QChar* units = name.constData();
        qsizetype i = 0;
        while (i < name.size() && units[i].unicode() < 0x80) {
            buffer[i] = char(units[i].unicode());
            ++i;
        }
        if (i == name.size()) {
            buffer[i] = '\0';
            return buffer;
        }
    }
    encoded = nativeName(name);
    return encoded.constData();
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

Result writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Result::lastError();
        }
        data += n;
        size -= n;
    }
    return {};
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
Result checkWritable(const Target& target)
{
    struct stat st;
    if (::stat(target.folder.constData(), &st) != 0)
        return Result::lastError();
    if (!S_ISDIR(st.st_mode))
        return Result::failure(ENOTDIR);
    if (::lstat(target.path.constData(), &st) != 0) {
        if (errno != ENOENT)
            return Result::lastError();
        return folderWritable(target) ? Result() : Result::failure(EACCES);
    }
    if (S_ISDIR(st.st_mode))
        return Result::failure(EISDIR);
    if (!S_ISREG(st.st_mode))
        return Result::failure(EINVAL);
    return writable(target.path, st) ? Result() : Result::failure(EACCES);
}

std::atomic<std::chrono::milliseconds::rep> lockWaitSetByTests{0};

std::chrono::milliseconds currentLockWait()
{
    const std::chrono::milliseconds::rep set = lockWaitSetByTests;
    return set > 0 ? std::chrono::milliseconds(set) : lockWait;
}

// "the file is locked by another program (process 4242, flock)", with each holder that /proc tells.
QString lockedReason(const QList<qint64>& holders)
{
    QStringList named;
    for (const qint64 pid : holders) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        const QString command =
            comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
        named.append(command.isEmpty() ? QStringLiteral("process %1").arg(pid)
                                       : QStringLiteral("process %1, %2").arg(pid).arg(command));
    }
    const QString reason = QStringLiteral("the file is locked by another program");
    return named.isEmpty() ? reason : reason + QStringLiteral(" (%1)").arg(named.join(QStringLiteral("; ")));
}

// Files whose lock a wait gave up on, with the processes that held it then. While the same ones
// hold it, a later wait gives up at once: the loading's many reads, or an Apply after a failed
// one, would otherwise each wait the whole time again.
struct Holdout
{
    dev_t device;
    ino_t inode;
    QList<qint64> holders;
};

QMutex holdoutMutex;
QList<Holdout> holdouts;
// Whether there are any, looked at without the mutex by every lock taken at once.
std::atomic<bool> anyHoldouts{false};

qsizetype holdoutIndex(const struct stat& st)
{
    for (qsizetype i = 0; i < holdouts.size(); ++i) {
        if (holdouts[i].device == st.st_dev && holdouts[i].inode == st.st_ino)
            return i;
    }
    return -1;
}

// The lock was had: the file is no longer held out.
void forgetHoldout(int fd)
{
    if (!anyHoldouts)
        return;
    const QMutexLocker locker(&holdoutMutex);
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return;
    if (const qsizetype i = holdoutIndex(st); i >= 0)
        holdouts.removeAt(i);
    anyHoldouts = !holdouts.isEmpty();
}

// Whether the processes that held the file when a wait gave up still hold it, and only they.
bool heldOutStill(const struct stat& st, QList<qint64>& holders)
{
    {
        const QMutexLocker locker(&holdoutMutex);
        if (holdoutIndex(st) < 0)
            return false;
    }
    holders = flockHolders(st.st_dev, st.st_ino);
    const QMutexLocker locker(&holdoutMutex);
    const qsizetype i = holdoutIndex(st);
    return i >= 0 && holdouts[i].holders == holders;
}

void rememberHoldout(const struct stat& st, const QList<qint64>& holders)
{
    const QMutexLocker locker(&holdoutMutex);
    if (const qsizetype i = holdoutIndex(st); i >= 0)
        holdouts[i].holders = holders;
    else
        holdouts.append({st.st_dev, st.st_ino, holders});
    anyHoldouts = true;
}

void ignoreSignal(int) {}

// The signal that ends a thread's wait for a lock: flock returns when a handler has run. A real-time
// signal that nothing else has a handler for, with one that does nothing; 0 when there is none.
int interruptSignal()
{
    static const int chosen = [] {
        for (int candidate = SIGRTMIN; candidate <= SIGRTMAX; ++candidate) {
            struct sigaction current;
            if (::sigaction(candidate, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
                current.sa_handler != SIG_DFL)
                continue;
            struct sigaction action = {};
            action.sa_handler = ignoreSignal;
            sigemptyset(&action.sa_mask);
            if (::sigaction(candidate, &action, nullptr) == 0)
                return candidate;
        }
        return 0;
    }();
    return chosen;
}

// A blocking flock that a timer of this thread interrupts when `wait` is over: the thread sleeps
// in the kernel until the lock is free or the time is up. EWOULDBLOCK when the time is up.
Result waitForLock(int fd, int operation, std::chrono::milliseconds wait)
{
    const int signal = interruptSignal();
    if (signal == 0)
        return Result::failure(EWOULDBLOCK);
    struct sigevent event = {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = signal;
    event._sigev_un._tid = ::gettid();
    timer_t timer;
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0)
        return Result::lastError();
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigset_t previous;
    ::pthread_sigmask(SIG_UNBLOCK, &only, &previous);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
    struct itimerspec due = {};
    due.it_value.tv_sec = seconds.count();
    due.it_value.tv_nsec = std::chrono::duration_cast<std::chrono::nanoseconds>(wait - seconds).count();
    // Once the time is up the signal comes again now and then, should the first one have come while
    // the thread was between two calls.
    due.it_interval.tv_nsec = 20'000'000;
    Result result;
    if (::timer_settime(timer, 0, &due, nullptr) != 0) {
        result = Result::lastError();
    } else {
        while (::flock(fd, operation) != 0) {
            if (errno != EINTR) {
                result = Result::lastError();
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                result = Result::failure(EWOULDBLOCK);
                break;
            }
        }
    }
    ::pthread_sigmask(SIG_BLOCK, &only, nullptr);
    ::timer_delete(timer);
    // A signal still pending would cut short the thread's next wait of any kind.
    const struct timespec none = {};
    while (::sigtimedwait(&only, nullptr, &none) == signal) {
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return result;
}

// Takes the suite's lock on the open file, shared (LOCK_SH) or exclusive (LOCK_EX), waiting for
// it at most the lock wait. When the time is up: EWOULDBLOCK, with the holders in the reason.
Result lockFile(int fd, int operation)
{
    if (::flock(fd, operation | LOCK_NB) == 0) {
        forgetHoldout(fd);
        return {};
    }
    if (errno != EWOULDBLOCK)
        return Result::lastError();
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return Result::lastError();
    QList<qint64> holders;
    // Only a regular file is worth the wait; anything else is refused after the lock anyway.
    if (S_ISREG(st.st_mode) && !heldOutStill(st, holders)) {
        const Result waited = waitForLock(fd, operation, currentLockWait());
        if (waited.error() != EWOULDBLOCK) {
            if (waited)
                forgetHoldout(fd);
            return waited;
        }
        holders = flockHolders(st.st_dev, st.st_ino);
        rememberHoldout(st, holders);
    }
    return Result::failure(EWOULDBLOCK, lockedReason(holders));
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
Result lockTarget(const Target& target, LockedFile& locked)
{
    for (;;) {
        FileDescriptor file(::open(target.path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!file.isOpen())
            return errno == ENOENT ? Result() : Result::lastError();
        if (const Result taken = lockFile(file.get(), LOCK_EX); !taken)
            return taken;
        struct stat named;
        if (::fstat(file.get(), &locked.st) != 0)
            return Result::lastError();
        if (::stat(target.path.constData(), &named) == 0 && sameFile(named, locked.st)) {
            locked.file = std::move(file);
            return {};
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
Result linkUnnamed(int fd, const QByteArray& name)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return {};
    // Without /proc, only a process allowed to link any open file can name it.
    if (errno == ENOENT && ::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0)
        return {};
    return Result::lastError();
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
    Result create(const Target& target, mode_t mode = 0600)
    {
        if (unnamedTemporaryFiles) {
            FileDescriptor file(::open(target.folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
            if (file.isOpen()) {
                ::flock(file.get(), LOCK_EX);
                m_file = std::move(file);
                return {};
            }
            // File systems without unnamed files say so in several ways.
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != EPERM)
                return Result::lastError();
        }
        for (int attempt = 0; attempt < 10; ++attempt) {
            const QByteArray name = target.folder + '/' + target.temporaryPrefix + randomSuffix();
            FileDescriptor file(
                ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode));
            if (!file.isOpen() && errno == EEXIST)
                continue;
            if (!file.isOpen())
                return Result::lastError();
            // Another write removing leftovers at this moment may have taken the new file for one.
            if (::flock(file.get(), LOCK_EX) == 0 && names(AT_FDCWD, name.constData(), file.get())) {
                m_file = std::move(file);
                m_name = name;
                return {};
            }
        }
        return Result::failure(EAGAIN);
    }

    // Flushes the file, then renames it over the target: the data is on disk before the rename,
    // so a crash leaves either the old or the new file, never a torn one.
    Result replace(const Target& target)
    {
        if (::fsync(fd()) != 0)
            return Result::lastError();
        if (m_name.isEmpty()) {
            // There is no replacing link: a name of the temporary pattern, for the rename only.
            for (int attempt = 0; attempt < 10 && m_name.isEmpty(); ++attempt) {
                const QByteArray name = target.folder + '/' + target.temporaryPrefix + randomSuffix();
                const Result linked = linkUnnamed(fd(), name);
                if (linked)
                    m_name = name;
                else if (linked.error() != EEXIST)
                    return linked;
            }
            if (m_name.isEmpty())
                return Result::failure(EEXIST);
        }
        if (::rename(m_name.constData(), target.path.constData()) != 0)
            return Result::lastError();
        m_name.clear();
        flushFolder(target.folder);
        return {};
    }

    // Flushes the file and gives it the target's name while that name is free (EEXIST otherwise).
    Result publish(const Target& target)
    {
        if (::fsync(fd()) != 0)
            return Result::lastError();
        if (m_name.isEmpty()) {
            if (const Result linked = linkUnnamed(fd(), target.path); !linked)
                return linked;
        } else if (::renameat2(AT_FDCWD, m_name.constData(), AT_FDCWD, target.path.constData(), RENAME_NOREPLACE) !=
                   0) {
            return Result::lastError();
        }
        m_name.clear();
        flushFolder(target.folder);
        return {};
    }

private:
    FileDescriptor m_file;
    QByteArray m_name; // while the file has a name of its own
};

// The names of a file's extended attributes (POSIX ACLs among them); none where the file system
// has no such attributes.
Result attributeNames(int fd, QByteArrayList& names)
{
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == EOPNOTSUPP ? Result() : Result::lastError();
        QByteArray list(size, Qt::Uninitialized);
        const ssize_t listed = ::flistxattr(fd, list.data(), static_cast<size_t>(size));
        if (listed < 0 && errno == ERANGE)
            continue; // it grew meanwhile
        if (listed < 0)
            return Result::lastError();
        list.truncate(listed);
        names = list.split('\0');
        names.removeAll(QByteArray());
        return {};
    }
}

// Makes `to`'s extended attributes those of `from`: the new file may have taken an access list
// from its folder's default that the old file did not have.
Result copyExtendedAttributes(int from, int to)
{
    QByteArrayList theirs;
    QByteArrayList mine;
    if (const Result listed = attributeNames(from, theirs); !listed)
        return listed;
    if (const Result listed = attributeNames(to, mine); !listed)
        return listed;
    for (const QByteArray& name : mine) {
        if (!theirs.contains(name) && ::fremovexattr(to, name.constData()) != 0)
            return Result::lastError();
    }
    for (const QByteArray& name : theirs) {
        const ssize_t size = ::fgetxattr(from, name.constData(), nullptr, 0);
        QByteArray value(std::max<ssize_t>(size, 0), Qt::Uninitialized);
        const ssize_t read = size < 0 ? size : ::fgetxattr(from, name.constData(), value.data(), value.size());
        if (read < 0 || ::fsetxattr(to, name.constData(), value.constData(), static_cast<size_t>(read), 0) != 0)
            return Result::lastError();
    }
    return {};
}

// Gives the new file all that says who may use the old one: owner, group, mode, access lists and
// the other extended attributes. Anything the file system refuses fails the step, so that no
// write takes a right away without a word.
Result carryAttributes(int from, const struct stat& old, int to)
{
    if (::fchown(to, old.st_uid, old.st_gid) != 0 || ::fchmod(to, old.st_mode & 07777) != 0)
        return Result::lastError();
    if (const Result copied = copyExtendedAttributes(from, to); !copied)
        return copied;
    struct stat now;
    if (::fstat(to, &now) != 0)
        return Result::lastError();
    const bool kept =
        now.st_uid == old.st_uid && now.st_gid == old.st_gid && (now.st_mode & 07777) == (old.st_mode & 07777);
    return kept ? Result() : Result::failure(EPERM);
}

// Where the replacement fails with these, the file system does not let it keep the file as it was
// (an owner or an access list that cannot be set, a folder the account may not create files in).
bool rightsRefused(const Result& replacement)
{
    const int error = replacement.error();
    return error == EACCES || error == EPERM || error == EBUSY || error == EOPNOTSUPP || error == EROFS;
}

Result replaceLocked(const Target& target, const LockedFile& locked, const QByteArray& data)
{
    TempFile temp;
    if (const Result created = temp.create(target); !created)
        return created;
    if (const Result written = writeAll(temp.fd(), data.constData(), data.size()); !written)
        return written;
    if (const Result carried = carryAttributes(locked.file.get(), locked.st, temp.fd()); !carried)
        return carried;
    return temp.replace(target);
}

// Line breaks that fill `length` bytes after `data`, two bytes each in a text that starts with
// the UTF-16LE byte-order mark.
QByteArray lineBreaks(const QByteArray& data, qsizetype length)
{
    const QByteArray lineBreak = data.startsWith("\xff\xfe") ? QByteArray("\n\0", 2) : QByteArray("\n");
    return lineBreak.repeated(length / lineBreak.size()) + QByteArray(length % lineBreak.size(), '\n');
}

// The whole content over a file of `length` bytes, flushed. A shorter content goes first followed
// by line breaks up to the file's length and flushed, and only then is the file cut: a kill
// between the two leaves the new text with blank lines at its end, never the old file's tail.
Result overwrite(int fd, const QByteArray& data, qsizetype length)
{
    const bool padded = data.size() < length;
    const QByteArray whole = padded ? data + lineBreaks(data, length - data.size()) : data;
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return Result::lastError();
    if (const Result written = writeAll(fd, whole.constData(), whole.size()); !written)
        return written;
    if (padded && ::fdatasync(fd) != 0)
        return Result::lastError();
    if (::ftruncate(fd, data.size()) != 0 || ::fsync(fd) != 0)
        return Result::lastError();
    return {};
}

// The whole new content over the file, which keeps its inode and so all it had.
Result writeInPlace(const Target& target, const LockedFile& locked, const QByteArray& current, const QByteArray& data)
{
    const FileDescriptor file(::open(target.path.constData(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!file.isOpen())
        return Result::lastError();
    if (!names(AT_FDCWD, target.path.constData(), locked.file.get()) ||
        !names(AT_FDCWD, target.path.constData(), file.get()))
        return Result::failure(EAGAIN); // a writer that keeps no lock replaced the file meanwhile
    // The room first: a full disk refuses the write before a byte of the file has changed.
    if (data.size() > current.size() && ::fallocate(file.get(), FALLOC_FL_KEEP_SIZE, 0, data.size()) != 0 &&
        errno != EOPNOTSUPP)
        return Result::lastError();
    const Result written = overwrite(file.get(), data, current.size());
    // What the file held fits where it was: put back, the file is as it was.
    if (!written)
        overwrite(file.get(), current, std::max(current.size(), data.size()));
    return written;
}

// A file that no file had the name of: published only while the name is still free.
Result createNew(const Target& target, const QByteArray& data)
{
    TempFile temp;
    if (const Result created = temp.create(target, 0666); !created)
        return created;
    if (const Result written = writeAll(temp.fd(), data.constData(), data.size()); !written)
        return written;
    return temp.publish(target);
}

// How new content reaches a file.
enum class WriteMethod {
    Create,  // no file has the name: a new one, named only while the name is free
    Replace, // a new file beside the old one, with all the old one had, renamed over it
    InPlace, // over the old file, which keeps all it had
};

// The one choice between them. The replacement needs a folder that lets the account create the
// new file beside the old one and a file that is no mount point; where an attempt at it found that
// the file system would not let it keep the file's rights (`replacement`), the write goes in place.
WriteMethod writeMethod(const Target& target, const LockedFile& locked, const Result& replacement)
{
    if (!locked.file.isOpen())
        return WriteMethod::Create;
    struct stat folder;
    const bool mountPoint = ::stat(target.folder.constData(), &folder) == 0 && folder.st_dev != locked.st.st_dev;
    if (!folderWritable(target) || mountPoint || rightsRefused(replacement))
        return WriteMethod::InPlace;
    return WriteMethod::Replace;
}

Result writeLocked(const Target& target, const LockedFile& locked, const QByteArray& current, const QByteArray& data)
{
    Result replacement;
    for (;;) {
        switch (writeMethod(target, locked, replacement)) {
        case WriteMethod::Create:
            return createNew(target, data);
        case WriteMethod::InPlace:
            return writeInPlace(target, locked, current, data);
        case WriteMethod::Replace:
            replacement = replaceLocked(target, locked, data);
            if (replacement || !rightsRefused(replacement))
                return replacement;
        }
    }
}

// Reads the open file from where it stands to its end; with `shared`, under the suite's shared
// lock, which is passed over when another program keeps it beyond the lock wait.
Result readOpenFile(int fd, QByteArray& contents, bool shared)
{
    if (shared) {
        if (const Result locked = lockFile(fd, LOCK_SH); !locked && locked.error() != EWOULDBLOCK)
            return locked;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return Result::lastError();
    if (S_ISDIR(st.st_mode))
        return Result::failure(EISDIR, QStringLiteral("it is a folder"));
    if (!S_ISREG(st.st_mode))
        return Result::failure(EINVAL, QStringLiteral("it is not a regular file"));
    const auto tooLarge = [] {
        return Result::failure(EFBIG, QStringLiteral("it is larger than %1 MiB").arg(maxReadSize >> 20));
    };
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
            return Result::lastError();
        if (n == 0)
            break;
        filled += n;
        // All the size said, and no more: under the shared lock no writer of the suite changes it.
        if (shared && filled == st.st_size && filled < data.size())
            break;
    }
    data.resize(filled);
    contents = std::move(data);
    return {};
}

// Opens a file to copy from: a regular file, links followed.
Result openSource(const QString& name, FileDescriptor& source, struct stat& st)
{
    source = FileDescriptor(::open(nativeName(name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!source.isOpen() || ::fstat(source.get(), &st) != 0)
        return Result::lastError();
    if (!S_ISREG(st.st_mode))
        return Result::failure(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    return {};
}

// The source's whole content into the temporary file.
Result copyContent(int source, int temp)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(source, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Result::lastError();
        if (const Result written = writeAll(temp, buffer, n); !written)
            return written;
        if (n == 0)
            return {};
    }
}

Result copyTimes(const struct stat& source, int temp)
{
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    return ::futimens(temp, times) == 0 ? Result() : Result::lastError();
}

// A copy's temporary file, and the mode it is created with: that of a new file, the source's mode
// never writable by others (group and world); where it replaces a file, that file's attributes
// come later.
Result createCopy(const Target& target, const struct stat& source, TempFile& temp)
{
    struct stat st;
    const bool replacing = ::lstat(target.path.constData(), &st) == 0;
    return temp.create(target, replacing ? 0600 : source.st_mode & 0755);
}

// The attributes a copy gives its target: those of the file it replaces; a new file has its own.
Result targetAttributes(const Target& target, int temp)
{
    const FileDescriptor old(::open(target.path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!old.isOpen() && errno == ENOENT)
        return {};
    struct stat st;
    if (!old.isOpen() || ::fstat(old.get(), &st) != 0)
        return Result::lastError();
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

QList<qint64> flockHolders(quint64 device, quint64 inode)
{
    // "1: FLOCK  ADVISORY  WRITE 4242 08:01:1234 0 EOF"; a waiter's line has "->" after the number.
    const auto hex = [](unsigned number) { return QByteArray::number(number, 16).rightJustified(2, '0'); };
    const QByteArray file = hex(major(device)) + ':' + hex(minor(device)) + ':' + QByteArray::number(inode);
    QList<qint64> holders;
    const FileDescriptor locks(::open("/proc/locks", O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!locks.isOpen())
        return holders;
    // The kernel walks the table anew at each read, counting lines from its start, so a lock taken
    // or let go elsewhere between two reads shifts the lines and one can be passed over. Reads far
    // larger than a line take the table in one walk while it fits in a page (dozens of locks); a
    // larger one comes a page a walk.
    constexpr qsizetype readSize = 64 * 1024;
    QByteArray table;
    for (;;) {
        const qsizetype filled = table.size();
        table.resize(filled + readSize);
        const ssize_t n = ::read(locks.get(), table.data() + filled, readSize);
        table.resize(filled + std::max<ssize_t>(n, 0));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
    }
    for (const QByteArray& line : table.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 6 && fields[1] == "FLOCK" && fields[5] == file)
            holders.append(fields[4].toLongLong());
    }
    std::sort(holders.begin(), holders.end());
    holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
    return holders;
}

void setLockWaitForTests(std::chrono::milliseconds wait)
{
    lockWaitSetByTests = wait.count();
}

Result isWritableTarget(const QString& path)
{
    return path.isEmpty() ? Result::failure(ENOENT) : checkWritable(resolveTarget(path));
}

Result makeFolder(const QString& path)
{
    if (path.isEmpty())
        return Result::failure(ENOENT);
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (directoryExists(folder))
        return {};
    if (folder != QLatin1String("/")) {
        if (const Result above = makeFolder(folderOf(folder)); !above)
            return above;
    }
    if (::mkdir(nativeName(folder).constData(), 0777) == 0 || (errno == EEXIST && directoryExists(folder)))
        return {};
    const int error = errno;
    return Result::failure(
        error,
        QStringLiteral("cannot create the folder %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(error))));
}

// A program outside the protocol that rewrites a file in place (truncates it, then writes) leaves
// it empty for an instant; this is long enough for its write to follow.
constexpr int emptyFileRecheckMs = 100;

// QSaveFile is not used: it resolves a relative link reached through a linked folder from the
// path's text rather than as the system does, and carries no owner or group.
Result updateFile(const QString& path, const Change& change)
{
    if (path.isEmpty())
        return Result::failure(ENOENT);
    const Target target = resolveTarget(path);
    for (;;) {
        LockedFile locked;
        if (const Result taken = lockTarget(target, locked); !taken)
            return taken;
        // A missing file is an empty one.
        QByteArray current;
        if (locked.file.isOpen()) {
            if (const Result read = readOpenFile(locked.file.get(), current, false); !read)
                return read;
            // An empty file is trusted as the base only once it has stayed empty for a moment.
            if (current.isEmpty()) {
                timing::sleep(emptyFileRecheckMs);
                if (!names(AT_FDCWD, target.path.constData(), locked.file.get()))
                    continue;
                if (::lseek(locked.file.get(), 0, SEEK_SET) != 0)
                    return Result::lastError();
                if (const Result read = readOpenFile(locked.file.get(), current, false); !read)
                    return read;
            }
        }
        sweepLeftoversOnce(target);
        const std::optional<QByteArray> next = change(current);
        if (!next)
            return {};
        if (const Result allowed = checkWritable(target); !allowed)
            return allowed;
        const Result written = writeLocked(target, locked, current, *next);
        // Another writer created the file first: the change is made again on what it wrote.
        if (written.error() == EEXIST && !locked.file.isOpen())
            continue;
        return written;
    }
}

Result writeFile(const QString& path, const QByteArray& data)
{
    return updateFile(path, [&](const QByteArray&) { return std::optional<QByteArray>(data); });
}

Result copyFile(const QString& source, const QString& target)
{
    if (!fileExists(source) || target.isEmpty())
        return Result::failure(ENOENT);
    FileDescriptor in;
    struct stat st;
    if (const Result opened = openSource(source, in, st); !opened)
        return opened;
    const Target to = resolveTarget(target);
    if (const Result allowed = checkWritable(to); !allowed)
        return allowed;
    sweepLeftoversOnce(to);
    TempFile temp;
    Result result = createCopy(to, st, temp);
    if (result)
        result = copyContent(in.get(), temp.fd());
    if (result)
        result = targetAttributes(to, temp.fd());
    if (result)
        result = copyTimes(st, temp.fd());
    if (result)
        result = temp.replace(to);
    return result;
}

Result renameFile(const QString& oldName, const QString& newName)
{
    if (oldName.isEmpty() || newName.isEmpty())
        return Result::failure(ENOENT);
    if (::renameat2(AT_FDCWD, nativeName(oldName).constData(), AT_FDCWD, nativeName(newName).constData(),
                    RENAME_NOREPLACE) != 0)
        return Result::lastError();
    return {};
}

Result backUpFile(const QString& name, const QString& backupName)
{
    if (!fileExists(name) || backupName.isEmpty())
        return Result::failure(ENOENT);
    // The name may be a symbolic link: the backup holds the file it resolves to, not the link.
    if (::linkat(AT_FDCWD, nativeName(name).constData(), AT_FDCWD, nativeName(backupName).constData(),
                 AT_SYMLINK_FOLLOW) == 0)
        return {};
    if (errno != EPERM && errno != EXDEV && errno != EMLINK)
        return Result::lastError();
    // No hard link here: a whole copy with all the file had, that gets the backup's name only when
    // complete.
    FileDescriptor in;
    struct stat st;
    const Target backup = targetAt(backupName);
    sweepLeftoversOnce(backup);
    TempFile temp;
    Result result = openSource(name, in, st);
    if (result)
        result = temp.create(backup);
    if (result)
        result = copyContent(in.get(), temp.fd());
    if (result)
        result = carryAttributes(in.get(), st, temp.fd());
    if (result)
        result = copyTimes(st, temp.fd());
    if (result)
        result = temp.publish(backup);
    return result;
}

Result deleteFile(const QString& name)
{
    if (name.isEmpty())
        return Result::failure(ENOENT);
    return ::unlink(nativeName(name).constData()) == 0 ? Result() : Result::lastError();
}

void setUnnamedTemporaryFiles(bool allowed)
{
    unnamedTemporaryFiles = allowed;
}

bool unnamedTemporaryFilesAllowed()
{
    return unnamedTemporaryFiles;
}

Result readRegularFile(const QString& name, QByteArray& contents)
{
    contents.clear();
    if (name.isEmpty())
        return Result::failure(ENOENT);
    char buffer[PATH_MAX];
    QByteArray encoded;
    // O_NONBLOCK, so that opening a FIFO in the file's place does not wait for a writer.
    const FileDescriptor file(::open(nativeName(name, buffer, encoded), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file.isOpen())
        return Result::lastError();
    return readOpenFile(file.get(), contents, true);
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
