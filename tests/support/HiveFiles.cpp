#include "support/HiveFiles.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {

const char* variableOf(tarvik::RootKey root)
{
    return root == tarvik::RootKey::LocalMachine ? "TARVIK_REGISTRY_MACHINE" : "TARVIK_REGISTRY_USER";
}

void restore(const char* variable, const QByteArray& value)
{
    if (value.isNull())
        qunsetenv(variable);
    else
        qputenv(variable, value);
}

} // namespace

HiveFiles::HiveFiles()
    : m_previousMachine(qgetenv(variableOf(tarvik::RootKey::LocalMachine))),
      m_previousUser(qgetenv(variableOf(tarvik::RootKey::CurrentUser)))
{
    reset();
}

HiveFiles::~HiveFiles()
{
    restore(variableOf(tarvik::RootKey::LocalMachine), m_previousMachine);
    restore(variableOf(tarvik::RootKey::CurrentUser), m_previousUser);
}

QString HiveFiles::fileName(tarvik::RootKey root) const
{
    return m_dir.filePath(root == tarvik::RootKey::LocalMachine ? QStringLiteral("machine.reg")
                                                                : QStringLiteral("user/tarvik-pos/user.reg"));
}

void HiveFiles::write(tarvik::RootKey root, const QByteArray& text) const
{
    QDir().mkpath(QFileInfo(fileName(root)).path());
    writeAll(fileName(root), text);
}

bool HiveFiles::setReadOnly(tarvik::RootKey root) const
{
    return QFile::setPermissions(fileName(root), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

bool HiveFiles::giveTo(tarvik::RootKey root, uid_t user, gid_t group) const
{
    // The temporary folder is made for its owner alone; the user hive's folders below it are not.
    return ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755) == 0 &&
           ::chown(QFile::encodeName(fileName(root)).constData(), user, group) == 0;
}

void HiveFiles::reset() const
{
    for (const QString& name : entries(m_dir.path())) {
        const QString path = m_dir.filePath(name);
        if (!QFile::remove(path))
            QDir(path).removeRecursively();
    }
    for (const tarvik::RootKey root : {tarvik::RootKey::LocalMachine, tarvik::RootKey::CurrentUser})
        qputenv(variableOf(root), QFile::encodeName(fileName(root)));
}

QByteArray hiveText(const QString& root, const QString& path, const QByteArrayList& lines)
{
    QByteArray text = "REGEDIT4\r\n\r\n[" + root.toUtf8() + '\\' + path.toUtf8() + "]\r\n";
    for (const QByteArray& line : lines)
        text += line + "\r\n";
    return text;
}

QByteArray utf16le(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xff));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

QByteArray hexList(const QByteArray& bytes)
{
    QByteArrayList items;
    for (const char byte : bytes)
        items.append(QByteArray::number(static_cast<unsigned char>(byte), 16).rightJustified(2, '0'));
    return items.join(',');
}

} // namespace testsupport
