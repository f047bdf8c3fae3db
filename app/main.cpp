#include "ConfigureTools/ConfigureTools.h"
#include "platform/gui/Application.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    tarvik::application::setTitle(QStringLiteral("Tarvik POS Registration"));
    auto* window = new TfrmConfigTools();
    window->show();
    const int rc = app.exec();
    delete window;
    return rc == 0 ? 0 : 0;
}
