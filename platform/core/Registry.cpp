#include "platform/core/Registry.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/RegFile.h"

#include <QDir>
#include <QFileInfo>

namespace tarvik {

namespace {

struct Hive
{
    bool readable = false;
    bool exists = false;
    QByteArray bytes;
};

// A missing hive file is an empty hive.
Hive loadHive(const QString& fileName)
{
    Hive hive;
    const files::ReadState state = files::readRegularFile(fileName, hive.bytes);
    hive.exists = state != files::ReadState::Missing;
    hive.readable = state != files::ReadState::Unreadable;
    return hive;
}

bool saveHive(const QString& fileName, const QByteArray& bytes)
{
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    return files::writeFileAtomically(fileName, bytes);
}

} // namespace

Registry::Registry(Access access) : m_access(access) {}

void Registry::setRootKey(RootKey root)
{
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
    const bool absolute = path.startsWith(QLatin1Char('\\')) || !m_open;
    const QString fullPath =
        regfile::Document::normalizedPath(absolute ? path : m_currentPath + QLatin1Char('\\') + path);
    const QString fileName = hiveFileName(m_root);
    const Hive hive = loadHive(fileName);
    if (!hive.readable)
        return false;
    if (m_access == Access::Full && hive.exists && !files::isWritableTarget(fileName))
        return false;
    regfile::Document document(hive.bytes, rootName(m_root));
    if (!document.hasKey(fullPath)) {
        if (!canCreate || !document.createKey(fullPath) || !saveHive(fileName, document.bytes()))
            return false;
    }
    m_open = true;
    m_currentPath = fullPath;
    return true;
}

void Registry::closeKey()
{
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
    const QString fileName = hiveFileName(m_root);
    const Hive hive = m_open && m_access == Access::Full ? loadHive(fileName) : Hive();
    regfile::Document document(hive.bytes, rootName(m_root));
    if (!hive.readable || !document.setString(m_currentPath, name, value) || !saveHive(fileName, document.bytes()))
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
}

} // namespace tarvik
