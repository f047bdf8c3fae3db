// The save step for the DATABASE section and the five database-engine aliases.
#include "ConfigureTools/ConfigureTools.h"
#include "ConfigureTools/SetFields.h"
#include "Settings/AliasRegistration.h"
#include "Settings/DatabaseSets.h"
#include "Settings/SettingsKeys.h"

#include "platform/gui/Widgets.h"

#include <QCheckBox>
#include <QRadioButton>

using namespace Settings;

void TfrmConfigTools::bbtnDatabaseClick()
{
    tarvik::IniFile& ini = *m_settingsFile;
    auto write = [&ini](QLatin1String key, const QString& value) { ini.writeString(Database::Section, key, value); };
    auto writeSwitch = [&ini](QLatin1String key, const QCheckBox* box) {
        ini.writeBool(Database::Section, key, box->isChecked());
    };

    const ServerKind kind = chosenServerKind(*this);
    const DatabaseSet set = chosenSet(*this);
    write(Database::DATABASE_SERVER, storedText(kind));
    write(Database::DEFAULT, storedText(set));
    write(Database::DEFAULT_SERVER, storedText(set));
    // A remote location text is the server name directly followed by the file's path on the server.
    const QString prefix = kind == ServerKind::Local ? QString() : edtServerName->text();
    const SetFields shown = setFields(*this, set, kind);
    for (const Role role : {Role::App, Role::His, Role::Stk, Role::Sys})
        write(keysOf(set).servers[role], prefix + shown.files[role]->text());
    write(Database::SERVER_NAME, edtServerName->text());
    if (rBtnOS0->isChecked())
        write(Database::OS_SERVER, storedText(ServerOs::Windows));
    else if (rBtnOS1->isChecked())
        write(Database::OS_SERVER, storedText(ServerOs::Linux));

    write(Database::TARV_PATH, DirLocalC->text());
    write(Database::TARV_PATH_R, DirRemoteC->text());
    write(Database::TARVAPP_FILE, edtTarvApp->text());
    write(Database::TARVAPP_FILE_R, edtTarvAppR->text());
    write(Database::TARVHIS_FILE, edtTarvHis->text());
    write(Database::TARVHIS_FILE_R, edtTarvHisR->text());
    write(Database::TARVSTK_FILE, edtTarvStk->text());
    write(Database::TARVSTK_FILE_R, edtTarvStkR->text());
    write(Database::TARVSYS_FILE, edtTarvSys->text());
    write(Database::TARVSYS_FILE_R, edtTarvSysR->text());
    write(Database::TARV_PURGE_PATH, DirPurgeLocalC->text());
    write(Database::TARV_PURGE_PATH_R, DirPurgeRemoteC->text());
    writeSwitch(Database::TARV_PURGE_PATH_TF, cbPurgeLocalC);
    writeSwitch(Database::TARV_PURGE_PATH_R_TF, cbPurgeRemoteC);

    write(Database::TRAIN_PATH, DirLocalT->text());
    write(Database::TRAIN_PATH_R, DirRemoteT->text());
    write(Database::TRAINAPP_FILE, edtTrainApp->text());
    write(Database::TRAINAPP_FILE_R, edtTrainAppR->text());
    write(Database::TRAINHIS_FILE, edtTrainHis->text());
    write(Database::TRAINHIS_FILE_R, edtTrainHisR->text());
    write(Database::TRAINSTK_FILE, edtTrainStk->text());
    write(Database::TRAINSTK_FILE_R, edtTrainStkR->text());
    write(Database::TRAINSYS_FILE, edtTrainSys->text());
    write(Database::TRAINSYS_FILE_R, edtTrainSysR->text());
    write(Database::TRAIN_PURGE_PATH, DirPurgeLocalT->text());
    write(Database::TRAIN_PURGE_PATH_R, DirPurgeRemoteT->text());
    writeSwitch(Database::TRAIN_PURGE_PATH_TF, cbPurgeLocalT);
    writeSwitch(Database::TRAIN_PURGE_PATH_R_TF, cbPurgeRemoteT);

    write(Database::TARVTMP_FILE, edtTarvTmp->text());
    write(Database::TARVZERO_PATH, DirZeroPath->text());
    write(Database::REREGISTER_DATABASE, CheckBox17->isChecked() ? Database::ReregisterOn : Database::ReregisterOff);

    // The aliases get what the settings file now holds, not the fields' texts.
    auto read = [&ini](QLatin1String key) { return ini.readString(Database::Section, key, QString()); };
    const SetKeys& stored = keysOf(storedSet(read(Database::DEFAULT_SERVER)));
    const bool checkFiles = storedChoice<ServerKind>(read(Database::DATABASE_SERVER)) == ServerKind::Local;
    const QString sysServer = read(stored.servers[Role::Sys]);
    const QString appServer = read(stored.servers[Role::App]);
    const QString stkServer = read(stored.servers[Role::Stk]);
    const QString hisServer = read(stored.servers[Role::His]);
    const QString sysFile = read(stored.local.files[Role::Sys]);
    const QString appFile = read(stored.local.files[Role::App]);
    const QString stkFile = read(stored.local.files[Role::Stk]);
    const QString hisFile = read(stored.local.files[Role::His]);
    const QString tmpFile = read(Database::TARVTMP_FILE);

    auto registerAlias = [](const Alias& alias, const QString& location, const QString& file, bool checkFile) {
        RegisterAlias(alias, location, file, checkFile, missingFileText(alias));
    };
    registerAlias(RoleAliases[Role::Sys], sysServer, sysFile, checkFiles);
    registerAlias(RoleAliases[Role::His], hisServer, hisFile, checkFiles);
    registerAlias(RoleAliases[Role::App], appServer, appFile, checkFiles);
    registerAlias(RoleAliases[Role::Stk], stkServer, stkFile, checkFiles);
    registerAlias(TemporaryAlias, tmpFile, tmpFile, true);
}
