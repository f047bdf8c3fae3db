#include "app/StartUp.h"
#include "app/frm_StartLoad.h"
#include "support/TestSupport.h"

#include "ConfigureTools/ConfigureTools.h"
#include "ConfigureTools/SingleInstanceGuard.h"
#include "platform/gui/Application.h"
#include "platform/gui/Widgets.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProcess>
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

    void refusedStartShowsOneBoxAndNoWindow_data()
    {
        QTest::addColumn<bool>("anotherCopy"); // or a lock file that cannot be used
        QTest::addColumn<QString>("text");
        QTest::newRow("another copy runs") << true << QStringLiteral("Program Already Running !");
        QTest::newRow("the lock file is a folder")
            << false << QStringLiteral("Unable to take the single-instance lock %1: it is not a regular file.");
    }

    void refusedStartShowsOneBoxAndNoWindow()
    {
        QFETCH(bool, anotherCopy);
        QFETCH(QString, text);
        QTemporaryDir runtime;
        const QString lockFile = runtime.filePath(QStringLiteral("TARVIK_POS_REGISTRATION.lock"));
        bool alreadyHeld = false;
        tarvik::FolderLock held;
        if (anotherCopy)
            held = lockProgramFolder(runtime.path(), tarvik::FolderLockUse::Hold, &alreadyHeld);
        else
            QVERIFY(QDir().mkdir(lockFile));
        QCOMPARE(held.held(), anotherCopy);
        testsupport::BoxRecorder recorder;
        QCOMPARE(RunRegistrationTool(runtime.path()), 0);
        tarvik::unlockFolder(held);
        QCOMPARE(recorder.texts(), QStringList{anotherCopy ? text : text.arg(lockFile)});
        QCOMPARE(recorder.boxes()[0].caption, QStringLiteral("Error"));
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY(!widget->isVisible());
        QVERIFY(!QFile::exists(runtime.filePath(QStringLiteral("Register.ini"))));
    }

    // What can be seen of the order: the guard holds the name and the title is set before the
    // splash form shows; the splash form is painted before the main window's creation begins (no
    // event loop runs until the main window is built); it is gone once the loop runs.
    void startUpOrderAndEnd()
    {
        QTemporaryDir runtime;
        qputenv("TARVIK_REGISTRY_USER", runtime.filePath(QStringLiteral("user.reg")).toUtf8());
        qputenv("TARVIK_ALIAS_CONFIG", runtime.filePath(QStringLiteral("aliases.cfg")).toUtf8());
        tarvik::application::setTitle(QStringLiteral("tst_startup"));
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/Language")).removeRecursively();
        StartUpRecorder events;
        events.programFolder = runtime.path();
        qApp->installEventFilter(&events);
        testsupport::BoxRecorder recorder;
        QCOMPARE(RunRegistrationTool(runtime.path()), 0);
        qApp->removeEventFilter(&events);
        QCOMPARE(events.seen, (QStringList{QStringLiteral("frmStartLoad shown, guard held, titled"),
                                           QStringLiteral("frmStartLoad painted"),
                                           QStringLiteral("main window created, splash painted"),
                                           QStringLiteral("frmConfigTools shown, splash on screen"),
                                           QStringLiteral("loop running, splash gone")}));
        // The localizer ran (it reports the missing language folder beside the executable).
        QCOMPARE(recorder.boxes().size(), 1);
        QCOMPARE(recorder.boxes()[0].caption, QStringLiteral("Localizer"));
        // The lock is free again after the end.
        bool alreadyHeld = true;
        tarvik::FolderLock lock = lockProgramFolder(runtime.path(), tarvik::FolderLockUse::Hold, &alreadyHeld);
        QVERIFY(lock.held());
        QVERIFY(!alreadyHeld);
        tarvik::unlockFolder(lock);
        QVERIFY(QFile::exists(runtime.filePath(QStringLiteral("Register.ini"))));
    }

    // The language stored under the user key translates the main window.
    void startUpTranslatesWindows()
    {
        QTemporaryDir runtime;
        qputenv("TARVIK_ALIAS_CONFIG", runtime.filePath(QStringLiteral("aliases.cfg")).toUtf8());
        const QString hive = runtime.filePath(QStringLiteral("user.reg"));
        testsupport::writeAll(hive, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Tarvik Pos Office\\Localizer]\r\n"
                                    "\"LocalizerExt\"=\"de\"\r\n");
        qputenv("TARVIK_REGISTRY_USER", hive.toUtf8());
        const QString languageFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/Language");
        QDir().mkpath(languageFolder);
        QFile::remove(languageFolder + QStringLiteral("/tarvik-registration_de.qm"));
        QVERIFY(
            QFile::copy(QStringLiteral(TARVIK_TEST_QM), languageFolder + QStringLiteral("/tarvik-registration_de.qm")));
        testsupport::BoxRecorder recorder;
        QString firstTab;
        // Polls, since the splash form's drawing runs pending timers before the main window exists.
        QTimer poll;
        connect(&poll, &QTimer::timeout, qApp, [&firstTab] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* window = qobject_cast<TfrmConfigTools*>(widget);
                if (window && window->isVisible()) {
                    firstTab = window->PageControl1->tabText(0);
                    window->close();
                }
            }
        });
        poll.start(10);
        QCOMPARE(RunRegistrationTool(runtime.path()), 0);
        QDir(languageFolder).removeRecursively();
        QCOMPARE(recorder.texts(), QStringList());
        QCOMPARE(firstTab, QStringLiteral("Datenbankserver"));
    }

    void missingDisplay_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("missing");
        QTest::newRow("nothing named") << QString() << QString() << true;
        QTest::newRow("an X display") << "DISPLAY"
                                      << ":0" << false;
        QTest::newRow("a Wayland display") << "WAYLAND_DISPLAY"
                                           << "wayland-0" << false;
        QTest::newRow("a platform") << "QT_QPA_PLATFORM"
                                    << "offscreen" << false;
        QTest::newRow("an empty X display") << "DISPLAY"
                                            << "" << true;
        QTest::newRow("an empty platform") << "QT_QPA_PLATFORM"
                                           << "" << true;
    }

    void missingDisplay()
    {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(bool, missing);
        QCOMPARE(missingDisplayMessageWith(variable, value).isEmpty(), !missing);
    }

    // The real program, started with no display: one line, a plain failure, no file anywhere.
    void noDisplayEndsWithOneLine()
    {
        QTemporaryDir root;
        const QString program = root.filePath(QStringLiteral("opt/tarvik-registration"));
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("opt"))));
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("home"))));
        QVERIFY(QFile::copy(QStringLiteral(TARVIK_PROGRAM), program));
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("TARVIK_REGISTRY_MACHINE"), root.filePath(QStringLiteral("machine.reg")));
        environment.insert(QStringLiteral("TARVIK_ALIAS_CONFIG"), root.filePath(QStringLiteral("aliases.cfg")));
        // A sanitizer build keeps the sanitizers' settings.
        for (const QString& name : {QStringLiteral("ASAN_OPTIONS"), QStringLiteral("UBSAN_OPTIONS")})
            if (qEnvironmentVariableIsSet(name.toLatin1().constData()))
                environment.insert(name, qEnvironmentVariable(name.toLatin1().constData()));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(root.path());
        process.start(program, {});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
        QCOMPARE(QString::fromLocal8Bit(process.readAllStandardError()),
                 missingDisplayMessageWith(QString(), QString()) + QLatin1Char('\n'));
        QCOMPARE(testsupport::entries(root.path()), (QStringList{QStringLiteral("home"), QStringLiteral("opt")}));
        QCOMPARE(testsupport::entries(root.filePath(QStringLiteral("home"))), QStringList());
        QCOMPARE(testsupport::entries(root.filePath(QStringLiteral("opt"))),
                 QStringList{QStringLiteral("tarvik-registration")});
    }

