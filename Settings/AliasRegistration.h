#pragma once

#include "Settings/DatabaseSets.h"

#include <QLatin1String>
#include <QString>

#include <array>

namespace Settings {

// A database-engine alias of the suite: its name, its "USER NAME", and its database as the text of a
// missing database file names it.
struct Alias
{
    QLatin1String name;
    QLatin1String userName;
    QLatin1String database;
};

// The alias of each role's database, in the order of the roles.
inline constexpr std::array<Alias, RoleCount> RoleAliases = {{
    {QLatin1String("TarvApp"), QLatin1String("QELDBA"), QLatin1String("Application GDB")},
    {QLatin1String("TarvHis"), QLatin1String("SYSDBA"), QLatin1String("History GDB")},
    {QLatin1String("TarvStk"), QLatin1String("QELDBA"), QLatin1String("Stock GDB")},
    {QLatin1String("TarvSys"), QLatin1String("QELDBA"), QLatin1String("System GDB")},
}};
inline constexpr Alias TemporaryAlias{QLatin1String("TarvTmp"), QLatin1String("QELDBA"),
                                      QLatin1String("Temporary Tmp")};

// The text for a missing database file when the main window registers an alias.
QString missingFileText(const Alias& alias);
// The archive dialog's text differs: it capitalises "Data File" and names the missing file on a second line.
QString archiveMissingFileText(const Alias& alias, const QString& fileName);

} // namespace Settings

// Points one database-engine alias at a database: an existing alias gets its "SERVER NAME" and
// "USER NAME" replaced (it keeps its driver and every other parameter); a missing alias is added
// with the driver "INTRBASE", after its database file was found when `checkFile` says so. The
// engine's configuration is saved after either, so the suite's other programs see the change.
// Throws tarvik::Exception(`missingFileText`) when the file check fails, and the engine's error
// when the engine fails.
void RegisterAlias(const Settings::Alias& alias, const QString& location, const QString& checkFileName, bool checkFile,
                   const QString& missingFileText);
