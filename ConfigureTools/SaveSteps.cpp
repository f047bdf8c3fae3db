// The save steps for reports, pictures, log, modules, setup file and language.
#include "ConfigureTools/ConfigureTools.h"
#include "Settings/SettingsKeys.h"

#include "platform/core/Format.h"
#include "platform/gui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>

using namespace Settings;

void TfrmConfigTools::BitBtn1Click()
{
    tarvik::IniFile& ini = *m_settingsFile;
    ini.writeString(Report::Section, Report::ANALYSIS, dedtInventory->text());
    ini.writeString(Report::Section, Report::FORM, dedtTransaction->text());
    ini.writeString(Report::Section, Report::JOURNAL, dedtXZ->text());
    ini.writeString(Report::Section, Report::LISTING, dedtListing->text());
    ini.writeString(Report::Section, Report::MISC, dedtMisc->text());
    ini.writeString(Report::Section, Report::SALES, dedtSales->text());
    ini.writeString(Report::Section, Report::CUSTOM, dedtCustom->text());
    ini.writeString(Report::Section, Report::CUSTOMER, dedtCustomer->text());
}

void TfrmConfigTools::BitBtn3Click()
{
    tarvik::IniFile& ini = *m_settingsFile;
    ini.writeString(Database::Section, Database::STOCK_PHOTO_PATH, DirectoryEdit8->text());
    ini.writeString(Database::Section, Database::STOCK_PHOTO_LOADSAVE,
                    RadioGroup1->itemIndex() == 1 ? Database::PicturesInFolder : Database::PicturesInDatabase);
    ini.writeString(Report::Section, Report::LOG, DirectoryEdit1->text());
    ini.writeString(Report::Section, Report::LOG_EXT,
                    tarvik::formatFloat(CurrencyEdit1->value(), QStringLiteral("000")));
    ini.writeBool(Report::Section, Report::MALVICK_LOG, CheckBox1->isChecked());
    ini.writeBool(Report::Section, Report::BRENLOW_LOG, CheckBox2->isChecked());
    ini.writeBool(Report::Section, Report::QUISTAL_LOG, CheckBox3->isChecked());
}

void TfrmConfigTools::BitBtn4Click()
{
    tarvik::IniFile& ini = *m_settingsFile;
    ini.writeBool(ApplicationLink::Section, ApplicationLink::BACKUP_SYSTEM, CheckBox10->isChecked());
    ini.writeBool(ApplicationLink::Section, ApplicationLink::DATA_INITIATION, CheckBox11->isChecked());
    ini.writeBool(ApplicationLink::Section, ApplicationLink::MOBILE_MESSAGER, CheckBox12->isChecked());
    ini.writeBool(ApplicationLink::Section, ApplicationLink::PATCH_MASTER, CheckBox13->isChecked());
    ini.writeBool(ApplicationLink::Section, ApplicationLink::POLLING_MODULE, CheckBox14->isChecked());
    ini.writeBool(ApplicationLink::Section, ApplicationLink::HOUSE_KEEPING, CheckBox15->isChecked());
    ini.writeString(Database::Section, Database::LOAD_SETUP_INI_FILE, edtSetupini->text());
    ini.writeString(Language::Section, Language::LANGUAGE, QString::number(ComboBox1->currentIndex()));
}
