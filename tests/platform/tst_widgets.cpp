/*
 * Tests number formatting, the message boxes and the widgets, through direct calls and through
 * simulated keys, clicks and pastes. Most tests are pairs: a _data function lists the rows and the
 * test fetches one row at a time. A pattern running through them is that code and user are treated
 * differently: an exception raised by a call from code reaches the caller, while one raised by a
 * user's click ends in an error box. BoxRecorder and ShownBoxes collect those boxes, and
 * BrowseRecorder answers the folder and file dialogs, so no test waits for a person.
 */
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/gui/Accessibility.h"
#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Widgets.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

using namespace tarvik;

namespace {

// Answers every browse dialog with `answer` and remembers the start folders asked for.
class BrowseRecorder
{
public:
    // The handler keeps a pointer to this object, so the recorder must stay in place while it is
    // installed. A second recorder alive at the same time would take over the first one's dialogs.
    // The default answer, a null string, plays a cancelled dialog.
    explicit BrowseRecorder(QString answer = QString())
    {
        dialogs::setBrowseHandler([this, answer](const QString& startFolder) {
            m_startFolders.append(startFolder);
            return answer;
        });
    }
    // Takes the handler out again; one left behind would write through a dangling pointer in a
    // later test.
    ~BrowseRecorder() { dialogs::setBrowseHandler({}); }
    // A copy would not receive the start folders, and its destructor would take out the handler
    // while the original still needs it.
    BrowseRecorder(const BrowseRecorder&) = delete;
    BrowseRecorder& operator=(const BrowseRecorder&) = delete;

    const QStringList& startFolders() const { return m_startFolders; }

private:
    QStringList m_startFolders;
};

// Switches the current directory for one test and back.
class CurrentDirectory
{
public:
    // The initializer list runs before the body, so the old directory is saved before the switch.
    explicit CurrentDirectory(const QString& path) : m_previous(QDir::currentPath()) { QDir::setCurrent(path); }
    ~CurrentDirectory() { QDir::setCurrent(m_previous); }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    QString m_previous;
};

// Whether a change comes from a call or from a mouse click.
enum class Action { ByCode, ByUser };
enum class KeyTarget { Field, Button };
enum class PasteBy { CtrlV, ShiftInsert, ContextMenu, MiddleClick };
enum class FieldKind { Plain, Folder, Numeric };

} // namespace

// Qt Test keeps the columns of a data table as meta types, so these enums must be declared before
// they can be used in one. The macro has to stand outside any namespace, which is why these lines
// come after the unnamed one closes.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(KeyTarget)
Q_DECLARE_METATYPE(PasteBy)
Q_DECLARE_METATYPE(FieldKind)
Q_DECLARE_METATYPE(tarvik::dialogs::BoxKind)

class TestWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    // Qt Test finds the rows of a test by name: a slot with _data at its end runs first and fills
    // the table, then the test runs once for each row. Renaming one of a pair breaks the link
    // without a compile error.
    void formatFloat_data();
    void formatFloat();
    void formatFloatHugeValue();

    void toQtFilter_data();
    void toQtFilter();
    void defaultExt_data();
    void defaultExt();

    void numericEditDisplay_data();
    void numericEditDisplay();
    void numericEditRejectsNoNumber_data();
    void numericEditRejectsNoNumber();
    void numericEditTyping();

    void radioGroupClick_data();
    void radioGroupClick();
    void radioGroupNamesItems();
    void radioGroupUserClickError();
    void radioGroupTabEntersAtSelectedItem();

    void bitBtnClick();
    void bitBtnKeys_data();
    void bitBtnKeys();

    void pasteKeepsFirstLine_data();
    void pasteKeepsFirstLine();
    void cutPasteIsAnUndoStepOfItsOwn_data();
    void cutPasteIsAnUndoStepOfItsOwn();

    void boxesShowPlainText_data();
    void boxesShowPlainText();
    void exceptionBoxText_data();
    void exceptionBoxText();

    void buttonEditExit();
    void buttonEditReadOnly();
    void browseButton_data();
    void browseButton();
    void noBrowseButton();
    void dialogStartFolder_data();
    void dialogStartFolder();

    void pageControl();
    void pageControlTabsHeard();

private:
    // Holds the folders for dialogStartFolder(), which also makes it the current directory for a
    // while.
    QTemporaryDir m_dir;
};

void TestWidgets::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The captions checked in bitBtnClick() and exceptionBoxText() are this title, so it must be
    // set before any test runs.
    application::setTitle(QStringLiteral("Tarvik POS Registration"));
}

void TestWidgets::formatFloat_data()
{
    // In the patterns a 0 is a digit that is always shown and a # one that is shown when needed.
    // Digits before the point are never cut off, so "000" is a minimum width: 7 gives 007 and 1234
    // stays 1234.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    const QString z = QStringLiteral("000");
    QTest::newRow("zero") << 0.0 << z << QStringLiteral("000");
    QTest::newRow("one digit padded") << 7.0 << z << QStringLiteral("007");
    QTest::newRow("two digits padded") << 42.0 << z << QStringLiteral("042");
    QTest::newRow("more digits than zeros") << 1234.0 << z << QStringLiteral("1234");
    QTest::newRow("half rounds up") << 7.5 << z << QStringLiteral("008");
    // Together with 7.5 this pins the rule for halves: rounding halves to the even neighbour would
    // also give 008 there, but 002 here.
    QTest::newRow("even half rounds away from zero") << 2.5 << z << QStringLiteral("003");
    QTest::newRow("negative half rounds away from zero") << -7.5 << z << QStringLiteral("-008");
    QTest::newRow("quarter rounds down") << 7.25 << z << QStringLiteral("007");
    QTest::newRow("negative gets minus in front") << -7.0 << z << QStringLiteral("-007");
    // The largest double below one half. Adding 0.5 and cutting off the fraction would fail here,
    // because the sum itself rounds up to 1.0 and would show 001.
    QTest::newRow("just below a half rounds down") << 0.49999999999999994 << z << QStringLiteral("000");
    // The sign is decided after rounding, so no "-000" appears.
    QTest::newRow("small negative rounds to unsigned zero") << -0.4 << z << QStringLiteral("000");
    QTest::newRow("negative zero") << -0.0 << z << QStringLiteral("000");
    QTest::newRow("rounding carries into a new digit") << 999.5 << z << QStringLiteral("1000");
    QTest::newRow("no thousands separator") << 1234567.0 << z << QStringLiteral("1234567");
    // Larger than any 64-bit integer, so a conversion by way of one would overflow.
    QTest::newRow("large whole number") << 1e20 << z << QStringLiteral("100000000000000000000");
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << z << QStringLiteral("NAN");
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << z << QStringLiteral("INF");
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << z << QStringLiteral("-INF");
    // 2.125 has an exact binary form, so this is a true half and the last digit goes up. A value
    // such as 2.675 is stored slightly off and would not test the rule for halves.
    QTest::newRow("fixed fraction, exact half") << 2.125 << QStringLiteral("0.00") << QStringLiteral("2.13");
    QTest::newRow("fixed fraction padded") << 2.5 << QStringLiteral("0.00") << QStringLiteral("2.50");
    // The second # has nothing to show and disappears; in the next row the decimal point goes with
    // them.
    QTest::newRow("optional fraction digits dropped") << 2.5 << QStringLiteral("0.##") << QStringLiteral("2.5");
    QTest::newRow("optional fraction of a whole number") << 3.0 << QStringLiteral("0.##") << QStringLiteral("3");
}

