// The forms' font, and captions widened or drawn smaller so that they are shown whole.
#include "platform/gui/FormFont.h"
#include "platform/gui/Widgets.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>

namespace {

const QString kCaption = QStringLiteral("Re-Register GDB To Original Database");

// The check box's or radio button's text fits the part of it that the style draws the text in.
bool whole(const QAbstractButton* box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const auto element =
        qobject_cast<const QRadioButton*>(box) ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents;
    const QRect text = box->style()->subElementRect(element, &option, box);
    return box->fontMetrics().horizontalAdvance(box->text()) <= text.width();
}

enum class Surroundings { Room, NeighbourClose, NeighbourOnAnotherRow, HiddenNeighbour, Bevel, ParentEdge, Page };

} // namespace

Q_DECLARE_METATYPE(Surroundings)

class TestFormFont : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void families_data();
    void families();
    void checkBoxGrows_data();
    void checkBoxGrows();
    void fontMadeSmaller_data();
    void fontMadeSmaller();
    void radioGroupItemsMadeSmaller();
    void onGroupTopLine();
    void buttonCaption_data();
    void buttonCaption();
};

void TestFormFont::cleanup()
{
    tarvik::useFallbackFormFont(false);
}

void TestFormFont::families_data()
{
    QTest::addColumn<bool>("fallback");
    QTest::newRow("shipped font") << false;
    QTest::newRow("fallback") << true;
}

void TestFormFont::families()
{
    QFETCH(bool, fallback);
    tarvik::useFallbackFormFont(fallback);
    const QString widths = testsupport::widthsFontFamily();
    if (widths.isEmpty())
        QSKIP("No font with the forms' widths is installed");
    const QFontInfo font(tarvik::formFont(11));
    QCOMPARE(font.family().startsWith(widths), !fallback);
    QCOMPARE(font.pixelSize(), 11);
}

void TestFormFont::checkBoxGrows_data()
{
    QTest::addColumn<Surroundings>("surroundings");
    QTest::newRow("room to the right") << Surroundings::Room;
    QTest::newRow("a neighbour close by") << Surroundings::NeighbourClose;
    QTest::newRow("a neighbour on another row") << Surroundings::NeighbourOnAnotherRow;
    QTest::newRow("a hidden neighbour") << Surroundings::HiddenNeighbour;
    QTest::newRow("inside a bevel") << Surroundings::Bevel;
    QTest::newRow("at its parent's edge") << Surroundings::ParentEdge;
    QTest::newRow("on a page not laid out yet") << Surroundings::Page;
}

// A check box at 10, 10 designed 60 pixels wide, too narrow for its caption.
void TestFormFont::checkBoxGrows()
{
    QFETCH(Surroundings, surroundings);
    QWidget form;
    form.setFont(tarvik::formFont(11));
    form.resize(400, 60);
    QTabWidget* pages = nullptr;
    QWidget* parent = &form;
    if (surroundings == Surroundings::Page) {
        pages = new QTabWidget(&form);
        parent = new QWidget;
        pages->addTab(parent, QStringLiteral("Page"));
    }
    auto* box = new QCheckBox(kCaption, parent);
    box->setGeometry(10, 10, 60, 17);
    const int wanted = box->sizeHint().width();
    // Less than the style asks for, but room enough for the text.
    const int tight = 10 + wanted - 3;
    QWidget* neighbour = nullptr;
    switch (surroundings) {
    case Surroundings::Room:
        break;
    case Surroundings::NeighbourClose:
    case Surroundings::HiddenNeighbour:
        neighbour = new QLineEdit(&form);
        neighbour->setGeometry(tight, 8, 60, 21);
        neighbour->setVisible(surroundings == Surroundings::NeighbourClose);
        break;
    case Surroundings::NeighbourOnAnotherRow:
        neighbour = new QLineEdit(&form);
        neighbour->setGeometry(tight, 30, 60, 21);
        break;
    case Surroundings::Bevel: {
        auto* bevel = new QFrame(&form);
        bevel->setFrameShape(QFrame::Box);
        bevel->setGeometry(0, 0, tight + bevel->frameWidth(), 40);
        break;
    }
    case Surroundings::ParentEdge:
        form.resize(tight, 60);
        break;
    case Surroundings::Page:
        pages->setGeometry(0, 0, tight, 60);
        break;
    }

    tarvik::fitCaptions(&form);
    QCOMPARE(box->pos(), QPoint(10, 10));
    QCOMPARE(box->height(), 17);
    QVERIFY(whole(box));
    QCOMPARE(QFontInfo(box->font()).pixelSize(), 11);
    const bool room = surroundings == Surroundings::Room || surroundings == Surroundings::NeighbourOnAnotherRow ||
                      surroundings == Surroundings::HiddenNeighbour;
    QCOMPARE(box->x() + box->width(), room ? 10 + wanted : tight);
}

