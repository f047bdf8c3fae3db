// The main window's layout: names, kinds, places, captions and design states.
// With TARVIK_SNAPSHOT_DIR set, a picture of each page is saved there for review, in either font; with
// TARVIK_SNAPSHOT_LANGUAGE=X too, in language X, from the build's Language/tarvik-registration_X.qm.
#include "support/HiveFiles.h"
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include "dlg_ArchiveGDB/dlg_ArchiveGDB.h"
#include "platform/core/IniFile.h"
#include "platform/gui/FormFont.h"
#include "platform/gui/Localizer.h"
#include "platform/gui/Widgets.h"

#include <QAccessible>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

#include <optional>

// Opens real windows from a program folder fixture and compares their geometry, captions, states
// and rendered pixels with expected values. One window, opened in initTestCase, serves the tests
// of the design as loaded, while the font and translation tests open their own after setting the
// font or language. Qt Test runs the slots in declaration order, and setPageRowsLineUp leaves the
// shared window on another server and set, so checks of the loaded state belong before it. The
// helpers between the slots measure captions and group frames and return one line per fault, so a
// test can report all its faults together.
class TestLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void window();
    void controls_data();
    void controls();
    void designStates();
    void reportRowsHidden();
    void buttonGlyphs_data();
    void buttonGlyphs();
    void setPageRowsLineUp_data();
    void setPageRowsLineUp();
    void captionsWhole_data();
    void captionsWhole();
    void translatedCaptions_data();
    void translatedCaptions();
    void snapshots_data();
    void snapshots();

private:
    // The forms' two fonts: Liberation Sans or one with its widths, and the system's sans-serif where none is
    // installed.
    static void fontRows();
    // Declared before m_window, so that even without cleanupTestCase the window is destroyed
    // before the folder it was opened from.
    std::unique_ptr<testsupport::ProgramFolderFixture> m_folder;
    std::unique_ptr<TfrmConfigTools> m_window;
};

void TestLayout::initTestCase()
{
    m_folder = std::make_unique<testsupport::ProgramFolderFixture>();
    // Later tests rely on these values: LOCAL and DEFAULT=C give the inner tabs that designStates
    // expects, and LOG_EXT=7 is the number it reads as "007".
    m_folder->writeSettings("[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\nDEFAULT=C\r\nTARV_PATH=/srv/tarvik/Db\r\n"
                            "TARVAPP_FILE=/srv/tarvik/Db/TarvApp.gdb\r\nSTOCK_PHOTO_LOADSAVE=PATH\r\n"
                            "[REPORT]\r\nLOG_EXT=7\r\nLISTING=/srv/tarvik/Reports/Listing\r\n");
    m_window = m_folder->openWindow();
}

void TestLayout::cleanupTestCase()
{
    // The window goes first, while the folder it was opened from still exists.
    m_window.reset();
    m_folder.reset();
}

void TestLayout::window()
{
    QCOMPARE(m_window->objectName(), QStringLiteral("frmConfigTools"));
    QCOMPARE(m_window->size(), QSize(617, 477));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
    const Qt::WindowFlags flags = m_window->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(m_window->CoolMenuLabel1->text(), QStringLiteral("Tarvik POS Registration"));
    QCOMPARE(m_window->PageControl1->currentWidget(), m_window->TabSheet1);
    QStringList pages;
    for (int i = 0; i < m_window->PageControl1->count(); ++i)
        pages << m_window->PageControl1->tabText(i);
    QCOMPARE(pages, (QStringList{"Database Server", "Directories/Conditional", "Module Controls"}));
}

