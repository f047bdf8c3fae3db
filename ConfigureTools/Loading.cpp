// Loading the settings into the main window, with the paths of a new installation.
#include "ConfigureTools/ConfigureTools.h"
#include "ConfigureTools/SetFields.h"
#include "Settings/DatabaseSets.h"
#include "Settings/SettingsKeys.h"

#include "platform/core/Convert.h"
#include "platform/gui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include <array>

using namespace Settings;

namespace {

struct FirstRunKey
{
    QLatin1String section;
    QLatin1String key;
};

// The keys that a new installation gets; an installation is new while the file holds none of them.
constexpr std::array<FirstRunKey, 25> FirstRunKeys = {{
    {Database::Section, Database::TARVZERO_PATH},
    {Database::Section, Database::TARVTMP_FILE},
    {Database::Section, Database::TARV_PATH},
    {Database::Section, Database::TARVAPP_FILE},
    {Database::Section, Database::TARVHIS_FILE},
    {Database::Section, Database::TARVSYS_FILE},
    {Database::Section, Database::TARVSTK_FILE},
    {Database::Section, Database::TARV_PURGE_PATH},
    {Database::Section, Database::TRAIN_PATH},
    {Database::Section, Database::TRAINAPP_FILE},
    {Database::Section, Database::TRAINHIS_FILE},
    {Database::Section, Database::TRAINSYS_FILE},
    {Database::Section, Database::TRAINSTK_FILE},
    {Database::Section, Database::TRAIN_PURGE_PATH},
    {Report::Section, Report::LISTING},
    {Report::Section, Report::FORM},
    {Report::Section, Report::SALES},
    {Report::Section, Report::JOURNAL},
    {Report::Section, Report::ANALYSIS},
    {Report::Section, Report::CUSTOMER},
    {Report::Section, Report::MISC},
    {Report::Section, Report::CUSTOM},
    {Database::Section, Database::STOCK_PHOTO_PATH},
    {Report::Section, Report::LOG},
    {Report::Section, Report::LOG_EXT},
}};

} // namespace

bool TfrmConfigTools::IsNewInstallation() const
{
    // No stored value holds a line break, so this default can only mean "missing".
    const QString missing = QStringLiteral("\n");
    for (const auto& [section, key] : FirstRunKeys) {
        if (m_settingsFile->readString(section, key, missing) != missing)
            return false;
    }
    return true;
}

void TfrmConfigTools::WriteFirstRunDefaults1()
{
    const QString& pf = m_programFolder;
    auto write = [this](QLatin1String key, const QString& value) {
        m_settingsFile->writeString(Database::Section, key, value);
    };
    write(Database::TARVZERO_PATH, pf + QStringLiteral("/DbZero"));
    write(Database::TARVTMP_FILE, pf + QStringLiteral("/TarvTmp.gdb"));
    write(Database::TARV_PATH, pf + QStringLiteral("/Db"));
    write(Database::TARVAPP_FILE, pf + QStringLiteral("/Db/TarvApp.gdb"));
    write(Database::TARVHIS_FILE, pf + QStringLiteral("/Db/TarvHis.gdb"));
    write(Database::TARVSYS_FILE, pf + QStringLiteral("/Db/TarvSys.gdb"));
    write(Database::TARVSTK_FILE, pf + QStringLiteral("/Db/TarvStk.gdb"));
    write(Database::TARV_PURGE_PATH, pf + QStringLiteral("/Db"));
    write(Database::TRAIN_PATH, pf + QStringLiteral("/DbTrain"));
    write(Database::TRAINAPP_FILE, pf + QStringLiteral("/DbTrain/TarvApp.gdb"));
    write(Database::TRAINHIS_FILE, pf + QStringLiteral("/DbTrain/TarvHis.gdb"));
    write(Database::TRAINSYS_FILE, pf + QStringLiteral("/DbTrain/TarvSys.gdb"));
    write(Database::TRAINSTK_FILE, pf + QStringLiteral("/DbTrain/TarvStk.gdb"));
    write(Database::TRAIN_PURGE_PATH, pf + QStringLiteral("/DbTrain"));
}