void TestFormFont::fontMadeSmaller_data()
{
    QTest::addColumn<int>("shortBy");
    QTest::addColumn<bool>("smallest");
    QTest::newRow("a few pixels short") << 4 << false;
    QTest::newRow("far too short") << 60 << true;
}

// A row caption whose colon stands too close for the text in the designed font.
void TestFormFont::fontMadeSmaller()
{
    QFETCH(int, shortBy);
    QFETCH(bool, smallest);
    QWidget form;
    form.setFont(tarvik::formFont(11));
    form.resize(400, 60);
    auto* caption = new QLabel(QStringLiteral("Monthly Purge To Path"), &form);
    caption->move(16, 10);
    caption->adjustSize();
    auto* colon = new QLabel(QStringLiteral(":"), &form);
    colon->move(caption->geometry().right() + 1 - shortBy, 10);
    colon->adjustSize();

    tarvik::fitCaptions(&form);
    const int size = QFontInfo(form.font()).pixelSize();
    QCOMPARE(QFontInfo(caption->font()).pixelSize(), size);
    if (smallest) {
        // Even the smallest font leaves it no room: it shows what fits, then an ellipsis.
        QCOMPARE(size, 8);
        QVERIFY2(caption->text().endsWith(QChar(0x2026)), qPrintable(caption->text()));
        QCOMPARE(caption->toolTip(), QStringLiteral("Monthly Purge To Path"));
        QCOMPARE(caption->accessibleName(), QStringLiteral("Monthly Purge To Path"));
        QVERIFY(caption->geometry().right() < colon->x());
    } else {
        QVERIFY(size < 11 && size > 8);
        QVERIFY(caption->geometry().right() < colon->x());
        QCOMPARE(caption->size(), caption->sizeHint());
    }
    // Only the form's own font is made smaller; a form opened from it is given that font.
    QCOMPARE(QFontInfo(tarvik::formFont(11)).pixelSize(), 11);
}

// A radio group lays its items out itself, in columns of the group's width: a group too narrow for
// them in the designed font gets the smaller font too.
void TestFormFont::radioGroupItemsMadeSmaller()
{
    QWidget form;
    form.setFont(tarvik::formFont(11));
    form.resize(400, 60);
    auto* group =
        new tarvik::RadioGroup(QString(), {QStringLiteral("Training GDB"), QStringLiteral("Remote Server")}, 2, &form);
    int wanted = group->width() - group->contentsRect().width() + 8;
    for (int i = 0; i < group->count(); ++i)
        wanted += group->item(i)->sizeHint().width();
    group->setGeometry(8, 8, wanted - 12, 31);
    group->layout()->activate();
    QVERIFY(!whole(group->item(0)) || !whole(group->item(1)));

    tarvik::fitCaptions(&form);
    group->layout()->activate();
    QCOMPARE(group->geometry(), QRect(8, 8, wanted - 12, 31));
    QVERIFY(QFontInfo(form.font()).pixelSize() < 11);
    for (int i = 0; i < group->count(); ++i)
        QVERIFY2(whole(group->item(i)), qPrintable(group->item(i)->text()));
}