// Each rectangle is relative to the control's own parent, as QWidget::geometry() gives it, so
// controls in different groups or pages may have the same coordinates.
void TestLayout::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    // The name serves twice, as the row's tag in the test output and as the object name that
    // controls() looks up. A caption left out is an empty string, which a button or group box must
    // then match; for other kinds it is not compared.
    auto row = [](const char* name, int x, int y, int w, int h, const char* caption = "") {
        QTest::newRow(name) << QString::fromLatin1(name) << QRect(x, y, w, h) << QString::fromLatin1(caption);
    };
    row("CoolMenuLabel1", 0, 0, 25, 477);
    row("PageControl1", 0, 0, 592, 431);
    row("Panel2", 0, 431, 592, 46);
    row("ProgressBar1", 16, 20, 201, 16);
    row("BitBtn5", 238, 12, 75, 25, "Archive GDB");
    row("BitBtn2", 326, 12, 75, 25, "OK");
    row("bbtnCancel", 414, 12, 75, 25, "Cancel");
    row("bbtnApply", 502, 12, 75, 25, "Apply");
    row("rgServer", 8, 8, 281, 49, "Interbase Server");
    row("rgDatabase", 296, 8, 281, 49, "Interbase GDB Selection");
    row("gbDatabase", 8, 64, 569, 329, "Interbase GDB");
    // At y -1 the check box stands on the top line of its group and covers part of it. frameFaults
    // allows for such a control.
    row("CheckBox17", 248, -1, 305, 17, "Re-Register GDB To Original Database When Software Start");
    row("PageControl3", 2, 15, 565, 250);
    row("DirZeroPath", 146, 276, 398, 21);
    row("edtTarvTmp", 146, 300, 398, 21);
    row("edtServerName", 132, 10, 109, 21);
    row("rBtnOS0", 288, 14, 129, 17, "Windows OS Server");
    row("rBtnOS1", 424, 14, 113, 17, "Linux OS Server");
    row("PageControl2", 0, 44, 557, 175);
    row("PageControl4", 0, 44, 557, 175);
    // These four fields have the same place, and setPageRowsLineUp checks which of them is shown
    // for each server and set.
    for (const char* name : {"DirLocalC", "DirLocalT", "DirRemoteC", "DirRemoteT"})
        row(name, 136, 0, 398, 21);
    row("edtTarvApp", 136, 24, 398, 21);
    row("edtTrainHisR", 136, 48, 398, 21);
    row("edtTarvStkR", 136, 72, 398, 21);
    row("edtTrainSys", 136, 96, 398, 21);
    row("cbPurgeRemoteT", 0, 124, 17, 17);
    row("DirPurgeLocalC", 136, 120, 398, 21);
    row("GroupBox3", 8, 8, 569, 145, "Report Directories");
    row("dedtInventory", 112, 16, 433, 21);
    row("dedtMisc", 112, 112, 433, 21);
    row("dedtCustomer", 112, 208, 337, 21);
    row("GroupBox4", 8, 156, 569, 49, "Photo Directory");
    row("DirectoryEdit8", 112, 16, 321, 21);
    row("RadioGroup1", 440, 9, 105, 31);
    row("GroupBox2", 8, 208, 569, 97, "Log Directory");
    row("DirectoryEdit1", 112, 16, 321, 21);
    row("CurrencyEdit1", 496, 16, 49, 21);
    row("CheckBox1", 112, 40, 113, 17, "Tarvik POS Office");
    row("CheckBox2", 112, 56, 161, 17, "Tarvik POS Stock Inventory");
    row("CheckBox3", 112, 72, 153, 17, "Tarvik POS Office Reporter");
    row("GroupBox8", 8, 8, 569, 49, "Default Language ");
    row("ComboBox1", 112, 16, 433, 21);
    row("GroupBox7", 8, 60, 569, 49, "Load Master Setup.ini File");
    row("edtSetupini", 112, 16, 433, 21);
    row("GroupBox5", 8, 112, 569, 57, "Enable/Disable Standard Modules");
    row("CheckBox10", 16, 16, 97, 17, "Backup System");
    row("CheckBox11", 16, 32, 89, 17, "Data Initiation");
    row("CheckBox12", 160, 16, 105, 17, "Mobile Messager");
    row("CheckBox13", 160, 32, 81, 17, "Patch Master");
    row("CheckBox14", 304, 16, 89, 17, "Polling Module");
    row("CheckBox15", 304, 32, 89, 17, "House Keeper");
}

void TestLayout::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    // The search goes through all levels and includes pages that are not shown, so no page has to
    // be selected first.
    auto* control = m_window->findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable(name));
    if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)) {
        // A check box or radio button may be wider than designed, for its caption to be whole.
        QCOMPARE(control->pos(), geometry.topLeft());
        QCOMPARE(control->height(), geometry.height());
        // Only growth is allowed: CheckBox17, designed 305 wide, may be 320 but not 304.
        QVERIFY2(control->width() >= geometry.width(), qPrintable(QString::number(control->width())));
    } else {
        QCOMPARE(control->geometry(), geometry);
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        QCOMPARE(button->text(), caption);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        QCOMPARE(group->title(), caption);
}

// Reads the shared window as the settings in initTestCase left it, so it has to run before a test
// that switches the server or the set.
void TestLayout::designStates()
{
    TfrmConfigTools* w = m_window.get();
    QVERIFY(!w->Label24->isVisible());
    QCOMPARE(w->Label24->text(), QStringLiteral("Update Progressing"));
    QVERIFY(!w->ProgressBar1->isVisible());
    QCOMPARE(w->ProgressBar1->maximum(), 100);
    // isHidden() is true only for a control that is itself hidden. isVisible() would also be false
    // for a control whose page is merely not the current one, and the check would then prove
    // nothing.
    for (QWidget* hidden :
         {static_cast<QWidget*>(w->bbtnDatabase), static_cast<QWidget*>(w->BitBtn1), static_cast<QWidget*>(w->BitBtn3),
          static_cast<QWidget*>(w->BitBtn4), static_cast<QWidget*>(w->dedtSales), static_cast<QWidget*>(w->dedtCustom)})
        QVERIFY(hidden->isHidden());
    QVERIFY(!w->cbSales->isEnabled());
    // The database file fields are read-only, grey, out of the tab order and have no browse button.
    for (tarvik::FileEdit* file : {w->edtTarvApp, w->edtTrainSys, w->edtTarvHisR, w->edtTrainStkR}) {
        QVERIFY(file->isReadOnly());
        QCOMPARE(file->buttonWidth(), 0);
        // Qt::ClickFocus leaves out Qt::TabFocus: the Tab key passes the field by, but a click
        // still reaches its text.
        QCOMPARE(file->focusPolicy(), Qt::ClickFocus);
    }
    QVERIFY(w->DirPurgeLocalC->isReadOnly());
    QVERIFY(!w->DirPurgeRemoteC->isReadOnly());
    QCOMPARE(w->edtSetupini->buttonWidth(), 20);
    // The filter holds captions and patterns in turn, separated by bars, here two pairs.
    QCOMPARE(w->edtTarvTmp->filter(), QStringLiteral("Interbase Files (*.gdb)|*.gdb|Any Files (*.*)|*.*"));
    QCOMPARE(w->ComboBox1->count(), 1);
    QCOMPARE(w->ComboBox1->itemText(0), QStringLiteral("English (Default)"));
    // LOG_EXT=7 from the settings is shown padded to three digits.
    QCOMPARE(w->CurrencyEdit1->text(), QStringLiteral("007"));
    // Both properties are checked because in a dialog Qt can let the Enter key press an
    // autoDefault button as well as the default one.
    QVERIFY(!w->bbtnApply->isDefault() && !w->bbtnApply->autoDefault());
    QVERIFY(!w->BitBtn2->isDefault() && !w->BitBtn2->autoDefault());
    // Loaded as a local server with the main set: one inner tab each.
    QVERIFY(w->PageControl3->isPageVisible(w->TabSheet8));
    QVERIFY(!w->PageControl3->isPageVisible(w->TabSheet9));
    QCOMPARE(w->PageControl2->activePage(), w->TabSheet5);
    QVERIFY(!w->PageControl2->isPageVisible(w->TabSheet6));
}

