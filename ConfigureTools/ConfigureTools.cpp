#include "ConfigureTools/ConfigureTools.h"
#include "ConfigureTools/SecurityDatabases.h"

#include "platform/gui/Application.h"
#include "platform/gui/Widgets.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>

const QString TfrmConfigTools::ProgramVersion = QStringLiteral(TARVIK_VERSION);

QString ProgramFolderOf(const QString& executable)
{
    return executable.left(executable.lastIndexOf(QLatin1Char('/')));
}

QString ProgramFolderOfExecutable()
{
    return ProgramFolderOf(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
}

TfrmConfigTools::TfrmConfigTools(const QString& programFolder) : m_programFolder(programFolder)
{
    buildForm();
    connectHandlers();
    // A failed loading is shown, and the window opens all the same with what was loaded.
    tarvik::application::guarded([this] { FormCreate(); });
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
}

TfrmConfigTools::~TfrmConfigTools() = default;

void TfrmConfigTools::connectHandlers()
{
    using tarvik::application::guarded;
    rgServer->setOnClick([this] { rgDatabaseClick(); });
    rgDatabase->setOnClick([this] { rgDatabaseClick(); });
    for (QRadioButton* button : {rBtnOS0, rBtnOS1}) {
        connect(button, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                guarded([this] { rBtnOS1Click(); });
        });
    }
    for (tarvik::FolderEdit* field : {DirLocalC, DirLocalT, DirRemoteC, DirRemoteT}) {
        connect(field, &tarvik::ButtonEdit::exited, this,
                [this, field] { guarded([this, field] { DirLocalCExit(field); }); });
    }
    DirRemoteC->setOnButtonClick([this] { edtTarvAppRButtonClick(); });
    DirRemoteT->setOnButtonClick([this] { edtTarvAppRButtonClick(); });
    RadioGroup1->setOnClick([this] { RadioGroup1Click(); });
    TabSheet1->installEventFilter(this);

    BitBtn5->setOnClick([this] { BitBtn5Click(); });
    BitBtn2->setOnClick([this] { BitBtn2Click(); });
    bbtnCancel->setOnClick([this] { bbtnCancelClick(); });
    bbtnApply->setOnClick([this] { bbtnApplyClick(); });
    BitBtn1->setOnClick([this] { BitBtn1Click(); });
    BitBtn3->setOnClick([this] { BitBtn3Click(); });
    BitBtn4->setOnClick([this] { BitBtn4Click(); });
    bbtnDatabase->setOnClick([this] { bbtnDatabaseClick(); });
    bbtnInstallSecurity->setOnClick([this] { bbtnInstallSecurityClick(); });

    // Cancel is the window's cancel button: Escape clicks it while it is enabled.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        if (bbtnCancel->isEnabled())
            bbtnCancel->click();
    });
}

bool TfrmConfigTools::eventFilter(QObject* watched, QEvent* event)
{
    // The page is turned to by the window's first showing and by its tab; the show that restoring
    // a minimised window sends (a spontaneous one) turns no page and keeps the user's place.
    if (watched == TabSheet1 && event->type() == QEvent::Show && !event->spontaneous())
        tarvik::application::guarded([this] { TabSheet1Show(); });
    return QWidget::eventFilter(watched, event);
}

void TfrmConfigTools::bbtnInstallSecurityClick()
{
    InstallSecurityDatabases();
}

void TfrmConfigTools::closeEvent(QCloseEvent* event)
{
    tarvik::application::guarded([this] { FormClose(); });
    event->accept();
}
