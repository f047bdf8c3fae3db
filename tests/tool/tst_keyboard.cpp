// The main window with the keyboard and with assistive technology: the Tab cycle of each page,
// where the focus goes when the window shows itself, and the names fields are announced by.
#include "support/WindowFixture.h"

#include "dlg_ArchiveGDB/dlg_ArchiveGDB.h"
#include "platform/core/IniFile.h"
#include "platform/gui/Widgets.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

#include <utility>

// Runs the real main window from prepared settings files and checks it through Qt's focus, key
// event and accessibility interfaces. Each window test writes its settings into a program folder
// first and then opens the window, because the settings decide which pages, tabs and fields are on
// offer. Tests that rely on the focus also wait for the window to become active, since Qt reports
// a focus widget just for the active window. Tab stops, accessible children and tabs are gathered
// into lists by helpers and compared whole, so an extra entry fails as surely as a lacking one.
class TestKeyboard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest pairs a slot with the one of the same name ending in _data: that one fills the table,
    // and the test then runs once for each row. Renaming one without the other breaks the pair.
    void tabCycle_data();
    void tabCycle();
    void tabFromClickedReadOnlyField_data();
    void tabFromClickedReadOnlyField();
    void firstShowingFocusesSetGroup();
    void restoringKeepsTheFocus();
    void accessibleNames_data();
    void accessibleNames();
    void accessibleTree_data();
    void accessibleTree();
    void browseButtonNames();
    void archiveListLabelled();
    void hiddenPagesStayHidden_data();
    void hiddenPagesStayHidden();
    void accessibleTabs_data();
    void accessibleTabs();
    void hiddenTabNotTurnedTo();
};

namespace {

// Appended to the settings of the window tests. It starts with a section header, so the text
// before it has to end with a line break, or the header would run on from the last value.
const QByteArray Reports = "[REPORT]\r\nLOG_EXT=0\r\n";

// A Tab stop as the form names it: a page control for its tabs, a radio group for its items.
QString stopName(const QWidget* widget)
{
    // A lost focus gets a name of its own, so it shows in the compared list instead of being
    // dereferenced.
    if (!widget)
        return QStringLiteral("<no focus>");
    // Tab bars and radio items are inner widgets, so the parent's object name stands for them. A
    // radio button outside a RadioGroup, such as rBtnOS0, falls through and is reported under its
    // own name.
    if (qobject_cast<const QTabBar*>(widget) || qobject_cast<const tarvik::RadioGroup*>(widget->parentWidget()))
        return widget->parentWidget()->objectName();
    return widget->objectName();
}

// The stops met pressing `key` from `start` until the focus is back on it, `start` first.
QStringList cycleFrom(QWidget* start, Qt::Key key, qsizetype limit)
{
    // The starting widget has to accept the focus in an active window, otherwise the first entry
    // already differs from the expected one.
    start->setFocus(Qt::TabFocusReason);
    QStringList stops{stopName(QApplication::focusWidget())};
    // The limit ends a walk that does not come back to the start. With 14 expected stops the list
    // can grow to 15 entries, which is enough to make the comparison fail. A lost focus ends the
    // loop too, after "<no focus>" has been recorded.
    while (stops.size() <= limit && QApplication::focusWidget()) {
        QTest::keyClick(QApplication::focusWidget(), key);
        // The start is compared as a widget, not by name, and is not added a second time, so a
        // full cycle holds each stop once.
        if (QApplication::focusWidget() == start)
            break;
        stops.append(stopName(QApplication::focusWidget()));
    }
    return stops;
}

// Records a spontaneous show of a widget, which restoring a minimised window sends.
class SpontaneousShowSpy : public QObject
{
public:
    // The filter sees just the events sent after this point, so the spy is created once the window
    // is already up and its first show is not counted.
    explicit SpontaneousShowSpy(QWidget* widget) { widget->installEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A show that comes from the window system is spontaneous, while one caused by the program
        // calling show() is not. Checking the flag keeps ordinary page turns from counting.
        if (event->type() == QEvent::Show && event->spontaneous())
            seen = true;
        // Returning false lets the widget handle the event as usual; true would swallow the very
        // show whose effect is under test.
        return false;
    }
};

} // namespace