// Of the report folders only the three unused rows are hidden, each with both its labels and its switch.
void TestLayout::reportRowsHidden()
{
    QStringList shown;
    QStringList hidden;
    // Only direct children are taken, which leaves out the inner parts of the edits. They come in
    // the order of the group's child list, so the expected lists below depend on the order in
    // which the form creates its controls.
    for (QWidget* child : m_window->GroupBox3->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const auto* label = qobject_cast<QLabel*>(child);
        // A label is listed by its text and any other control by its object name, so a row reads
        // as field, caption and colon.
        const QString name = label ? label->text() : child->objectName();
        (child->isHidden() ? hidden : shown) << name;
    }
    QCOMPARE(shown, (QStringList{"dedtInventory", "Stock Analysis", ":", "dedtTransaction", "Document Form", ":",
                                 "dedtXZ", "Stock Journals", ":", "dedtListing", "Report Listing", ":", "dedtMisc",
                                 "Miscellaneous", ":"}));
    QCOMPARE(hidden, (QStringList{"dedtSales", "Sales Report", ":", "dedtCustom", "Custom Report", ":", "dedtCustomer",
                                  "Customer Report", ":", "cbSales", "cbCustom", "cbCustomer"}));
}

namespace {
// Language writes its choice under this key and hands the same key to the localizer's start-up;
// the two must agree for the choice to be found.
const QString kLanguageKey = QStringLiteral("Tarvik Pos Office\\Localizer");

// The pixels of a picture drawn in a glyph's colour: green for a check mark, red for a cross.
int pixelsInColour(const QImage& picture, bool green)
{
    int inColour = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            // The glyph's own channel must exceed both others by more than 40, and the pixel must
            // be at least half opaque. Red (200, 60, 60) counts as red, since 200 is more than
            // 100; grey (120, 120, 120) does not, since 120 is not more than 160. Grey text and
            // backgrounds therefore stay out of the count.
            const int main = green ? pixel.green() : pixel.red();
            if (pixel.alpha() >= 128 && main > (green ? pixel.red() : pixel.green()) + 40 && main > pixel.blue() + 40)
                ++inColour;
        }
    }
    return inColour;
}

// The pixels of a picture dark enough to be text.
int textPixels(const QImage& picture)
{
    // qGray weighs red, green and blue by 11, 16 and 5 parts of 32, so pure red comes to 87 and
    // counts as dark too. Counts are therefore comparable only between pictures with the same
    // glyph.
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            dark += qGray(picture.pixel(x, y)) < 100 ? 1 : 0;
    }
    return dark;
}

// The windows opened while it lives are in language `choice`, loaded from `folder` (relative to the
// executable's folder) as the start-up loads it.
class Language
{
public:
    // The choice is written before start-up runs, because start-up looks it up under the key. A
    // window opened earlier keeps the language it was built in.
    Language(const QString& choice, const QString& folder) : m_folder(folder)
    {
        m_hives.write(tarvik::RootKey::CurrentUser,
                      testsupport::hiveText(QStringLiteral("HKEY_CURRENT_USER"), kLanguageKey,
                                            {"\"LocalizerExt\"=\"" + choice.toUtf8() + '"'}));
        tarvik::Localizer::instance().startup(kLanguageKey, m_folder);
    }
    ~Language()
    {
        // The choice is withdrawn before start-up runs again; in the other order start-up would
        // find it once more, and the windows of later tests would open translated.
        m_hives.reset();
        tarvik::Localizer::instance().startup(kLanguageKey, m_folder);
    }
    // A copy's destructor would end the language while the other object still counts on it.
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;

    // Start-up's outcome is not returned by the constructor, so a test has to ask here before it
    // relies on translated captions.
    bool loaded() const { return !tarvik::Localizer::instance().language().isEmpty(); }

private:
    testsupport::HiveFiles m_hives;
    testsupport::BoxRecorder m_boxes;
    // Kept for the second start-up in the destructor, so the folder has to exist for as long as
    // this object does.
    QString m_folder;
};
} // namespace

void TestLayout::buttonGlyphs_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("green"); // a green check mark, or else a red cross
    QTest::newRow("OK") << "BitBtn2" << true;
    QTest::newRow("Cancel") << "bbtnCancel" << false;
    QTest::newRow("Apply") << "bbtnApply" << true;
}

