#pragma once

#include <QString>

// Where the Firebird servers keep their security databases; both are the same folder here.
struct SecurityDatabaseFolders
{
    QString firebird15 = QStringLiteral("/opt/firebird/");
    QString firebird20 = QStringLiteral("/opt/firebird/");
};

// Puts the security databases of the current folder into the database servers' folders:
// isc4.gdb into the InterBase root directory (keeping the server's file as isc4.N first),
// Security.fdb and Security2.fdb into the Firebird folders. Throws tarvik::Exception when
// the backup cannot be made or isc4.gdb cannot be copied (the backup is removed again),
// ERegistryException when the root directory is not text.
void InstallSecurityDatabases(const SecurityDatabaseFolders& folders = {});
