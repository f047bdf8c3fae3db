#include "ConfigureTools/SingleInstanceGuard.h"

#include "platform/core/SingleInstance.h"
#include "platform/gui/Dialogs.h"

int InstanceMutex = 0;

bool EnsureSingleInstance(const QString& name)
{
    bool alreadyExists = false;
    const int handle = tarvik::createNamedMutex(name, &alreadyExists);
    if (alreadyExists) {
        tarvik::dialogs::messageDlg(QStringLiteral("Program Already Running !"), tarvik::dialogs::BoxKind::Error);
        return false;
    }
    InstanceMutex = handle;
    return true;
}

void ReleaseSingleInstance()
{
    if (InstanceMutex > 0)
        tarvik::closeNamedMutex(InstanceMutex);
    InstanceMutex = 0;
}