void TestKeyboard::tabCycle_data()
{
    // The values of a row are streamed in the order of these columns. As + binds tighter than <<,
    // the joined settings and joined lists below each count as one value.
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("cycle");

    // The buttons below the pages, which end the cycle on each of the three pages before Tab wraps
    // round to PageControl1.
    const QStringList bottom = {"BitBtn2", "bbtnCancel", "bbtnApply", "BitBtn5"};
    // Shared start of the database page's cycles. The local main set row, for example, has these 5
    // stops, then 3 for the set, then the 6 of databaseBottom, 14 in all.
    const QStringList databaseTop = {"PageControl1", "rgServer", "rgDatabase", "CheckBox17", "PageControl3"};
    const QStringList databaseBottom = QStringList{"DirZeroPath", "edtTarvTmp"} + bottom;
    // The read-only file fields and local purge folders are out of the order.
    QTest::newRow("database server, local, main set")
        << "[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\nDEFAULT=C\r\n" + Reports << 0
        << databaseTop + QStringList{"PageControl2", "DirLocalC", "cbPurgeLocalC"} + databaseBottom;
    QTest::newRow("database server, local, training set")
        << "[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\nDEFAULT=T\r\n" + Reports << 0
        << databaseTop + QStringList{"PageControl2", "DirLocalT", "cbPurgeLocalT"} + databaseBottom;
    // The two free radio buttons are one stop, as the platform makes exclusive radio buttons: the one
    // that had the focus last, and before any had it the first, whichever is checked.
    QTest::newRow("database server, remote Windows server, main set")
        << "[DATABASE]\r\nDATABASE_SERVER=REMOTE\r\nDEFAULT_SERVER=C\r\nOS_SERVER=0\r\n" + Reports << 0
        << databaseTop + QStringList{"edtServerName",  "PageControl4",    "DirRemoteC",
                                     "cbPurgeRemoteC", "DirPurgeRemoteC", "rBtnOS0"} +
               databaseBottom;
    QTest::newRow("database server, remote Windows server, training set")
        << "[DATABASE]\r\nDATABASE_SERVER=REMOTE\r\nDEFAULT_SERVER=T\r\nOS_SERVER=0\r\n" + Reports << 0
        << databaseTop + QStringList{"edtServerName",  "PageControl4",    "DirRemoteT",
                                     "cbPurgeRemoteT", "DirPurgeRemoteT", "rBtnOS0"} +
               databaseBottom;
    // A Linux server disables the remote purge settings, which Tab then passes by.
    QTest::newRow("database server, remote Linux server, training set")
        << "[DATABASE]\r\nDATABASE_SERVER=REMOTE\r\nDEFAULT_SERVER=T\r\nOS_SERVER=1\r\n" + Reports << 0
        << databaseTop + QStringList{"edtServerName", "PageControl4", "DirRemoteT", "rBtnOS0"} + databaseBottom;
    QTest::newRow("directories, pictures in a folder")
        << "[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\nSTOCK_PHOTO_LOADSAVE=PATH\r\n" + Reports << 1
        << QStringList{"PageControl1", "dedtInventory",  "dedtTransaction", "dedtXZ",         "dedtListing",
                       "dedtMisc",     "DirectoryEdit8", "RadioGroup1",     "DirectoryEdit1", "CurrencyEdit1",
                       "CheckBox1",    "CheckBox2",      "CheckBox3"} +
               bottom;
    // With the pictures in the database, DirectoryEdit8 drops out of the order and the cycle
    // shrinks from 17 stops to 16. The remote server makes no difference to this page's stops.
    QTest::newRow("directories, pictures in the database, remote server")
        << "[DATABASE]\r\nDATABASE_SERVER=REMOTE\r\nSTOCK_PHOTO_LOADSAVE=GDB\r\n" + Reports << 1
        << QStringList{"PageControl1", "dedtInventory",  "dedtTransaction", "dedtXZ",    "dedtListing", "dedtMisc",
                       "RadioGroup1",  "DirectoryEdit1", "CurrencyEdit1",   "CheckBox1", "CheckBox2",   "CheckBox3"} +
               bottom;
    QTest::newRow("module controls") << "[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\n" + Reports << 2
                                     << QStringList{"PageControl1", "ComboBox1",          "edtSetupini", "CheckBox10",
                                                    "CheckBox11",   "CheckBox12",         "CheckBox13",  "CheckBox14",
                                                    "CheckBox15",   "bbtnInstallSecurity"} +
                                            bottom;
}

