/*
 * Drives the archive-choosing dialog through its real widgets and checks both what it shows and
 * what OK leaves on disk. Before each test row, init() makes a fresh temporary folder and points
 * the engine and the settings object at files in it, and cleanup() removes it again. The usual
 * path of a test is to write settings, aliases and year folders, open the dialog with
 * createDialog(), pick an item with select(), end it with clickOk() or a rejection, and confirm
 * with freed() that it has deleted itself. Results are then read back from the files. The files
 * have to be in place before the dialog is built, since its list and label are checked straight
 * after opening.
 */
#include "dlg_ArchiveGDB/dlg_ArchiveGDB.h"

#include "platform/core/DbEngine.h"
#include "platform/core/IniFile.h"
#include "platform/core/Timing.h"
#include "platform/gui/Application.h"
#include "platform/gui/FormFont.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

using testsupport::BoxRecorder;

namespace {
// Passed as the default to readString(), so a missing key can be told from one stored with empty
// text. The angle brackets keep it apart from the values the tests store.
const QString kAbsent = QStringLiteral("<absent>");
// Set as the application title in initTestCase() and expected again as the caption of the error
// boxes.
const QString kTitle = QStringLiteral("Tarvik POS Registration");
} // namespace

// Qt Test runs a slot once for each row of its _data partner, with init() before and cleanup()
// after each run. The _data function itself runs outside that pair, when m_dir is null, so rows
// must write $TMP instead of calling path().
class TestArchiveDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void layout();
    void focusAndTabOrder();
    void listColours();
    void openList_data();
    void openList();

    void labelShowsPathAsStored_data();
    void labelShowsPathAsStored();

    void list_data();
    void list();

    void stateKeys_data();
    void stateKeys();

    void locations_data();
    void locations();

    void aliasOutcomes_data();
    void aliasOutcomes();

    void enterClicksOk();
    void execAsTheOpenerDoes();

    void closingWithoutOk_data();
    void closingWithoutOk();

    void engineCannotStart();

private:
    // Needs m_dir, so it works only between init() and cleanup().
    QString path(const QString& relative) const { return m_dir->path() + QLatin1Char('/') + relative; }
    // The text is taken by value because replace() changes it in place. Text without $TMP comes
    // back as it was, so expected values such as kAbsent may be passed through too.
    QString expand(QString text) const { return text.replace(QLatin1String("$TMP"), m_dir->path()); }
    QString settingsFileName() const { return path(QStringLiteral("Register.ini")); }
    // init() hands this same name to the engine through the environment, so both sides work on one
    // file.
    QString aliasFileName() const { return path(QStringLiteral("aliases.cfg")); }

    void writeSettings(const QStringList& databaseLines) const;
    void writeAliases(const QStringList& lines) const;
    void makeFolders(const QStringList& names) const;
    void makeFiles(const QStringList& names) const;
    QString aliasParam(const QString& alias, const QString& name) const;
    QString archiveGdb() const;

    QPointer<TdlgArchiveGDB> createDialog();
    // Gives null when the dialog has no such child. layout() checks for that, while the other
    // helpers use the result directly.
    static QComboBox* combo(TdlgArchiveGDB* dialog)
    {
        return dialog->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    }
    static QStringList items(TdlgArchiveGDB* dialog);
    static bool select(TdlgArchiveGDB* dialog, const QString& text);
    static void clickOk(TdlgArchiveGDB* dialog);
    static bool freed(const QPointer<TdlgArchiveGDB>& dialog);

    // Declared before m_settings, so it is destroyed after it and the folder outlives the object
    // that uses a file in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The dialog gets a reference to this object, so it must outlive the dialog. archiveGdb()
    // reads through it as well.
    std::unique_ptr<tarvik::IniFile> m_settings;
};

void TestArchiveDialog::initTestCase()
{
    tarvik::application::setTitle(kTitle);
    // With today fixed at 15 June 2026, the twenty years the dialog offers run from 2026 back to
    // 2007. The years in the data rows count on this date and would drift out of range with a real
    // clock.
    tarvik::timing::setDateSource([] { return QDate(2026, 6, 15); });
}