void TestWidgets::formatFloat()
{
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(tarvik::formatFloat(value, pattern), expected);
}

void TestWidgets::formatFloatHugeValue()
{
    // DBL_MAX is about 1.8e308, which makes 309 digits before the point. The digits after the
    // first 17 are left open here, but the negative value must show the same ones.
    const QString text = tarvik::formatFloat(DBL_MAX, QStringLiteral("000"));
    QCOMPARE(text.size(), 309);
    QVERIFY(text.startsWith(QStringLiteral("17976931348623157")));
    QCOMPARE(tarvik::formatFloat(-DBL_MAX, QStringLiteral("000")), QLatin1Char('-') + text);
    // The smallest normal positive double, about 2.2e-308, at the other end of the range.
    QCOMPARE(tarvik::formatFloat(DBL_MIN, QStringLiteral("000")), QStringLiteral("000"));
}

void TestWidgets::toQtFilter_data()
{
    // The input lists captions and patterns in turn, separated by bars. The result has one entry
    // for each pair, with the pattern in brackets after the caption and ;; between entries.
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");

    QTest::newRow("two entries") << QStringLiteral("Interbase Files (*.gdb)|*.gdb|Any Files (*.*)|*.*")
                                 << QStringLiteral("Interbase Files (*.gdb);;Any Files (*.*)");
    // The bracketed part of the caption is only text for the user. The pattern after the bar
    // decides what is listed, so Setup.ini replaces *.ini in the brackets.
    QTest::newRow("pattern other than the caption's names the files listed")
        << QStringLiteral("Setup Ini Files (*.ini)|Setup.ini") << QStringLiteral("Setup Ini Files (Setup.ini)");
    // Without brackets in the caption, the pattern is added in new ones.
    QTest::newRow("caption without patterns")
        << QStringLiteral("Databases|*.gdb") << QStringLiteral("Databases (*.gdb)");
    QTest::newRow("several patterns") << QStringLiteral("Databases (*.gdb;*.ib)|*.gdb;*.ib")
                                      << QStringLiteral("Databases (*.gdb;*.ib)");
    QTest::newRow("empty") << QString() << QString();
}

void TestWidgets::toQtFilter()
{
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    QCOMPARE(FileEdit::toQtFilter(filter), expected);
}

void TestWidgets::defaultExt_data()
{
    // Three spellings of an extension that must all end as the bare suffix.
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("wildcard form") << QStringLiteral("*.gdb") << QStringLiteral("gdb");
    QTest::newRow("dot form") << QStringLiteral(".ini") << QStringLiteral("ini");
    QTest::newRow("bare suffix") << QStringLiteral("gdb") << QStringLiteral("gdb");
}

void TestWidgets::defaultExt()
{
    QFETCH(QString, extension);
    QFETCH(QString, suffix);
    FileEdit edit;
    edit.setDefaultExt(extension);
    QCOMPARE(edit.defaultSuffix(), suffix);
}

void TestWidgets::numericEditDisplay_data()
{
    // The value and the shown text are checked separately, since the display format may round what
    // the user sees but not what the field holds.
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");

    QTest::newRow("whole number") << QStringLiteral("7") << 7.0 << QStringLiteral("007");
    QTest::newRow("blanks around") << QStringLiteral("  42 ") << 42.0 << QStringLiteral("042");
    QTest::newRow("empty is zero") << QString() << 0.0 << QStringLiteral("000");
    QTest::newRow("blanks only is zero") << QStringLiteral("   ") << 0.0 << QStringLiteral("000");
    // The clearest case of that: 008 is shown while value() still gives 7.5.
    QTest::newRow("fraction keeps its value") << QStringLiteral("7.5") << 7.5 << QStringLiteral("008");
    QTest::newRow("negative") << QStringLiteral("-7") << -7.0 << QStringLiteral("-007");
    QTest::newRow("exponent") << QStringLiteral("1e3") << 1000.0 << QStringLiteral("1000");
}

void TestWidgets::numericEditDisplay()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(QString, shown);

    NumericEdit edit;
    edit.setDisplayFormat(QStringLiteral("000"));
    edit.setTextFromCode(text);
    QCOMPARE(edit.value(), value);
    QCOMPARE(edit.text(), shown);
}

void TestWidgets::numericEditRejectsNoNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("letters") << QStringLiteral("abc") << QStringLiteral("'abc' is not a valid floating point value");
    QTest::newRow("blanks trimmed in the message")
        << QStringLiteral(" abc ") << QStringLiteral("'abc' is not a valid floating point value");
    // A comma is refused, not skipped, so "1,000" becomes neither 1000 nor 1.
    QTest::newRow("thousands separator") << QStringLiteral("1,000")
                                         << QStringLiteral("'1,000' is not a valid floating point value");
    // Common number parsers, strtod() among them, accept this word as infinity; the field must
    // not.
    QTest::newRow("infinity word") << QStringLiteral("inf")
                                   << QStringLiteral("'inf' is not a valid floating point value");
    // Well formed, but beyond the largest double, so it counts as no number instead of becoming
    // infinity.
    QTest::newRow("overflow") << QStringLiteral("1e999")
                              << QStringLiteral("'1e999' is not a valid floating point value");
}

