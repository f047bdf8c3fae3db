#include "ConfigureTools/SingleInstanceGuard.h"

#include "platform/core/Files.h"
#include "platform/core/SingleInstance.h"
#include "platform/gui/Dialogs.h"

int InstanceMutex = 0;

bool EnsureSingleInstance(const QString& programFolder)
{
    // The program folder "" is the root folder.
    const QString folder = programFolder.isEmpty() ? QStringLiteral("/") : programFolder;
    // An account that may not write the settings only looks: holding the lock, it could keep the
    // administrator's copy from starting.
    const bool mayWrite = tarvik::files::isWritableTarget(programFolder + QStringLiteral("/Register.ini"));
    bool alreadyHeld = false;
    const int handle =
        tarvik::lockFolder(folder, mayWrite ? tarvik::FolderLockUse::Hold : tarvik::FolderLockUse::Test, &alreadyHeld);
    if (alreadyHeld) {
        tarvik::dialogs::messageDlg(QStringLiteral("Program Already Running !"), tarvik::dialogs::BoxKind::Error);
        return false;
    }
    InstanceMutex = handle;
    return true;
}

void ReleaseSingleInstance()
{
    if (InstanceMutex > 0)
        tarvik::unlockFolder(InstanceMutex);
    InstanceMutex = 0;
}