void TestArchiveDialog::init()
{
    // A new folder for each row keeps one row's aliases and stored choice from reaching the next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The variables are set before the session is reset and before a dialog exists, so the engine
    // finds this row's folder when it is next used. The two XDG folders keep the user's own
    // configuration and runtime files out of the test.
    qputenv("TARVIK_ALIAS_CONFIG", aliasFileName().toUtf8());
    qputenv("XDG_CONFIG_HOME", path(QStringLiteral("xdg")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", path(QStringLiteral("run")).toUtf8());
    tarvik::db::Session::instance().reset();
    // The settings file does not exist yet: the test writes it later with writeSettings(). The
    // tests therefore count on this object giving values from the file as it stands when asked,
    // not as it stood here.
    m_settings = std::make_unique<tarvik::IniFile>(settingsFileName());
}

void TestArchiveDialog::cleanup()
{
    // A test that fails returns early and may leave a closed dialog waiting for deletion.
    // Delivering that deletion first lets the dialog go while the settings it refers to still
    // exist. The folder goes last, after the session and the settings that use files in it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    tarvik::db::Session::instance().reset();
    m_settings.reset();
    m_dir.reset();
}

// Makes the whole settings file, with $TMP expanded in each line. An empty list still gives the
// section header, which is how the tests get settings with no keys at all.
void TestArchiveDialog::writeSettings(const QStringList& databaseLines) const
{
    QString text = QStringLiteral("[DATABASE]\r\n");
    for (const QString& line : databaseLines)
        text += expand(line) + QStringLiteral("\r\n");
    testsupport::writeAll(settingsFileName(), text.toUtf8());
}

// Lines are written as given, with no header added, so the caller supplies "[TarvStk]" and the
// like. That freedom lets engineCannotStart() write a line that belongs to no alias.
void TestArchiveDialog::writeAliases(const QStringList& lines) const
{
    QString text;
    for (const QString& line : lines)
        text += expand(line) + QStringLiteral("\r\n");
    testsupport::writeAll(aliasFileName(), text.toUtf8());
}

void TestArchiveDialog::makeFolders(const QStringList& names) const
{
    // mkpath() makes missing parents and succeeds on a folder that exists, so "purge/2025" needs
    // no entry for "purge". A QVERIFY that fails in a helper marks the test as failed but returns
    // only from the helper.
    for (const QString& name : names)
        QVERIFY(QDir().mkpath(path(name)));
}

void TestArchiveDialog::makeFiles(const QStringList& names) const
{
    for (const QString& name : names) {
        // The parent folder is made here, so a row can name a file in a folder it does not list.
        // The content is a mere filler, as the tests depend on the file being there and not on
        // what it holds.
        QVERIFY(QDir().mkpath(QFileInfo(path(name)).absolutePath()));
        testsupport::writeAll(path(name), "gdb");
    }
}

QString TestArchiveDialog::aliasParam(const QString& alias, const QString& name) const
{
    // A new reader for each call takes the value from the file, so a change the engine holds only
    // in memory would not pass as saved.
    return tarvik::IniFile(aliasFileName()).readString(alias, name, kAbsent);
}

QString TestArchiveDialog::archiveGdb() const
{
    return m_settings->readString(QStringLiteral("DATABASE"), QStringLiteral("ARCHIVE_GDB"), kAbsent);
}

// Opens the dialog without blocking, so the test can go on to drive it. The dialog has no parent
// and deletes itself after closing. The guarded pointer turns null at that moment, which freed()
// relies on.
QPointer<TdlgArchiveGDB> TestArchiveDialog::createDialog()
{
    auto* dialog = new TdlgArchiveGDB(*m_settings, tarvik::formFont(11));
    dialog->open();
    return dialog;
}

QStringList TestArchiveDialog::items(TdlgArchiveGDB* dialog)
{
    QStringList result;
    QComboBox* box = combo(dialog);
    for (int i = 0; i < box->count(); ++i)
        result.append(box->itemText(i));
    return result;
}

bool TestArchiveDialog::select(TdlgArchiveGDB* dialog, const QString& text)
{
    // findText() by default matches the whole text and its letter case. With no match the index is
    // -1, which clears the selection, and the false result makes the caller's QVERIFY fail before
    // OK is clicked.
    const int index = combo(dialog)->findText(text);
    combo(dialog)->setCurrentIndex(index);
    return index >= 0;
}

void TestArchiveDialog::clickOk(TdlgArchiveGDB* dialog)
{
    // The click is delivered directly, so the dialog's handling of OK has run by the time this
    // returns and no waiting is needed before freed().
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
}

bool TestArchiveDialog::freed(const QPointer<TdlgArchiveGDB>& dialog)
{
    // A deletion asked for with deleteLater() waits for the event loop, which these tests do not
    // return to. Sending the pending deletions by hand makes the check immediate. The result is
    // false if the dialog was not closed, or was closed without deleting itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return dialog.isNull();
}

void TestArchiveDialog::layout()
{
    // The purge folder is named but not made, which shows that the label takes its path from the
    // settings alone. With no server kind stored, the local key is the one read.
    writeSettings({QStringLiteral("DEFAULT_SERVER=C"), QStringLiteral("TARV_PURGE_PATH=$TMP/purge")});
    QPointer<TdlgArchiveGDB> dialog = createDialog();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    QCOMPARE(dialog->objectName(), QStringLiteral("dlgArchiveGDB"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Archive GDB"));
    QCOMPARE(dialog->size(), QSize(358, 110));
    // Equal minimum and maximum sizes mean that the user cannot resize the window, which the fixed
    // child positions below depend on.
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    const Qt::WindowFlags flags = dialog->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));

    auto* bevel = dialog->findChild<QFrame*>(QStringLiteral("Bevel1"));
    QVERIFY(bevel);
    QCOMPARE(bevel->geometry(), QRect(8, 8, 345, 57));
    QCOMPARE(bevel->frameShape(), QFrame::Box);

    auto* label = dialog->findChild<QLabel*>(QStringLiteral("Label1"));
    QVERIFY(label);
    // Only the position is compared, because the label's width follows the length of the path, and
    // the temporary folder's name differs from run to run.
    QCOMPARE(label->pos(), QPoint(16, 16));
    QCOMPARE(label->text(), QStringLiteral("Path : ") + path(QStringLiteral("purge")));

    QComboBox* list = combo(dialog);
    QVERIFY(list);
    QCOMPARE(list->geometry(), QRect(16, 32, 329, 21));
    QVERIFY(!list->isEditable());

    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"));
    auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("CancelBtn"));
    QVERIFY(ok && cancel);
    QCOMPARE(ok->geometry(), QRect(103, 76, 75, 25));
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    // The default button is the one Enter clicks from elsewhere in the dialog, as enterClicksOk()
    // puts to use.
    QVERIFY(ok->isDefault());
    QCOMPARE(cancel->geometry(), QRect(191, 76, 75, 25));
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    QVERIFY(!cancel->isDefault());

    dialog->reject();
    QVERIFY(freed(dialog));
}

void TestArchiveDialog::focusAndTabOrder()
{
    writeSettings({});
    QPointer<TdlgArchiveGDB> dialog = createDialog();
    // Keyboard focus belongs to the active window. Without this wait, focusWidget() could be null
    // and the key clicks below would have no target.
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));

    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"));
    auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("CancelBtn"));
    // The ring is OK, Cancel, list and back to OK, so the dialog opens with OK ready for Enter.
    // Each Tab goes to the widget that has the focus at that moment, as a real keyboard would send
    // it.
    QCOMPARE(QApplication::focusWidget(), ok);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), cancel);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), combo(dialog));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), ok);

    dialog->reject();
    QVERIFY(freed(dialog));
}

namespace {
// The contrast of two colours as the web's accessibility guidelines reckon it, from 1 to 21.
double contrast(const QColor& a, const QColor& b)
{
    // Each channel, from 0 to 1, is first turned from its stored value into linear light, with a
    // straight segment for the darkest values. The weights then add up to 1, so black gives 0 and
    // white gives 1.
    const auto luminance = [](const QColor& colour) {
        const auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    // The added 0.05 keeps black from dividing by zero and sets the range: white on black gives
    // 1.05 / 0.05 = 21. White on pure blue gives 1.05 / (0.0722 + 0.05), about 8.6. The order of
    // the two colours does not matter.
    return (lighter + 0.05) / (darker + 0.05);
}
} // namespace

// The closed list is solid blue with white text, and its focus frame stands out from the window.
void TestArchiveDialog::listColours()
{
    writeSettings({});
    QPointer<TdlgArchiveGDB> dialog = createDialog();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QComboBox* list = combo(dialog);
    // Taken while OK still has the focus it gets at opening, so this is the list without its focus
    // frame. The later grab is compared with it.
    const QImage unfocused = list->grab().toImage();

    // Every pixel of the text's area is the blue or lighter than it, and the lightest is the text's white.
    const QRect text = QRect(QPoint(0, 0), list->size()).adjusted(3, 3, -20, -3);
    // Starting from blue means that only a pixel lighter than the background can replace it. The
    // area leaves out 3 pixels at the left, top and bottom and 20 at the right, so of the 329 by
    // 21 list it covers 306 by 15.
    QColor lightest = Qt::blue;
    for (int y = text.top(); y <= text.bottom(); ++y) {
        for (int x = text.left(); x <= text.right(); ++x) {
            const QColor pixel = unfocused.pixelColor(x, y);
            // Blue and white both have a full blue channel, and so does any blend of the two at a
            // letter's smoothed edge. A lower value means that a third colour has got into the
            // text's area.
            QVERIFY2(pixel.blue() >= 250, qPrintable(pixel.name()));
            if (pixel.lightness() > lightest.lightness())
                lightest = pixel;
        }
    }
    // The corner of the area lies outside the letters, so it must be the exact background and not
    // merely close to it.
    QCOMPARE(unfocused.pixelColor(text.topLeft()), QColor(Qt::blue));
    // Smoothed edges leave the small text few pixels of pure white.
    QVERIFY2(lightest.red() >= 240 && lightest.green() >= 240, qPrintable(lightest.name()));
    // At least 4.5 is the usual accessibility limit for small text. The 3.0 used below is the
    // limit for parts of controls, such as a focus frame.
    QVERIFY(contrast(Qt::blue, lightest) >= 4.5);

    // The focus is given as if by Tab, because a style may draw its frame only for focus that came
    // from the keyboard.
    list->setFocus(Qt::TabFocusReason);
    const QImage focused = list->grab().toImage();
    // The middle of the top edge is clear of the corners, where a frame may be rounded. The pixel
    // below it is tested too, so the frame has to be at least two pixels thick.
    const QPoint edge(list->width() / 2, 0);
    const QColor window = dialog->palette().color(QPalette::Window);
    // Without this check a border that is there all the time would pass the contrast tests while
    // saying nothing about the focus.
    QVERIFY(focused.pixelColor(edge) != unfocused.pixelColor(edge));
    QVERIFY2(contrast(focused.pixelColor(edge), window) >= 3.0, qPrintable(focused.pixelColor(edge).name()));
    QVERIFY(contrast(focused.pixelColor(edge + QPoint(0, 1)), window) >= 3.0);

    dialog->reject();
    QVERIFY(freed(dialog));
}

void TestArchiveDialog::openList_data()
{
    QTest::addColumn<int>("years");
    QTest::addColumn<bool>("byMouse");
    QTest::addColumn<bool>("dark");

    // One, four and twenty years give lists of 2, 5 and 21 rows, since "Default GDB" comes on top.
    // They cover the shortest list with another row to compare, a list that fits whole and one
    // that has to scroll. With two ways of opening and two themes this makes 12 rows.
    for (const int years : {1, 4, 20}) {
        for (const bool byMouse : {false, true}) {
            for (const bool dark : {false, true}) {
                const QByteArray name = QByteArray::number(years + 1) + " rows, opened by " +
                                        (byMouse ? "the mouse" : "the keyboard") + (dark ? ", dark theme" : "");
                QTest::newRow(name.constData()) << years << byMouse << dark;
            }
        }
    }
}

// The open list shows every row whole, up to the toolkit's usual count, and its current row, moved by
// the keys or the pointer, stands out from the others, as the popup's own pixels show.
void TestArchiveDialog::openList()
{
    QFETCH(int, years);
    QFETCH(bool, byMouse);
    QFETCH(bool, dark);

    // The palette belongs to the whole application, so it is changed before the dialog is built
    // and put back by the guard below. A failing check returns from the function at once, and
    // without the guard the dark colours would carry over into later tests.
    const QPalette lightPalette = QApplication::palette();
    QPalette darkPalette = lightPalette;
    if (dark) {
        for (const auto& [role, colour] : {std::pair{QPalette::Window, QColor(0x30, 0x30, 0x30)},
                                           {QPalette::WindowText, Qt::white},
                                           {QPalette::Base, QColor(0x20, 0x20, 0x20)},
                                           {QPalette::Text, Qt::white},
                                           {QPalette::Button, QColor(0x40, 0x40, 0x40)},
                                           {QPalette::ButtonText, Qt::white},
                                           {QPalette::Highlight, QColor(0x2a, 0x82, 0xda)},
                                           {QPalette::HighlightedText, Qt::black}})
            darkPalette.setColor(role, colour);
        QApplication::setPalette(darkPalette);
    }
    const auto restorePalette = qScopeGuard([&] { QApplication::setPalette(lightPalette); });

    // Counts down from the fixed current year: four years give 2026 to 2023, and twenty give 2026
    // to 2007, the oldest year the dialog still lists.
    QStringList folders;
    for (int i = 0; i < years; ++i)
        folders.append(QStringLiteral("purge/") + QString::number(2026 - i));
    makeFolders(folders);
    writeSettings({QStringLiteral("DEFAULT_SERVER=C"), QStringLiteral("TARV_PURGE_PATH=$TMP/purge")});
    QPointer<TdlgArchiveGDB> dialog = createDialog();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QComboBox* list = combo(dialog);
    const int rows = years + 1;
    // Settled before the popup opens, so that a wrong row count shows up here and not as a
    // puzzling size further down.
    QCOMPARE(list->count(), rows);

    // Both ways must lead to the same popup. The keyboard way needs the focus on the list first,
    // as OK has it at opening.
    if (byMouse) {
        QTest::mouseClick(list, Qt::LeftButton, {}, list->rect().center());
    } else {
        list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list, Qt::Key_Space);
    }
    QAbstractItemView* view = list->view();
    // The view sits in a window of its own, and that window is what is measured and photographed.
    // The check below makes sure it is not the dialog itself.
    QWidget* popup = view->window();
    QTRY_VERIFY(popup->isVisible());
    QVERIFY(popup != dialog);