void TestWidgets::numericEditRejectsNoNumber()
{
    QFETCH(QString, text);
    QFETCH(QString, message);

    NumericEdit edit;
    edit.setDisplayFormat(QStringLiteral("000"));
    // A valid value goes in first, so the end of the test can show that the refused text changed
    // neither the value nor the display.
    edit.setTextFromCode(QStringLiteral("5"));
    try {
        edit.setTextFromCode(text);
        // Reached only if the call above did not throw.
        QFAIL("no exception");
    } catch (const EConvertError& e) {
        QCOMPARE(e.message(), message);
    }
    QCOMPARE(edit.value(), 5.0);
    QCOMPARE(edit.text(), QStringLiteral("005"));
}

void TestWidgets::numericEditTyping()
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* edit = new NumericEdit(&window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    edit->setDisplayFormat(QStringLiteral("000"));
    edit->setTextFromCode(QStringLiteral("7"));
    window.show();
    // Focus changes arrive only in an active window, and this whole test is driven by them.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));

    edit->setFocus();
    // With the focus the field shows the text as entered, without the display format; on leaving
    // it shows the formatted value.
    QCOMPARE(edit->text(), QStringLiteral("7"));
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("x1"));
    // Unlike setTextFromCode(), typing something that is no number raises nothing. The value reads
    // as 0, and the field shows 000 once it is left.
    QCOMPARE(edit->value(), 0.0);
    other->setFocus();
    QCOMPARE(edit->text(), QStringLiteral("000"));
    // The typed text is kept behind the formatted display and comes back with the focus, so the
    // user can correct it.
    QCOMPARE(edit->plainText(), QStringLiteral("x1"));

    edit->setFocus();
    QCOMPARE(edit->text(), QStringLiteral("x1"));
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("12.5"));
    other->setFocus();
    // 12.5 is shown as 013, but leaving the field must not write the rounded number back into the
    // value.
    QCOMPARE(edit->value(), 12.5);
    QCOMPARE(edit->text(), QStringLiteral("013"));
}

// Tab from the field before the group lands on the selected item, whether code or the user selected it.
void TestWidgets::radioGroupTabEntersAtSelectedItem()
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* before = new Edit(&window);
    auto* group = new RadioGroup(QStringLiteral("Interbase GDB Selection"),
                                 {QStringLiteral("Tarvik GDB"), QStringLiteral("Training GDB")}, 2, &window);
    layout->addWidget(before);
    layout->addWidget(group);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Gives the widget that has the focus after Tab was pressed in the field before the group.
    auto tabFromBefore = [&] {
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        return QApplication::focusWidget();
    };

    group->setItemIndex(1);
    QCOMPARE(tabFromBefore(), group->item(1));
    // A user's click moves both the selection and the focus to this item.
    QTest::mouseClick(group->item(0), Qt::LeftButton);
    QCOMPARE(tabFromBefore(), group->item(0));
    // Now code moves the selection away from the item that last had the focus. Tab must follow the
    // selection, not the item visited last.
    group->setItemIndex(1);
    QCOMPARE(tabFromBefore(), group->item(1));
}

void TestWidgets::radioGroupClick_data()
{
    // -1 stands for no selection, as start, as target and as result. `calls` is how often the
    // click handler must run: once for a change, whether it came from code or the user, and not at
    // all when the selection stays as it was.
    QTest::addColumn<int>("start");
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("calls");
    QTest::addColumn<int>("index");

    QTest::newRow("code selects from none") << -1 << Action::ByCode << 0 << 1 << 0;
    QTest::newRow("code selects another item") << 0 << Action::ByCode << 1 << 1 << 1;
    QTest::newRow("code sets the same item") << 1 << Action::ByCode << 1 << 0 << 1;
    // Clearing a selection is a change like any other and reaches the handler.
    QTest::newRow("code clears") << 1 << Action::ByCode << -1 << 1 << -1;
    QTest::newRow("code clears what is clear") << -1 << Action::ByCode << -1 << 0 << -1;
    // The group has two items, so 7 is brought down to the last index, 1.
    QTest::newRow("code index past the end takes the last") << 0 << Action::ByCode << 7 << 1 << 1;
    QTest::newRow("user selects from none") << -1 << Action::ByUser << 1 << 1 << 1;
    QTest::newRow("user selects another item") << 0 << Action::ByUser << 1 << 1 << 1;
    QTest::newRow("user clicks the selected item") << 1 << Action::ByUser << 1 << 0 << 1;
}

void TestWidgets::radioGroupClick()
{
    QFETCH(int, start);
    QFETCH(Action, action);
    QFETCH(int, target);
    QFETCH(int, calls);
    QFETCH(int, index);

    RadioGroup group(QStringLiteral("Interbase Server"),
                     {QStringLiteral("Local  Server"), QStringLiteral("Remote Server")}, 2);
    group.show();
    QVERIFY(QTest::qWaitForWindowExposed(&group));
    // The start position is set before the handler is attached, so it does not add to the count.
    group.setItemIndex(start);
    int called = 0;
    // An index the group never reports, so it cannot be mistaken for a real answer.
    int indexSeenByHandler = -2;
    group.setOnClick([&] {
        ++called;
        // Read inside the handler: the new index must already be in place when the handler runs,
        // because real handlers act on it.
        indexSeenByHandler = group.itemIndex();
    });

    if (action == Action::ByCode)
        group.setItemIndex(target);
    else
        QTest::mouseClick(group.item(target), Qt::LeftButton);

    QCOMPARE(called, calls);
    QCOMPARE(group.itemIndex(), index);
    if (calls > 0)
        QCOMPARE(indexSeenByHandler, index);
    // The buttons themselves must agree with itemIndex(); for -1 none of them may be checked.
    for (int i = 0; i < group.count(); ++i)
        QCOMPARE(group.item(i)->isChecked(), i == index);
}

