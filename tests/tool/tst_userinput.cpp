// The main window in a user's hands: keys on buttons and fields, pasted text, the boxes shown.
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include "platform/gui/Widgets.h"

#include <QClipboard>
#include <QRadioButton>
#include <QtTest>

using testsupport::Installation;
using testsupport::ProgramFolderFixture;

namespace {

enum class Result { Nothing, Applied, AppliedAndClosed, Closed };

} // namespace

Q_DECLARE_METATYPE(Result)

class TestUserInput : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keys_data();
    void keys();
    void pastedLineBreakIsCut_data();
    void pastedLineBreakIsCut();
    void storedMarkupShownAsItStands();
};

// The keys that click a button are checked on the button itself (tst_widgets); here, what Return
// does on the window's controls.
void TestUserInput::keys_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<Result>("result");
    QTest::newRow("Return in a field") << "edtTarvTmp" << Result::Nothing;
    QTest::newRow("Return on a check box") << "CheckBox17" << Result::Nothing;
    QTest::newRow("Return on Apply") << "bbtnApply" << Result::Applied;
    QTest::newRow("Return on OK") << "BitBtn2" << Result::AppliedAndClosed;
    QTest::newRow("Return on Cancel") << "bbtnCancel" << Result::Closed;
}

void TestUserInput::keys()
{
    QFETCH(QString, focus);
    QFETCH(Result, result);
    Installation installation;
    TfrmConfigTools* window = installation.window.get();
    window->activateWindow(); // so that the keyboard reaches it
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* control = window->findChild<QWidget*>(focus);
    QVERIFY(control);
    control->setFocus();
    QCOMPARE(QApplication::focusWidget(), control);
    const QByteArray before = installation.folder.settings();
    testsupport::BoxRecorder recorder;

    QTest::keyClick(control, Qt::Key_Return);
    const bool applied = result == Result::Applied || result == Result::AppliedAndClosed;
    QCOMPARE(recorder.texts(), applied ? QStringList{QStringLiteral("Update Completed.")} : QStringList());
    QCOMPARE(installation.folder.settings() != before, applied);
    QCOMPARE(window->isVisible(), result == Result::Nothing || result == Result::Applied);
}

void TestUserInput::pastedLineBreakIsCut_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("key");
    // "%1" stands for the program folder.
    QTest::newRow("zero folder copied with its line break") << "DirZeroPath"
                                                            << "%1/DbZero\r\n"
                                                            << "%1/DbZero"
                                                            << "TARVZERO_PATH";
    QTest::newRow("temporary database, two lines") << "edtTarvTmp"
                                                   << "%1/TarvTmp.gdb\r\nTarvTmp.gdb"
                                                   << "%1/TarvTmp.gdb"
                                                   << "TARVTMP_FILE";
    QTest::newRow("server name") << "edtServerName"
                                 << "/srv/db\r\n"
                                 << "/srv/db"
                                 << "SERVER_NAME";
}

// Pasted with Ctrl+V; then the focus moves to Apply (the field's exit rule runs) and Return applies.
void TestUserInput::pastedLineBreakIsCut()
{
    QFETCH(QString, field);
    QFETCH(QString, pasted);
    QFETCH(QString, held);
    QFETCH(QString, key);
    Installation installation;
    pasted.replace(QStringLiteral("%1"), installation.folder.path());
    held.replace(QStringLiteral("%1"), installation.folder.path());
    TfrmConfigTools* window = installation.window.get();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* edit = window->findChild<QLineEdit*>(field);
    QVERIFY(edit);
    if (!edit->isVisible())
        window->rgServer->setItemIndex(1);
    edit->setFocus();
    edit->selectAll();
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), held);
    window->rgServer->setItemIndex(0);

    testsupport::BoxRecorder recorder;
    window->bbtnApply->setFocus();
    QTest::keyClick(window->bbtnApply, Qt::Key_Return);
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Update Completed.")});
    QCOMPARE(installation.read(QStringLiteral("DATABASE"), key), held);
}

// The real box: a stored value that looks like markup is shown as it stands.
void TestUserInput::storedMarkupShownAsItStands()
{
    ProgramFolderFixture folder;
    folder.writeSettings("[REPORT]\r\nLOG_EXT=<b>abc</b>\r\n");
    testsupport::ShownBoxes boxes;
    const auto window = folder.openWindow();
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().constFirst().caption, QStringLiteral("Tarvik POS Registration"));
    QCOMPARE(boxes.boxes().constFirst().text, QStringLiteral("'<b>abc</b>' is not a valid floating point value."));
    QVERIFY(!boxes.boxes().constFirst().richText);
}

QTEST_MAIN(TestUserInput)
#include "tst_userinput.moc"
