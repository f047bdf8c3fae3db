// The rules that tie the main window's fields together.
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include "platform/gui/Widgets.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using testsupport::describe;

namespace {
// Sets one control of the main window at a time and checks what the others do in response: which
// inner pages show, which fields are disabled, which file names are derived from a path, and where
// the focus lands. Each test writes a small settings file, opens a window on it, changes a control
// or calls its handler, then compares widget states. These settings are the common start; they end
// with a line break so that a test can append a [DATABASE] section.
const QByteArray NotNew = "[REPORT]\r\nLOG_EXT=0\r\n";

// Collects the object names of the visible pages in index order. Comparing the result with a
// one-element list therefore proves that the expected page shows and that its siblings are hidden,
// which a look at the active page alone would not.
QStringList visiblePages(tarvik::PageControl* control)
{
    QStringList names;
    for (int i = 0; i < control->count(); ++i) {
        if (control->isPageVisible(control->widget(i)))
            names.append(control->widget(i)->objectName());
    }
    return names;
}
} // namespace

// Every test run has its own program folder and window, so fields never carry over between rows.
// The browse handler is the exception: it is set outside the window and has to be put back by the
// test that sets it.
class TestFieldRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void innerPagesFollowKindAndSet_data();
    void innerPagesFollowKindAndSet();
    void switchingBackAndForthKeepsFields();
    void operatingSystemControlsRemotePurge();
    void pictureModeControlsFolder();
    void leavingPathFieldDerivesFiles_data();
    void leavingPathFieldDerivesFiles();
    void leavingByFocusRunsTheRule();
    void remoteBrowseShowsMessageOnly();
    void databasePageFocusesSetGroup();
};

void TestFieldRules::innerPagesFollowKindAndSet_data()
{
    QTest::addColumn<int>("server");
    QTest::addColumn<int>("set");
    QTest::addColumn<QString>("active3");
    QTest::addColumn<QString>("setControl");
    QTest::addColumn<QString>("activeSet");
    QTest::newRow("local, main set") << 0 << 0 << "TabSheet8"
                                     << "PageControl2"
                                     << "TabSheet5";
    QTest::newRow("local, training set") << 0 << 1 << "TabSheet8"
                                         << "PageControl2"
                                         << "TabSheet6";
    QTest::newRow("remote, main set") << 1 << 0 << "TabSheet9"
                                      << "PageControl4"
                                      << "TabSheet11";
    QTest::newRow("remote, training set") << 1 << 1 << "TabSheet9"
                                          << "PageControl4"
                                          << "TabSheet12";
    // The last two rows pin down what an index of -1 does. With no set selected the local side
    // shows TabSheet6, as for the training set; with no kind selected TabSheet9 shows, as for a
    // remote server. So only index 0 leads to the local or main page.
    QTest::newRow("local, no set selected") << 0 << -1 << "TabSheet8"
                                            << "PageControl2"
                                            << "TabSheet6";
    QTest::newRow("no kind selected") << -1 << 0 << "TabSheet9"
                                      << "PageControl4"
                                      << "TabSheet11";
}

void TestFieldRules::innerPagesFollowKindAndSet()
{
    QFETCH(int, server);
    QFETCH(int, set);
    QFETCH(QString, active3);
    QFETCH(QString, setControl);
    QFETCH(QString, activeSet);
    testsupport::ProgramFolderFixture folder;
    folder.writeSettings(NotNew);
    const auto window = folder.openWindow();
    window->rgServer->setItemIndex(server);
    window->rgDatabase->setItemIndex(set);
    // Called directly so that the pages are settled for the final pair of indexes, whatever the
    // two assignments above have already triggered.
    window->rgDatabaseClick();
    QCOMPARE(visiblePages(window->PageControl3), QStringList{active3});
    QCOMPARE(window->PageControl3->activePage()->objectName(), active3);
    // Only the set control on the active kind's side is checked: PageControl2 for local,
    // PageControl4 for remote.
    auto* inner = window->findChild<tarvik::PageControl*>(setControl);
    QCOMPARE(visiblePages(inner), QStringList{activeSet});
    QCOMPARE(inner->activePage()->objectName(), activeSet);
}