void TestWidgets::radioGroupNamesItems()
{
    RadioGroup group(QString(), {QStringLiteral("GDB"), QStringLiteral("Path")}, 2);
    // The items already exist when the group gets its name, so their own names have to follow this
    // later change.
    group.setObjectName(QStringLiteral("RadioGroup1"));
    QCOMPARE(group.findChild<QRadioButton*>(QStringLiteral("RadioGroup1_item0")), group.item(0));
    QCOMPARE(group.findChild<QRadioButton*>(QStringLiteral("RadioGroup1_item1")), group.item(1));
    QCOMPARE(group.item(1)->text(), QStringLiteral("Path"));
    // A new group has nothing selected, even though it has items.
    QCOMPARE(group.itemIndex(), -1);
}

void TestWidgets::radioGroupUserClickError()
{
    testsupport::BoxRecorder boxes;
    RadioGroup group(QString(), {QStringLiteral("GDB"), QStringLiteral("Path")}, 2);
    group.setOnClick([] { throw Exception(QStringLiteral("Refused")); });
    group.show();
    QVERIFY(QTest::qWaitForWindowExposed(&group));

    // Called from code, so the handler's exception comes back to the caller and no box appears.
    QVERIFY_THROWS_EXCEPTION(Exception, group.setItemIndex(0));
    QVERIFY(boxes.boxes().isEmpty());
    // A click arrives through Qt's event handling, where no caller could catch the exception, so
    // it is shown in a box instead. The selection stays on the clicked item although its handler
    // failed.
    QTest::mouseClick(group.item(1), Qt::LeftButton);
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Refused.")});
    QCOMPARE(group.itemIndex(), 1);
}

void TestWidgets::bitBtnClick()
{
    testsupport::BoxRecorder boxes;
    BitBtn button(QStringLiteral("Apply"));
    // A button in a dialog would otherwise become an answer to Enter pressed elsewhere;
    // bitBtnKeys() tests the effect.
    QVERIFY(!button.autoDefault());
    QVERIFY(!button.isDefault());
    int runs = 0;
    button.setOnClick([&] {
        ++runs;
        throw Exception(QStringLiteral("Unable to write to /x/Register.ini"));
    });

    // The way for code to click: the handler runs and its exception goes to the caller, with no
    // box.
    QVERIFY_THROWS_EXCEPTION(Exception, button.clickUnguarded());
    QCOMPARE(runs, 1);
    QVERIFY(boxes.boxes().isEmpty());

    // A hidden button is clicked by code all the same.
    button.hide();
    QVERIFY_THROWS_EXCEPTION(Exception, button.clickUnguarded());
    QCOMPARE(runs, 2);

    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    // The same handler through the mouse. The exception becomes one error box with the application
    // title as caption, and a full stop is added to the message.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(runs, 3);
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().constFirst().kind, dialogs::BoxKind::Error);
    QCOMPARE(boxes.boxes().constFirst().caption, QStringLiteral("Tarvik POS Registration"));
    QCOMPARE(boxes.boxes().constFirst().text, QStringLiteral("Unable to write to /x/Register.ini."));

    button.setOnClick([&] {
        ++runs;
        // Abort() ends a handler silently: the run is counted, but the number of boxes stays at 1.
        Abort();
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(runs, 4);
    QCOMPARE(boxes.boxes().size(), 1);
}

void TestWidgets::bitBtnKeys_data()
{
    // Enter counts as a click only for the button that has the focus, and both Enter keys must
    // behave alike.
    QTest::addColumn<KeyTarget>("target");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("clicks");
    QTest::newRow("Return in a field") << KeyTarget::Field << Qt::Key_Return << Qt::KeyboardModifiers() << 0;
    QTest::newRow("keypad Enter in a field")
        << KeyTarget::Field << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier) << 0;
    QTest::newRow("Return on the button") << KeyTarget::Button << Qt::Key_Return << Qt::KeyboardModifiers() << 1;
    QTest::newRow("keypad Enter on the button")
        << KeyTarget::Button << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier) << 1;
    QTest::newRow("space on the button") << KeyTarget::Button << Qt::Key_Space << Qt::KeyboardModifiers() << 1;
}

// In a dialog, where Qt's own push buttons would answer Enter as default buttons.
void TestWidgets::bitBtnKeys()
{
    QFETCH(KeyTarget, target);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, clicks);
    QDialog dialog;
    auto* layout = new QHBoxLayout(&dialog);
    auto* edit = new Edit(&dialog);
    auto* ok = new BitBtn(QStringLiteral("OK"), &dialog);
    auto* apply = new BitBtn(QStringLiteral("Apply"), &dialog);
    layout->addWidget(edit);
    layout->addWidget(ok);
    layout->addWidget(apply);
    int okRuns = 0;
    int applyRuns = 0;
    ok->setOnClick([&] { ++okRuns; });
    apply->setOnClick([&] { ++applyRuns; });
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    // The two pointers have different types, so one needs the cast to give the expression a common
    // type.
    QWidget* focused = target == KeyTarget::Field ? static_cast<QWidget*>(edit) : apply;
    focused->setFocus();
    QCOMPARE(QApplication::focusWidget(), focused);
    QTest::keyClick(focused, key, modifiers);
    QCOMPARE(applyRuns, clicks);
    // OK comes first in the dialog and would be the likely one to answer Enter as default button.
    QCOMPARE(okRuns, 0);
    // Enter in the field must not close the dialog either; a result of 0 means nobody accepted it.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);

    // A held key clicks once.
    QKeyEvent repeated(QEvent::KeyPress, key, modifiers, QString(), true);
    // Sent by hand, because the event must carry the auto-repeat flag. The count must stay where
    // the first press left it.
    QApplication::sendEvent(focused, &repeated);
    QCOMPARE(applyRuns, clicks);
}

