// Apply, OK and Cancel: validation, then the save steps in their fixed order with progress.
#include "ConfigureTools/ConfigureTools.h"
#include "ConfigureTools/SetFields.h"
#include "Settings/SettingsKeys.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/Timing.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Widgets.h"

#include <QLabel>
#include <QProgressBar>

#include <array>

using Settings::DatabaseSet;
using Settings::ServerKind;
using tarvik::files::directoryExists;
using tarvik::files::fileExists;

namespace {

const QString FileNotExists = QStringLiteral("File Not Exists ! \r\nPlease check, file not able to load.\r\n\r\n");
const QString DirectoryNotFound =
    QStringLiteral("Directory Not Found !\r\nPlease check, directory not able to load.\r\n");

[[noreturn]] void refuse(const QString& message)
{
    tarvik::dialogs::messageDlg(message, tarvik::dialogs::BoxKind::Error);
    tarvik::Abort();
}

template <std::size_t N> bool allFilesExist(const std::array<QString, N>& names)
{
    for (const QString& name : names) {
        if (!fileExists(name))
            return false;
    }
    return true;
}

template <std::size_t N> QString lines(const std::array<QString, N>& texts)
{
    QStringList list(texts.begin(), texts.end());
    return list.join(QStringLiteral("\r\n"));
}

} // namespace

void TfrmConfigTools::bbtnApplyClick()
{
    const DatabaseSet set = chosenSet(*this);
    if (chosenServerKind(*this) == ServerKind::Local) {
        const SetFields shown = setFields(*this, set, ServerKind::Local);
        std::array<QString, Settings::RoleCount> databaseFiles;
        for (std::size_t role = 0; role < databaseFiles.size(); ++role)
            databaseFiles[role] = shown.files[role]->text();
        if (!allFilesExist(databaseFiles))
            refuse(FileNotExists + QStringLiteral("GDB Database Path Files :-\r\n") + lines(databaseFiles));
        const QString purgePath = shown.purgePath->text();
        if (!directoryExists(purgePath))
            refuse(DirectoryNotFound + QStringLiteral("\r\nGDB Purge Path :-\r\n") + purgePath);
    } else {
        const QString purgePath = setFields(*this, set, ServerKind::Remote).purgePath->text();
        if (!directoryExists(purgePath))
            refuse(DirectoryNotFound + QStringLiteral("\r\nPurge To Path :-\r\n") + purgePath);
    }

    const QString zeroPath = DirZeroPath->text();
    const std::array<QString, 4> zeroDatabases = {
        zeroPath + QStringLiteral("/ZeroApp.gdb"), zeroPath + QStringLiteral("/ZeroHis.gdb"),
        zeroPath + QStringLiteral("/ZeroStk.gdb"), zeroPath + QStringLiteral("/ZeroSys.gdb")};
    if (!allFilesExist(zeroDatabases))
        refuse(FileNotExists + QStringLiteral("GDB Zero Path Files :-\r\n") + lines(zeroDatabases));

    if (!fileExists(edtTarvTmp->text()))
        refuse(FileNotExists + QStringLiteral("GDB Temporary File :-\r\n") + edtTarvTmp->text());

    // Every missing report folder is listed in one box.
    const std::array<std::pair<tarvik::FolderEdit*, QString>, 5> reportFolders = {{
        {dedtInventory, QStringLiteral("Stock Analysis : ")},
        {dedtTransaction, QStringLiteral("Document Form : ")},
        {dedtXZ, QStringLiteral("Stock Journals : ")},
        {dedtListing, QStringLiteral("Report Listing : ")},
        {dedtMisc, QStringLiteral("Miscellaneous : ")},
    }};
    QString missingReports;
    for (const auto& [field, caption] : reportFolders) {
        if (!directoryExists(field->text()))
            missingReports += QStringLiteral("\r\n") + caption + field->text();
    }
    if (!missingReports.isEmpty())
        refuse(DirectoryNotFound + missingReports);

    if (!directoryExists(DirectoryEdit8->text()) && RadioGroup1->itemIndex() == 1 && !DirectoryEdit8->text().isEmpty())
        refuse(DirectoryNotFound + QStringLiteral("\r\nStock Picture : ") + DirectoryEdit8->text());

    // Apply ends any archive view.
    using namespace Settings;
    m_settingsFile->writeString(Database::Section, Database::ARCHIVE_GDB, DefaultGdb);
    BitBtn5->setToolTip(m_settingsFile->readString(Database::Section, Database::ARCHIVE_GDB, DefaultGdb));

    Label24->setVisible(true);
    Label24->repaint();
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(true);
    bbtnCancel->setEnabled(false);
    BitBtn2->setEnabled(false);
    auto leaveBusyState = [this] {
        bbtnCancel->setEnabled(true);
        BitBtn2->setEnabled(true);
        Label24->setVisible(false);
        ProgressBar1->setVisible(false);
    };

    struct SaveStep
    {
        tarvik::BitBtn* button;
        int position;
        int pauseMs;
    };
    const std::array<SaveStep, 4> steps = {
        {{BitBtn1, 20, 100}, {BitBtn3, 40, 100}, {BitBtn4, 60, 500}, {bbtnDatabase, 100, 500}}};
    try {
        for (const SaveStep& step : steps) {
            step.button->clickUnguarded();
            ProgressBar1->setValue(step.position);
            // The pause blocks the window, so the bar is drawn before it.
            ProgressBar1->repaint();
            tarvik::timing::sleep(step.pauseMs);
        }
    } catch (...) {
        leaveBusyState();
        throw;
    }
    leaveBusyState();
    tarvik::dialogs::messageDlg(QStringLiteral("Update Completed."), tarvik::dialogs::BoxKind::Information);
}

void TfrmConfigTools::BitBtn2Click()
{
    // A refused or failed Apply ends OK here, so the window stays open.
    bbtnApply->clickUnguarded();
    bbtnCancel->clickUnguarded();
}

void TfrmConfigTools::bbtnCancelClick()
{
    close();
}