void TestFieldRules::switchingBackAndForthKeepsFields()
{
    testsupport::ProgramFolderFixture folder;
    folder.writeSettings(NotNew + "[DATABASE]\r\nTARV_PATH=/a\r\nTRAIN_PATH_R=:/b\r\n");
    const auto window = folder.openWindow();
    // The second round starts from remote and main, so it passes through all four pairs: local
    // main, local training, remote training, remote main. Text in fields on hidden pages must
    // survive each step, and the last pair leaves TabSheet11 showing.
    for (int i = 0; i < 2; ++i) {
        window->rgServer->setItemIndex(0);
        window->rgDatabase->setItemIndex(1);
        window->rgServer->setItemIndex(1);
        window->rgDatabase->setItemIndex(0);
    }
    QCOMPARE(window->DirLocalC->text(), QStringLiteral("/a"));
    QCOMPARE(window->DirRemoteT->text(), QStringLiteral(":/b"));
    QCOMPARE(visiblePages(window->PageControl4), QStringList{QStringLiteral("TabSheet11")});
}

void TestFieldRules::operatingSystemControlsRemotePurge()
{
    testsupport::ProgramFolderFixture folder;
    // Both purge flags start at 1, so the unchecked boxes expected later result from the click and
    // not from the stored settings.
    folder.writeSettings(NotNew + "[DATABASE]\r\nTARV_PURGE_PATH_R=/p\r\nTARV_PURGE_PATH_R_TF=1\r\n"
                                  "TRAIN_PURGE_PATH_R_TF=1\r\n");
    const auto window = folder.openWindow();
    QCOMPARE(describe(window.get(), QStringLiteral("cbPurgeRemoteC")), QStringLiteral("checked"));
    // Taken while the field is enabled, as the reference for the colour checks on DirPurgeRemoteT
    // below.
    const QColor fieldColour = window->DirPurgeRemoteC->palette().color(QPalette::Base);

    window->rBtnOS1->click();
    QCOMPARE(describe(window.get(), QStringLiteral("cbPurgeRemoteC")), QStringLiteral("unchecked,disabled"));
    QCOMPARE(describe(window.get(), QStringLiteral("cbPurgeRemoteT")), QStringLiteral("unchecked,disabled"));
    // Disabling keeps the path: /p stays in the field, ready for the switch back, while the tick
    // is cleared.
    QCOMPARE(describe(window.get(), QStringLiteral("DirPurgeRemoteC")), QStringLiteral("/p,disabled"));
    QVERIFY(window->DirPurgeRemoteT->palette().color(QPalette::Base) != fieldColour);

    window->rBtnOS0->click();
    // Going back enables the box but does not restore the tick that the other button cleared.
    QCOMPARE(describe(window.get(), QStringLiteral("cbPurgeRemoteC")), QStringLiteral("unchecked"));
    QCOMPARE(describe(window.get(), QStringLiteral("DirPurgeRemoteC")), QStringLiteral("/p"));
    QCOMPARE(window->DirPurgeRemoteT->palette().color(QPalette::Base), fieldColour);

    // Clicking the button that is already checked changes nothing.
    window->cbPurgeRemoteC->setChecked(true);
    window->rBtnOS0->click();
    QCOMPARE(describe(window.get(), QStringLiteral("cbPurgeRemoteC")), QStringLiteral("checked"));
    // The local purge settings are never touched.
    QCOMPARE(describe(window.get(), QStringLiteral("cbPurgeLocalC")), QStringLiteral("unchecked"));
}

void TestFieldRules::pictureModeControlsFolder()
{
    testsupport::ProgramFolderFixture folder;
    folder.writeSettings(NotNew + "[DATABASE]\r\nSTOCK_PHOTO_PATH=/pics\r\nSTOCK_PHOTO_LOADSAVE=PATH\r\n");
    const auto window = folder.openWindow();
    window->RadioGroup1->setItemIndex(0);
    // Index 0 disables the folder without clearing it, so index 1 can bring back the same /pics.
    QCOMPARE(describe(window.get(), QStringLiteral("DirectoryEdit8")), QStringLiteral("/pics,disabled"));
    window->RadioGroup1->setItemIndex(1);
    QCOMPARE(describe(window.get(), QStringLiteral("DirectoryEdit8")), QStringLiteral("/pics"));
}