void TestWidgets::pasteKeepsFirstLine_data()
{
    // selectionStart is also the cursor position when the length is 0. `cursor` is where the
    // cursor must stand afterwards, right behind the pasted part: /srv/db into an empty field ends
    // at 7.
    QTest::addColumn<FieldKind>("kind");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<PasteBy>("by");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("cursor");
    const QString path = QStringLiteral("/srv/db\r\n");
    QTest::newRow("Ctrl+V of a path with its line break")
        << FieldKind::Plain << QString() << 0 << 0 << path << PasteBy::CtrlV << "/srv/db" << 7;
    QTest::newRow("Shift+Insert") << FieldKind::Plain << QString() << 0 << 0 << path << PasteBy::ShiftInsert
                                  << "/srv/db" << 7;
    QTest::newRow("context menu Paste") << FieldKind::Plain << QString() << 0 << 0 << path << PasteBy::ContextMenu
                                        << "/srv/db" << 7;
    QTest::newRow("middle click") << FieldKind::Plain << QString() << 0 << 0 << path << PasteBy::MiddleClick
                                  << "/srv/db" << 7;
    QTest::newRow("two lines keep the first")
        << FieldKind::Plain << QString() << 0 << 0 << "/srv/db\nsecond line" << PasteBy::CtrlV << "/srv/db" << 7;
    // A carriage return alone ends the line as well.
    QTest::newRow("a lone CR") << FieldKind::Plain << QString() << 0 << 0 << "/srv\rdb" << PasteBy::CtrlV << "/srv"
                               << 4;
    // The text goes in at 5 and has 6 characters up to its line break, so the cursor ends at 11.
    // Cutting the whole field at the break instead of the pasted text would lose "/Db".
    QTest::newRow("into the middle, the rest of the field stays")
        << FieldKind::Plain << "/srv//Db" << 5 << 0 << "tarvik\r\nx" << PasteBy::CtrlV << "/srv/tarvik/Db" << 11;
    // Characters 1 to 3, "old", are replaced by the three of "new", which puts the cursor at 1 + 3
    // = 4.
    QTest::newRow("over a selection") << FieldKind::Plain << "/old/path" << 1 << 3 << "new\r\n"
                                      << PasteBy::CtrlV << "/new/path" << 4;
    // The first line is empty, so nothing is inserted and the field keeps its text.
    QTest::newRow("a text that starts with a line break")
        << FieldKind::Plain << "/srv" << 4 << 0 << "\r\n/other" << PasteBy::CtrlV << "/srv" << 4;
    // Comparing the texts cannot tell whether the new d went in before or after the old one. The
    // cursor can: it must stand at 5 + 1 = 6.
    QTest::newRow("beside the same character") << FieldKind::Plain << "/srv/db" << 5 << 0 << "d\r\n"
                                               << PasteBy::CtrlV << "/srv/ddb" << 6;
    QTest::newRow("one line is pasted whole")
        << FieldKind::Plain << QString() << 0 << 0 << "/srv/db x" << PasteBy::CtrlV << "/srv/db x" << 9;
    QTest::newRow("folder edit") << FieldKind::Folder << QString() << 0 << 0 << path << PasteBy::CtrlV << "/srv/db"
                                 << 7;
    // The field never loses the focus before the check, so the entered 12 is expected without any
    // display format.
    QTest::newRow("numeric edit") << FieldKind::Numeric << QString() << 0 << 0 << "12\r\n"
                                  << PasteBy::CtrlV << "12" << 2;
}

void TestWidgets::pasteKeepsFirstLine()
{
    QFETCH(FieldKind, kind);
    QFETCH(QString, before);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(QString, pasted);
    QFETCH(PasteBy, by);
    QFETCH(QString, after);
    QFETCH(int, cursor);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A selection clipboard, filled by marking text, exists on only some platforms, so the row is
    // skipped elsewhere.
    if (by == PasteBy::MiddleClick && !clipboard->supportsSelection())
        QSKIP("The platform has no selection to paste with the middle button");

    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    Edit* edit = nullptr;
    switch (kind) {
    case FieldKind::Plain:
        edit = new Edit(&window);
        break;
    case FieldKind::Folder:
        edit = new FolderEdit(&window);
        break;
    case FieldKind::Numeric:
        edit = new NumericEdit(&window);
        break;
    }
    layout->addWidget(edit);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // QLineEdit::setText() clears the undo history, so the Ctrl+Z at the end can go back no
    // further than this text.
    edit->setText(before);
    if (selectionLength > 0)
        edit->setSelection(selectionStart, selectionLength);
    else
        edit->setCursorPosition(selectionStart);
    // textEdited is sent for the user's changes and not for setText(), and the spy starts after
    // the field was prepared.
    QSignalSpy edited(edit, &QLineEdit::textEdited);

    switch (by) {
    case PasteBy::CtrlV:
        clipboard->setText(pasted);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        break;
    case PasteBy::ShiftInsert:
        clipboard->setText(pasted);
        QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case PasteBy::ContextMenu: {
        clipboard->setText(pasted);
        // The menu the user opens on the field, and its Paste picked.
        QContextMenuEvent opening(QContextMenuEvent::Mouse, QPoint(4, 4), edit->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(edit, &opening);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        const QList<QAction*> actions = menu->actions();
        // Compared by its beginning, since the action's text may go on with the keyboard shortcut.
        const auto paste = std::find_if(actions.begin(), actions.end(), [](const QAction* action) {
            return action->text().startsWith(QLatin1String("&Paste"));
        });
        QVERIFY(paste != actions.end());
        (*paste)->trigger();
        menu->close();
        break;
    }
    case PasteBy::MiddleClick:
        clipboard->setText(pasted, QClipboard::Selection);
        // The text lands where the mouse points. The row for this case starts with an empty field,
        // so the exact place makes no difference to the result.
        QTest::mouseClick(edit, Qt::MiddleButton, {}, QPoint(edit->width() - 30, edit->height() / 2));
        break;
    }
    QCOMPARE(edit->text(), after);
    QCOMPARE(edit->cursorPosition(), cursor);
    // Whoever listens to the user's edits hears only the one line.
    QVERIFY(!edited.isEmpty());
    QCOMPARE(edited.constLast().constFirst().toString(), after);

    // One Ctrl+Z takes the whole paste back, as in a field that kept every line.
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(edit->text(), before);
}

void TestWidgets::cutPasteIsAnUndoStepOfItsOwn_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    // The risky case for undo: the paste goes on exactly where the typing stopped, so the two
    // could melt into one step.
    QTest::newRow("at the end of the typing") << "abc" << 3 << "/srv/db\r\n"
                                              << "abc/srv/db";
    // Here the cursor moves between typing and paste: "tarvik/" goes in at 5, between "/srv/" and
    // "Db".
    QTest::newRow("inside the typing") << "/srv/Db" << 5 << "tarvik/\nx"
                                       << "/srv/tarvik/Db";
}