void TestLayout::buttonGlyphs()
{
    QFETCH(QString, button);
    QFETCH(bool, green);
    const auto* control = m_window->findChild<tarvik::BitBtn*>(button);
    QVERIFY(control);
    QCOMPARE(control->iconSize(), QSize(16, 16));
    const QImage glyph = control->icon().pixmap(control->iconSize()).toImage();
    // The pixel counts below are meant for a picture of 16 by 16, so the size is settled first.
    QCOMPARE(glyph.size(), QSize(16, 16));
    // Most of the picture is drawn, in its colour.
    int drawn = 0;
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.width(); ++x)
            drawn += glyph.pixelColor(x, y).alpha() >= 128 ? 1 : 0;
    }
    // pixelsInColour asks for the same opacity as the count above, so inColour can never exceed
    // drawn.
    const int inColour = pixelsInColour(glyph, green);
    // At least 40 of the 256 pixels must be drawn, which rules out an empty or nearly empty
    // picture that would pass the colour check below.
    QVERIFY2(drawn >= 40, qPrintable(QString::number(drawn)));
    // Nine tenths must have the colour, compared by multiplication to avoid rounding: with 100
    // pixels drawn, 90 in colour pass (900 >= 900) and 89 fail.
    QVERIFY2(inColour * 10 >= drawn * 9, qPrintable(QStringLiteral("%1 of %2").arg(inColour).arg(drawn)));
    QVERIFY(m_window->BitBtn5->icon().isNull());
}

namespace {
// The caption label of a field's row: the label whose buddy the field is.
QLabel* rowCaptionOf(QWidget* field)
{
    // Only labels with the same parent as the field are searched. The result is null when none of
    // them has the field as buddy, which callers must expect.
    const auto labels = field->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    for (QLabel* label : labels) {
        if (label->buddy() == field)
            return label;
    }
    return nullptr;
}
} // namespace

void TestLayout::setPageRowsLineUp_data()
{
    // The numbers are item indexes of rgServer and rgDatabase: 0 is local or the main set, 1 is
    // remote or the training set.
    QTest::addColumn<int>("server");
    QTest::addColumn<int>("set");
    QTest::addColumn<QString>("pathField");
    QTest::newRow("local, main set") << 0 << 0 << QStringLiteral("DirLocalC");
    QTest::newRow("local, training set") << 0 << 1 << QStringLiteral("DirLocalT");
    QTest::newRow("remote, main set") << 1 << 0 << QStringLiteral("DirRemoteC");
    QTest::newRow("remote, training set") << 1 << 1 << QStringLiteral("DirRemoteT");
}

// The set page's rows stand in one column with the zero-path and temporary-file rows below them.
void TestLayout::setPageRowsLineUp()
{
    QFETCH(int, server);
    QFETCH(int, set);
    QFETCH(QString, pathField);
    TfrmConfigTools* w = m_window.get();
    // The shared window is switched and not switched back; every row sets both choices itself, so
    // the rows do not depend on each other.
    w->rgServer->setItemIndex(server);
    w->rgDatabase->setItemIndex(set);
    // Layouts that were invalidated by the switch are redone only when their posted LayoutRequest
    // events arrive. Delivering them now keeps the positions read below from being stale.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto* path = w->findChild<tarvik::ButtonEdit*>(pathField);
    // A visible path field shows that the intended set page is in front, so the rows measured
    // below are the ones the user sees.
    QVERIFY(path && path->isVisible());

    QWidget* group = w->gbDatabase;
    // The rows have different parents, so their positions are compared in the group's coordinates.
    // DirLocalC is at 136 in its parent, and the offsets of the parents in between, PageControl3's
    // 2 among them, have to add up to 10 for the expected 146. mapTo needs the group to be an
    // ancestor of the widget.
    auto left = [group](QWidget* widget) { return widget->mapTo(group, QPoint(0, 0)).x(); };
    // This gives the x just past the button's last column. All the sides compared are taken this
    // way, so the extra pixel cancels out.
    auto buttonRight = [group](tarvik::ButtonEdit* edit) {
        return edit->button()->mapTo(group, QPoint(edit->button()->width(), 0)).x();
    };
    QCOMPARE(left(w->DirZeroPath), 146);
    QCOMPARE(left(rowCaptionOf(w->DirZeroPath)), 26);
    const auto rowFields = path->parentWidget()->findChildren<tarvik::ButtonEdit*>(Qt::FindDirectChildrenOnly);
    // The set page has six rows, at y 0, 24, 48, 72, 96 and 120. The count also keeps the loop
    // below from passing on a page where no fields were found.
    QCOMPARE(rowFields.size(), 6);
    for (tarvik::ButtonEdit* field : rowFields) {
        QCOMPARE(left(field), 146);
        QVERIFY(rowCaptionOf(field));
        QCOMPARE(left(rowCaptionOf(field)), 26);
    }
    // Right edges are compared only for fields with a browse button; the database file fields on
    // the page have a button width of 0.
    QCOMPARE(buttonRight(path), buttonRight(w->DirZeroPath));
    QCOMPARE(buttonRight(w->edtTarvTmp), buttonRight(w->DirZeroPath));
}

