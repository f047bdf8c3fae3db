#pragma once

#include <QString>

// Points one database-engine alias at a database: an existing alias gets its "SERVER NAME" and
// "USER NAME" replaced (it keeps its driver and every other parameter); a missing alias is added
// with the driver "INTRBASE", after its database file was found when `checkFile` says so. The
// engine's configuration is saved after either, so the suite's other programs see the change.
// Throws tarvik::Exception(`missingFileText`) when the file check fails, and the engine's error
// when the engine fails.
void RegisterAlias(const QString& aliasName, const QString& location, const QString& userName,
                   const QString& checkFileName, bool checkFile, const QString& missingFileText);
