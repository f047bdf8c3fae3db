#include "platform/gui/FormFont.h"

#include "platform/gui/Localizer.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

#include <algorithm>

namespace tarvik {

namespace {

bool fallbackOnly = false;
// A form's font is made no smaller than this to fit its captions.
constexpr int kSmallestPixelSize = 8;
// The room the style leaves between a button's glyph and its text.
constexpr int kGlyphSpacing = 4;
// A button grown into its row keeps this much room before the next control.
constexpr int kButtonSpacing = 6;

// A bevel: a plain frame drawn around other controls of its parent.
bool isBevel(const QWidget* widget)
{
    return widget->metaObject() == &QFrame::staticMetaObject;
}

bool placedByLayout(const QWidget* widget)
{
    const QLayout* layout = widget->parentWidget() ? widget->parentWidget()->layout() : nullptr;
    return layout && layout->indexOf(widget) >= 0;
}

bool isCaption(const QWidget* widget)
{
    return qobject_cast<const QLabel*>(widget) || qobject_cast<const QCheckBox*>(widget) ||
           qobject_cast<const QRadioButton*>(widget);
}

QString captionOf(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    return static_cast<const QAbstractButton*>(widget)->text();
}

void setCaption(QWidget* widget, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(text);
    else
        static_cast<QAbstractButton*>(widget)->setText(text);
}

// The group's frame and its caption as the style draws them.
QRect groupPart(const QGroupBox* group, const QString& title, QStyle::SubControl part)
{
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = title;
    option.textAlignment = group->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return group->style()->subControlRect(QStyle::CC_GroupBox, &option, part, group);
}

// A control that a group's top line runs behind, as a group's caption stands on it.
bool onTopLine(const QWidget* control)
{
    const auto* group = qobject_cast<const QGroupBox*>(control->parentWidget());
    // The line runs above the group's contents.
    return group && control->y() < group->contentsRect().top() && !placedByLayout(control) &&
           control->y() < groupPart(group, group->title(), QStyle::SC_GroupBoxFrame).top();
}

// How far to the right (exclusive) a control may reach: up to the next control that shares a row with
// it, inside a bevel drawn around it, and inside its parent's frame, where a control on a group's top
// line leaves a line's width of that line showing before the corner. A page that its page control has not
// laid out yet is taken to be no wider than the nearest enclosing control that has its size. A hidden
// control is nobody's neighbour but a hidden one's.
int rightLimit(const QWidget* control)
{
    const QWidget* parent = control->parentWidget();
    const QRect place = control->geometry();
    const QWidget* sized = parent;
    while (sized && !sized->testAttribute(Qt::WA_Resized))
        sized = sized->parentWidget();
    int limit = sized ? sized->width() : QWIDGETSIZE_MAX;
    if (sized == parent) {
        limit = parent->contentsRect().right() + 1;
        if (onTopLine(control))
            limit -= parent->contentsMargins().right();
    }
    for (const QObject* child : parent->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(child);
        if (!sibling || sibling == control || sibling->isWindow() || (sibling->isHidden() && !control->isHidden()))
            continue;
        const QRect other = sibling->geometry();
        if (isBevel(sibling) && other.contains(place))
            limit = std::min(limit, other.right() + 1 - static_cast<const QFrame*>(sibling)->frameWidth());
        else if (other.left() > place.left() && other.top() <= place.bottom() && other.bottom() >= place.top())
            limit = std::min(limit, other.left());
    }
    return limit;
}

// The width at which `text` is whole in the caption: a label's text advances across its contents (its
// size hint rounds a fraction of a pixel up to a whole one); for a check box or radio button, the text
// fills the part of the control that the style draws the text in.
int wholeWidth(const QWidget* caption, const QString& text)
{
    if (const auto* label = qobject_cast<const QLabel*>(caption)) {
        const QMargins margins = label->contentsMargins();
        return label->fontMetrics().horizontalAdvance(text) + margins.left() + margins.right() + 2 * label->margin();
    }
    const auto* button = static_cast<const QAbstractButton*>(caption);
    if (text.isEmpty())
        return 0;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    const auto element =
        qobject_cast<const QRadioButton*>(button) ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents;
    const QRect room = button->style()->subElementRect(element, &option, button);
    return button->width() - room.width() + button->fontMetrics().horizontalAdvance(text);
}

// A push button's glyph and text side by side within the part that the style draws them in; wider, the
// style centres them and cuts both.
int buttonWholeWidth(const QPushButton* button, const QString& text)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const int glyph = button->icon().isNull() ? 0 : button->iconSize().width() + kGlyphSpacing;
    return button->width() - room.width() + glyph + button->fontMetrics().size(Qt::TextShowMnemonic, text).width();
}

// A group's title stays inside the group and clear of the controls placed on its top edge.
bool titleFits(const QGroupBox* group, const QString& text)
{
    if (text.isEmpty())
        return true;
    const QRect title = groupPart(group, text, QStyle::SC_GroupBoxLabel);
    if (title.right() >= group->width())
        return false;
    for (const QObject* child : group->children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (widget && !widget->isHidden() && !placedByLayout(widget) && widget->geometry().intersects(title))
            return false;
    }
    return true;
}

// Whether `text` is shown whole as the caption, in the place the caption has or may widen to. A
// caption that its parent's layout places (a radio group's items) has the width the layout gives it.
bool fits(QWidget* caption, const QString& text)
{
    if (const auto* group = qobject_cast<const QGroupBox*>(caption))
        return titleFits(group, text);
    if (const auto* button = qobject_cast<const QPushButton*>(caption))
        return buttonWholeWidth(button, text) <= button->width();
    if (placedByLayout(caption)) {
        caption->parentWidget()->layout()->activate();
        return wholeWidth(caption, text) <= caption->width();
    }
    return caption->x() + wholeWidth(caption, text) <= rightLimit(caption);
}

// A caption with no room for its text shows as much of it as fits, then an ellipsis; its whole text is
// its tooltip (before any tooltip of its own) and its name for assistive technology, and the name of the
// field it labels.
void shorten(QWidget* caption)
{
    const QString whole = captionOf(caption);
    const QFontMetrics metrics = caption->fontMetrics();
    const auto shortened = [&](int width) { return metrics.elidedText(whole, Qt::ElideRight, width); };
    int low = 0;
    int high = metrics.horizontalAdvance(whole) - 1;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (fits(caption, shortened(middle)))
            low = middle;
        else
            high = middle - 1;
    }
    setCaption(caption, shortened(low));
    caption->setToolTip(caption->toolTip().isEmpty() ? whole : whole + QLatin1Char('\n') + caption->toolTip());
    if (caption->accessibleName().isEmpty())
        caption->setAccessibleName(whole);
    if (const auto* label = qobject_cast<QLabel*>(caption);
        label && label->buddy() && label->buddy()->accessibleName().isEmpty())
        label->buddy()->setAccessibleName(whole);
}

} // namespace