    // Every row whole up to the usual count; beyond it the list scrolls, its last shown row whole.
    const int shown = std::min(rows, list->maxVisibleItems());
    const QRect viewport = view->viewport()->rect();
    int rowsHeight = 0;
    // Each shown row must lie wholly inside the viewport, and the heights are added up for the
    // comparison that follows. With Qt's default of 10 visible items, a list of 21 rows is checked
    // for rows 0 to 9.
    for (int row = 0; row < shown; ++row) {
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        QVERIFY2(viewport.contains(rect), qPrintable(QStringLiteral("row %1").arg(row)));
        rowsHeight += rect.height();
    }
    // Equality works both ways: a smaller viewport would cut the last row, and a larger one would
    // show a strip of the next row or an empty gap.
    QCOMPARE(viewport.height(), rowsHeight);
    // A scroll range above zero means there is more to see, so it must be there exactly when some
    // rows do not fit.
    QCOMPARE(view->verticalScrollBar()->maximum() > 0, rows > shown);
    // Nothing of the popup but the list's rows and its frame (no scroll arrows over a row).
    const QRect inPopup(view->viewport()->mapTo(popup, QPoint(0, 0)), viewport.size());
    QVERIFY(popup->rect().contains(inPopup));
    // Allows 4 pixels in all for the frame above and below. An arrow strip or other extra row in
    // the popup would need more than that.
    QVERIFY2(popup->height() - inPopup.height() <= 4, qPrintable(QString::number(popup->height())));

    // The popup as it is on the screen: a row's colour where its text never reaches.
    const auto rowColours = [&] {
        // Reads the screen instead of asking the widget to paint itself, so what is judged is what
        // the user would see.
        const QImage picture = popup->screen()->grabWindow(popup->winId()).toImage();
        QList<QColor> colours;
        // A picture of another size cannot be read with the view's coordinates, so an empty list
        // is returned. standsOut() then says false, and the waiting check around it simply tries
        // again.
        if (picture.size() != popup->size())
            return colours;
        for (int row = 0; row < shown; ++row) {
            const QRect rect = view->visualRect(view->model()->index(row, 0));
            const QPoint where =
                view->viewport()->mapTo(popup, QPoint(rect.left() + rect.width() * 3 / 4, rect.center().y()));
            colours.append(picture.pixelColor(where));
        }
        return colours;
    };
    // True when the other shown rows share one colour and the current row contrasts with it by at
    // least 3. The shared colour is taken from row 0, or from row 1 when row 0 is itself current,
    // so at least two rows are needed. The current row must be among those shown, as it is used as
    // an index into the colours.
    const auto standsOut = [&](int current) {
        const QList<QColor> colours = rowColours();
        if (colours.isEmpty())
            return false;
        for (int row = 0; row < shown; ++row) {
            if (row == current)
                continue;
            if (colours.at(row) != colours.at(current == 0 ? 1 : 0) ||
                contrast(colours.at(row), colours.at(current)) < 3.0)
                return false;
        }
        return true;
    };
    // Nothing is stored as the choice, so "Default GDB" in row 0 is current when the list opens.
    QCOMPARE(view->currentIndex().row(), 0);
    // The highlight may reach the screen a little after the popup becomes visible, so the check is
    // repeated until it holds or times out.
    QTRY_VERIFY(standsOut(0));
    // The other rows keep the closed list's blue and white.
    QCOMPARE(rowColours().at(shown - 1), QColor(Qt::blue));

    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(view->currentIndex().row(), 1);
    QTRY_VERIFY(standsOut(1));

    // The pointer has to go to a row that is not already current, or the move would prove nothing.
    // After the Down key that is row 1, so a list of two goes back to row 0, while 5 shown rows
    // use row 4 and 10 use row 9.
    const int pointed = shown > 2 ? shown - 1 : 0;
    // Two moves: a move to where the pointer already is would be dropped.
    const QRect pointedRect = view->visualRect(view->model()->index(pointed, 0));
    QTest::mouseMove(view->viewport(), pointedRect.topLeft() + QPoint(2, 2));
    QTest::mouseMove(view->viewport(), pointedRect.center());
    QCOMPARE(view->currentIndex().row(), pointed);
    QTRY_VERIFY(standsOut(pointed));

    // Escape must close only the popup and drop the row being pointed at. The list still has its
    // first item chosen, and the dialog stays open to be rejected below.
    QTest::keyClick(view, Qt::Key_Escape);
    QTRY_VERIFY(!popup->isVisible());
    QCOMPARE(list->currentIndex(), 0);
    dialog->reject();
    QVERIFY(freed(dialog));
}