// Typing, then a paste cut at its line break: the first Ctrl+Z takes back the paste alone, the
// second the typing, as in a field that kept the pasted text whole.
void TestWidgets::cutPasteIsAnUndoStepOfItsOwn()
{
    QFETCH(QString, typed);
    QFETCH(int, cursor);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* edit = new Edit(&window);
    layout->addWidget(edit);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Typed key by key, because text set by code would leave nothing for the second Ctrl+Z to
    // undo.
    QTest::keyClicks(edit, typed);
    edit->setCursorPosition(cursor);
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), after);

    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(edit->text(), typed);
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(edit->text(), QString());
    // Redo has to bring back both steps, and the paste returns already cut to its first line.
    QTest::keyClick(edit, Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(edit->text(), after);
}

void TestWidgets::boxesShowPlainText_data()
{
    QTest::addColumn<dialogs::BoxKind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");
    // Tags must appear as typed, while the Windows line break becomes a single newline. The
    // caption follows from the kind of box.
    QTest::newRow("error with markup") << dialogs::BoxKind::Error << "<b>Missing</b> :-\r\n/srv/db"
                                       << "Error"
                                       << "<b>Missing</b> :-\n/srv/db";
    QTest::newRow("information with an entity") << dialogs::BoxKind::Information << "<i>Update</i> &amp; Completed."
                                                << "Information"
                                                << "<i>Update</i> &amp; Completed.";
    QTest::newRow("warning with a line break tag") << dialogs::BoxKind::Warning << "a<br>b"
                                                   << "Warning"
                                                   << "a<br>b";
}

// The real box, as the user sees it.
void TestWidgets::boxesShowPlainText()
{
    QFETCH(dialogs::BoxKind, kind);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    // Makes sure the row is worth testing: Qt would take this text for markup if left to decide,
    // so a box that shows it literally must have been told to use plain text.
    QVERIFY(Qt::mightBeRichText(shown));
    // In place before the call, since the box opens inside messageDlg().
    testsupport::ShownBoxes boxes;
    dialogs::messageDlg(text, kind);
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().constFirst().caption, caption);
    QCOMPARE(boxes.boxes().constFirst().text, shown);
    QVERIFY(!boxes.boxes().constFirst().richText);
}

void TestWidgets::exceptionBoxText_data()
{
    // The rows describe one rule: a full stop is added when the last character comes after the
    // full stop in the character table. "!", ")", ",", "-", a blank and a line break come before
    // it and leave the text alone; "/", digits, ":" and letters come after it and get one.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a full stop") << "Update failed."
                                 << "Update failed.";
    QTest::newRow("an exclamation mark") << "Program Already Running !"
                                         << "Program Already Running !";
    QTest::newRow("a line break") << "Unable to write to :-\r\n"
                                  << "Unable to write to :-\n";
    QTest::newRow("a blank") << "Failed "
                             << "Failed ";
    QTest::newRow("a comma") << "Failed,"
                             << "Failed,";
    // "-" is 0x2D and the full stop 0x2E, so this row and the one with the slash, 0x2F, mark both
    // sides of the border.
    QTest::newRow("a hyphen, just below the full stop") << "Failed -"
                                                        << "Failed -";
    QTest::newRow("a closing bracket") << "Failed (GDB)"
                                       << "Failed (GDB)";
    // There is no last character to look at, so nothing may be added.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("a letter") << "Cannot Locate Interbase data file : System GDB"
                              << "Cannot Locate Interbase data file : System GDB.";
    QTest::newRow("a slash, just above the full stop") << "Unable to write to /x/"
                                                       << "Unable to write to /x/.";
    QTest::newRow("a digit") << "Error 183"
                             << "Error 183.";
    QTest::newRow("a colon") << "Missing :"
                             << "Missing :.";
    QTest::newRow("a letter beyond ASCII") << QString::fromUtf8("Größe") << QString::fromUtf8("Größe.");
    QTest::newRow("markup") << "'<b>abc</b>' is not a valid floating point value"
                            << "'<b>abc</b>' is not a valid floating point value.";
}

// Through the exception handler and the real box.
void TestWidgets::exceptionBoxText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    testsupport::ShownBoxes boxes;
    // guarded() catches what the function throws and shows it, so the test itself sees no
    // exception.
    application::guarded([&] { throw Exception(text); });
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().constFirst().caption, QStringLiteral("Tarvik POS Registration"));
    QCOMPARE(boxes.boxes().constFirst().text, shown);
    QVERIFY(!boxes.boxes().constFirst().richText);
}

