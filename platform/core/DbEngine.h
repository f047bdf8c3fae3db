#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace tarvik::db {

// An ordered list of "NAME=value" entries with the Values semantics of a string list:
// setting a name's value replaces its entry or appends one; an empty value removes it.
// Names are compared without regard to ASCII case.
class ParamList
{
public:
    void setValue(const QString& name, const QString& value);
    QString value(const QString& name) const; // empty when absent
    bool contains(const QString& name) const;
    void clear() { m_entries.clear(); }
    const QStringList& entries() const { return m_entries; } // "NAME=value", in order
    qsizetype count() const { return m_entries.size(); }

private:
    friend class Session; // hands out stored parameters, empty values included
    qsizetype indexOf(const QString& name) const;
    QStringList m_entries;
};

// The database engine's default session. The engine starts at the session's first operation
// by loading its configuration file, an INI file (UTF-8, or UTF-16LE after its byte-order mark);
// every failure raises tarvik::EDBEngineError with a text that names the file and the reason.
class Session
{
public:
    static Session& instance();

    bool isAlias(const QString& name);
    // Replaces the list's content by the alias's parameters (without its driver).
    void getAliasParams(const QString& name, ParamList& params);
    // Each entry whose name the alias already has replaces that parameter's value; other
    // names are not added; the driver and the other parameters stay.
    void modifyAlias(const QString& name, const ParamList& params);
    // A persistent alias with this driver and these parameters.
    void addAlias(const QString& name, const QString& driver, const ParamList& params);
    // Lays this run's changes since its last save (the aliases it added, the parameters it
    // modified) on the file as it is now, which other programs may have changed meanwhile, and
    // writes it atomically, creating its folder when missing; every other line stays byte for
    // byte. An alias this run modified that is gone from the file is written whole again. A file
    // that cannot be read or no longer reads as a configuration is not replaced. Afterwards the
    // session sees the file as saved.
    void saveConfigFile();

    // The configuration file, one for the machine: TARVIK_ALIAS_CONFIG, else /etc/tarvik-pos/aliases.cfg.
    static QString configFileName();
    // Stops the engine so that the next operation starts it afresh (tests, and a new location).
    void reset();

private:
    Session() = default;
    struct Engine;
    Engine& engine();
    struct EngineDeleter
    {
        void operator()(Engine*) const;
    };
    std::unique_ptr<Engine, EngineDeleter> m_engine;
};

} // namespace tarvik::db
