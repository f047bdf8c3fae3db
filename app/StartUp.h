#pragma once

#include <QString>

// The tool from its start to its end, once the application object exists; the exit code.
// The settings file lies in `programFolder`, the folder of the executable.
int RunRegistrationTool(const QString& programFolder);