void TestWidgets::buttonEditExit()
{
    testsupport::BoxRecorder boxes;
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* first = new FolderEdit(&window);
    auto* second = new FolderEdit(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QSignalSpy exits(first, &ButtonEdit::exited);
    int handlerRuns = 0;
    // Throws on purpose: the exit comes from a focus change, so the error must end in a box and
    // not in the code that moved the focus.
    first->setOnExit([&] {
        ++handlerRuns;
        throw Exception(QStringLiteral("Bad path"));
    });

    first->setFocus();
    first->setText(QStringLiteral("/some/folder"));
    // Changing the text while the field has the focus is not yet an exit; leaving it with a
    // changed text is.
    QCOMPARE(exits.count(), 0);
    second->setFocus();
    QCOMPARE(exits.count(), 1);
    QCOMPARE(handlerRuns, 1);
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Bad path.")});

    // Setting the text of a field that does not have the focus is no exit either.
    first->setText(QStringLiteral("/other"));
    second->setText(QStringLiteral("/other"));
    first->setFocus();
    QCOMPARE(exits.count(), 1);
    // The new text was set while the focus was elsewhere, and nothing changed between entering and
    // leaving. So this is no exit, although the text differs from the one at the last exit.
    first->clearFocus();
    QCOMPARE(exits.count(), 1);
}

void TestWidgets::buttonEditReadOnly()
{
    FolderEdit edit;
    // Both colours are read from the untouched widget, so the test does not depend on the
    // platform's palette.
    const QColor window = edit.palette().color(QPalette::Window);
    const QColor base = edit.palette().color(QPalette::Base);
    QCOMPARE(edit.focusPolicy(), Qt::StrongFocus);

    edit.setReadOnlyField(true);
    QVERIFY(edit.isReadOnly());
    // Tab passes over a read-only field, but a click can still enter it, for example to copy the
    // text.
    QCOMPARE(edit.focusPolicy(), Qt::ClickFocus);
    // The field takes the colour of the window behind it; going back must restore the original
    // colour.
    QCOMPARE(edit.palette().color(QPalette::Base), window);

    edit.setReadOnlyField(false);
    QVERIFY(!edit.isReadOnly());
    QCOMPARE(edit.focusPolicy(), Qt::StrongFocus);
    QCOMPARE(edit.palette().color(QPalette::Base), base);
}

void TestWidgets::browseButton_data()
{
    // `handler` is empty for no handler at all, "none" for one that just counts, and "abort" or
    // "error" for one that ends in that way. `dialogs` is how many browse dialogs may open, and
    // `boxes` the error texts expected.
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("handlerRuns");
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("boxes");

    const QString start = QStringLiteral("/start");
    const QString picked = QStringLiteral("/picked/folder");
    QTest::newRow("folder picked replaces the text")
        << false << QString() << picked << 0 << 1 << picked << QStringList();
    QTest::newRow("dialog cancelled keeps the text")
        << false << QString() << QString() << 0 << 1 << start << QStringList();
    QTest::newRow("handler runs before the dialog")
        << false << QStringLiteral("none") << picked << 1 << 1 << picked << QStringList();
    QTest::newRow("handler aborts, no dialog")
        << false << QStringLiteral("abort") << picked << 1 << 0 << start << QStringList();
    // A handler can veto the dialog by throwing. Abort() does so silently, any other exception
    // with a box.
    QTest::newRow("handler fails, no dialog, error shown")
        << false << QStringLiteral("error") << picked << 1 << 0 << start << QStringList{QStringLiteral("Remote path.")};
    // Neither the handler nor the dialog runs, so the text cannot change by way of the button.
    QTest::newRow("read-only field ignores the button")
        << true << QStringLiteral("none") << picked << 0 << 0 << start << QStringList();
}

void TestWidgets::browseButton()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, handler);
    QFETCH(QString, answer);
    QFETCH(int, handlerRuns);
    QFETCH(int, dialogs);
    QFETCH(QString, text);
    QFETCH(QStringList, boxes);

    testsupport::BoxRecorder recorder;
    BrowseRecorder browse(answer);
    FolderEdit edit;
    edit.setText(QStringLiteral("/start"));
    edit.setReadOnlyField(readOnly);
    int runs = 0;
    // -1 means not measured; the later check for 0 fails unless the handler really set it.
    int dialogsBeforeHandler = -1;
    if (!handler.isEmpty()) {
        edit.setOnButtonClick([&] {
            ++runs;
            // How many dialogs had opened when the handler ran. 0 proves that it comes first.
            dialogsBeforeHandler = static_cast<int>(browse.startFolders().size());
            if (handler == QStringLiteral("abort"))
                Abort();
            if (handler == QStringLiteral("error"))
                throw Exception(QStringLiteral("Remote path"));
        });
    }
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QVERIFY(edit.button()->isVisible());

    QTest::mouseClick(edit.button(), Qt::LeftButton);

    QCOMPARE(runs, handlerRuns);
    if (runs > 0)
        QCOMPARE(dialogsBeforeHandler, 0);
    QCOMPARE(browse.startFolders().size(), dialogs);
    QCOMPARE(edit.text(), text);
    QCOMPARE(recorder.texts(), boxes);
}

void TestWidgets::noBrowseButton()
{
    BrowseRecorder browse(QStringLiteral("/picked"));
    FileEdit edit;
    int runs = 0;
    edit.setOnButtonClick([&] { ++runs; });
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.setFocus();

    // Ctrl+Return is the keyboard's way to the browse button and takes the same path, handler
    // included.
    QTest::keyClick(&edit, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(browse.startFolders().size(), 1);
    QCOMPARE(edit.text(), QStringLiteral("/picked"));

    edit.setText(QString());
    // Width 0 hides the button and switches browsing off altogether.
    edit.setButtonWidth(0);
    QVERIFY(!edit.button()->isVisible());
    QTest::keyClick(&edit, Qt::Key_Return, Qt::ControlModifier);
    // Neither the key nor the call from code may get through now, so both counts stay at the 1
    // from before.
    edit.clickButton();
    QCOMPARE(runs, 1);
    QCOMPARE(browse.startFolders().size(), 1);
    QCOMPARE(edit.text(), QString());
}

void TestWidgets::dialogStartFolder_data()
{
    // The test replaces @ by the temporary folder. The dialog should open in the folder named by
    // the field if that exists, otherwise in the start folder, and with neither in the current
    // directory.
    QTest::addColumn<bool>("fileEdit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("startFolder");
    QTest::addColumn<QString>("expected");

    // Relative to the temporary folder, which is the current directory.
    QTest::newRow("folder edit, field holds an existing folder")
        << false << QStringLiteral("@/Reports") << QStringLiteral("Db/") << QStringLiteral("@/Reports");
    QTest::newRow("folder edit, empty field, relative start folder")
        << false << QString() << QStringLiteral("Db/") << QStringLiteral("@/Db");
    QTest::newRow("folder edit, field holds a missing folder")
        << false << QStringLiteral("@/Missing") << QStringLiteral("DbTrain/") << QStringLiteral("@/DbTrain");
    QTest::newRow("folder edit, relative folder in the field")
        << false << QStringLiteral("Reports") << QStringLiteral("Db/") << QStringLiteral("@/Reports");
    QTest::newRow("folder edit, no start folder") << false << QString() << QString() << QStringLiteral("@");
    // Only the folder of the file matters. The file itself is never made by the test.
    QTest::newRow("file edit, folder of the file exists")
        << true << QStringLiteral("@/Reports/TARVAPP.GDB") << QStringLiteral("DB") << QStringLiteral("@/Reports");
    QTest::newRow("file edit, folder of the file missing")
        << true << QStringLiteral("@/Missing/TARVAPP.GDB") << QStringLiteral("DB") << QStringLiteral("@/DB");
    // A bare name has no folder part, so the start folder applies and not the current directory.
    QTest::newRow("file edit, name without a folder")
        << true << QStringLiteral("TARVAPP.GDB") << QStringLiteral("DB") << QStringLiteral("@/DB");
    QTest::newRow("file edit, empty field") << true << QString() << QStringLiteral("DB") << QStringLiteral("@/DB");
}

void TestWidgets::dialogStartFolder()
{
    QFETCH(bool, fileEdit);
    QFETCH(QString, text);
    QFETCH(QString, startFolder);
    QFETCH(QString, expected);

    // The temporary folder may be reached through a link, while the current directory is reported
    // with links resolved. The canonical path makes the two comparable.
    const QString root = QDir(m_dir.path()).canonicalPath();
    // The only subfolder made here. Db, DbTrain and DB are expected as start folders without
    // existing, so a start folder is passed on unchecked.
    QVERIFY(QDir(root).mkpath(QStringLiteral("Reports")));
    text.replace(QLatin1Char('@'), root);
    expected.replace(QLatin1Char('@'), root);
    CurrentDirectory current(root);

    // Cancels the dialog, which is why the field must still hold its old text at the end.
    BrowseRecorder browse;
    FolderEdit folderEdit;
    FileEdit fileEditWidget;
    ButtonEdit& edit = fileEdit ? static_cast<ButtonEdit&>(fileEditWidget) : folderEdit;
    edit.setText(text);
    edit.setStartFolder(startFolder);
    edit.clickButton();
    // Relative folders arrive as absolute paths without the closing slash: "Db/" becomes the
    // temporary folder's Db.
    QCOMPARE(browse.startFolders(), QStringList{expected});
    QCOMPARE(edit.text(), text);
}

void TestWidgets::pageControl()
{
    PageControl pages;
    auto* first = new QWidget;
    auto* second = new QWidget;
    auto* third = new QWidget;
    pages.addTab(first, QStringLiteral("Local Server"));
    pages.addTab(second, QStringLiteral("Remote Server"));
    pages.addTab(third, QStringLiteral("Other"));
    pages.setTabStyle(PageControl::TabStyle::Buttons);
    QCOMPARE(pages.tabStyle(), PageControl::TabStyle::Buttons);
    pages.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pages));

    // The first page added becomes the active one without being asked for.
    QCOMPARE(pages.activePage(), first);
    pages.setActivePage(second);
    QCOMPARE(pages.activePage(), second);
    QVERIFY(second->isVisible());

    // Hiding a page behind the active one must not move the selection.
    pages.setPageVisible(third, false);
    QVERIFY(!pages.isPageVisible(third));
    QVERIFY(pages.isPageVisible(first));
    QCOMPARE(pages.activePage(), second);

    // This one stands in front of the active page, so the places of the shown tabs shift. The
    // active page must stay the same page, not the same place.
    pages.setPageVisible(first, false);
    QVERIFY(!pages.isPageVisible(first));
    QCOMPARE(pages.activePage(), second);

    // A hidden page can be brought back and made active as usual.
    pages.setPageVisible(third, true);
    pages.setActivePage(third);
    QCOMPARE(pages.activePage(), third);
    QVERIFY(third->isVisible());
    // A null page counts as not visible instead of being an error.
    QVERIFY(!pages.isPageVisible(nullptr));
}