private:
    // The message in an environment that names no display but perhaps `variable`.
    static QString missingDisplayMessageWith(const QString& variable, const QString& value)
    {
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            qunsetenv(name);
        if (!variable.isEmpty())
            qputenv(variable.toLatin1().constData(), value.toUtf8());
        const QString message = MissingDisplayMessage();
        if (!variable.isEmpty())
            qunsetenv(variable.toLatin1().constData());
        qputenv("QT_QPA_PLATFORM", platform);
        return message;
    }

    class StartUpRecorder : public QObject
    {
    public:
        QString programFolder;
        QStringList seen;
        QPointer<QWidget> splash;
        bool splashPainted = false;
        QWidget* mainWindow = nullptr;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (!watched->isWidgetType())
                return false;
            auto* widget = static_cast<QWidget*>(watched);
            if (event->type() == QEvent::Paint && splash && widget->window() == splash && !splashPainted) {
                splashPainted = true;
                seen << QStringLiteral("frmStartLoad painted");
            }
            // A window's construction begins with its Create event, before any child of it exists.
            if (event->type() == QEvent::Create && splash && !mainWindow && widget->isWindow() && widget != splash) {
                mainWindow = widget;
                seen << QStringLiteral("main window created%1")
                            .arg(splashPainted ? QStringLiteral(", splash painted") : QString());
            }
            if (event->type() != QEvent::Show)
                return false;
            if (widget->objectName() == QLatin1String("frmStartLoad") && !splash) {
                splash = widget;
                bool taken = false;
                lockProgramFolder(programFolder, tarvik::FolderLockUse::Test, &taken);
                seen << QStringLiteral("frmStartLoad shown%1%2")
                            .arg(taken ? QStringLiteral(", guard held") : QString(),
                                 tarvik::application::title() == QLatin1String("Tarvik POS Registration")
                                     ? QStringLiteral(", titled")
                                     : QString());
            } else if (widget->objectName() == QLatin1String("frmConfigTools") && widget == mainWindow) {
                seen << QStringLiteral("frmConfigTools shown%1")
                            .arg(splash && splash->isVisible() ? QStringLiteral(", splash on screen") : QString());
                QTimer::singleShot(0, widget, [this, widget] {
                    seen << QStringLiteral("loop running%1").arg(splash ? QString() : QStringLiteral(", splash gone"));
                    widget->close();
                });
            }
            return false;
        }
    };
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
