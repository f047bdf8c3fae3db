#include "app/frm_StartLoad.h"

#include "platform/gui/FormFont.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

// The resources live in a static library: registered here so that the linker keeps them.
// (Q_INIT_RESOURCE may not be used inside a namespace.)
static void initResources()
{
    Q_INIT_RESOURCE(app);
}

TfrmStartLoad::TfrmStartLoad(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    initResources();
    setObjectName(QStringLiteral("frmStartLoad"));
    setWindowTitle(tr("Tarvik POS Registration"));
    setFixedSize(196, 46);
    // Designed for a sans-serif font 11 pixels high (8 point at 96 dpi).
    setFont(tarvik::formFont(11));

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Bevel1->setGeometry(0, 0, 196, 46);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    const QPixmap icon(QStringLiteral(":/icon.png"));
    Image1->setPixmap(icon);
    Image1->setGeometry(8, 8, icon.isNull() ? 32 : icon.width(), icon.isNull() ? 32 : icon.height());

    Label1 = new QLabel(tr("Please Wait..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont labelFont = tarvik::formFont(16); // 12 point at 96 dpi
    labelFont.setBold(true);
    Label1->setFont(labelFont);
    // The label sizes itself to its text, as it was designed to: the system font is wider
    // than the one it was laid out with. It stays inside the bevel.
    Label1->setGeometry(56, 15, qBound(111, Label1->sizeHint().width(), 196 - 56 - 2), 20);
    QPalette labelPalette = Label1->palette();
    labelPalette.setColor(QPalette::WindowText, labelPalette.color(QPalette::Text));
    Label1->setPalette(labelPalette);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}
