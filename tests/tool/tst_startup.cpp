#include "app/frm_StartLoad.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splashWindow()
    {
        TfrmStartLoad form;
        QCOMPARE(form.objectName(), QString("frmStartLoad"));
        QCOMPARE(form.windowTitle(), QString("Tarvik POS Registration"));
        const Qt::WindowFlags flags = form.windowFlags();
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        for (const Qt::WindowType hint : {Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint,
                                          Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint})
            QVERIFY(!flags.testFlag(hint));
        QCOMPARE(form.size(), QSize(196, 46));
        QCOMPARE(form.minimumSize(), QSize(196, 46));
        QCOMPARE(form.maximumSize(), QSize(196, 46));
        const QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        QVERIFY((form.geometry().center() - screen->geometry().center()).manhattanLength() <= 1);
    }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("Bevel1 fills the client area") << "Bevel1" << QRect(0, 0, 196, 46);
        QTest::newRow("Image1") << "Image1" << QRect(8, 8, 32, 32);
    }

    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        TfrmStartLoad form;
        auto* control = form.findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), geometry);
    }

    void bevelLabelAndIcon()
    {
        TfrmStartLoad form;
        QCOMPARE(form.Bevel1->frameShape(), QFrame::Panel);
        QCOMPARE(form.Bevel1->frameShadow(), QFrame::Sunken);
        QCOMPARE(form.Label1->text(), QString("Please Wait..."));
        // At 56, 15, 20 high, at least 111 wide and wide enough for the whole text.
        QCOMPARE(form.Label1->pos(), QPoint(56, 15));
        QCOMPARE(form.Label1->height(), 20);
        QVERIFY(form.Label1->width() >= 111);
        QVERIFY(form.Label1->width() >= form.Label1->sizeHint().width());
        QVERIFY(form.Label1->geometry().right() < 196 - 1);
        QVERIFY(form.Label1->font().bold());
        QCOMPARE(form.Label1->font().pixelSize(), 16);
        QCOMPARE(form.font().pixelSize(), 11);
        const QPixmap icon = form.Image1->pixmap();
        QCOMPARE(icon.size(), QSize(32, 32));
        QCOMPARE(icon.toImage().convertToFormat(QImage::Format_ARGB32),
                 QImage(":/icon.png").convertToFormat(QImage::Format_ARGB32));
    }

    void drawnWithTheIcon()
    {
        TfrmStartLoad form;
        form.show();
        const QImage picture = form.grab().toImage();
        // The till's body, 16 and 20 pixels into the icon.
        QCOMPARE(picture.pixelColor(8 + 16, 8 + 20), QColor(58, 82, 112));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
