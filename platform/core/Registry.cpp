/*
 * Keeps registry keys and string values in text hive files, one per root, with no cached content.
 * Opening a key only settles a normalised path and checks or creates it in the file; later reads
 * and writes look that path up again in freshly loaded bytes. Reads parse a snapshot, while
 * changes go through updateHive, which reruns the edit on the content current under the lock. A
 * key must be open before values can be read or written, and changing the root closes it.
 */
#include "platform/core/Registry.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/RegFile.h"

#include <QFileInfo>

#include <functional>

namespace tarvik {

namespace {

struct Hive
{
    // Also true for a missing file, which then has exists false.
    bool readable = false;
    bool exists = false;
    QByteArray bytes;
};

// A missing hive file is an empty hive.
Hive loadHive(const QString& fileName)
{
    Hive hive;
    const files::Result read = files::readRegularFile(fileName, hive.bytes);
    hive.exists = !read.missing();
    hive.readable = read || read.missing();
    return hive;
}

// Changes the hive file as it is at that moment, under the suite's lock, creating it and its
// folder when missing; a failure when the change is refused or cannot be written.
files::Result updateHive(const QString& fileName, RootKey root, const std::function<bool(regfile::Document&)>& change)
{
    // The folder comes first, since the hive file may not exist yet and needs a place to be
    // created in.
    if (const files::Result folder = files::makeFolder(QFileInfo(fileName).absolutePath()); !folder)
        return folder;
    bool refused = false;
    const files::Result written =
        files::updateFile(fileName, [&](const QByteArray& current) -> std::optional<QByteArray> {
            regfile::Document document(current, Registry::rootName(root));
            refused = !change(document);
            if (refused)
                return std::nullopt;
            return document.bytes();
        });
    // Returning no bytes leaves the file alone without counting as an error, so a refusal is
    // turned into one here. A failure of the update itself keeps its own reason.
    if (written && refused)
        return files::Result::failure(EINVAL, QStringLiteral("the hive does not take the change"));
    return written;
}

} // namespace

Registry::Registry(Access access) : m_access(access) {}

void Registry::setRootKey(RootKey root)
{
    // The open path belongs to the old root and must not be looked up in the new root's hive.
    closeKey();
    m_root = root;
}

QString Registry::rootName(RootKey root)
{
    return root == RootKey::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE") : QStringLiteral("HKEY_CURRENT_USER");
}

QString Registry::hiveFileName(RootKey root)
{
    if (root == RootKey::LocalMachine)
        return files::machineConfigFile("TARVIK_REGISTRY_MACHINE", QStringLiteral("machine.reg"));
    return files::configFile("TARVIK_REGISTRY_USER", QStringLiteral("user.reg"));
}

bool Registry::openKey(const QString& path, bool canCreate)
{
    // With "A\B" open, "C" gives "A\B\C" and "\C" gives "C"; with no key open, "C" gives "C".
    const bool absolute = path.startsWith(QLatin1Char('\\')) || !m_open;
    const QString fullPath =
        regfile::Document::normalizedPath(absolute ? path : m_currentPath + QLatin1Char('\\') + path);
    const QString fileName = hiveFileName(m_root);
    const Hive hive = loadHive(fileName);
    if (!hive.readable)
        return false;
    // A missing hive passes, because updateHive can still create it.
    if (m_access == Access::Full && hive.exists && !files::isWritableTarget(fileName))
        return false;
    regfile::Document document(hive.bytes, rootName(m_root));
    if (!document.hasKey(fullPath)) {
        // Looks for the key again under the lock: another process may have added it since the load
        // above, and that counts as success.
        const auto create = [&](regfile::Document& current) {
            return current.hasKey(fullPath) || current.createKey(fullPath);
        };
        if (!canCreate)
            return false;
        // Opening tells no reason, so a hive that cannot be written says why on stderr.
        if (const files::Result created = updateHive(fileName, m_root, create); !created) {
            reportDetail(fileName + QStringLiteral(": ") + created.reason());
            return false;
        }
    }
    // Set only after every check has passed, so a failed open leaves the earlier key open.
    m_open = true;
    m_currentPath = fullPath;
    return true;
}

void Registry::closeKey()
{
    // The flag is needed beside the path, since opening "\" also gives an empty path.
    m_open = false;
    m_currentPath.clear();
}

bool Registry::valueExists(const QString& name) const
{
    if (!m_open)
        return false;
    const Hive hive = loadHive(hiveFileName(m_root));
    return regfile::Document(hive.bytes, rootName(m_root)).value(m_currentPath, name).has_value();
}

QString Registry::readString(const QString& name) const
{
    if (!m_open)
        return QString();
    const Hive hive = loadHive(hiveFileName(m_root));
    const std::optional<regfile::Value> value =
        regfile::Document(hive.bytes, rootName(m_root)).value(m_currentPath, name);
    if (!value)
        return QString();
    if (value->type == regfile::ValueType::Other)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    return value->data;
}

void Registry::writeString(const QString& name, const QString& value)
{
    // The message names only the value; the file and the reason travel separately as the detail.
    const auto failure = [&](const QString& detail) {
        return ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name), detail);
    };
    if (!m_open || m_access != Access::Full)
        throw failure(QString());
    const QString fileName = hiveFileName(m_root);
    const auto set = [&](regfile::Document& document) { return document.setString(m_currentPath, name, value); };
    if (const files::Result written = updateHive(fileName, m_root, set); !written)
        throw failure(fileName + QStringLiteral(": ") + written.reason());
}

} // namespace tarvik