namespace {
QString nameOf(const QWidget* widget)
{
    // Labels without an object name are told apart by their text, so that a fault line still says
    // which one is meant.
    if (const auto* label = qobject_cast<const QLabel*>(widget); label && widget->objectName().isEmpty())
        return QStringLiteral("label \"%1\"").arg(label->text());
    return widget->objectName();
}

// A plain frame drawn around other controls.
bool isBevel(const QWidget* widget)
{
    // The class is compared exactly, because QLabel and other controls derive from QFrame and a
    // qobject_cast would accept them as bevels.
    return widget->metaObject() == &QFrame::staticMetaObject;
}

// The group's frame or title as the style places them.
QRect groupPart(const QGroupBox* group, QStyle::SubControl part)
{
    // QGroupBox::initStyleOption is protected, so the option is filled in by hand. Both
    // sub-controls are set because a style may place the frame according to the title. The
    // rectangle returned is in the group's own coordinates.
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.textAlignment = group->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return group->style()->subControlRect(QStyle::CC_GroupBox, &option, part, group);
}

QList<QWidget*> shownChildren(const QWidget* parent)
{
    QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // A dialog or popup can be a child by ownership, but its geometry is not relative to this
    // parent, so windows are dropped along with whatever is not visible.
    children.removeIf([](const QWidget* child) { return child->isWindow() || !child->isVisible(); });
    return children;
}

// One line for each caption shown in `root` that is cut or leaves its parent, and for each two controls
// shown side by side that overlap.
QStringList captionFaults(QWidget* root)
{
    // Only what is visible at the moment is measured, so a caller has to show the window and bring
    // up each page in turn. findChildren does not return `root` itself, which is why it is put in
    // front.
    QStringList faults;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.removeIf([](const QWidget* widget) { return !widget->isVisible(); });
    widgets.prepend(root);
    for (QWidget* widget : std::as_const(widgets)) {
        // A widget without a measured caption leaves both numbers at 0, and the two caption checks
        // further down then pass it by.
        int needed = 0;
        int room = 0;
        // Push buttons match none of these branches and are not measured; translatedCaptions
        // compares the Cancel button by its pixels instead.
        if (auto* button = qobject_cast<QAbstractButton*>(widget);
            (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) && !button->text().isEmpty()) {
            // The part of the control that the style draws the text in.
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const auto element =
                qobject_cast<QRadioButton*>(button) ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents;
            // The advance may equal the room but not exceed it: 290 pixels of text in a room of
            // 289 make a fault line.
            needed = button->fontMetrics().horizontalAdvance(button->text());
            room = button->style()->subElementRect(element, &option, button).width();
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            needed = label->fontMetrics().horizontalAdvance(label->text());
            room = label->contentsRect().width();
        } else if (auto* group = qobject_cast<QGroupBox*>(widget); group && !group->title().isEmpty()) {
            const QRect title = groupPart(group, QStyle::SC_GroupBoxLabel);
            // right() is the last column inside the rectangle. In a group 569 wide the last column
            // is 568, so a title whose right() is 569 is already outside.
            if (title.right() >= group->width())
                faults << QStringLiteral("%1: title leaves the group").arg(nameOf(group));
            // A control may share the title's line, as CheckBox17 does in gbDatabase, as long as
            // it does not touch the title's rectangle.
            for (const QWidget* child : shownChildren(group)) {
                if (child->geometry().intersects(title))
                    faults << QStringLiteral("%1: title runs into %2").arg(nameOf(group), nameOf(child));
            }
        }
        if (needed > room)
            faults << QStringLiteral("%1: caption needs %2 pixels, has %3").arg(nameOf(widget)).arg(needed).arg(room);
        // The test for needed comes first for a reason: a top-level `root` has no parent widget,
        // and its needed is 0, so parentWidget() is not used for it.
        if (needed > 0 && (widget->x() < 0 || widget->geometry().right() >= widget->parentWidget()->width()))
            faults << QStringLiteral("%1: leaves its parent").arg(nameOf(widget));

        // The parts of a page control, an edit or a list are not the form's controls.
        if (qobject_cast<QTabWidget*>(widget) || qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget))
            continue;
        const QList<QWidget*> children = shownChildren(widget);
        for (qsizetype i = 0; i < children.size(); ++i) {
            // Starting after i compares each pair once and never a control with itself.
            for (qsizetype j = i + 1; j < children.size(); ++j) {
                const QRect a = children[i]->geometry();
                const QRect b = children[j]->geometry();
                const QRect common = a.intersected(b);
                // 17-pixel rows 16 apart, and a control on its neighbour's edge, share a line of pixels.
                if (common.width() <= 1 || common.height() <= 1)
                    continue;
                // A bevel may surround a control completely; one that cuts through a control's
                // edge is still reported.
                if ((isBevel(children[i]) && a.contains(b)) || (isBevel(children[j]) && b.contains(a)))
                    continue;
                faults << QStringLiteral("%1 overlaps %2").arg(nameOf(children[i]), nameOf(children[j]));
            }
        }
    }
    return faults;
}