void TestKeyboard::tabCycle()
{
    QFETCH(QByteArray, settings);
    QFETCH(int, page);
    QFETCH(QStringList, cycle);
    // Declared before the window so that it is destroyed after it: the folder with the settings
    // file outlasts the window that was opened on it.
    testsupport::ProgramFolderFixture folder;
    folder.writeSettings(settings);
    const auto window = folder.openWindow();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // The page is turned before the walk starts, because fields on a page that is not showing
    // cannot take the focus.
    window->PageControl1->setCurrentIndex(page);

    QTabBar* pageTabs = window->PageControl1->tabBar();
    QCOMPARE(cycleFrom(pageTabs, Qt::Key_Tab, cycle.size()), cycle);
    // Shift+Tab starts at the same stop but meets the others in reverse. A cycle P, a, b, c
    // reversed is c, b, a, P, and moving the last entry to the front gives the expected P, c, b,
    // a.
    QStringList backwards(cycle.crbegin(), cycle.crend());
    backwards.prepend(backwards.takeLast());
    QCOMPARE(cycleFrom(pageTabs, Qt::Key_Backtab, cycle.size()), backwards);
}

// A read-only field takes the focus only by a click; Tab and Shift+Tab go on from its place in the
// tables' order to the stops after and before it.
void TestKeyboard::tabFromClickedReadOnlyField_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("previous");

    const QByteArray local = "[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\nDEFAULT=C\r\n" + Reports;
    const QByteArray remote = "[DATABASE]\r\nDATABASE_SERVER=REMOTE\r\nDEFAULT_SERVER=T\r\nOS_SERVER=0\r\n" + Reports;
    // The expected neighbours are stops from the cycles in tabCycle_data. Two read-only fields
    // lying between the same two stops share both neighbours, as this row and the next one do.
    QTest::newRow("local history file") << local << "edtTarvHis"
                                        << "DirZeroPath"
                                        << "cbPurgeLocalC";
    QTest::newRow("local purge folder") << local << "DirPurgeLocalC"
                                        << "DirZeroPath"
                                        << "cbPurgeLocalC";
    QTest::newRow("remote application file") << remote << "edtTrainAppR"
                                             << "rBtnOS0"
                                             << "DirPurgeRemoteT";
    QTest::newRow("remote system file") << remote << "edtTrainSysR"
                                        << "rBtnOS0"
                                        << "DirPurgeRemoteT";
}

void TestKeyboard::tabFromClickedReadOnlyField()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, field);
    QFETCH(QString, next);
    QFETCH(QString, previous);
    testsupport::ProgramFolderFixture folder;
    folder.writeSettings(settings);
    const auto window = folder.openWindow();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    auto* clicked = window->findChild<QWidget*>(field);
    QVERIFY(clicked);

    // Each direction begins with a new click, because the first key press has moved the focus away
    // from the field.
    for (const auto& [key, expected] : {std::pair{Qt::Key_Tab, next}, std::pair{Qt::Key_Backtab, previous}}) {
        QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(8, clicked->height() / 2));
        // Makes sure that the click alone focused the field. Otherwise the key would start from
        // some other place and the neighbour found would prove nothing.
        QCOMPARE(QApplication::focusWidget(), clicked);
        QTest::keyClick(clicked, key);
        QCOMPARE(stopName(QApplication::focusWidget()), expected);
    }
}

void TestKeyboard::firstShowingFocusesSetGroup()
{
    testsupport::ProgramFolderFixture folder;
    folder.writeSettings("[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\nDEFAULT=T\r\n" + Reports);
    const auto window = folder.openWindow();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // The test sets no focus itself, so what it finds is the window's own choice. The stored set T
    // is the second item of the group, hence index 1.
    QCOMPARE(QApplication::focusWidget(), window->rgDatabase->item(1));
}

