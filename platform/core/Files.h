#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace tarvik::files {

// What a file operation came to: done, or not done with the system's reason (its error number,
// and a text of the layer's own where the number alone would not tell).
class Result
{
public:
    Result() = default;
    static Result failure(int error, QString reason = QString());
    // The failure the last failed system call left in errno.
    static Result lastError();

    bool ok() const { return m_error == 0; }
    explicit operator bool() const { return ok(); }
    // 0 when done.
    int error() const { return m_error; }
    // Nothing had the name (also when a folder on the way is missing or not a folder).
    bool missing() const;
    // Why it was not done: the layer's own text, else the system's for the error number.
    QString reason() const;

private:
    int m_error = 0;
    QString m_reason;
};

// True when a regular file (links followed) has this name; the empty text is none.
bool fileExists(const QString& name);
// True when a directory has this name; the empty text is none.
bool directoryExists(const QString& name);

// Last-write time in local time at two-second resolution; nullopt when the file is missing.
std::optional<QDateTime> fileAge(const QString& name);

// What a change makes of a file's content as it is now (empty for a missing file): the new
// content, or nothing to leave the file as it is. It may be called again, on what another writer
// put in place meanwhile.
using Change = std::function<std::optional<QByteArray>(const QByteArray& current)>;

// The longest wait for the suite's lock on a file. Any account that may read a file can lock it,
// so a write gives up after this and fails; a careful writer holds the lock for milliseconds.
constexpr std::chrono::milliseconds lockWait{3000};
// For tests: the wait instead of lockWait (a zero or negative wait restores lockWait).
void setLockWaitForTests(std::chrono::milliseconds wait);

// The processes that hold a flock on the file of this device and inode, as /proc/locks lists them
// to any account without access to the file; none where it does not tell.
QList<qint64> flockHolders(quint64 device, quint64 inode);

// Reads `path` (links followed), lets `change` make its new content and writes that, holding the
// suite's lock on the file from before the read until after the write, so that no other writer's
// change is lost. The lock is waited for at most lockWait: a file that another program keeps
// locked fails the write, with a reason naming the holder where /proc/locks shows it. An existing
// file that reads as empty is read again after a short moment, as a program outside the protocol
// may be between its truncation and its write. The new content replaces the file atomically (a
// temporary file in the same folder, flushed, renamed over it, the folder flushed) and keeps all
// the file had: owner, group, mode, access lists and extended attributes. Where the replacement
// cannot keep them, the folder does not let the account create a file, or the file is a mount
// point, the content is written in place instead, so that a kill at any point leaves the old
// content or the new one (a shorter one followed by line breaks up to the old length until the
// truncation). A missing file is created as any file is: mode 0666 less the umask, or the
// folder's default access list. Refuses (the file untouched) a file that cannot be read, a
// missing or unwritable folder for a new file, a read-only file (a mode without any write bit
// counts as read-only even for root), and data that cannot be written in full. A change that
// leaves the file as it is needs no write access.
Result updateFile(const QString& path, const Change& change);
// updateFile with `data` as the new content, whatever the file held.
Result writeFile(const QString& path, const QByteArray& data);

// Whether a write to `path` would be refused for permission reasons (used before work is done).
Result isWritableTarget(const QString& path);

// Creates the folder and the folders above it that are missing; done when it exists.
Result makeFolder(const QString& path);

// Copies `source` whole into a temporary file beside `target`, gives it the source's
// last-write time and renames it over `target`; `target` is never missing or half-written.
// A symbolic link `target` stays and its target is replaced. The copy keeps all the replaced
// file had (owner, group, mode, access lists, extended attributes) or is not made; a new file
// gets the source's mode without write access for others (group and world). A read-only target
// is refused whatever its folder allows.
Result copyFile(const QString& source, const QString& target);
// Renames without ever replacing an existing file.
Result renameFile(const QString& oldName, const QString& newName);
// Keeps the file's present content under `backupName`, which must not exist yet, while the file
// stays in place: unlike a rename, there is no moment without the file. A symbolic link's backup
// holds the file the link resolves to; the backup has that file's owner, group and mode, or is
// not made.
Result backUpFile(const QString& name, const QString& backupName);
Result deleteFile(const QString& name);

// For tests: new files are made as on a file system without unnamed temporary files (O_TMPFILE).
void setUnnamedTemporaryFiles(bool allowed);
bool unnamedTemporaryFilesAllowed();

// The most a whole-file read takes: the files read whole are small, and a bound keeps a runaway
// file from filling the memory.
constexpr qsizetype maxReadSize = qsizetype(16) << 20;

// Reads a regular file (links followed) whole into `contents`, under the suite's shared lock, so
// that a write in place is never seen half done. A lock that another program keeps for longer
// than lockWait is then passed over: a read never fails for it. Missing when nothing has the name;
// a failure for a folder, a FIFO, a device or anything else that is not a regular file (none of
// which can make the call wait), for a file larger than maxReadSize, and when the read fails.
Result readRegularFile(const QString& name, QByteArray& contents);

// The file named by the environment variable `variable`, else `name` in the suite's folder of the
// user's configuration ($XDG_CONFIG_HOME/tarvik-pos, or ~/.config/tarvik-pos when XDG_CONFIG_HOME
// is unset or not an absolute path).
QString configFile(const char* variable, const QString& name);

// The file named by the environment variable `variable`, else `name` in the suite's folder of the
// machine's configuration (/etc/tarvik-pos), which every account shares.
QString machineConfigFile(const char* variable, const QString& name);

} // namespace tarvik::files
