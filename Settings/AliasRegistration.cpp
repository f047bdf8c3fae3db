#include "Settings/AliasRegistration.h"

#include "platform/core/DbEngine.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"

QString Settings::missingFileText(const Alias& alias)
{
    return QStringLiteral("Cannot Locate Interbase data file : ") + alias.database;
}

QString Settings::archiveMissingFileText(const Alias& alias, const QString& fileName)
{
    return QStringLiteral("Cannot Locate Interbase Data File : ") + alias.database + QStringLiteral("\r\n") + fileName;
}

void RegisterAlias(const Settings::Alias& alias, const QString& location, const QString& checkFileName, bool checkFile,
                   const QString& missingFileText)
{
    const QString aliasName = alias.name;
    const QString userName = alias.userName;
    auto& session = tarvik::db::Session::instance();
    tarvik::db::ParamList params;
    if (session.isAlias(aliasName)) {
        // Nothing of the alias's current parameters is carried over into the list.
        session.getAliasParams(aliasName, params);
        params.clear();
        params.setValue(QStringLiteral("SERVER NAME"), location);
        params.setValue(QStringLiteral("USER NAME"), userName);
        session.modifyAlias(aliasName, params);
    } else {
        if (checkFile && !tarvik::files::fileExists(checkFileName))
            throw tarvik::Exception(missingFileText);
        params.setValue(QStringLiteral("SERVER NAME"), location);
        params.setValue(QStringLiteral("USER NAME"), userName);
        session.addAlias(aliasName, QStringLiteral("INTRBASE"), params);
    }
    session.saveConfigFile();
}