void TestKeyboard::restoringKeepsTheFocus()
{
    testsupport::ProgramFolderFixture folder;
    folder.writeSettings("[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\nDEFAULT=C\r\n" + Reports);
    const auto window = folder.openWindow();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // A field outside the set group is chosen on purpose: if showing the page again moved the
    // focus to the group, as the first showing does, the last comparison would notice.
    window->DirZeroPath->setFocus(Qt::TabFocusReason);

    // Restoring shows the page again, as the platform does it: by a spontaneous show.
    SpontaneousShowSpy pageShown(window->TabSheet1);
    window->showMinimized();
    QVERIFY(window->isMinimized());
    window->showNormal();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // Without this check the test could pass on a platform where restoring sends the page no show
    // event, and the case it is meant for would not have been run.
    QVERIFY(pageShown.seen);
    QCOMPARE(QApplication::focusWidget(), window->DirZeroPath);
}

void TestKeyboard::accessibleNames_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role"); // -1: any
    // The control's object name doubles as the row's tag, so a failure names the control. A row
    // without a role checks the name alone.
    auto row = [](const char* control, const char* name, int role = -1) {
        QTest::newRow(control) << QString::fromLatin1(control) << QString::fromLatin1(name) << role;
    };
    row("DirLocalC", "GDB Database Path");
    row("edtTrainHisR", "- GDB History File");
    row("edtTarvSys", "- GDB System File");
    row("cbPurgeRemoteC", "Monthly Purge To Path");
    row("DirPurgeLocalT", "Monthly Purge To Path");
    row("DirZeroPath", "GDB Zero Path");
    row("edtTarvTmp", "GDB Temporary File");
    row("edtServerName", "Server IP Address");
    row("dedtXZ", "Stock Journals");
    row("DirectoryEdit8", "Stock Picture");
    row("CurrencyEdit1", "Extension");
    row("ComboBox1", "Please Select");
    row("edtSetupini", "Setup Ini Path");
    row("CheckBox13", "Patch Master");
    // Groups and page controls are named by their own caption, never by the group around them; the
    // progress bar by the label above it.
    row("rgServer", "Interbase Server", QAccessible::Grouping);
    row("rgDatabase", "Interbase GDB Selection", QAccessible::Grouping);
    row("gbDatabase", "Interbase GDB", QAccessible::Grouping);
    // The blank at the end belongs to the expected name; the comparison is exact and does not
    // trim.
    row("GroupBox8", "Default Language ", QAccessible::Grouping);
    row("RadioGroup1", "", QAccessible::Grouping);
    row("PageControl3", "", QAccessible::Client);
    row("ProgressBar1", "Update Progressing", QAccessible::ProgressBar);
}

void TestKeyboard::accessibleNames()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(int, role);
    testsupport::ProgramFolderFixture folder;
    folder.writeSettings("[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\n" + Reports);
    const auto window = folder.openWindow();
    // The control is found by object name and its interface is taken directly, not by walking the
    // tree. That way fields of pages that are not showing, such as edtServerName with a local
    // server, can be checked as well.
    auto* widget = window->findChild<QWidget*>(control);
    QVERIFY(widget);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    if (qobject_cast<QComboBox*>(widget)) {
        // Here a list is announced by its item and by the caption that labels it.
        QStringList labels;
        for (const auto& [label, relation] : accessible->relations(QAccessible::Label))
            labels.append(label->text(QAccessible::Name));
        // Has to come before the next line, since first() must not be called on an empty list.
        QVERIFY(!labels.isEmpty());
        QCOMPARE(labels.first(), name);
    } else {
        QCOMPARE(accessible->text(QAccessible::Name), name);
    }
    // Roles are not negative, so -1 is free to mean that the row asks for none.
    if (role >= 0)
        QCOMPARE(int(accessible->role()), role);
}

namespace {
// The widgets of the interfaces below `root`.
void collectWidgets(QAccessibleInterface* root, QList<QWidget*>& widgets)
{
    // Walks depth first and lists a parent before its children. An interface without a widget
    // behind it, such as a single tab, is not listed, but its children are still searched.
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (!child)
            continue;
        // The widget type test is what makes the static cast valid, as an interface may stand for
        // a QObject that is not a widget or for no object.
        if (child->object() && child->object()->isWidgetType())
            widgets.append(static_cast<QWidget*>(child->object()));
        collectWidgets(child, widgets);
    }
}

QString labelOf(QAccessibleInterface* accessible)
{
    const auto labels = accessible->relations(QAccessible::Label);
    // An unlabelled control yields an empty string, so the caller's comparison fails with a
    // readable difference instead of reading from an empty list.
    return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
}
} // namespace

