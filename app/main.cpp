#include "ConfigureTools/ConfigureTools.h"
#include "app/StartUp.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    // Without a display the toolkit would abort; say so and end before anything is written.
    if (const QString missing = MissingDisplayMessage(); !missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(missing));
        return 1;
    }
    QApplication application(argc, argv);
    return RunRegistrationTool(ProgramFolderOfExecutable());
}