QFont formFont(int pixelHeight)
{
    QStringList families;
    // Fonts with the widths of the one the forms were laid out for, before any other sans-serif; for
    // "Arial" fontconfig names whichever it knows to have them.
    if (!fallbackOnly) {
        families << QStringLiteral("Liberation Sans") << QStringLiteral("Nimbus Sans")
                 << QStringLiteral("Nimbus Sans L") << QStringLiteral("Arimo") << QStringLiteral("Arial");
    }
    families << QStringLiteral("sans-serif");
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    return font;
}

void useFallbackFormFont(bool fallback)
{
    fallbackOnly = fallback;
}

void fitCaptions(QWidget* form)
{
    QList<QWidget*> captions;
    QList<QWidget*> laidOutCaptions;
    QList<QPushButton*> buttons;
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        if (isCaption(widget))
            (placedByLayout(widget) ? laidOutCaptions : captions).append(widget);
        else if (auto* button = qobject_cast<QPushButton*>(widget); button && !button->text().isEmpty())
            buttons.append(button);
    }
    const QList<QGroupBox*> groups = form->findChildren<QGroupBox*>();

    // The font is made smaller only where the texts the form was laid out for do not fit (a font wider
    // than the design's); a translation that needs more room is shortened below instead.
    const auto nativeFits = [](QWidget* caption) {
        return fits(caption, Localizer::instance().nativeText(captionOf(caption)));
    };
    const auto everythingFits = [&] {
        return std::all_of(captions.cbegin(), captions.cend(), nativeFits) &&
               std::all_of(laidOutCaptions.cbegin(), laidOutCaptions.cend(), nativeFits) &&
               std::all_of(groups.cbegin(), groups.cend(), nativeFits);
    };
    QFont font = form->font();
    bool nativeTextsFit = everythingFits();
    while (!nativeTextsFit && font.pixelSize() > kSmallestPixelSize) {
        font.setPixelSize(font.pixelSize() - 1);
        form->setFont(font);
        nativeTextsFit = everythingFits();
    }

    // A button grows to the right for its caption where its row has room, else it is shortened.
    for (QPushButton* button : std::as_const(buttons)) {
        const int wanted = buttonWholeWidth(button, button->text());
        if (wanted <= button->width())
            continue;
        const int room = std::max(button->width(), rightLimit(button) - kButtonSpacing - button->x());
        button->resize(std::min(wanted, room), button->height());
        if (wanted > room)
            shorten(button);
    }
    QList<QWidget*> all = captions + laidOutCaptions;
    all.append(QList<QWidget*>(groups.cbegin(), groups.cend()));
    for (QWidget* caption : std::as_const(all)) {
        // A native text fits once the font has been made small enough.
        const QString text = captionOf(caption);
        const bool native = nativeTextsFit && Localizer::instance().nativeText(text) == text;
        if (!native && !fits(caption, text))
            shorten(caption);
    }

    // Where there is room, a control gets the width its style asks for (the focus frame around the text).
    for (QWidget* caption : std::as_const(captions)) {
        const int width = std::min(caption->sizeHint().width(), rightLimit(caption) - caption->x());
        if (qobject_cast<QLabel*>(caption))
            // Labels are sized to their text.
            caption->resize(width, caption->sizeHint().height());
        else if (width > caption->width())
            caption->resize(width, caption->height());
    }
}

} // namespace tarvik