void TestArchiveDialog::labelShowsPathAsStored_data()
{
    // Each path holds text that a label could alter: a single ampersand as a key mark, a doubled
    // one drawn as one, tags read as formatting and an entity turned into its character. The
    // folders are not made, since only the label is looked at.
    QTest::addColumn<QString>("purgePath");
    QTest::newRow("ampersand") << QStringLiteral("/srv/R&D/purge");
    QTest::newRow("two ampersands") << QStringLiteral("/srv/A&&B");
    QTest::newRow("markup") << QStringLiteral("<b>/srv</b>/purge");
    QTest::newRow("entity") << QStringLiteral("/srv/&lt;purge");
}

// The path is drawn and named exactly as stored: no character of it is taken as a key mark or markup.
void TestArchiveDialog::labelShowsPathAsStored()
{
    QFETCH(QString, purgePath);
    writeSettings({QStringLiteral("DEFAULT_SERVER=C"), QStringLiteral("TARV_PURGE_PATH=") + purgePath});
    QPointer<TdlgArchiveGDB> dialog = createDialog();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto* label = dialog->findChild<QLabel*>(QStringLiteral("Label1"));
    QVERIFY(label);
    const QString caption = QStringLiteral("Path : ") + purgePath;

    // The model to compare with. A plain-text label without a buddy widget draws ampersands and
    // angle brackets as they are. It takes the font, palette and size of the dialog's label, so
    // the text is the only thing left to differ.
    QLabel plain;
    plain.setTextFormat(Qt::PlainText);
    plain.setText(caption);
    plain.setFont(label->font());
    plain.setPalette(label->palette());
    plain.resize(label->size());
    // The dialog's label must be as large as its text asks for, so a path is not cut off by the
    // label itself.
    QCOMPARE(label->size(), plain.sizeHint());
    // Both pictures are brought to one format without transparency, because images in different
    // formats would not compare equal even if they looked alike.
    QCOMPARE(label->grab().toImage().convertToFormat(QImage::Format_RGB32),
             plain.grab().toImage().convertToFormat(QImage::Format_RGB32));

    // What a screen reader is told is checked apart from the drawing, as a label can look right
    // and still carry a changed name.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), caption);

    dialog->reject();
    QVERIFY(freed(dialog));
}

void TestArchiveDialog::list_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("expectedItems");
    QTest::addColumn<QString>("expectedSelection");

    const QString purge = QStringLiteral("TARV_PURGE_PATH=$TMP/purge");
    const QString main = QStringLiteral("DEFAULT_SERVER=C");
    const QString def = QStringLiteral("Default GDB");
    // Builds the list text for a year: 2025 gives "2025 Archive GDB". The same text is what the
    // settings store as the choice.
    const auto item = [](int year) { return QString::number(year) + QStringLiteral(" Archive GDB"); };

    QTest::newRow("no purge folder: Default GDB alone")
        << QStringList{main, purge} << QStringList{} << QStringList{} << QStringList{def} << def;
    // A folder counts only if its whole name is a year in the range. "20250" begins with one but
    // is still left out.
    QTest::newRow("purge folder without year folders: Default GDB alone")
        << QStringList{main, purge} << QStringList{QStringLiteral("purge/old"), QStringLiteral("purge/20250")}
        << QStringList{} << QStringList{def} << def;
    // The folders are given oldest first and expected newest first, so the order cannot come from
    // the order in which they were made.
    QTest::newRow("year folders listed newest first")
        << QStringList{main, purge} << QStringList{QStringLiteral("purge/2019"), QStringLiteral("purge/2025")}
        << QStringList{} << QStringList{def, item(2025), item(2019)} << def;
    QTest::newRow("a file named like a year is not listed")
        << QStringList{main, purge} << QStringList{QStringLiteral("purge/2023")}
        << QStringList{QStringLiteral("purge/2024")} << QStringList{def, item(2023)} << def;
    // Tests both ends of the range with a pair of neighbours: 2026 is in and 2027 is out, 2007 is
    // in and 2006 is out. The oldest year is the current one less 19.
    QTest::newRow("years after the current one and before the twentieth are not listed")
        << QStringList{main, purge}
        << QStringList{QStringLiteral("purge/2027"), QStringLiteral("purge/2026"), QStringLiteral("purge/2007"),
                       QStringLiteral("purge/2006")}
        << QStringList{} << QStringList{def, item(2026), item(2007)} << def;

    QStringList allYears;
    QStringList allItems{def};
    // Fills folders and expected items together in the same descending order, 2026 to 2007. That
    // is 20 years, or 21 items with "Default GDB" in front.
    for (int year = 2026; year >= 2007; --year) {
        allYears.append(QStringLiteral("purge/") + QString::number(year));
        allItems.append(item(year));
    }
    QTest::newRow("all twenty years present: 21 items, the last 19 years back")
        << QStringList{main, purge} << allYears << QStringList{} << allItems << def;

    QTest::newRow("purge path with a trailing separator still finds the years")
        << QStringList{main, QStringLiteral("TARV_PURGE_PATH=$TMP/purge/")} << QStringList{QStringLiteral("purge/2020")}
        << QStringList{} << QStringList{def, item(2020)} << def;

    const QStringList two{QStringLiteral("purge/2025"), QStringLiteral("purge/2019")};
    const QStringList twoItems{def, item(2025), item(2019)};
    // From here on the list stays the same and the stored choice varies. A text that matches no
    // item exactly falls back to "Default GDB" without a message.
    QTest::newRow("stored choice missing: Default GDB selected")
        << QStringList{main, purge} << two << QStringList{} << twoItems << def;
    QTest::newRow("stored choice empty: Default GDB selected")
        << QStringList{main, purge, QStringLiteral("ARCHIVE_GDB=")} << two << QStringList{} << twoItems << def;
    QTest::newRow("stored choice in other letter case: Default GDB selected")
        << QStringList{main, purge, QStringLiteral("ARCHIVE_GDB=2019 archive gdb")} << two << QStringList{} << twoItems
        << def;
    QTest::newRow("stored choice naming a vanished year: Default GDB selected")
        << QStringList{main, purge, QStringLiteral("ARCHIVE_GDB=2021 Archive GDB")} << two << QStringList{} << twoItems
        << def;
    // The folder for 2006 does exist here, unlike the vanished year above, so it is the range and
    // not the missing folder that rules the stored choice out.
    QTest::newRow("stored choice outside the twenty years: Default GDB selected")
        << QStringList{main, purge, QStringLiteral("ARCHIVE_GDB=2006 Archive GDB")}
        << QStringList{QStringLiteral("purge/2025"), QStringLiteral("purge/2006")} << QStringList{}
        << QStringList{def, item(2025)} << def;
    QTest::newRow("stored choice matching exactly: that item selected")
        << QStringList{main, purge, QStringLiteral("ARCHIVE_GDB=2019 Archive GDB")} << two << QStringList{} << twoItems
        << item(2019);
    QTest::newRow("stored Default GDB: Default GDB selected")
        << QStringList{main, purge, QStringLiteral("ARCHIVE_GDB=Default GDB")} << two << QStringList{} << twoItems
        << def;
}

void TestArchiveDialog::list()
{
    QFETCH(QStringList, settings);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, files);
    QFETCH(QStringList, expectedItems);
    QFETCH(QString, expectedSelection);

    writeSettings(settings);
    makeFolders(folders);
    makeFiles(files);
    // Made before the dialog, so a message shown while it opens would be counted as well.
    BoxRecorder boxes;
    QPointer<TdlgArchiveGDB> dialog = createDialog();

    QCOMPARE(items(dialog), expectedItems);
    QCOMPARE(combo(dialog)->currentText(), expectedSelection);
    QVERIFY(boxes.boxes().isEmpty());

    dialog->reject();
    QVERIFY(freed(dialog));
}

