#include "app/StartUp.h"

#include "ConfigureTools/ConfigureTools.h"
#include "ConfigureTools/SingleInstanceGuard.h"
#include "app/frm_StartLoad.h"
#include "platform/gui/Application.h"
#include "platform/gui/Localizer.h"
#include "platform/gui/Widgets.h"

#include <QApplication>
#include <QIcon>

int RunRegistrationTool(const QString& programFolder)
{
    // Decided before anything else of the tool runs, so a refused copy shows no window.
    if (!EnsureSingleInstance(programFolder))
        return 0;
    tarvik::Localizer::instance().startup(QStringLiteral("Tarvik Pos Office\\Localizer"), QStringLiteral("Language"));
    tarvik::application::setTitle(QStringLiteral("Tarvik POS Registration"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon.png")));

    auto* frmStartLoad = new TfrmStartLoad();
    // No event loop runs while the main window loads, so the splash form is drawn now.
    tarvik::showPainted(frmStartLoad);

    auto frmConfigTools = std::make_unique<TfrmConfigTools>(programFolder);
    delete frmStartLoad;

    QApplication::exec();
    frmConfigTools.reset();
    ReleaseSingleInstance();
    return 0;
}

QString MissingDisplayMessage()
{
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(variable))
            return QString();
    return QStringLiteral("tarvik-registration: this tool needs a graphical session, but none of DISPLAY, "
                          "WAYLAND_DISPLAY and QT_QPA_PLATFORM names a display to open.");
}
