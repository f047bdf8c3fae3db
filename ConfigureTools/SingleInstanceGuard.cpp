#include "ConfigureTools/SingleInstanceGuard.h"
#include "Settings/SettingsKeys.h"

#include "platform/gui/Dialogs.h"

tarvik::FolderLock InstanceMutex;

tarvik::FolderLock lockProgramFolder(const QString& programFolder, tarvik::FolderLockUse use, bool* alreadyHeld,
                                     QString* error)
{
    // The program folder "" is the root folder.
    const QString folder = programFolder.isEmpty() ? QStringLiteral("/") : programFolder;
    return tarvik::lockFolder(folder, QStringLiteral("TARVIK_POS_REGISTRATION.lock"), Settings::fileIn(programFolder),
                              use, alreadyHeld, error);
}

bool EnsureSingleInstance(const QString& programFolder)
{
    // Only an account that may write the settings holds the guard; any other only looks, so that
    // it can never keep the administrator's copy from starting.
    const tarvik::FolderLockUse use = tarvik::lockUseFor(Settings::fileIn(programFolder));
    bool alreadyHeld = false;
    QString error;
    const tarvik::FolderLock lock = lockProgramFolder(programFolder, use, &alreadyHeld, &error);
    if (alreadyHeld) {
        tarvik::dialogs::messageDlg(QStringLiteral("Program Already Running !"), tarvik::dialogs::BoxKind::Error);
        return false;
    }
    // Without the lock a writer could run beside another; one that only reads has nothing to hold.
    if (use == tarvik::FolderLockUse::Hold && !lock.held()) {
        tarvik::dialogs::messageDlg(QStringLiteral("Unable to take the single-instance lock %1.").arg(error),
                                    tarvik::dialogs::BoxKind::Error);
        return false;
    }
    InstanceMutex = lock;
    return true;
}

void ReleaseSingleInstance()
{
    tarvik::unlockFolder(InstanceMutex);
}