// Which keys the dialog reads: the purge folder shows in the label, the database folder in the
// location text of a chosen year, and the set's stored texts in the location for "Default GDB".
void TestArchiveDialog::stateKeys_data()
{
    QTest::addColumn<QStringList>("choice");
    QTest::addColumn<QString>("expectedPurge");
    QTest::addColumn<QString>("expectedYearLocation");
    QTest::addColumn<QString>("expectedDefaultLocation");

    // The purge column may contain $TMP, because that folder must really exist for the year to be
    // listed. The locations are plain texts for the alias file and need no folder behind them.
    const auto row = [](const char* name, QStringList choice, const char* purge, const char* yearLocation,
                        const char* defaultLocation) {
        QTest::newRow(name) << choice << QString::fromLatin1(purge) << QString::fromLatin1(yearLocation)
                            << QString::fromLatin1(defaultLocation);
    };
    const QString c = QStringLiteral("DEFAULT_SERVER=C");
    // With these settings the remote location is the server name "S", then the path key ":/tarvR",
    // then "/2025/TarvStk.gdb", which gives "S:/tarvR/2025/TarvStk.gdb". The local rows use the
    // path alone, without the server name.
    row("main set, REMOTE: the remote keys", {c, QStringLiteral("DATABASE_SERVER=REMOTE")}, "$TMP/tarvpurgeR",
        "S:/tarvR/2025/TarvStk.gdb", "tarv stock");
    row("main set, LOCAL: the local keys", {c, QStringLiteral("DATABASE_SERVER=LOCAL")}, "$TMP/tarvpurge",
        "/tarv/2025/TarvStk.gdb", "tarv stock");
    // The server kind is compared with its letter case, so "remote" does not count as REMOTE.
    row("main set, remote in lower case: the local keys", {c, QStringLiteral("DATABASE_SERVER=remote")},
        "$TMP/tarvpurge", "/tarv/2025/TarvStk.gdb", "tarv stock");
    row("main set, server kind missing: the local keys", {c}, "$TMP/tarvpurge", "/tarv/2025/TarvStk.gdb", "tarv stock");
    // Only a capital C picks the main set. A small c, an empty value, a missing key and T all lead
    // to the training set.
    row("DEFAULT_SERVER c in lower case: the training set", {QStringLiteral("DEFAULT_SERVER=c")}, "$TMP/trainpurge",
        "/train/2025/TarvStk.gdb", "train stock");
    row("DEFAULT_SERVER missing: the training set", {}, "$TMP/trainpurge", "/train/2025/TarvStk.gdb", "train stock");
    row("DEFAULT_SERVER empty: the training set", {QStringLiteral("DEFAULT_SERVER=")}, "$TMP/trainpurge",
        "/train/2025/TarvStk.gdb", "train stock");
    row("training set, REMOTE: the remote keys",
        {QStringLiteral("DEFAULT_SERVER=T"), QStringLiteral("DATABASE_SERVER=REMOTE")}, "$TMP/trainpurgeR",
        "S:/trainR/2025/TarvStk.gdb", "train stock");
}

void TestArchiveDialog::stateKeys()
{
    QFETCH(QStringList, choice);
    QFETCH(QString, expectedPurge);
    QFETCH(QString, expectedYearLocation);
    QFETCH(QString, expectedDefaultLocation);

    // The row's own choice is joined to one common set of keys. Each path and stock key has a
    // value of its own, so the result tells exactly which key was read.
    writeSettings(choice + QStringList{
                               QStringLiteral("OS_SERVER=1"),
                               QStringLiteral("SERVER_NAME=S"),
                               QStringLiteral("TARV_PATH=/tarv"),
                               QStringLiteral("TARV_PATH_R=:/tarvR"),
                               QStringLiteral("TRAIN_PATH=/train"),
                               QStringLiteral("TRAIN_PATH_R=:/trainR"),
                               QStringLiteral("TARV_PURGE_PATH=$TMP/tarvpurge"),
                               QStringLiteral("TARV_PURGE_PATH_R=$TMP/tarvpurgeR"),
                               QStringLiteral("TRAIN_PURGE_PATH=$TMP/trainpurge"),
                               QStringLiteral("TRAIN_PURGE_PATH_R=$TMP/trainpurgeR"),
                               QStringLiteral("TARVSTK_SERVER=tarv stock"),
                               QStringLiteral("TARVHIS_SERVER=tarv history"),
                               QStringLiteral("TRAINSTK_SERVER=train stock"),
                               QStringLiteral("TRAINHIS_SERVER=train history"),
                           });
    // The year 2025 exists in all four purge folders, so it can be selected whichever set is in
    // use. A wrong key then shows up as a wrong label or location and not as a missing item.
    makeFolders({QStringLiteral("tarvpurge/2025"), QStringLiteral("tarvpurgeR/2025"), QStringLiteral("trainpurge/2025"),
                 QStringLiteral("trainpurgeR/2025")});
    // Both aliases exist beforehand, so OK only changes them and no database file has to be
    // present.
    writeAliases({QStringLiteral("[TarvStk]"), QStringLiteral("TYPE=INTRBASE"), QStringLiteral("SERVER NAME=old"),
                  QStringLiteral("USER NAME=old"), QStringLiteral("[TarvHis]"), QStringLiteral("TYPE=INTRBASE"),
                  QStringLiteral("SERVER NAME=old"), QStringLiteral("USER NAME=old")});
    BoxRecorder boxes;

    QPointer<TdlgArchiveGDB> dialog = createDialog();
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
             QStringLiteral("Path : ") + expand(expectedPurge));
    QVERIFY(select(dialog, QStringLiteral("2025 Archive GDB")));
    clickOk(dialog);
    QVERIFY(freed(dialog));
    QCOMPARE(boxes.texts(), QStringList{});
    QCOMPARE(aliasParam(QStringLiteral("TarvStk"), QStringLiteral("SERVER NAME")), expectedYearLocation);
    QCOMPARE(archiveGdb(), QStringLiteral("2025 Archive GDB"));

    // The second opening starts from what the first one stored, so 2025 must be preselected. Going
    // back to "Default GDB" then shows that the set's stored stock text replaces the year's
    // location.
    dialog = createDialog();
    QCOMPARE(combo(dialog)->currentText(), QStringLiteral("2025 Archive GDB"));
    QVERIFY(select(dialog, QStringLiteral("Default GDB")));
    clickOk(dialog);
    QVERIFY(freed(dialog));
    QCOMPARE(boxes.texts(), QStringList{});
    QCOMPARE(aliasParam(QStringLiteral("TarvStk"), QStringLiteral("SERVER NAME")), expectedDefaultLocation);
    QCOMPARE(archiveGdb(), QStringLiteral("Default GDB"));
}