// The group's own drawing, its frame and caption without its controls, `ratio` device pixels a pixel.
QImage ownDrawing(QGroupBox* group, int ratio)
{
    // The image is made in device pixels and then told its ratio, so painting goes on in widget
    // coordinates: a group of 569 by 49 gives 1138 by 98 pixels at ratio 2.
    QImage drawing(group->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    drawing.setDevicePixelRatio(ratio);
    drawing.fill(Qt::transparent);
    // The empty flags switch off render()'s defaults, which would draw the window background and
    // the children. On the transparent image every pixel with some opacity is then the group's
    // own.
    group->render(&drawing, QPoint(), QRegion(), QWidget::RenderFlags());
    return drawing;
}

// One line for each control shown in a group of `root` that the group's own drawing (its frame and
// caption, without its controls) runs through, and for each group whose frame is not whole beside its
// controls, at 1x and 2x: a control on the top line hides only the line behind it, and stops a line's
// width short of the corner; the corners are never hidden.
QStringList frameFaults(QWidget* root)
{
    QStringList faults;
    for (QGroupBox* group : root->findChildren<QGroupBox*>()) {
        if (!group->isVisible())
            continue;
        // The same frame around no controls.
        QGroupBox bare(group->title());
        // Whatever the group's look depends on is copied, because the two drawings are compared
        // pixel by pixel and a different font or enabled state would count as missing frame.
        // setStyle does not take ownership, so destroying `bare` leaves the style alone.
        bare.setStyle(group->style());
        bare.setFont(group->font());
        bare.setAlignment(group->alignment());
        bare.setEnabled(group->isEnabled());
        bare.resize(group->size());
        const QRect frame = groupPart(group, QStyle::SC_GroupBoxFrame);
        // The group's right contents margin is taken as the width of the frame's line.
        const int line = group->contentsMargins().right();
        // Collects the places where the frame may lawfully be missing: the title, and the controls
        // that stand on the top line. Differences outside this region are counted as faults.
        QRegion hidden(groupPart(group, QStyle::SC_GroupBoxLabel));
        for (const QWidget* child : shownChildren(group)) {
            // Controls placed by the group's own layout are not candidates for standing on the top
            // line.
            if (group->layout() && group->layout()->indexOf(child) >= 0)
                continue;
            if (child->y() < frame.top()) {
                hidden += child->geometry();
                // With a line of 2 and the frame's right() at 568, the control may end at column
                // 564 at most, which leaves a line's width free before the corner.
                if (child->geometry().right() > frame.right() - 2 * line)
                    faults << QStringLiteral("%1: %2 reaches its top-right corner").arg(nameOf(group), nameOf(child));
            }
        }
        // right() and bottom() are inclusive, hence line - 1: with right() at 568 and a line of 2,
        // the corner square covers columns 567 and 568.
        for (const QRect& corner : {QRect(frame.topLeft(), QSize(line, line)),
                                    QRect(frame.topRight() - QPoint(line - 1, 0), QSize(line, line)),
                                    QRect(frame.bottomLeft() - QPoint(0, line - 1), QSize(line, line)),
                                    QRect(frame.bottomRight() - QPoint(line - 1, line - 1), QSize(line, line))}) {
            if (hidden.intersects(corner))
                faults << QStringLiteral("%1: a corner is hidden").arg(nameOf(group));
        }
        for (const int ratio : {1, 2}) {
            const QImage drawing = ownDrawing(group, ratio);
            const QImage expected = ownDrawing(&bare, ratio);
            // At 2x a line of one pixel spreads half a pixel to either side, under the control beside it.
            for (const QWidget* child : ratio == 1 ? shownChildren(group) : QList<QWidget*>()) {
                // Clipped to the group, because a control at y -1 would otherwise make pixel()
                // read outside the image. At 1x, widget and image coordinates are the same.
                const QRect place = child->geometry().intersected(group->rect());
                int drawn = 0;
                for (int y = place.top(); y <= place.bottom(); ++y) {
                    for (int x = place.left(); x <= place.right(); ++x)
                        drawn += qAlpha(drawing.pixel(x, y)) != 0 ? 1 : 0;
                }
                if (drawn > 0)
                    faults << QStringLiteral("%1: its frame runs through %2 (%3 pixels)")
                                  .arg(nameOf(group), nameOf(child))
                                  .arg(drawn);
            }
            int missing = 0;
            for (int y = 0; y < drawing.height(); ++y) {
                for (int x = 0; x < drawing.width(); ++x) {
                    // The region is in widget pixels, so the image position is divided by the
                    // ratio: at 2x, column 101 belongs to widget column 50.
                    if (drawing.pixel(x, y) != expected.pixel(x, y) && !hidden.contains(QPoint(x / ratio, y / ratio)))
                        ++missing;
                }
            }
            if (missing > 0)
                faults << QStringLiteral("%1: %2 pixels of its frame are not drawn at %3x")
                              .arg(nameOf(group))
                              .arg(missing)
                              .arg(ratio);
        }
    }
    return faults;
}
} // namespace

void TestLayout::fontRows()
{
    // Shared by three tests, each of which hands the column to useFallbackFormFont before it opens
    // its window.
    QTest::addColumn<bool>("fallback");
    QTest::newRow("shipped font") << false;
    QTest::newRow("fallback sans-serif, no font of the design's widths") << true;
}

void TestLayout::captionsWhole_data()
{
    fontRows();
}

