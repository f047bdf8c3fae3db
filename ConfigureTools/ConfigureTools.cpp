#include "ConfigureTools/ConfigureTools.h"

TfrmConfigTools::TfrmConfigTools(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmConfigTools"));
}