// The four values handed to the aliases, both aliases existing (so no file is tested).
void TestArchiveDialog::locations_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("expectedStock");
    QTest::addColumn<QString>("expectedHistory");

    const QString year = QStringLiteral("2025 Archive GDB");
    const QString local = QStringLiteral("DATABASE_SERVER=LOCAL");
    const QString remote = QStringLiteral("DATABASE_SERVER=REMOTE");
    const QString localPath = QStringLiteral("TARV_PATH=/data/db");
    const QString purge = QStringLiteral("TARV_PURGE_PATH=$TMP/purge");
    // The remote purge key points to the same folder as the local one, so the year is listed for
    // either server kind and only the locations differ.
    const QString remotePurge = QStringLiteral("TARV_PURGE_PATH_R=$TMP/purge");
    const QString server = QStringLiteral("SERVER_NAME=S");

    // With a local server the system number has no effect: 0, 1 and 2 all give slashes. It chooses
    // the separator only for a remote server.
    QTest::newRow("local server, OsServer 0: joined with a slash")
        << QStringList{local, QStringLiteral("OS_SERVER=0"), localPath, purge} << year
        << QStringLiteral("/data/db/2025/TarvStk.gdb") << QStringLiteral("/data/db/2025/TarvHis.gdb");
    QTest::newRow("local server, OsServer 1: joined with a slash")
        << QStringList{local, QStringLiteral("OS_SERVER=1"), localPath, purge} << year
        << QStringLiteral("/data/db/2025/TarvStk.gdb") << QStringLiteral("/data/db/2025/TarvHis.gdb");
    QTest::newRow("local server, OsServer 2: joined with a slash")
        << QStringList{local, QStringLiteral("OS_SERVER=2"), localPath, purge} << year
        << QStringLiteral("/data/db/2025/TarvStk.gdb") << QStringLiteral("/data/db/2025/TarvHis.gdb");
    // The separator is added without looking at the end of the path, so a stored trailing slash
    // gives "//" in the location. The test pins that text as it is.
    QTest::newRow("local server, database path with a trailing separator kept")
        << QStringList{local, QStringLiteral("TARV_PATH=/data/db/"), purge} << year
        << QStringLiteral("/data/db//2025/TarvStk.gdb") << QStringLiteral("/data/db//2025/TarvHis.gdb");
    QTest::newRow("local server, server name not used")
        << QStringList{local, server, localPath, purge} << year << QStringLiteral("/data/db/2025/TarvStk.gdb")
        << QStringLiteral("/data/db/2025/TarvHis.gdb");
    // For a remote server 0 means backslashes. "S" plus ":E:\Db" plus the year and file gives
    // "S:E:\Db\2025\TarvStk.gdb"; the colon after the server name belongs to the stored path and
    // is not added.
    QTest::newRow("remote Windows server: server name, backslashes")
        << QStringList{remote, QStringLiteral("OS_SERVER=0"), server, QStringLiteral("TARV_PATH_R=:E:\\Db"),
                       remotePurge}
        << year << QStringLiteral("S:E:\\Db\\2025\\TarvStk.gdb") << QStringLiteral("S:E:\\Db\\2025\\TarvHis.gdb");
    QTest::newRow("remote server, OsServer missing reads as Windows")
        << QStringList{remote, server, QStringLiteral("TARV_PATH_R=:E:\\Db"), remotePurge} << year
        << QStringLiteral("S:E:\\Db\\2025\\TarvStk.gdb") << QStringLiteral("S:E:\\Db\\2025\\TarvHis.gdb");
    QTest::newRow("remote Linux server: server name, slashes")
        << QStringList{remote, QStringLiteral("OS_SERVER=1"), server, QStringLiteral("TARV_PATH_R=:/srv/db"),
                       remotePurge}
        << year << QStringLiteral("S:/srv/db/2025/TarvStk.gdb") << QStringLiteral("S:/srv/db/2025/TarvHis.gdb");
    QTest::newRow("remote server, OsServer 2 reads as Linux")
        << QStringList{remote, QStringLiteral("OS_SERVER=2"), server, QStringLiteral("TARV_PATH_R=:/srv/db"),
                       remotePurge}
        << year << QStringLiteral("S:/srv/db/2025/TarvStk.gdb") << QStringLiteral("S:/srv/db/2025/TarvHis.gdb");
    // An empty value is not the same as a missing key: missing gives backslashes as in the row for
    // Windows, while empty gives slashes.
    QTest::newRow("remote server, OsServer empty reads as Linux")
        << QStringList{remote, QStringLiteral("OS_SERVER="), server, QStringLiteral("TARV_PATH_R=:/srv/db"),
                       remotePurge}
        << year << QStringLiteral("S:/srv/db/2025/TarvStk.gdb") << QStringLiteral("S:/srv/db/2025/TarvHis.gdb");
    // No server name is stored, so nothing comes before the path and its leading colon stays in
    // the location.
    QTest::newRow("remote server, empty server name: the path alone")
        << QStringList{remote, QStringLiteral("OS_SERVER=1"), QStringLiteral("TARV_PATH_R=:/srv/db"), remotePurge}
        << year << QStringLiteral(":/srv/db/2025/TarvStk.gdb") << QStringLiteral(":/srv/db/2025/TarvHis.gdb");
    QTest::newRow("empty server kind: local texts without the server name")
        << QStringList{QStringLiteral("DATABASE_SERVER="), server, localPath, purge} << year
        << QStringLiteral("/data/db/2025/TarvStk.gdb") << QStringLiteral("/data/db/2025/TarvHis.gdb");
    QTest::newRow("server kind local in lower case: local texts without the server name")
        << QStringList{QStringLiteral("DATABASE_SERVER=local"), server, localPath, purge} << year
        << QStringLiteral("/data/db/2025/TarvStk.gdb") << QStringLiteral("/data/db/2025/TarvHis.gdb");
    QTest::newRow("Default GDB: the stored location texts")
        << QStringList{remote, server, QStringLiteral("TARVSTK_SERVER=S:/srv/db/TarvStk.gdb"),
                       QStringLiteral("TARVHIS_SERVER=S:/srv/db/TarvHis.gdb"), remotePurge}
        << QStringLiteral("Default GDB") << QStringLiteral("S:/srv/db/TarvStk.gdb")
        << QStringLiteral("S:/srv/db/TarvHis.gdb");
    // The stock text is stored empty and the history text is not stored at all. Both cases leave
    // the alias's old server name standing.
    QTest::newRow("Default GDB with empty stored texts: the server names stay")
        << QStringList{local, QStringLiteral("TARVSTK_SERVER="), purge} << QStringLiteral("Default GDB")
        << QStringLiteral("old stock") << QStringLiteral("old history");
}

void TestArchiveDialog::locations()
{
    QFETCH(QStringList, settings);
    QFETCH(QString, choice);
    QFETCH(QString, expectedStock);
    QFETCH(QString, expectedHistory);

    // The main set is chosen for each row, so the rows need only the keys that matter to them.
    writeSettings(QStringList{QStringLiteral("DEFAULT_SERVER=C")} + settings);
    makeFolders({QStringLiteral("purge/2025")});
    // The old values differ from anything the dialog should write, so an alias that was left alone
    // is easy to tell from one that was changed.
    writeAliases({QStringLiteral("[TarvStk]"), QStringLiteral("TYPE=INTRBASE"), QStringLiteral("SERVER NAME=old stock"),
                  QStringLiteral("USER NAME=someone"), QStringLiteral("[TarvHis]"), QStringLiteral("TYPE=INTRBASE"),
                  QStringLiteral("SERVER NAME=old history"), QStringLiteral("USER NAME=someone")});
    BoxRecorder boxes;

    QPointer<TdlgArchiveGDB> dialog = createDialog();
    QVERIFY(select(dialog, choice));
    clickOk(dialog);
    QVERIFY(freed(dialog));

    QCOMPARE(boxes.texts(), QStringList{});
    QCOMPARE(aliasParam(QStringLiteral("TarvStk"), QStringLiteral("SERVER NAME")), expectedStock);
    // The two aliases get different users, and they get them even in the row where the server
    // names stay as they were.
    QCOMPARE(aliasParam(QStringLiteral("TarvStk"), QStringLiteral("USER NAME")), QStringLiteral("QELDBA"));
    QCOMPARE(aliasParam(QStringLiteral("TarvHis"), QStringLiteral("SERVER NAME")), expectedHistory);
    QCOMPARE(aliasParam(QStringLiteral("TarvHis"), QStringLiteral("USER NAME")), QStringLiteral("SYSDBA"));
    QCOMPARE(archiveGdb(), choice);
}