void TestKeyboard::accessibleTree_data()
{
    QTest::addColumn<QByteArray>("settings");
    // The two server kinds show different inner pages, so between them the rows put both the local
    // and the remote fields in the hidden role.
    QTest::newRow("local server") << "[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\nDEFAULT=T\r\n" + Reports;
    QTest::newRow("remote server") << "[DATABASE]\r\nDATABASE_SERVER=REMOTE\r\nDEFAULT_SERVER=C\r\n" + Reports;
}

// The window is a frame named by its title, its caption strip is read as its text, and what is hidden
// is not in the tree at all.
void TestKeyboard::accessibleTree()
{
    QFETCH(QByteArray, settings);
    testsupport::ProgramFolderFixture folder;
    folder.writeSettings(settings);
    const auto window = folder.openWindow();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window.get());
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::Window);
    QCOMPARE(accessible->text(QAccessible::Name), window->windowTitle());

    QList<QWidget*> widgets;
    collectWidgets(accessible, widgets);
    // Besides checking the strip itself, finding known widgets here and below shows that the walk
    // reached the content. With an empty list the search for hidden widgets would pass without
    // having looked at anything.
    QVERIFY(widgets.contains(window->CoolMenuLabel1));
    QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(window->CoolMenuLabel1);
    QCOMPARE(strip->role(), QAccessible::StaticText);
    QCOMPARE(strip->text(QAccessible::Name), QStringLiteral("Tarvik POS Registration"));
    QVERIFY(widgets.contains(window->DirZeroPath));
    QStringList hidden;
    for (const QWidget* widget : std::as_const(widgets)) {
        // Visibility is asked relative to the window, so the answer depends on the widgets and
        // their parents below it and not on whether the window itself is on screen.
        if (!widget->isVisibleTo(window.get()))
            hidden << widget->objectName() + QLatin1Char(' ') + QLatin1String(widget->metaObject()->className());
    }
    // The offenders are gathered first and reported together, each with its object name and class,
    // so one run shows the whole extent of a failure.
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QStringLiteral(", "))));
    // These buttons are named outright, in addition to the general check, so showing one of them
    // by mistake fails here even though a visible widget would pass the check above. The casts
    // give the list a single element type.
    for (const QWidget* step : {static_cast<QWidget*>(window->bbtnDatabase), static_cast<QWidget*>(window->BitBtn1),
                                static_cast<QWidget*>(window->BitBtn3), static_cast<QWidget*>(window->BitBtn4)})
        QVERIFY(!widgets.contains(step));
}

// Each browse button is named by its row's caption.
void TestKeyboard::browseButtonNames()
{
    testsupport::ProgramFolderFixture folder;
    folder.writeSettings("[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\n" + Reports);
    const auto window = folder.openWindow();
    QStringList names;
    for (tarvik::ButtonEdit* field : window->findChildren<tarvik::ButtonEdit*>()) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field->button());
        QVERIFY(accessible);
        const QString name = accessible->text(QAccessible::Name);
        // The name is compared with the field's own just where the button has a width. Names of
        // zero-width buttons are still collected, so the check against an ellipsis below covers
        // them too.
        if (field->buttonWidth() > 0)
            QCOMPARE(name, QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name));
        names << name;
    }
    QVERIFY(names.contains(QStringLiteral("GDB Database Path")));
    QVERIFY(names.contains(QStringLiteral("Monthly Purge To Path")));
    QVERIFY(names.contains(QStringLiteral("Setup Ini Path")));
    // An ellipsis read aloud would not tell the listener which row the button belongs to.
    QVERIFY(!names.contains(QStringLiteral("...")));
}

// The archive dialog's list is labelled by its caption and named by its current item.
void TestKeyboard::archiveListLabelled()
{
    testsupport::ProgramFolderFixture folder;
    folder.writeSettings("[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\nDEFAULT_SERVER=C\r\nTARV_PURGE_PATH=/srv/db\r\n");
    // The dialog is handed this object, so it is declared first and destroyed last.
    tarvik::IniFile settings(folder.settingsFileName());
    TdlgArchiveGDB dialog(settings, tarvik::formFont(11));
    auto* list = dialog.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(list);
    // The caption carries the TARV_PURGE_PATH value written above. Label and name are separate
    // properties: the label says what the list is for, the name in the next check says what is
    // chosen in it.
    QCOMPARE(labelOf(accessible), QStringLiteral("Path : /srv/db"));
    QCOMPARE(accessible->text(QAccessible::Name), list->currentText());
    QCOMPARE(QAccessible::queryAccessibleInterface(&dialog)->role(), QAccessible::Dialog);
}