// Every caption whole, and no group's frame runs through its controls.
void TestLayout::captionsWhole()
{
    QFETCH(bool, fallback);
    tarvik::useFallbackFormFont(fallback);
    // A failing QVERIFY or QCOMPARE returns from the function at once. The guard restores the
    // usual font on that way out too, where a last statement would be skipped and the next test
    // would run in the wrong font.
    const auto usual = qScopeGuard([] { tarvik::useFallbackFormFont(false); });
    testsupport::ProgramFolderFixture folder;
    folder.writeSettings("[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\nDEFAULT_SERVER=C\r\nDEFAULT=C\r\n"
                         "TARV_PURGE_PATH=/srv/tarvik/Db\r\n");
    const auto window = folder.openWindow();
    const QFontInfo font(window->font());
    const QString widths = testsupport::widthsFontFamily();
    if (fallback) {
        // An empty family has to be tested first, because every string starts with the empty
        // string and the second check alone would then fail.
        QVERIFY(widths.isEmpty() || !font.family().startsWith(widths));
    } else {
        // Where Liberation Sans is missing, a font with its widths fits every caption at the designed size.
        QVERIFY2(!widths.isEmpty(), "no font with the forms' widths is installed");
        QVERIFY2(font.family().startsWith(widths), qPrintable(font.family()));
        QCOMPARE(font.pixelSize(), 11);
    }
    qInfo("form font: %s, %d pixels", qPrintable(font.family()), font.pixelSize());

    // What Apply shows while it runs.
    window->Label24->setVisible(true);
    // Both are hidden in the design, and captionFaults skips hidden controls, so without this
    // their overlaps and captions would go unchecked.
    window->ProgressBar1->setVisible(true);
    QStringList faults;
    // Four combinations of server and set, each on all pages, bring up the inner pages in turn.
    // The same fault can turn up in several rounds, so duplicates are removed before the report.
    for (int server : {0, 1}) {
        for (int set : {0, 1}) {
            window->rgServer->setItemIndex(server);
            window->rgDatabase->setItemIndex(set);
            for (int page = 0; page < window->PageControl1->count(); ++page) {
                window->PageControl1->setCurrentIndex(page);
                faults << captionFaults(window.get()) << frameFaults(window.get());
            }
        }
    }

    // The dialog is given these settings, so they are declared before it and outlive it.
    tarvik::IniFile settings(folder.settingsFileName());
    const auto dialog = std::make_unique<TdlgArchiveGDB>(settings, window->font());
    // Without being shown, the dialog's controls would not count as visible and captionFaults
    // would find nothing to measure.
    dialog->show();
    auto* label = dialog->findChild<QLabel*>(QStringLiteral("Label1"));
    QCOMPARE(label->text(), QStringLiteral("Path : /srv/tarvik/Db"));
    for (const QWidget* part : {static_cast<QWidget*>(dialog.get()), static_cast<QWidget*>(label),
                                static_cast<QWidget*>(dialog->findChild<QComboBox*>(QStringLiteral("ComboBox1")))}) {
        // QFontInfo tells which font is really used, where QFont would only repeat what was asked
        // for.
        QCOMPARE(QFontInfo(part->font()).family(), font.family());
        QCOMPARE(QFontInfo(part->font()).pixelSize(), font.pixelSize());
    }
    faults << captionFaults(dialog.get());

    faults.removeDuplicates();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestLayout::translatedCaptions_data()
{
    fontRows();
}

// A translated caption or button caption longer than its place is shortened there with an ellipsis and
// keeps its whole text as tooltip and name; the window keeps its font, and every other control its
// caption, place and font as in English.
void TestLayout::translatedCaptions()
{
    QFETCH(bool, fallback);
    tarvik::useFallbackFormFont(fallback);
    const auto usual = qScopeGuard([] { tarvik::useFallbackFormFont(false); });
    // Opened before the language is switched, so it stays English as the standard for comparison.
    const auto english = m_folder->openWindow();
    // Declared before `german`, whose destructor runs start-up on this folder once more; the
    // folder must still exist then.
    QTemporaryDir languages;
    QVERIFY(
        QFile::copy(QStringLiteral(TARVIK_TEST_QM), languages.filePath(QStringLiteral("tarvik-registration_de.qm"))));
    const Language german(QStringLiteral("de"), languages.path());
    // Without a loaded translation the comparisons below would set one English window against
    // another.
    QVERIFY(german.loaded());
    const auto window = m_folder->openWindow();
    QCOMPARE(window->PageControl1->tabText(0), QStringLiteral("Datenbankserver"));

    QCOMPARE(QFontInfo(window->font()).family(), QFontInfo(english->font()).family());
    QCOMPARE(QFontInfo(window->font()).pixelSize(), QFontInfo(english->font()).pixelSize());
    const QList<QWidget*> controls = window->findChildren<QWidget*>();
    const QList<QWidget*> englishControls = english->findChildren<QWidget*>();
    QCOMPARE(controls.size(), englishControls.size());
    // The two lists are paired by position, which works because both windows are built in the same
    // order. The equal sizes and object names confirm the pairing.
    for (qsizetype i = 0; i < controls.size(); ++i) {
        QWidget* control = controls[i];
        const QWidget* inEnglish = englishControls[i];
        QCOMPARE(control->objectName(), inEnglish->objectName());
        QCOMPARE(QFontInfo(control->font()).pixelSize(), QFontInfo(inEnglish->font()).pixelSize());
        // "Database Server" is translated as a page's tab, which the tab bar sizes for itself.
        const bool tabs = qobject_cast<QTabBar*>(control) || qobject_cast<QTabBar*>(control->parentWidget());
        // The check box and Cancel are the two captions expected to be shortened and are checked
        // on their own below. The tab bars and the buttons inside them follow the width of the
        // translated tabs.
        if (control == window->CheckBox17 || control == window->bbtnCancel || tabs)
            continue;
        QCOMPARE(control->geometry(), inEnglish->geometry());
        if (const auto* label = qobject_cast<QLabel*>(control))
            QCOMPARE(label->text(), qobject_cast<const QLabel*>(inEnglish)->text());
        else if (const auto* button = qobject_cast<QAbstractButton*>(control))
            QCOMPARE(button->text(), qobject_cast<const QAbstractButton*>(inEnglish)->text());
        else if (const auto* group = qobject_cast<QGroupBox*>(control))
            QCOMPARE(group->title(), qobject_cast<const QGroupBox*>(inEnglish)->title());
    }

    const QString longCaption =
        QStringLiteral("GDB beim Programmstart wieder auf die ursprüngliche Datenbank registrieren");
    const QString cancel = QStringLiteral("Vorgang abbrechen");
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(window->CheckBox17), static_cast<QAbstractButton*>(window->bbtnCancel)}) {
        const QString whole = button == window->bbtnCancel ? cancel : longCaption;
        const QString shown = button->text();
        // Without its ellipsis the shown text must be the beginning of the whole one. An empty
        // beginning would pass that, so more than four characters are required: "Vorg…" has five
        // and passes, "Vor…" has four and fails.
        QVERIFY2(shown.endsWith(QChar(0x2026)) && whole.startsWith(shown.chopped(1)) && shown.size() > 4,
                 qPrintable(shown));
        QCOMPARE(button->toolTip(), whole);
        // The accessible name is what a screen reader announces, so it must hold the full text
        // although the button shows less.
        QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), whole);
    }
    // The check box stays on its row; its caption fits what it shows.
    QCOMPARE(window->CheckBox17->pos(), english->CheckBox17->pos());
    // The frame is checked as well, because the check box stands on the group's top line and must
    // still stop short of its corner.
    const QStringList faults = captionFaults(window->gbDatabase) + frameFaults(window->TabSheet1);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // Cancel grows as far as its row lets it, before Apply, and shows its glyph and what it shows of its
    // text whole: as much of both as the same button with room to spare.
    const QRect cancelPlace = window->bbtnCancel->geometry();
    QCOMPARE(cancelPlace.topLeft(), english->bbtnCancel->pos());
    // Apply begins at 502, so Cancel's last column may be 497 at most. From x 414 that allows
    // widths of 76 to 84, against 75 in the design.
    QVERIFY2(cancelPlace.width() > 75 && cancelPlace.right() < window->bbtnApply->x() - 4,
             qPrintable(QString::number(cancelPlace.width())));
    // It gets the text as already shortened, not the whole caption. With 400 pixels of width
    // nothing is cut, so a lower count in the real button means that part of its glyph or text is
    // missing.
    tarvik::BitBtn roomy(window->bbtnCancel->text());
    roomy.setIcon(window->bbtnCancel->icon());
    roomy.setFont(window->bbtnCancel->font());
    roomy.resize(400, cancelPlace.height());
    const QImage shown = window->bbtnCancel->grab().toImage();
    const QImage whole = roomy.grab().toImage();
    QCOMPARE(pixelsInColour(shown, false), pixelsInColour(whole, false));
    QCOMPARE(textPixels(shown), textPixels(whole));
}