// A check box on a group's top line, beside the group's caption, widens only so far that the line shows
// beside it before the frame's corner.
void TestFormFont::onGroupTopLine()
{
    QWidget form;
    form.setFont(tarvik::formFont(11));
    form.resize(400, 100);
    auto* group = new tarvik::GroupBox(QStringLiteral("Interbase GDB"), &form);
    auto* box = new QCheckBox(kCaption, group);
    box->setGeometry(100, -1, 60, 17);
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = kCaption;
    const int textWidth = box->width() -
                          box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width() +
                          box->fontMetrics().horizontalAdvance(kCaption);
    // Room for the text, not for all the style asks for.
    group->setGeometry(8, 8, 100 + textWidth + 2 * group->contentsMargins().right(), 80);

    tarvik::fitCaptions(&form);
    QVERIFY(whole(box));
    QCOMPARE(box->text(), kCaption);
    QCOMPARE(QFontInfo(box->font()).pixelSize(), 11);
    QVERIFY2(box->sizeHint().width() > textWidth, "the style asks for no more than the text");
    QCOMPARE(box->geometry().right() + 1, group->contentsRect().right() + 1 - group->contentsMargins().right());
}

void TestFormFont::buttonCaption_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("neighbourGap"); // from the button's designed right edge to its neighbour's left
    QTest::addColumn<bool>("grows");
    QTest::addColumn<bool>("whole");
    QTest::newRow("fits") << QStringLiteral("Cancel") << 13 << false << true;
    QTest::newRow("grows into its row") << QStringLiteral("Abbrechen!") << 60 << true << true;
    QTest::newRow("shortened beside its neighbour") << QStringLiteral("Vorgang abbrechen") << 13 << true << false;
}

// A button of 75 x 25 with a 16-pixel glyph, and a neighbour to its right on the same row.
void TestFormFont::buttonCaption()
{
    QFETCH(QString, caption);
    QFETCH(int, neighbourGap);
    QFETCH(bool, grows);
    QFETCH(bool, whole);
    QWidget form;
    form.setFont(tarvik::formFont(11));
    form.resize(400, 60);
    QPixmap glyph(16, 16);
    glyph.fill(Qt::red);
    auto* button = new tarvik::BitBtn(caption, &form);
    button->setIcon(QIcon(glyph));
    button->setGeometry(10, 10, 75, 25);
    auto* neighbour = new tarvik::BitBtn(QStringLiteral("Apply"), &form);
    neighbour->setGeometry(85 + neighbourGap, 10, 75, 25);

    tarvik::fitCaptions(&form);
    QCOMPARE(QFontInfo(form.font()).pixelSize(), 11);
    QCOMPARE(button->pos(), QPoint(10, 10));
    QCOMPARE(button->height(), 25);
    QCOMPARE(button->width() > 75, grows);
    QVERIFY(button->geometry().right() < neighbour->x() - 4);
    QCOMPARE(neighbour->geometry(), QRect(85 + neighbourGap, 10, 75, 25));
    if (whole) {
        QCOMPARE(button->text(), caption);
        QVERIFY(button->toolTip().isEmpty());
    } else {
        QVERIFY2(button->text().endsWith(QChar(0x2026)), qPrintable(button->text()));
        QCOMPARE(button->toolTip(), caption);
        QCOMPARE(button->accessibleName(), caption);
    }
    // The glyph is drawn whole.
    const QImage drawn = button->grab().toImage();
    int red = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x)
            red += drawn.pixelColor(x, y) == QColor(Qt::red) ? 1 : 0;
    }
    QCOMPARE(red, 16 * 16);
}

QTEST_MAIN(TestFormFont)
#include "tst_formfont.moc"
