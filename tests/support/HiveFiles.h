#pragma once

#include "platform/core/Registry.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

namespace testsupport {

// Both registry hives as files in a temporary folder, for the lifetime of the object: the
// registry reads and writes them instead of the machine's and the user's, and the environment is
// given back at the end. No hive exists at first, and the user hive's folder neither, as on a
// first start.
class HiveFiles
{
public:
    HiveFiles();
    ~HiveFiles();
    HiveFiles(const HiveFiles&) = delete;
    HiveFiles& operator=(const HiveFiles&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString machine() const { return fileName(tarvik::RootKey::LocalMachine); }
    QString user() const { return fileName(tarvik::RootKey::CurrentUser); }
    QString fileName(tarvik::RootKey root) const;

    // Writes the hive of `root` whole, making its folder when missing.
    void write(tarvik::RootKey root, const QByteArray& text) const;
    // Leaves the hive of `root` readable by everyone and writable by no one (0444).
    bool setReadOnly(tarvik::RootKey root) const;
    // Makes `user` and `group` own the hive of `root` and lets every account reach its folder, for
    // a test that runs the registry as another account.
    bool giveTo(tarvik::RootKey root, uid_t user, gid_t group) const;
    // Removes both hives and everything else the folder holds, and points the registry at them
    // again: for the next row of a test.
    void reset() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previousMachine;
    QByteArray m_previousUser;
};

// A hive as regedit writes one: "REGEDIT4", a blank line, the key `[<root>\<path>]` and `lines`,
// each line ending in CR LF.
QByteArray hiveText(const QString& root, const QString& path, const QByteArrayList& lines = {});
// What a hex list holds for a string in a version 5 file.
QByteArray utf16le(const QString& text);
// "2f,6f,...": bytes as a hex list.
QByteArray hexList(const QByteArray& bytes);

} // namespace testsupport
