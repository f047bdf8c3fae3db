// The rules that keep the main window's fields consistent with one another.
#include "ConfigureTools/ConfigureTools.h"
#include "ConfigureTools/SetFields.h"
#include "Settings/SettingsKeys.h"

#include "dlg_ArchiveGDB/dlg_ArchiveGDB.h"
#include "platform/core/Exceptions.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Widgets.h"

#include <QCheckBox>
#include <QRadioButton>

using Settings::DatabaseSet;
using Settings::ServerKind;
using tarvik::PageControl;

namespace {

void showOnly(PageControl* control, QWidget* shown, QWidget* hidden)
{
    control->setPageVisible(shown, true);
    control->setPageVisible(hidden, false);
    control->setActivePage(shown);
}

void setRemotePurgeEnabled(QCheckBox* purgeSwitch, tarvik::FolderEdit* purgePath, bool enabled)
{
    if (!enabled)
        purgeSwitch->setChecked(false);
    purgeSwitch->setEnabled(enabled);
    purgePath->setEnabled(enabled);
    purgePath->setGrey(!enabled);
}

} // namespace

void TfrmConfigTools::rgDatabaseClick()
{
    const bool mainSet = chosenSet(*this) == DatabaseSet::Main;
    if (chosenServerKind(*this) == ServerKind::Local) {
        showOnly(PageControl3, TabSheet8, TabSheet9);
        showOnly(PageControl2, mainSet ? TabSheet5 : TabSheet6, mainSet ? TabSheet6 : TabSheet5);
    } else {
        showOnly(PageControl3, TabSheet9, TabSheet8);
        showOnly(PageControl4, mainSet ? TabSheet11 : TabSheet12, mainSet ? TabSheet12 : TabSheet11);
    }
}

void TfrmConfigTools::rBtnOS1Click()
{
    if (rBtnOS1->isChecked()) {
        setRemotePurgeEnabled(cbPurgeRemoteC, DirPurgeRemoteC, false);
        setRemotePurgeEnabled(cbPurgeRemoteT, DirPurgeRemoteT, false);
    } else if (rBtnOS0->isChecked()) {
        setRemotePurgeEnabled(cbPurgeRemoteC, DirPurgeRemoteC, true);
        setRemotePurgeEnabled(cbPurgeRemoteT, DirPurgeRemoteT, true);
    }
}

void TfrmConfigTools::RadioGroup1Click()
{
    DirectoryEdit8->setEnabled(RadioGroup1->itemIndex() != 0);
}

void TfrmConfigTools::DirLocalCExit(QObject* sender)
{
    for (const ServerKind kind : {ServerKind::Local, ServerKind::Remote}) {
        for (const DatabaseSet set : {DatabaseSet::Main, DatabaseSet::Training}) {
            const SetFields fields = setFields(*this, set, kind);
            if (fields.path != sender)
                continue;
            // A local path is one of this workstation's; a remote one is joined by the chosen system.
            QLatin1String separator = Settings::WorkstationSeparator;
            if (kind == ServerKind::Remote) {
                if (rBtnOS0->isChecked())
                    separator = Settings::separatorOn(Settings::ServerOs::Windows);
                else if (rBtnOS1->isChecked())
                    separator = Settings::separatorOn(Settings::ServerOs::Linux);
                else
                    return;
            }
            const QString path = fields.path->text();
            for (std::size_t role = 0; role < fields.files.size(); ++role)
                fields.files[role]->setText(path + separator + Settings::DatabaseFileNames[role]);
            // A local purge folder always follows its database folder.
            if (kind == ServerKind::Local)
                fields.purgePath->setText(path);
        }
    }
}

void TfrmConfigTools::edtTarvAppRButtonClick()
{
    tarvik::dialogs::messageDlg(QStringLiteral("Browse Dialog Not Available For Remote Server !\r\n"
                                               "You are require to key in the path manually.\r\n"
                                               "\r\n"
                                               "Example :-\r\n"
                                               "Windows OS Server [:G:\\QelDev\\Office\\Db]\r\n"
                                               "Linux OS Server [:/home/qeldev/office/db]\r\n"
                                               "\r\n"
                                               "Note : Case sensitive for Linux OS Server"),
                                tarvik::dialogs::BoxKind::Information);
    tarvik::Abort();
}

void TfrmConfigTools::TabSheet1Show()
{
    // A radio group hands its focus to its selected item, or to its first.
    const auto items = rgDatabase->findChildren<QRadioButton*>();
    for (QRadioButton* item : items) {
        if (item->isChecked()) {
            item->setFocus();
            return;
        }
    }
    if (!items.isEmpty())
        items.first()->setFocus();
}

void TfrmConfigTools::BitBtn5Click()
{
    if (CheckBox17->isChecked() ||
        m_settingsFile->readString(Settings::Database::Section, Settings::Database::REREGISTER_DATABASE, QString()) ==
            Settings::Database::ReregisterOn) {
        tarvik::dialogs::messageDlg(QStringLiteral("To enable view of Archive GDB, please do the following :-\r\n"
                                                   "1. Un-tick Re-Register GDB\r\n"
                                                   "2. Save"),
                                    tarvik::dialogs::BoxKind::Information);
        tarvik::Abort();
    }
    // The dialog frees itself when it closes; its result is not needed.
    auto* dlgArchiveGDB = new TdlgArchiveGDB(*m_settingsFile, font());
    dlgArchiveGDB->exec();
    BitBtn5->setToolTip(
        m_settingsFile->readString(Settings::Database::Section, Settings::Database::ARCHIVE_GDB, Settings::DefaultGdb));
}