// What the user does to turn a page: a key on a control, or the wheel over a tab bar.
struct Turn
{
    // Object name of the widget that gets the input. When it names a page control, the test sends
    // the input to that control's tab bar.
    QString control;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;
    // Wheel steps, positive for up and negative for down. Zero means that the key and its
    // modifiers are used instead.
    int wheel = 0;
};
// Lets the struct travel through the test table as a column value. It has to stand outside any
// namespace and before the first use of the type in addColumn.
Q_DECLARE_METATYPE(Turn)

void TestKeyboard::hiddenPagesStayHidden_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<Turn>("turn");
    // The page the window's own control must show afterwards. It starts on 0, so 0 means that the
    // input turned nothing there.
    QTest::addColumn<int>("mainPage");

    const QByteArray localMain = "[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\nDEFAULT=C\r\n" + Reports;
    const QByteArray remoteMain =
        "[DATABASE]\r\nDATABASE_SERVER=REMOTE\r\nDEFAULT_SERVER=C\r\nOS_SERVER=0\r\n" + Reports;
    const QByteArray remoteTraining =
        "[DATABASE]\r\nDATABASE_SERVER=REMOTE\r\nDEFAULT_SERVER=T\r\nOS_SERVER=0\r\n" + Reports;
    const auto key = [](const char* control, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        return Turn{QString::fromLatin1(control), key, modifiers, 0};
    };
    // The key stays zero and is not read, because a step count other than zero selects the wheel
    // branch in the test.
    const auto wheel = [](const char* control, int steps) { return Turn{QString::fromLatin1(control), {}, {}, steps}; };
    // Ctrl+Tab within an inner page turns the window's pages.
    QTest::newRow("Ctrl+Tab in the server address")
        << remoteMain << key("edtServerName", Qt::Key_Tab, Qt::ControlModifier) << 1;
    // Shift turns Tab into Backtab, so the key is given in that form. Going back from page 0 wraps
    // round to the last of the three pages, index 2.
    QTest::newRow("Ctrl+Shift+Tab in the server address")
        << remoteMain << key("edtServerName", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier) << 2;
    QTest::newRow("Ctrl+Tab in a set path") << localMain << key("DirLocalC", Qt::Key_Tab, Qt::ControlModifier) << 1;
    QTest::newRow("Ctrl+Tab on a set's tab bar")
        << localMain << key("PageControl2", Qt::Key_Tab, Qt::ControlModifier) << 1;
    QTest::newRow("Ctrl+Tab on the server kind's tab bar")
        << remoteTraining << key("PageControl3", Qt::Key_Tab, Qt::ControlModifier) << 1;
    QTest::newRow("Ctrl+Tab below the inner pages")
        << localMain << key("DirZeroPath", Qt::Key_Tab, Qt::ControlModifier) << 1;
    // In this and the following rows the direction points at the hidden neighbour: right or down
    // from the main set and the local server, which come first, left or up from the training set
    // and the remote server, which come second.
    QTest::newRow("Right on a set's tab bar") << localMain << key("PageControl2", Qt::Key_Right) << 0;
    QTest::newRow("Left on a set's tab bar") << remoteTraining << key("PageControl4", Qt::Key_Left) << 0;
    QTest::newRow("Right on the server kind's tab bar") << localMain << key("PageControl3", Qt::Key_Right) << 0;
    QTest::newRow("Left on the server kind's tab bar") << remoteMain << key("PageControl3", Qt::Key_Left) << 0;
    QTest::newRow("wheel down on a set's tab bar") << localMain << wheel("PageControl2", -1) << 0;
    QTest::newRow("wheel up on a set's tab bar") << remoteTraining << wheel("PageControl4", 1) << 0;
    QTest::newRow("wheel down on the server kind's tab bar") << localMain << wheel("PageControl3", -1) << 0;
    QTest::newRow("wheel up on the server kind's tab bar") << remoteMain << wheel("PageControl3", 1) << 0;
    // The window's own pages all turn.
    QTest::newRow("Right on the window's tab bar") << localMain << key("PageControl1", Qt::Key_Right) << 1;
    QTest::newRow("wheel down on the window's tab bar") << localMain << wheel("PageControl1", -1) << 1;
}