// Each expected entry is a field name, an equals sign and the text that field must hold
// afterwards. Fields a row does not list are not checked.
void TestFieldRules::leavingPathFieldDerivesFiles_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("os"); // the checked operating-system button, or ""
    QTest::addColumn<QStringList>("expected");
    const QStringList untouched = {QStringLiteral("edtTarvAppR=old"), QStringLiteral("edtTarvSysR=old")};
    // A local path is joined with a forward slash even though rBtnOS0 is checked; the button
    // matters only for the remote fields. The local purge folder takes over the path as well.
    QTest::newRow("local main set") << "DirLocalC"
                                    << "/srv/db"
                                    << "rBtnOS0"
                                    << QStringList{QStringLiteral("edtTarvApp=/srv/db/TarvApp.gdb"),
                                                   QStringLiteral("edtTarvHis=/srv/db/TarvHis.gdb"),
                                                   QStringLiteral("edtTarvStk=/srv/db/TarvStk.gdb"),
                                                   QStringLiteral("edtTarvSys=/srv/db/TarvSys.gdb"),
                                                   QStringLiteral("DirPurgeLocalC=/srv/db")};
    // An empty path is not skipped: nothing + / + TarvApp.gdb gives /TarvApp.gdb, and the purge
    // folder becomes empty.
    QTest::newRow("local training set, empty path")
        << "DirLocalT"
        << ""
        << "rBtnOS1"
        << QStringList{QStringLiteral("edtTrainApp=/TarvApp.gdb"), QStringLiteral("edtTrainSys=/TarvSys.gdb"),
                       QStringLiteral("DirPurgeLocalT=")};
    // The separator is added without looking at the end of the path, so /srv/db/ gives a double
    // slash.
    QTest::newRow("local path with a trailing separator")
        << "DirLocalC"
        << "/srv/db/"
        << ""
        << QStringList{QStringLiteral("edtTarvStk=/srv/db//TarvStk.gdb"), QStringLiteral("DirPurgeLocalC=/srv/db/")};
    // With rBtnOS0 checked the remote separator is a backslash, with rBtnOS1 a forward slash.
    // Unlike the local side, the remote purge folder is left alone and still holds the stored
    // keep.
    QTest::newRow("remote Windows server")
        << "DirRemoteC"
        << ":G:\\Db"
        << "rBtnOS0"
        << QStringList{QStringLiteral("edtTarvAppR=:G:\\Db\\TarvApp.gdb"),
                       QStringLiteral("edtTarvHisR=:G:\\Db\\TarvHis.gdb"), QStringLiteral("DirPurgeRemoteC=keep")};
    QTest::newRow("remote Linux server, training set")
        << "DirRemoteT"
        << ":/home/db"
        << "rBtnOS1"
        << QStringList{QStringLiteral("edtTrainStkR=:/home/db/TarvStk.gdb"),
                       QStringLiteral("edtTrainSysR=:/home/db/TarvSys.gdb")};
    // Without a checked button there is no separator to choose, so the file fields still hold the
    // old loaded from the settings.
    QTest::newRow("remote, no operating system chosen") << "DirRemoteC"
                                                        << ":/x"
                                                        << "" << untouched;
}