// What happens to the aliases and the stored choice; the databases live under $TMP/db as the
// server sees them, the year's check files under $TMP/purge as this workstation sees them.
void TestArchiveDialog::aliasOutcomes_data()
{
    // The rows bear out these rules. An alias that exists is changed without a look at files. A
    // missing one is added, but with server kind LOCAL only if its file is found. Stock is handled
    // before history, and the first failure ends the work. The choice is stored only when both
    // have succeeded.
    QTest::addColumn<QString>("serverKind");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("aliases");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("expectedBoxes");
    QTest::addColumn<QString>("expectedStock");
    QTest::addColumn<QString>("expectedHistory");
    QTest::addColumn<QString>("expectedArchiveGdb");

    const QString year = QStringLiteral("2025 Archive GDB");
    const QStringList stockAlias{QStringLiteral("[TarvStk]"), QStringLiteral("TYPE=INTRBASE"),
                                 QStringLiteral("SERVER NAME=old stock"), QStringLiteral("USER NAME=QELDBA")};
    const QStringList historyAlias{QStringLiteral("[TarvHis]"), QStringLiteral("TYPE=INTRBASE"),
                                   QStringLiteral("SERVER NAME=old history"), QStringLiteral("USER NAME=SYSDBA")};
    const QStringList bothFiles{QStringLiteral("purge/2025/TarvStk.gdb"), QStringLiteral("purge/2025/TarvHis.gdb")};
    const QString newStock = QStringLiteral("$TMP/db/2025/TarvStk.gdb");
    const QString newHistory = QStringLiteral("$TMP/db/2025/TarvHis.gdb");
    // The message gives the path in the purge folder, not the location that would go into the
    // alias. It ends in a full stop after the path.
    const QString stockError =
        QStringLiteral("Cannot Locate Interbase Data File : Stock GDB\r\n$TMP/purge/2025/TarvStk.gdb.");
    const QString historyError =
        QStringLiteral("Cannot Locate Interbase Data File : History GDB\r\n$TMP/purge/2025/TarvHis.gdb.");

    QTest::newRow("both existing, files absent: modified, choice stored")
        << QStringLiteral("LOCAL") << year << stockAlias + historyAlias << QStringList{} << QStringList{} << newStock
        << newHistory << year;
    QTest::newRow("both missing, files present: added, choice stored")
        << QStringLiteral("LOCAL") << year << QStringList{} << bothFiles << QStringList{} << newStock << newHistory
        << year;
    // The history alias exists and could have been switched, yet it keeps its old text, since the
    // failure of stock stops the work before history is reached.
    QTest::newRow("stock missing without its file: stock error, nothing changes")
        << QStringLiteral("LOCAL") << year << historyAlias << QStringList{QStringLiteral("purge/2025/TarvHis.gdb")}
        << QStringList{stockError} << kAbsent << QStringLiteral("old history") << QStringLiteral("Default GDB");
    // Nothing is rolled back: stock already points to 2025 when history fails, while the stored
    // choice still says "Default GDB".
    QTest::newRow("history missing without its file after stock succeeded: stock switched, choice kept")
        << QStringLiteral("LOCAL") << year << stockAlias << QStringList{} << QStringList{historyError} << newStock
        << kAbsent << QStringLiteral("Default GDB");
    QTest::newRow("stock file only in the database folder: the purge folder is tested")
        << QStringLiteral("LOCAL") << year << QStringList{}
        << QStringList{QStringLiteral("db/2025/TarvStk.gdb"), QStringLiteral("db/2025/TarvHis.gdb")}
        << QStringList{stockError} << kAbsent << kAbsent << QStringLiteral("Default GDB");
    // The remote location is "S" plus "\db" plus "\2025\TarvStk.gdb". The missing files do not
    // matter, as they are not tested for a remote server.
    QTest::newRow("remote server, both missing, files absent: added without a file test")
        << QStringLiteral("REMOTE") << year << QStringList{} << QStringList{} << QStringList{}
        << QStringLiteral("S\\db\\2025\\TarvStk.gdb") << QStringLiteral("S\\db\\2025\\TarvHis.gdb") << year;
    // A null server kind makes the test leave the key out. The location is then built as for a
    // local server, but the file test is skipped, since that one asks for LOCAL itself.
    QTest::newRow("server kind missing, both missing, files absent: added without a file test")
        << QString() << year << QStringList{} << QStringList{} << QStringList{} << newStock << newHistory << year;
    QTest::newRow("Default GDB, both existing: set back to the stored texts")
        << QStringLiteral("LOCAL") << QStringLiteral("Default GDB") << stockAlias + historyAlias << QStringList{}
        << QStringList{} << QStringLiteral("current stock") << QStringLiteral("current history")
        << QStringLiteral("Default GDB");
    // The file key for the default database is stored empty, so the alias cannot be added. The
    // message then has nothing after its line break, not even the full stop.
    QTest::newRow("Default GDB, stock missing with an empty file: error text ends in the line break")
        << QStringLiteral("LOCAL") << QStringLiteral("Default GDB") << historyAlias << QStringList{}
        << QStringList{QStringLiteral("Cannot Locate Interbase Data File : Stock GDB\r\n")} << kAbsent
        << QStringLiteral("old history") << QStringLiteral("Default GDB");
}

void TestArchiveDialog::aliasOutcomes()
{
    QFETCH(QString, serverKind);
    QFETCH(QString, choice);
    QFETCH(QStringList, aliases);
    QFETCH(QStringList, files);
    QFETCH(QStringList, expectedBoxes);
    QFETCH(QString, expectedStock);
    QFETCH(QString, expectedHistory);
    QFETCH(QString, expectedArchiveGdb);

    // The stored choice starts as "Default GDB", so a year that fails to be taken over shows as an
    // unchanged value. The server and file texts differ from the old alias texts for the same
    // reason.
    QStringList settings{QStringLiteral("DEFAULT_SERVER=C"),
                         QStringLiteral("OS_SERVER=0"),
                         QStringLiteral("SERVER_NAME=S"),
                         QStringLiteral("TARV_PATH=$TMP/db"),
                         QStringLiteral("TARV_PURGE_PATH=$TMP/purge"),
                         QStringLiteral("TARV_PATH_R=\\db"),
                         QStringLiteral("TARV_PURGE_PATH_R=$TMP/purge"),
                         QStringLiteral("TARVSTK_SERVER=current stock"),
                         QStringLiteral("TARVHIS_SERVER=current history"),
                         QStringLiteral("TARVSTK_FILE="),
                         QStringLiteral("TARVHIS_FILE="),
                         QStringLiteral("ARCHIVE_GDB=Default GDB")};
    if (!serverKind.isEmpty())
        settings.append(QStringLiteral("DATABASE_SERVER=") + serverKind);
    writeSettings(settings);
    makeFolders({QStringLiteral("purge/2025"), QStringLiteral("db/2025")});
    makeFiles(files);
    // With no aliases wanted, no alias file is made at all, so those rows also show that the
    // engine can start without one and write it when an alias is added.
    if (!aliases.isEmpty())
        writeAliases(aliases);
    BoxRecorder boxes;

    QPointer<TdlgArchiveGDB> dialog = createDialog();
    QVERIFY(select(dialog, choice));
    clickOk(dialog);
    QVERIFY(freed(dialog));

    QStringList expectedTexts;
    for (const QString& text : expectedBoxes)
        expectedTexts.append(expand(text));
    // Compares the whole list, so an extra message or a wrong order fails as well as a wrong text.
    QCOMPARE(boxes.texts(), expectedTexts);
    for (const auto& box : boxes.boxes()) {
        QCOMPARE(box.kind, tarvik::dialogs::BoxKind::Error);
        QCOMPARE(box.caption, kTitle);
    }
    QCOMPARE(aliasParam(QStringLiteral("TarvStk"), QStringLiteral("SERVER NAME")), expand(expectedStock));
    QCOMPARE(aliasParam(QStringLiteral("TarvHis"), QStringLiteral("SERVER NAME")), expand(expectedHistory));
    // An alias that should not exist has no other values to check. For one that was added, this
    // shows that its type and user were written along with the server name.
    if (expectedStock != kAbsent) {
        QCOMPARE(aliasParam(QStringLiteral("TarvStk"), QStringLiteral("TYPE")), QStringLiteral("INTRBASE"));
        QCOMPARE(aliasParam(QStringLiteral("TarvStk"), QStringLiteral("USER NAME")), QStringLiteral("QELDBA"));
    }
    if (expectedHistory != kAbsent) {
        QCOMPARE(aliasParam(QStringLiteral("TarvHis"), QStringLiteral("TYPE")), QStringLiteral("INTRBASE"));
        QCOMPARE(aliasParam(QStringLiteral("TarvHis"), QStringLiteral("USER NAME")), QStringLiteral("SYSDBA"));
    }
    QCOMPARE(archiveGdb(), expectedArchiveGdb);
}

