#include "ConfigureTools/SecurityDatabases.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/Registry.h"
#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"

#include <QFileInfo>

#include <exception>

using namespace tarvik;

namespace {

// Removes every character below code 33 from both ends.
QString trimControls(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start].unicode() < 33)
        ++start;
    while (end > start && text[end - 1].unicode() < 33)
        --end;
    return text.mid(start, end - start);
}

QString interbaseRootDirectory()
{
    Registry registry(Registry::Access::Full);
    registry.setRootKey(RootKey::LocalMachine);
    if (!registry.openKey(QStringLiteral("Software\\Borland\\Interbase\\CurrentVersion"), false))
        return QString();
    return trimControls(registry.readString(QStringLiteral("RootDirectory")));
}

// Copies over the old file rather than deleting it first, so that a copy that fails never
// leaves the server without its security database. A failure is not reported.
void installFirebirdFile(const QString& serverFolder, const QString& fileName)
{
    if (!files::directoryExists(serverFolder) || !files::fileExists(fileName))
        return;
    files::copyFile(fileName, serverFolder + fileName);
}

} // namespace

void InstallSecurityDatabases(const SecurityDatabaseFolders& folders)
{
    const QString rootDirectory = interbaseRootDirectory();
    const QString sourceFile = QStringLiteral("isc4.gdb");
    const QString serverFile = rootDirectory + sourceFile;
    if (!rootDirectory.isEmpty() && files::fileExists(serverFile) && files::fileExists(sourceFile)) {
        for (int n = 1; n <= 999; ++n) {
            const QString backupFile = rootDirectory + QStringLiteral("isc4.") + QString::number(n);
            if (files::fileExists(backupFile))
                continue;
            if (files::fileAge(sourceFile) == files::fileAge(serverFile))
                continue;
            // A server file that the installer may not write is never replaced, so it is not backed
            // up either. The server keeps its file until the new one has replaced it whole.
            files::Result result = files::isWritableTarget(serverFile);
            if (result) {
                if (const files::Result backedUp = files::backUpFile(serverFile, backupFile); !backedUp)
                    throw Exception(QStringLiteral("Unable to create backup file."),
                                    backupFile + QStringLiteral(": ") + backedUp.reason());
                result = files::copyFile(sourceFile, serverFile);
                if (result) {
                    dialogs::messageDlg(QStringLiteral("Interbase User ID Updated !"), dialogs::BoxKind::Information);
                    break;
                }
                // Nothing was installed: the server's file is as it was and needs no backup.
                files::deleteFile(backupFile);
            }
            // The failure is told as an exception's would be, and the Firebird steps still run.
            application::handleException(std::make_exception_ptr(
                Exception(QStringLiteral("Unable to copy %1 to %2: %3")
                              .arg(QFileInfo(sourceFile).absoluteFilePath(), serverFile, result.reason()))));
            break;
        }
    }

    installFirebirdFile(folders.firebird15, QStringLiteral("Security.fdb"));
    installFirebirdFile(folders.firebird20, QStringLiteral("Security2.fdb"));
}