void TestLayout::snapshots_data()
{
    fontRows();
}

void TestLayout::snapshots()
{
    const QString folder = qEnvironmentVariable("TARVIK_SNAPSHOT_DIR");
    if (folder.isEmpty())
        QSKIP("TARVIK_SNAPSHOT_DIR is not set");
    QFETCH(bool, fallback);
    tarvik::useFallbackFormFont(fallback);
    const auto usual = qScopeGuard([] { tarvik::useFallbackFormFont(false); });
    const QString language = qEnvironmentVariable("TARVIK_SNAPSHOT_LANGUAGE");
    // Stays empty when no language is asked for. It is declared before the window, so the language
    // lasts until the window is gone, and emplace builds it in place because Language cannot be
    // copied.
    std::optional<Language> translated;
    if (!language.isEmpty()) {
        // The build's language files, beside the program, one folder above the tests.
        translated.emplace(language, QStringLiteral("../Language"));
        QVERIFY2(translated->loaded(), qPrintable(language));
    }
    const auto window = m_folder->openWindow();
    QDir().mkpath(folder);
    // Language and font both go into the name, so that runs do not overwrite each other's
    // pictures: German in the fallback font gives "de-fallback-page-1.png".
    const QString prefix = (language.isEmpty() ? QString() : language + QLatin1Char('-')) +
                           (fallback ? QStringLiteral("fallback-page-") : QStringLiteral("page-"));
    const auto save = [&](const QString& page) {
        return window->grab().save(QDir(folder).filePath(prefix + page + QStringLiteral(".png")));
    };
    for (int i = 0; i < window->PageControl1->count(); ++i) {
        window->PageControl1->setCurrentIndex(i);
        QVERIFY(save(QString::number(i + 1)));
    }
    // The settings open the window on the local server, so the loop above does not show the remote
    // fields. One more picture of the first page takes them in, with the Linux option chosen.
    window->PageControl1->setCurrentIndex(0);
    window->rgServer->setItemIndex(1);
    window->rBtnOS1->setChecked(true);
    QVERIFY(save(QStringLiteral("1-remote")));
}

// The class with Q_OBJECT is defined in a source file, so its generated moc code has to be
// included after it; without that its meta-object would be missing at link time.
QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