void TestFieldRules::leavingPathFieldDerivesFiles()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, os);
    QFETCH(QStringList, expected);
    testsupport::ProgramFolderFixture folder;
    folder.writeSettings(NotNew +
                         "[DATABASE]\r\nTARVAPP_FILE_R=old\r\nTARVSYS_FILE_R=old\r\nTARV_PURGE_PATH_R=keep\r\n");
    const auto window = folder.openWindow();
    // A state in which neither operating-system button is checked.
    window->rBtnOS0->setAutoExclusive(false);
    // Qt refuses to uncheck the checked button of an auto-exclusive group, which is why the
    // property is lifted first. It is set again before the row's own button is checked.
    window->rBtnOS0->setChecked(false);
    window->rBtnOS1->setChecked(false);
    window->rBtnOS0->setAutoExclusive(true);
    if (!os.isEmpty())
        window->findChild<QRadioButton*>(os)->setChecked(true);
    auto* path = window->findChild<tarvik::FolderEdit*>(field);
    path->setText(text);
    // One handler serves all four path fields and tells them apart by the argument. It is called
    // directly here; the real focus change has its own test.
    window->DirLocalCExit(path);
    for (const QString& line : expected) {
        // Takes the part before the first equals sign, such as edtTarvApp. The name is put back in
        // front of the actual text, so a failed comparison shows which field differs.
        const QString name = line.section(QLatin1Char('='), 0, 0);
        QCOMPARE(name + QLatin1Char('=') + window->findChild<QLineEdit*>(name)->text(), line);
    }
}

void TestFieldRules::leavingByFocusRunsTheRule()
{
    testsupport::ProgramFolderFixture folder;
    // Selects the local main set, because DirLocalC can take the focus only while its page is
    // showing.
    folder.writeSettings(NotNew + "[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\nDEFAULT=C\r\n");
    const auto window = folder.openWindow();
    window->activateWindow();
    // Focus events reach the fields only in an active window, and the rule hangs on the field
    // losing focus.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    window->DirLocalC->setFocus();
    QTest::keyClicks(window->DirLocalC, QStringLiteral("/typed"));
    QCOMPARE(window->edtTarvApp->text(), QString()); // typing alone derives nothing
    window->DirZeroPath->setFocus();
    QCOMPARE(window->edtTarvApp->text(), QStringLiteral("/typed/TarvApp.gdb"));
    QCOMPARE(window->DirPurgeLocalC->text(), QStringLiteral("/typed"));
}

void TestFieldRules::remoteBrowseShowsMessageOnly()
{
    testsupport::ProgramFolderFixture folder;
    folder.writeSettings(NotNew + "[DATABASE]\r\nTARV_PATH_R=:/kept\r\n");
    const auto window = folder.openWindow();
    testsupport::BoxRecorder recorder;
    bool dialogAsked = false;
    // Returns a path on purpose: if the dialog were asked after all, both the flag and the changed
    // field text would give it away.
    tarvik::dialogs::setBrowseHandler([&](const QString&) {
        dialogAsked = true;
        return QStringLiteral("/picked");
    });
    window->DirRemoteC->findChild<QToolButton*>()->click();
    // Cleared before the checks, because the handler refers to a local variable and a failing
    // check would return with it still installed.
    tarvik::dialogs::setBrowseHandler({});
    QVERIFY(!dialogAsked);
    QCOMPARE(window->DirRemoteC->text(), QStringLiteral(":/kept"));
    QCOMPARE(recorder.boxes().size(), 1);
    QCOMPARE(recorder.boxes()[0].caption, QStringLiteral("Information"));
    QCOMPARE(recorder.boxes()[0].text, QStringLiteral("Browse Dialog Not Available For Remote Server !\r\n"
                                                      "You are require to key in the path manually.\r\n\r\n"
                                                      "Example :-\r\n"
                                                      "Windows OS Server [:G:\\QelDev\\Office\\Db]\r\n"
                                                      "Linux OS Server [:/home/qeldev/office/db]\r\n\r\n"
                                                      "Note : Case sensitive for Linux OS Server"));
}

void TestFieldRules::databasePageFocusesSetGroup()
{
    testsupport::ProgramFolderFixture folder;
    folder.writeSettings(NotNew);
    const auto window = folder.openWindow();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    window->PageControl1->setCurrentWidget(window->TabSheet3);
    // Moves the focus away from the database page first, so that finding it in the group later
    // must come from the page change.
    window->DirectoryEdit1->setFocus();
    window->PageControl1->setCurrentWidget(window->TabSheet1);
    QVERIFY(window->focusWidget());
    // The focus sits on a button inside the group, not on the group itself, hence the comparison
    // with the parent.
    QCOMPARE(window->focusWidget()->parentWidget(), window->rgDatabase);
}

QTEST_MAIN(TestFieldRules)
#include "tst_fieldrules.moc"
