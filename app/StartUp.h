#pragma once

#include <QString>

// The tool from its start to its end, once the application object exists; the exit code.
// The settings file lies in `programFolder`, the folder of the executable.
int RunRegistrationTool(const QString& programFolder);

// Empty when the environment names a display to open (DISPLAY, WAYLAND_DISPLAY, or a platform in
// QT_QPA_PLATFORM); otherwise the line that tells the user, saying where the tool looked.
QString MissingDisplayMessage();
