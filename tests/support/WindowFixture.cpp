#include "support/WindowFixture.h"

#include "support/TestSupport.h"

#include "platform/core/DbEngine.h"
#include "platform/core/IniFile.h"
#include "platform/core/Timing.h"
#include "platform/gui/Application.h"
#include "platform/gui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QRadioButton>

namespace testsupport {

ProgramFolderFixture::ProgramFolderFixture()
{
    tarvik::application::setTitle(QStringLiteral("Tarvik POS Registration"));
    qputenv("TARVIK_ALIAS_CONFIG", aliasConfigFileName().toUtf8());
    tarvik::db::Session::instance().reset();
}

void ProgramFolderFixture::writeSettings(const QByteArray& content) const
{
    writeAll(settingsFileName(), content);
}

QByteArray ProgramFolderFixture::settings() const
{
    return readAll(settingsFileName());
}

void ProgramFolderFixture::touch(const QString& relative) const
{
    const QString name = file(relative);
    QDir().mkpath(QFileInfo(name).path());
    writeAll(name, QByteArray());
}

void ProgramFolderFixture::makeFolder(const QString& relative) const
{
    QDir().mkpath(file(relative));
}

void ProgramFolderFixture::createInstallation() const
{
    const QStringList roles = {QStringLiteral("App"), QStringLiteral("His"), QStringLiteral("Stk"),
                               QStringLiteral("Sys")};
    for (const QString& role : roles) {
        touch(QStringLiteral("Db/Tarv%1.gdb").arg(role));
        touch(QStringLiteral("DbTrain/Tarv%1.gdb").arg(role));
        touch(QStringLiteral("DbZero/Zero%1.gdb").arg(role));
    }
    touch(QStringLiteral("TarvTmp.gdb"));
    for (const QString& report : {QStringLiteral("Listing"), QStringLiteral("Form"), QStringLiteral("Journal"),
                                  QStringLiteral("Analysis"), QStringLiteral("Misc")})
        makeFolder(QStringLiteral("Reports/") + report);
}

std::unique_ptr<TfrmConfigTools> ProgramFolderFixture::openWindow() const
{
    return std::make_unique<TfrmConfigTools>(path());
}

Installation::Installation()
{
    folder.createInstallation();
    folder.makeFolder(QStringLiteral("Picture"));
    folder.makeFolder(QStringLiteral("Purge"));
    window = folder.openWindow();
    window->rgServer->setItemIndex(0);
    window->rgDatabase->setItemIndex(0);
    tarvik::timing::setSleeper([](int) {});
}

Installation::~Installation()
{
    tarvik::timing::setSleeper({});
}

QString Installation::read(const QString& section, const QString& key) const
{
    return tarvik::IniFile(folder.settingsFileName()).readString(section, key, QStringLiteral("<missing>"));
}

QString Installation::aliases() const
{
    return QString::fromUtf8(readAll(folder.aliasConfigFileName()));
}

QString describe(QWidget* window, const QString& controlName)
{
    auto* control = window->findChild<QWidget*>(controlName);
    if (!control)
        return QStringLiteral("<missing>");
    QString state;
    if (auto* group = qobject_cast<tarvik::RadioGroup*>(control))
        state = QString::number(group->itemIndex());
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        state = QString::number(combo->currentIndex());
    else if (auto* box = qobject_cast<QAbstractButton*>(control); box && box->isCheckable())
        state = box->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        state = button->toolTip();
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        state = edit->text();
    if (!control->isEnabled())
        state += QStringLiteral(",disabled");
    return state;
}

} // namespace testsupport