void TestKeyboard::hiddenPagesStayHidden()
{
    QFETCH(QByteArray, settings);
    QFETCH(Turn, turn);
    QFETCH(int, mainPage);
    testsupport::ProgramFolderFixture folder;
    folder.writeSettings(settings);
    const auto window = folder.openWindow();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // The pages showing are recorded in the order of this list, so the same index finds a control
    // and its earlier page in the checks after the input.
    const QList<tarvik::PageControl*> controls = window->findChildren<tarvik::PageControl*>();
    QList<QWidget*> shownBefore;
    for (const tarvik::PageControl* control : controls)
        shownBefore.append(control->currentWidget());

    QWidget* target = window->findChild<QWidget*>(turn.control);
    QVERIFY(target);
    if (auto* pages = qobject_cast<QTabWidget*>(target))
        target = pages->tabBar();
    target->setFocus(Qt::TabFocusReason);
    // Confirms the starting point: a target that refused the focus would make the key rows test
    // something else.
    QCOMPARE(QApplication::focusWidget(), target);
    if (turn.wheel != 0) {
        const QPoint at(target->width() / 2, target->height() / 2);
        // One step is 120 units in Qt, so a wheel value of -1 sends a vertical angle of -120. The
        // event is aimed at the middle of the bar and delivered at once by sendEvent, so the
        // checks can follow directly.
        QWheelEvent event(at, target->mapToGlobal(at), {}, QPoint(0, turn.wheel * QWheelEvent::DefaultDeltasPerStep),
                          Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    } else {
        QTest::keyClick(target, turn.key, turn.modifiers);
    }

    QCOMPARE(window->PageControl1->currentIndex(), mainPage);
    for (qsizetype i = 0; i < controls.size(); ++i) {
        const tarvik::PageControl* control = controls.at(i);
        // The window's own control is the one allowed to turn, and its page has been checked
        // above.
        if (control == window->PageControl1)
            continue;
        QVERIFY2(control->currentWidget() == shownBefore.at(i), qPrintable(control->objectName()));
        QVERIFY(control->isTabVisible(control->currentIndex()));
        // The current page being right is not enough, as a hidden tab's page could still be
        // showing beside it. This check has most to say in rows that stay on page 0, since turning
        // the main page hides the inner pages anyway.
        for (int page = 0; page < control->count(); ++page) {
            if (!control->isTabVisible(page))
                QVERIFY2(!control->widget(page)->isVisible(), qPrintable(control->widget(page)->objectName()));
        }
    }
}

namespace {
// The tabs below `root` by the page control they turn, each as its name, "*" marking the selected one.
void collectTabs(QAccessibleInterface* root, QMap<QString, QStringList>& tabs)
{
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        // The checks in here return from the function when they fail, which is why it returns
        // nothing and fills a map passed by reference.
        QVERIFY(child);
        // Assistive technology moves through the tree both ways, so a child has to be found under
        // its own index and has to name this interface as its parent.
        QCOMPARE(root->indexOfChild(child), i);
        QCOMPARE(child->parent(), root);
        if (child->role() == QAccessible::PageTab) {
            const QAccessible::State state = child->state();
            QVERIFY(!state.invisible && !state.disabled);
            // A tab lying outside its bar would be announced at a place where nothing is drawn.
            QVERIFY(root->rect().contains(child->rect()));
            const auto* bar = qobject_cast<QTabBar*>(root->object());
            QVERIFY(bar);
            // The map is keyed by page control because the bars are inner widgets. Tabs are
            // appended in child order, so the lists compare position as well as name: a selected
            // first tab gives "Database Server*".
            tabs[bar->parentWidget()->objectName()].append(child->text(QAccessible::Name) +
                                                           QLatin1String(state.selected ? "*" : ""));
        } else if (qobject_cast<QTabBar*>(root->object())) {
            // Every tab fits: the scroll buttons do nothing.
            QFAIL(qPrintable(QStringLiteral("%1 on a tab bar").arg(child->text(QAccessible::Name))));
        }
        collectTabs(child, tabs);
    }
}
} // namespace