void TfrmConfigTools::WriteFirstRunDefaults2()
{
    const QString& pf = m_programFolder;
    auto report = [this](QLatin1String key, const QString& value) {
        m_settingsFile->writeString(Report::Section, key, value);
    };
    report(Report::LISTING, pf + QStringLiteral("/Reports/Listing"));
    report(Report::FORM, pf + QStringLiteral("/Reports/Form"));
    report(Report::SALES, pf + QStringLiteral("/Reports/Sales"));
    report(Report::JOURNAL, pf + QStringLiteral("/Reports/Journal"));
    report(Report::ANALYSIS, pf + QStringLiteral("/Reports/Analysis"));
    report(Report::CUSTOMER, pf + QStringLiteral("/Reports/Customer"));
    report(Report::MISC, pf + QStringLiteral("/Reports/Misc"));
    report(Report::CUSTOM, pf + QStringLiteral("/Reports/Custom"));
    m_settingsFile->writeString(Database::Section, Database::STOCK_PHOTO_PATH, pf + QStringLiteral("/Picture"));
    report(Report::LOG, pf + QStringLiteral("/Log"));
    report(Report::LOG_EXT, QStringLiteral("000"));
}

void TfrmConfigTools::FormCreate()
{
    setWindowTitle(windowTitle() + ProgramVersion);
    m_settingsFile = std::make_unique<tarvik::IniFile>(fileIn(m_programFolder));
    // Decided once, before anything is read or written: both blocks run, or neither.
    const bool newInstallation = IsNewInstallation();

    tarvik::IniFile& ini = *m_settingsFile;
    auto text = [&ini](QLatin1String section, QLatin1String key, QLineEdit* field) {
        field->setText(ini.readString(section, key, QString()));
    };
    auto database = [&](QLatin1String key, QLineEdit* field) { text(Database::Section, key, field); };
    auto report = [&](QLatin1String key, QLineEdit* field) { text(Report::Section, key, field); };
    auto switchBox = [&ini](QLatin1String section, QLatin1String key, QCheckBox* box) {
        box->setChecked(ini.readBool(section, key, false));
    };

    // Any kind but exactly "LOCAL", a missing one too, is a remote server.
    const ServerKind kind =
        storedChoice<ServerKind>(ini.readString(Database::Section, Database::DATABASE_SERVER, QString()))
            .value_or(ServerKind::Remote);
    choose(*this, kind);
    const QLatin1String setKey = kind == ServerKind::Local ? Database::DEFAULT : Database::DEFAULT_SERVER;
    choose(*this, storedSet(ini.readString(Database::Section, setKey, storedText(DatabaseSet::Main))));
    database(Database::SERVER_NAME, edtServerName);
    if (storedServerOs(ini.readString(Database::Section, Database::OS_SERVER, storedText(ServerOs::Windows))) ==
        ServerOs::Windows)
        rBtnOS0->setChecked(true);
    else
        rBtnOS1->setChecked(true);

    if (newInstallation)
        WriteFirstRunDefaults1();

    database(Database::TARVZERO_PATH, DirZeroPath);
    database(Database::TARVTMP_FILE, edtTarvTmp);
    database(Database::TARV_PATH, DirLocalC);
    database(Database::TARVAPP_FILE, edtTarvApp);
    database(Database::TARVHIS_FILE, edtTarvHis);
    database(Database::TARVSYS_FILE, edtTarvSys);
    database(Database::TARVSTK_FILE, edtTarvStk);
    database(Database::TARV_PURGE_PATH, DirPurgeLocalC);
    switchBox(Database::Section, Database::TARV_PURGE_PATH_TF, cbPurgeLocalC);
    database(Database::TRAIN_PATH, DirLocalT);
    database(Database::TRAINAPP_FILE, edtTrainApp);
    database(Database::TRAINHIS_FILE, edtTrainHis);
    database(Database::TRAINSYS_FILE, edtTrainSys);
    database(Database::TRAINSTK_FILE, edtTrainStk);
    database(Database::TRAIN_PURGE_PATH, DirPurgeLocalT);
    switchBox(Database::Section, Database::TRAIN_PURGE_PATH_TF, cbPurgeLocalT);
    database(Database::TARV_PATH_R, DirRemoteC);
    database(Database::TARVAPP_FILE_R, edtTarvAppR);
    database(Database::TARVHIS_FILE_R, edtTarvHisR);
    database(Database::TARVSYS_FILE_R, edtTarvSysR);
    database(Database::TARVSTK_FILE_R, edtTarvStkR);
    database(Database::TARV_PURGE_PATH_R, DirPurgeRemoteC);
    switchBox(Database::Section, Database::TARV_PURGE_PATH_R_TF, cbPurgeRemoteC);
    database(Database::TRAIN_PATH_R, DirRemoteT);
    database(Database::TRAINAPP_FILE_R, edtTrainAppR);
    database(Database::TRAINHIS_FILE_R, edtTrainHisR);
    database(Database::TRAINSYS_FILE_R, edtTrainSysR);
    database(Database::TRAINSTK_FILE_R, edtTrainStkR);
    database(Database::TRAIN_PURGE_PATH_R, DirPurgeRemoteT);
    switchBox(Database::Section, Database::TRAIN_PURGE_PATH_R_TF, cbPurgeRemoteT);
    CheckBox17->setChecked(ini.readString(Database::Section, Database::REREGISTER_DATABASE, QString()) ==
                           Database::ReregisterOn);

    if (newInstallation)
        WriteFirstRunDefaults2();

    report(Report::LISTING, dedtListing);
    report(Report::FORM, dedtTransaction);
    report(Report::SALES, dedtSales);
    report(Report::JOURNAL, dedtXZ);
    report(Report::ANALYSIS, dedtInventory);
    report(Report::CUSTOMER, dedtCustomer);
    report(Report::MISC, dedtMisc);
    report(Report::CUSTOM, dedtCustom);
    database(Database::STOCK_PHOTO_PATH, DirectoryEdit8);
    RadioGroup1->setItemIndex(
        ini.readString(Database::Section, Database::STOCK_PHOTO_LOADSAVE, QString()) == Database::PicturesInFolder ? 1
                                                                                                                   : 0);
    report(Report::LOG, DirectoryEdit1);
    CurrencyEdit1->setTextFromCode(ini.readString(Report::Section, Report::LOG_EXT, QStringLiteral("000")));
    switchBox(Report::Section, Report::MALVICK_LOG, CheckBox1);
    switchBox(Report::Section, Report::BRENLOW_LOG, CheckBox2);
    switchBox(Report::Section, Report::QUISTAL_LOG, CheckBox3);
    switchBox(ApplicationLink::Section, ApplicationLink::BACKUP_SYSTEM, CheckBox10);
    switchBox(ApplicationLink::Section, ApplicationLink::DATA_INITIATION, CheckBox11);
    switchBox(ApplicationLink::Section, ApplicationLink::MOBILE_MESSAGER, CheckBox12);
    switchBox(ApplicationLink::Section, ApplicationLink::PATCH_MASTER, CheckBox13);
    switchBox(ApplicationLink::Section, ApplicationLink::POLLING_MODULE, CheckBox14);
    switchBox(ApplicationLink::Section, ApplicationLink::HOUSE_KEEPING, CheckBox15);
    database(Database::LOAD_SETUP_INI_FILE, edtSetupini);
    const int language = tarvik::strToInt(ini.readString(Language::Section, Language::LANGUAGE, QStringLiteral("0")));
    ComboBox1->setCurrentIndex(language >= 0 && language < ComboBox1->count() ? language : -1);
    BitBtn5->setToolTip(ini.readString(Database::Section, Database::ARCHIVE_GDB, DefaultGdb));
}

void TfrmConfigTools::FormClose()
{
    m_settingsFile.reset();
}
