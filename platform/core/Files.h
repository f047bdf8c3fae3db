#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace tarvik::files {

// True when a regular file (links followed) has this name; the empty text is none.
bool fileExists(const QString& name);
// True when a directory has this name; the empty text is none.
bool directoryExists(const QString& name);

// Last-write time in local time at two-second resolution; nullopt when the file is missing.
std::optional<QDateTime> fileAge(const QString& name);

// Replaces `path` atomically by `data`: a temporary file in the same folder, flushed, then
// renamed over it. Keeps the mode and group of an existing file (and its owner where the process
// may set it) and writes through a symbolic link to its target. Refuses (returns false, `path`
// untouched, the reason in `error`) when the folder is missing or not writable, when the file is
// read-only (a mode without any write bit counts as read-only even for root), or when the data
// cannot be written in full. An interrupted write leaves no temporary file that outlives the
// next write to the same file.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

// Whether writeFileAtomically would be refused for permission reasons (used before work is done).
bool isWritableTarget(const QString& path);

// Copies `source` whole into a temporary file beside `target`, gives it the source's
// last-write time and renames it over `target`; `target` is never missing or half-written.
// A symbolic link `target` stays and its target is replaced. The copy keeps the replaced file's
// owner, group and mode; a new file gets the source's mode without write access for others
// (group and world). On failure the reason is in `error`.
bool copyFile(const QString& source, const QString& target, QString* error = nullptr);
// Renames without ever replacing an existing file.
bool renameFile(const QString& oldName, const QString& newName);
// Keeps the file's present content under `backupName`, which must not exist yet, while the file
// stays in place: unlike a rename, there is no moment without the file. A symbolic link's backup
// holds the file the link resolves to; the backup has that file's owner, group and mode.
bool backUpFile(const QString& name, const QString& backupName);
bool deleteFile(const QString& name);

// For tests: writes as on a file system without unnamed temporary files (O_TMPFILE).
void setUnnamedTemporaryFiles(bool allowed);

// The most a whole-file read takes: the files read whole are small, and a bound keeps a runaway
// file from filling the memory.
constexpr qsizetype maxReadSize = qsizetype(16) << 20;

enum class ReadState { Read, Missing, Unreadable };

// Reads a regular file (links followed) whole into `contents`. Missing when nothing has the name;
// Unreadable, with the reason in `error`, for a folder, a FIFO, a device or anything else that is
// not a regular file (none of which can make the call wait), for a file larger than maxReadSize,
// and when the read fails.
ReadState readRegularFile(const QString& name, QByteArray& contents, QString* error = nullptr);

// The suite's folder in one of the user's base folders: $baseVariable/tarvik-pos, or
// ~/homeFallback/tarvik-pos when that is unset or not an absolute path (a relative one would
// depend on the folder the tool was started from).
QString suiteFolder(const char* baseVariable, const QString& homeFallback);

// The file named by the environment variable `variable`, else `name` in the suite's folder of the
// user's configuration ($XDG_CONFIG_HOME/tarvik-pos, or ~/.config/tarvik-pos).
QString configFile(const char* variable, const QString& name);

// The file named by the environment variable `variable`, else `name` in the suite's folder of the
// machine's configuration (/etc/tarvik-pos), which every account shares.
QString machineConfigFile(const char* variable, const QString& name);

} // namespace tarvik::files