namespace {
// The names of what assistive technology hears on a tab bar, in its order.
QStringList heard(QTabBar* bar)
{
    // Walks the children as a screen reader would and collects their names in order, scroll
    // buttons included if they are reported.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(bar);
    QStringList names;
    for (int i = 0; i < accessible->childCount(); ++i) {
        QAccessibleInterface* child = accessible->child(i);
        names.append(child->text(QAccessible::Name));
        // The tree must also agree backwards, from child to index and parent. The check macros
        // cannot be used in a function that returns a value, so a mismatch adds an entry that
        // makes the caller's comparison fail.
        if (accessible->indexOfChild(child) != i || child->parent() != accessible)
            names.append(QStringLiteral("<misplaced>"));
    }
    return names;
}
} // namespace

// Assistive technology hears the tabs shown, and a scroll button only while it can scroll.
void TestWidgets::pageControlTabsHeard()
{
    accessibility::describeForms();
    PageControl pages;
    QList<QWidget*> sheets;
    const QStringList captions{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third"),
                               QStringLiteral("Fourth"), QStringLiteral("Fifth")};
    for (const QString& caption : captions) {
        sheets.append(new QWidget);
        pages.addTab(sheets.last(), caption);
    }
    pages.resize(400, 100);
    pages.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pages));
    QTabBar* bar = pages.tabBar();
    QCOMPARE(heard(bar), captions);
    QCOMPARE(QAccessible::queryAccessibleInterface(bar)->role(), QAccessible::PageTabList);

    // With the second and fourth page hidden, the tabs heard are First, Third and Fifth, numbered
    // 0 to 2 without gaps.
    pages.setPageVisible(sheets.at(1), false);
    pages.setPageVisible(sheets.at(3), false);
    QCOMPARE(heard(bar), (QStringList{captions.at(0), captions.at(2), captions.at(4)}));
    // Child 2 is the tab at position 4 of the control. A mix-up of the two numberings would show
    // here as a wrong page below.
    QAccessibleInterface* fifth = QAccessible::queryAccessibleInterface(bar)->child(2);
    QCOMPARE(fifth->role(), QAccessible::PageTab);
    QVERIFY(!fifth->state().selected);
    // Pressing through the accessibility interface must switch the page just as a click does.
    fifth->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(pages.activePage(), sheets.at(4));
    QVERIFY(fifth->state().selected);
    // Both pages come back, since the scrolling part below needs all five tabs.
    pages.setPageVisible(sheets.at(1), true);
    pages.setPageVisible(sheets.at(3), true);

    // Too narrow for every tab: first only the button that scrolls on, then both.
    pages.setActivePage(sheets.at(0));
    pages.resize(120, 100);
    // The tab bar may lay itself out again only after a turn of the event loop, so the check is
    // repeated until it holds. At the left end only scrolling to the right is possible, so one
    // button is heard.
    QTRY_COMPARE(heard(bar), captions + QStringList{QStringLiteral("Scroll Right")});
    auto* scrollRight = bar->findChild<QToolButton*>(QStringLiteral("ScrollRightButton"));
    QVERIFY(scrollRight);
    // One step leads away from the left end but not yet to the right one, so both directions are
    // open.
    scrollRight->click();
    const QStringList bothButtons{QStringLiteral("Scroll Left"), QStringLiteral("Scroll Right")};
    // The buttons come after all the tabs, left before right.
    QCOMPARE(heard(bar), captions + bothButtons);
}

// Supplies main() with the application object that widgets need before they can be created.
QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
