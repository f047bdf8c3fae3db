#include "ConfigureTools/ConfigureTools.h"
#include "app/StartUp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    return RunRegistrationTool(ProgramFolderOfExecutable());
}
