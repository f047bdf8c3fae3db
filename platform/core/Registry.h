#pragma once

#include <QString>

namespace tarvik {

enum class RootKey { CurrentUser, LocalMachine };

// The registry, kept in one ".reg" text file per root (see hiveFileName). The object holds
// only the open key's path: every call reads the hive file as it is now, and every write
// reaches the file, replaced atomically, before the call returns.
class Registry
{
public:
    enum class Access { Read, Full };

    explicit Registry(Access access = Access::Full);

    // Closes the open key. The root starts as CurrentUser.
    void setRootKey(RootKey root);
    RootKey rootKey() const { return m_root; }

    // A path with a leading "\" (or any path while no key is open) starts at the root;
    // otherwise it is relative to the open key. Full access needs the hive file readable and
    // writable. A missing key is created when `canCreate` (creating the hive file and its
    // folder when missing); a garbled hive holds no key and is never written over. A key deeper
    // than 512 levels or with a name over 255 characters is neither read nor made.
    bool openKey(const QString& path, bool canCreate);
    void closeKey();
    bool hasOpenKey() const { return m_open; }
    QString currentPath() const { return m_currentPath; }

    bool valueExists(const QString& name) const;
    // The text of a string or expandable string value (not expanded); "" when the value or
    // the key is missing. Throws ERegistryException "Invalid data type for '<name>'" for a
    // value of another type.
    QString readString(const QString& name) const;
    // Stores a string value. Throws ERegistryException "Failed to set data for '<name>'" when
    // no key is open with full access, when the name or text holds a line break or NUL, or
    // when the hive file cannot be written; the file is then left as it was.
    void writeString(const QString& name, const QString& value);

    // HKEY_LOCAL_MACHINE: $TARVIK_REGISTRY_MACHINE, else /etc/tarvik-pos/machine.reg.
    // HKEY_CURRENT_USER: $TARVIK_REGISTRY_USER, else $XDG_CONFIG_HOME/tarvik-pos/user.reg
    // (~/.config when XDG_CONFIG_HOME is unset or relative).
    static QString hiveFileName(RootKey root);
    // "HKEY_LOCAL_MACHINE" or "HKEY_CURRENT_USER", as the hive file names the root.
    static QString rootName(RootKey root);

private:
    Access m_access;
    RootKey m_root = RootKey::CurrentUser;
    bool m_open = false;
    QString m_currentPath;
};

} // namespace tarvik