void TestKeyboard::accessibleTabs_data()
{
    QTest::addColumn<bool>("remote");
    QTest::addColumn<bool>("mainSet");
    // Both server kinds with both sets make four rows, which together select each tab of the inner
    // page controls once or more.
    for (const bool remote : {false, true}) {
        for (const bool mainSet : {true, false}) {
            const QByteArray name =
                QByteArray(remote ? "remote server, " : "local server, ") + (mainSet ? "main set" : "training set");
            QTest::newRow(name.constData()) << remote << mainSet;
        }
    }
}

// Assistive technology hears the tabs a sighted user sees, and nothing of the hidden ones; pressing a
// tab it lists turns to that page.
void TestKeyboard::accessibleTabs()
{
    QFETCH(bool, remote);
    QFETCH(bool, mainSet);
    const QByteArray set = mainSet ? "C" : "T";
    testsupport::ProgramFolderFixture folder;
    // The set is written under both keys, so the same one is selected whichever server kind the
    // row uses.
    folder.writeSettings("[DATABASE]\r\nDATABASE_SERVER=" + QByteArray(remote ? "REMOTE" : "LOCAL") +
                         "\r\nDEFAULT_SERVER=" + set + "\r\nDEFAULT=" + set + "\r\n" + Reports);
    const auto window = folder.openWindow();
    // Reading the tree needs a window on screen, for the tab rectangles, but not an active one;
    // activation follows further down, before the focus is checked.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    QMap<QString, QStringList> tabs;
    collectTabs(QAccessible::queryAccessibleInterface(window.get()), tabs);
    QMap<QString, QStringList> expected;
    expected[QStringLiteral("PageControl1")] =
        QStringList{QStringLiteral("Database Server*"), QStringLiteral("Directories/Conditional"),
                    QStringLiteral("Module Controls")};
    // An inner control offers a single tab, the selected one. The set control of the other server
    // kind gets no entry, so the comparison of the whole maps also fails if any of its tabs can be
    // reached.
    expected[QStringLiteral("PageControl3")] =
        QStringList{remote ? QStringLiteral("Remote Server*") : QStringLiteral("Local Server*")};
    expected[remote ? QStringLiteral("PageControl4") : QStringLiteral("PageControl2")] =
        QStringList{mainSet ? QStringLiteral("Tarvik GDB*") : QStringLiteral("Training GDB*")};
    QCOMPARE(tabs, expected);

    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(window->PageControl1->tabBar());
    // The bar's name follows its selected tab, so it is read once before and once after the press.
    QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("Database Server"));
    QAccessibleInterface* modules = bar->child(2);
    QCOMPARE(modules->text(QAccessible::Name), QStringLiteral("Module Controls"));
    QVERIFY(modules->actionInterface());
    // Presses the tab through its accessible action, without mouse or key, the way a screen reader
    // does.
    modules->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(window->PageControl1->currentWidget(), window->TabSheet7);
    QVERIFY(modules->state().selected);
    QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("Module Controls"));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    window->PageControl1->tabBar()->setFocus(Qt::TabFocusReason);
    // The same interface is expected back, so the tab obtained before the page turned is still the
    // one that stands for it.
    QCOMPARE(bar->focusChild(), modules);
    QVERIFY(modules->state().focused);
}

// Whatever turns a tab bar to a hidden tab shows no hidden page.
void TestKeyboard::hiddenTabNotTurnedTo()
{
    testsupport::ProgramFolderFixture folder;
    folder.writeSettings("[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\nDEFAULT=C\r\n" + Reports);
    const auto window = folder.openWindow();
    // Checks the starting point: if tab 1 were on offer, turning to it would be allowed and the
    // rest of the test would lose its meaning.
    QVERIFY(!window->PageControl2->isTabVisible(1));
    // Goes to the tab bar directly, past the page control and past any handling of keys or wheel,
    // so just the reaction to the bar's change of index is left to keep the hidden page away.
    window->PageControl2->tabBar()->setCurrentIndex(1);
    QCOMPARE(window->PageControl2->currentWidget(), window->TabSheet5);
    QVERIFY(!window->TabSheet6->isVisible());
    QVERIFY(window->TabSheet5->isVisible());
}

// Supplies main() with the QApplication that widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