void TestArchiveDialog::enterClicksOk()
{
    // No server name, remote path or system number is stored. The location is therefore just the
    // backslash form of year and file, "\2024\TarvStk.gdb", and no files are needed because the
    // server is remote.
    writeSettings({QStringLiteral("DEFAULT_SERVER=C"), QStringLiteral("DATABASE_SERVER=REMOTE"),
                   QStringLiteral("TARV_PURGE_PATH_R=$TMP/purge")});
    makeFolders({QStringLiteral("purge/2024")});
    BoxRecorder boxes;

    QPointer<TdlgArchiveGDB> dialog = createDialog();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(select(dialog, QStringLiteral("2024 Archive GDB")));
    // The key goes to the dialog itself and not to the OK button, so it is the default button
    // mechanism that has to do the work.
    QTest::keyClick(dialog, Qt::Key_Return);
    QVERIFY(freed(dialog));

    QCOMPARE(boxes.texts(), QStringList{});
    QCOMPARE(archiveGdb(), QStringLiteral("2024 Archive GDB"));
    QCOMPARE(aliasParam(QStringLiteral("TarvStk"), QStringLiteral("SERVER NAME")),
             QStringLiteral("\\2024\\TarvStk.gdb"));
}

void TestArchiveDialog::execAsTheOpenerDoes()
{
    // The year is already the stored choice, so OK is clicked without selecting anything and must
    // still write the aliases.
    writeSettings({QStringLiteral("DEFAULT_SERVER=C"), QStringLiteral("DATABASE_SERVER=REMOTE"),
                   QStringLiteral("TARV_PURGE_PATH_R=$TMP/purge"), QStringLiteral("ARCHIVE_GDB=2024 Archive GDB")});
    makeFolders({QStringLiteral("purge/2024")});
    BoxRecorder boxes;

    QPointer<TdlgArchiveGDB> dialog = new TdlgArchiveGDB(*m_settings, tarvik::formFont(11));
    // exec() does not return until the dialog closes, so the click has to be queued first and runs
    // inside its event loop. With the dialog as context, the click is dropped if the dialog is
    // gone by then.
    QTimer::singleShot(0, dialog, [dialog] { clickOk(dialog); });
    dialog->exec();
    QVERIFY(freed(dialog));

    QCOMPARE(boxes.texts(), QStringList{});
    QCOMPARE(archiveGdb(), QStringLiteral("2024 Archive GDB"));
    QCOMPARE(aliasParam(QStringLiteral("TarvHis"), QStringLiteral("USER NAME")), QStringLiteral("SYSDBA"));
}

void TestArchiveDialog::closingWithoutOk_data()
{
    QTest::addColumn<int>("how");
    // The numbers select the branch of the switch in closingWithoutOk(), where 2 falls to the
    // default branch.
    QTest::newRow("Cancel button") << 0;
    QTest::newRow("Escape key") << 1;
    QTest::newRow("close box") << 2;
}

void TestArchiveDialog::closingWithoutOk()
{
    QFETCH(int, how);

    // Everything is set up so that OK would succeed with 2025. Unchanged files at the end
    // therefore come from the way the dialog was closed and not from an error.
    writeSettings({QStringLiteral("DEFAULT_SERVER=C"), QStringLiteral("DATABASE_SERVER=LOCAL"),
                   QStringLiteral("TARV_PATH=$TMP/purge"), QStringLiteral("TARV_PURGE_PATH=$TMP/purge"),
                   QStringLiteral("ARCHIVE_GDB=Default GDB")});
    makeFolders({QStringLiteral("purge/2025")});
    makeFiles({QStringLiteral("purge/2025/TarvStk.gdb"), QStringLiteral("purge/2025/TarvHis.gdb")});
    writeAliases({QStringLiteral("[TarvStk]"), QStringLiteral("TYPE=INTRBASE"), QStringLiteral("SERVER NAME=old"),
                  QStringLiteral("USER NAME=QELDBA")});
    // Whole files are kept as bytes, so even a rewrite that changes only line endings or order
    // would be noticed.
    const QByteArray settingsBefore = testsupport::readAll(settingsFileName());
    const QByteArray aliasesBefore = testsupport::readAll(aliasFileName());
    BoxRecorder boxes;

    QPointer<TdlgArchiveGDB> dialog = createDialog();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(select(dialog, QStringLiteral("2025 Archive GDB")));
    // Starts at a value that is neither Accepted nor Rejected, so a finished signal that never
    // comes is caught below. The connection is made before closing, as the dialog is deleted soon
    // after.
    int result = -1;
    connect(dialog, &QDialog::finished, this, [&result](int r) { result = r; });
    switch (how) {
    case 0:
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("CancelBtn")), Qt::LeftButton);
        break;
    case 1:
        QTest::keyClick(dialog, Qt::Key_Escape);
        break;
    default:
        dialog->close();
        break;
    }
    QVERIFY(freed(dialog));

    QCOMPARE(result, static_cast<int>(QDialog::Rejected));
    QCOMPARE(boxes.texts(), QStringList{});
    QCOMPARE(testsupport::readAll(settingsFileName()), settingsBefore);
    QCOMPARE(testsupport::readAll(aliasFileName()), aliasesBefore);

    // The next opening preselects the stored choice again.
    dialog = createDialog();
    QCOMPARE(combo(dialog)->currentText(), QStringLiteral("Default GDB"));
    dialog->reject();
    QVERIFY(freed(dialog));
}

void TestArchiveDialog::engineCannotStart()
{
    // The settings and both database files are in order, which leaves the alias file as the only
    // thing that can go wrong.
    writeSettings({QStringLiteral("DEFAULT_SERVER=C"), QStringLiteral("DATABASE_SERVER=LOCAL"),
                   QStringLiteral("TARV_PATH=$TMP/purge"), QStringLiteral("TARV_PURGE_PATH=$TMP/purge"),
                   QStringLiteral("ARCHIVE_GDB=Default GDB")});
    makeFolders({QStringLiteral("purge/2025")});
    makeFiles({QStringLiteral("purge/2025/TarvStk.gdb"), QStringLiteral("purge/2025/TarvHis.gdb")});
    // A value that stands before any alias header is what the engine is expected to refuse. The
    // message has to name this file, so the user knows where to look.
    writeAliases({QStringLiteral("SERVER NAME=outside any alias")});
    const QByteArray aliasesBefore = testsupport::readAll(aliasFileName());
    BoxRecorder boxes;

    QPointer<TdlgArchiveGDB> dialog = createDialog();
    QVERIFY(select(dialog, QStringLiteral("2025 Archive GDB")));
    clickOk(dialog);
    QVERIFY(freed(dialog));

    // One message is expected for the whole attempt, not one for each alias.
    QCOMPARE(boxes.boxes().size(), 1);
    const tarvik::dialogs::Box box = boxes.boxes().first();
    QCOMPARE(box.kind, tarvik::dialogs::BoxKind::Error);
    QCOMPARE(box.caption, kTitle);
    QVERIFY2(box.text.contains(aliasFileName()), qPrintable(box.text));
    QCOMPARE(archiveGdb(), QStringLiteral("Default GDB"));
    // The file that could not be read must be left byte for byte as it was, so its content can
    // still be put right by hand.
    QCOMPARE(testsupport::readAll(aliasFileName()), aliasesBefore);
}

// Provides the QApplication that the widgets need and runs the test slots. The moc output is
// included below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestArchiveDialog)
#include "tst_archivedialog.moc"
