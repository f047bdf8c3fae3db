// The "Archive GDB" button: the gate on re-registration, the dialog, and the hint afterwards.
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include "dlg_ArchiveGDB/dlg_ArchiveGDB.h"
#include "platform/core/DbEngine.h"
#include "platform/core/IniFile.h"
#include "platform/core/Timing.h"
#include "platform/gui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QtTest>

namespace {
// Clicks BitBtn5 on the main window and checks whether the archive dialog opens or an Information
// box appears instead. The table-driven test covers the gate, which depends on both a check box
// and a stored setting. The second test works through the dialog by keyboard and follows the
// chosen year into the settings file and the database aliases. A click blocks while the dialog is
// open, so the steps inside it are queued beforehand and report back through captured locals.
const QString ArchiveMessage = QStringLiteral("To enable view of Archive GDB, please do the following :-\r\n"
                                              "1. Un-tick Re-Register GDB\r\n2. Save");

// Runs `action` on the archive dialog once it is open and modal.
void whenDialogOpens(std::function<void(TdlgArchiveGDB*)> action)
{
    // The zero timer waits for an event loop, which here is the dialog's own, started by the
    // click. Queue the action before clicking, and have it close the dialog, or the click does not
    // return.
    QTimer::singleShot(0, qApp, [action] {
        auto* dialog = qobject_cast<TdlgArchiveGDB*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        action(dialog);
    });
}
} // namespace

class TestArchiveGate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void gate_data();
    void gate();
    void pickYearWithKeyboard();
};

void TestArchiveGate::gate_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("opens");
    // Either condition alone closes the gate: a ticked box with F stored, or a stored T with the
    // box unticked. The stored value must be exactly T, so t, TT and an absent key let the dialog
    // open.
    QTest::newRow("box ticked, stored F") << true << QByteArray("F") << false;
    QTest::newRow("box unticked, stored T") << false << QByteArray("T") << false;
    QTest::newRow("box unticked, stored t") << false << QByteArray("t") << true;
    QTest::newRow("box unticked, stored TT") << false << QByteArray("TT") << true;
    QTest::newRow("box unticked, nothing stored") << false << QByteArray() << true;
}

void TestArchiveGate::gate()
{
    QFETCH(bool, ticked);
    QFETCH(QByteArray, stored);
    QFETCH(bool, opens);
    testsupport::ProgramFolderFixture folder;
    QByteArray ini = "[REPORT]\r\nLOG_EXT=0\r\n[DATABASE]\r\nARCHIVE_GDB=2019 Archive GDB\r\n";
    folder.writeSettings(ini);
    const auto window = folder.openWindow();
    window->CheckBox17->setChecked(ticked);
    // A null array stands for an absent key. The value is written after the window has opened, so
    // the stored T row passes only if the click looks at the file and not at what was loaded at
    // start.
    if (!stored.isNull())
        tarvik::IniFile(folder.settingsFileName())
            .writeString(QStringLiteral("DATABASE"), QStringLiteral("REREGISTER_DATABASE"),
                         QString::fromLatin1(stored));
    window->BitBtn5->setToolTip(QStringLiteral("before"));
    bool opened = false;
    if (opens)
        whenDialogOpens([&](TdlgArchiveGDB* dialog) {
            opened = true;
            dialog->reject();
        });
    testsupport::BoxRecorder recorder;
    window->BitBtn5->click();
    QCOMPARE(opened, opens);
    if (opens) {
        QCOMPARE(recorder.texts(), QStringList());
        // Even a rejected dialog refreshes the tool tip: it goes from "before" to the ARCHIVE_GDB
        // value already in the file.
        QCOMPARE(window->BitBtn5->toolTip(), QStringLiteral("2019 Archive GDB"));
    } else {
        QCOMPARE(recorder.texts(), QStringList{ArchiveMessage});
        QCOMPARE(recorder.boxes()[0].caption, QStringLiteral("Information"));
        QCOMPARE(window->BitBtn5->toolTip(), QStringLiteral("before"));
    }
}

void TestArchiveGate::pickYearWithKeyboard()
{
    testsupport::ProgramFolderFixture folder;
    tarvik::timing::setDateSource([] { return QDate(2026, 3, 1); });
    folder.makeFolder(QStringLiteral("Purge/2025"));
    folder.makeFolder(QStringLiteral("Purge/2021"));
    folder.touch(QStringLiteral("Purge/2025/TarvStk.gdb"));
    folder.touch(QStringLiteral("Purge/2025/TarvHis.gdb"));
    const QString pf = folder.path();
    folder.writeSettings(QStringLiteral("[REPORT]\r\nLOG_EXT=0\r\n[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\n"
                                        "DEFAULT_SERVER=C\r\nTARV_PATH=/srv/db\r\nTARV_PURGE_PATH=%1/Purge\r\n")
                             .arg(pf)
                             .toUtf8());
    const auto window = folder.openWindow();
    QString label;
    whenDialogOpens([&](TdlgArchiveGDB* dialog) {
        auto* list = dialog->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
        // Copied out here because the comparison runs after the click, when the dialog has closed.
        label = dialog->findChild<QLabel*>(QStringLiteral("Label1"))->text();
        QCOMPARE(list->count(), 3);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // The focus starts on OK; Tab twice reaches the list.
        QCOMPARE(dialog->focusWidget()->objectName(), QStringLiteral("OKBtn"));
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
        QCOMPARE(dialog->focusWidget(), list);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentText(), QStringLiteral("2025 Archive GDB"));
        QTest::keyClick(list, Qt::Key_Return);
    });
    testsupport::BoxRecorder recorder;
    window->BitBtn5->click();
    // Restored before the first check below, since a failing QCOMPARE returns at once and would
    // leave the fixed date in place.
    tarvik::timing::setDateSource({});
    QCOMPARE(recorder.texts(), QStringList());
    QCOMPARE(label, QStringLiteral("Path : %1/Purge").arg(pf));
    QCOMPARE(window->BitBtn5->toolTip(), QStringLiteral("2025 Archive GDB"));
    QCOMPARE(tarvik::IniFile(folder.settingsFileName())
                 .readString(QStringLiteral("DATABASE"), QStringLiteral("ARCHIVE_GDB"), QString()),
             QStringLiteral("2025 Archive GDB"));
    auto& session = tarvik::db::Session::instance();
    session.reset();
    tarvik::db::ParamList params;
    session.getAliasParams(QStringLiteral("TarvStk"), params);
    // The alias is built from TARV_PATH plus the year, /srv/db + /2025 + /TarvStk.gdb, although
    // the label shows the purge path and the year folders were made there.
    QCOMPARE(params.value(QStringLiteral("SERVER NAME")), QStringLiteral("/srv/db/2025/TarvStk.gdb"));
    session.getAliasParams(QStringLiteral("TarvHis"), params);
    QCOMPARE(params.value(QStringLiteral("SERVER NAME")), QStringLiteral("/srv/db/2025/TarvHis.gdb"));
    QCOMPARE(params.value(QStringLiteral("USER NAME")), QStringLiteral("SYSDBA"));
}

QTEST_MAIN(TestArchiveGate)
#include "tst_archivegate.moc"
