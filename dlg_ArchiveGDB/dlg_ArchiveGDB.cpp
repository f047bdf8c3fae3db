#include "dlg_ArchiveGDB/dlg_ArchiveGDB.h"

#include "Settings/AliasRegistration.h"
#include "Settings/DatabaseSets.h"
#include "Settings/SettingsKeys.h"
#include "platform/core/Files.h"
#include "platform/core/IniFile.h"
#include "platform/core/Timing.h"
#include "platform/gui/Application.h"
#include "platform/gui/SharedStyle.h"

#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>

namespace {

namespace Keys = Settings::Database;

const QString kArchiveGdbSuffix = QStringLiteral(" Archive GDB");
const QString kStockFileName = Settings::DatabaseFileNames[Settings::Role::Stk];
const QString kHistoryFileName = Settings::DatabaseFileNames[Settings::Role::His];

constexpr int kYearsListed = 20;

// The server kind whose paths the dialog uses. Unlike the main window, which takes a kind other than exactly
// "LOCAL", a missing one too, as remote, the dialog takes one other than exactly "REMOTE" as local, yet tests
// a file before adding an alias only for exactly "LOCAL".
Settings::ServerKind pathsKind(const QString& databaseServer)
{
    return Settings::storedChoice<Settings::ServerKind>(databaseServer).value_or(Settings::ServerKind::Local);
}

// The list drops down below the control, as a list, with up to the toolkit's usual count of rows
// (the style's own pop-up over the control ignores that count and draws its rows as menu items,
// which take no selection colour), and the row under the pointer becomes the current one.
class DropDownListStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        if (hint == SH_ComboBox_ListMouseTracking)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

TdlgArchiveGDB::TdlgArchiveGDB(tarvik::IniFile& settingsFile, const QFont& formFont, QWidget* parent)
    : QDialog(parent), SettingsFile(settingsFile)
{
    setObjectName(QStringLiteral("dlgArchiveGDB"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Archive GDB"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(358, 110);
    // The same font as the main window's, as on the platform the dialog was designed for.
    setFont(formFont);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(8, 8, 345, 57);

    Label1 = new QLabel(tr("Path : "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // A path is no markup.
    Label1->setTextFormat(Qt::PlainText);
    Label1->move(16, 16);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setStyle(tarvik::sharedStyle<DropDownListStyle>());
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->setInsertPolicy(QComboBox::InsertAtBottom);
    ComboBox1->setGeometry(16, 32, 329, 21);
    ComboBox1->setFont(formFont);
    // Solid blue with white text, as designed; a style's own shading would pale the blue. The focus
    // frame is drawn in the window's text colour, which stands out against the window around it. The
    // open list's current row is drawn the other way round.
    ComboBox1->setStyleSheet(QStringLiteral(
        "QComboBox { background: #0000ff; color: #ffffff; border: 1px solid palette(dark); padding: 1px 4px; }"
        "QComboBox:focus { border: 2px solid palette(window-text); padding: 0px 3px; }"
        "QComboBox::drop-down { width: 16px; border-left: 1px solid #8080ff; }"
        "QComboBox::down-arrow { image: url(:/glyphs/arrow.png); }"
        "QComboBox QAbstractItemView { background: #0000ff; outline: none; }"
        "QComboBox QAbstractItemView::item { background: #0000ff; color: #ffffff; }"
        "QComboBox QAbstractItemView::item:selected { background: #ffffff; color: #0000ff; }"));

    // The caption names the list for assistive technology; the list's own name is its current item.
    Label1->setBuddy(ComboBox1);
    Label1->adjustSize();

    OKBtn = new QPushButton(tr("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(103, 76, 75, 25);
    OKBtn->setDefault(true);

    CancelBtn = new QPushButton(tr("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(191, 76, 75, 25);

    setTabOrder(OKBtn, CancelBtn);
    setTabOrder(CancelBtn, ComboBox1);
    OKBtn->setFocus();

    // The dialog closes after OK also when the handler ended in an error.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        tarvik::application::guarded([this] { OKBtnClick(); });
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // An error here is shown, and the dialog still opens with what was built so far.
    tarvik::application::guarded([this] { FormCreate(); });
}

void TdlgArchiveGDB::FormCreate()
{
    CurrentYear = static_cast<quint16>(tarvik::timing::currentDate().year());

    const auto read = [this](QLatin1String key) { return SettingsFile.readString(Keys::Section, key, QString()); };
    DefaultServer = read(Keys::DEFAULT_SERVER);
    DatabaseServer = read(Keys::DATABASE_SERVER);
    OsServer =
        SettingsFile.readString(Keys::Section, Keys::OS_SERVER, Settings::storedText(Settings::ServerOs::Windows));
    ServerName = read(Keys::SERVER_NAME);

    const Settings::SetKeys& set = Settings::keysOf(Settings::storedSet(DefaultServer));
    StkServer = read(set.servers[Settings::Role::Stk]);
    HisServer = read(set.servers[Settings::Role::His]);
    StkFile = read(set.local.files[Settings::Role::Stk]);
    HisFile = read(set.local.files[Settings::Role::His]);

    const Settings::ServerKindKeys& where = set.of(pathsKind(DatabaseServer));
    DatabasePath = read(where.path);
    PurgePath = read(where.purgePath);

    // The label names the list, so it takes an ampersand as a key mark: the path's own are doubled.
    Label1->setText(Label1->text() + QString(PurgePath).replace(QLatin1Char('&'), QLatin1String("&&")));
    Label1->adjustSize();

    ComboBox1->clear();
    ComboBox1->addItem(Settings::DefaultGdb);
    ComboBox1->setCurrentIndex(0);

    for (int i = 0; i < kYearsListed; ++i) {
        const QString year = QString::number(CurrentYear - i);
        if (tarvik::files::directoryExists(PurgePath + QLatin1Char('/') + year))
            ComboBox1->addItem(year + kArchiveGdbSuffix);
    }

    const QString stored = SettingsFile.readString(Keys::Section, Keys::ARCHIVE_GDB, Settings::DefaultGdb);
    const int storedIndex = ComboBox1->findText(stored, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (storedIndex >= 0)
        ComboBox1->setCurrentIndex(storedIndex);
}

void TdlgArchiveGDB::OKBtnClick()
{
    ApplyArchiveAliases();
    SettingsFile.writeString(Keys::Section, Keys::ARCHIVE_GDB, ComboBox1->currentText());
}

void TdlgArchiveGDB::ApplyArchiveAliases()
{
    QString stockLocation;
    QString historyLocation;
    QString stockCheckFile;
    QString historyCheckFile;

    if (ComboBox1->currentIndex() == 0) {
        stockLocation = StkServer;
        historyLocation = HisServer;
        stockCheckFile = StkFile;
        historyCheckFile = HisFile;
    } else {
        const QString year = ComboBox1->currentText().left(4);
        const auto yearPath = [&year](const QString& base, const QString& separator, const QString& fileName) {
            return base + separator + year + separator + fileName;
        };
        const QString slash = Settings::WorkstationSeparator;
        if (pathsKind(DatabaseServer) == Settings::ServerKind::Remote) {
            // The path as the server sees it. Unlike the main window, which joins by its system buttons and
            // not at all while neither is checked, the dialog joins by the stored system.
            const QString separator = Settings::separatorOn(Settings::storedServerOs(OsServer));
            stockLocation = ServerName + yearPath(DatabasePath, separator, kStockFileName);
            historyLocation = ServerName + yearPath(DatabasePath, separator, kHistoryFileName);
        } else {
            // A local server is this workstation.
            stockLocation = yearPath(DatabasePath, slash, kStockFileName);
            historyLocation = yearPath(DatabasePath, slash, kHistoryFileName);
        }
        stockCheckFile = yearPath(PurgePath, slash, kStockFileName);
        historyCheckFile = yearPath(PurgePath, slash, kHistoryFileName);
    }

    const bool checkFile = Settings::storedChoice<Settings::ServerKind>(DatabaseServer) == Settings::ServerKind::Local;
    const Settings::Alias& stock = Settings::RoleAliases[Settings::Role::Stk];
    const Settings::Alias& history = Settings::RoleAliases[Settings::Role::His];
    RegisterAlias(stock, stockLocation, stockCheckFile, checkFile,
                  Settings::archiveMissingFileText(stock, stockCheckFile));
    RegisterAlias(history, historyLocation, historyCheckFile, checkFile,
                  Settings::archiveMissingFileText(history, historyCheckFile));
}
