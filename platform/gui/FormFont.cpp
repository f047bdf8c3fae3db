#include "platform/gui/FormFont.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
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

// How far to the right (exclusive) a control may reach: up to the next control that shares a row with
// it, inside a bevel drawn around it, and inside its parent; a page that its page control has not laid
// out yet is taken to be no wider than the nearest enclosing control that has its size. A hidden control
// is nobody's neighbour but a hidden one's.
int rightLimit(const QWidget* control)
{
    const QWidget* parent = control->parentWidget();
    const QRect place = control->geometry();
    const QWidget* sized = parent;
    while (sized && !sized->testAttribute(Qt::WA_Resized))
        sized = sized->parentWidget();
    int limit = sized ? sized->width() : QWIDGETSIZE_MAX;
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

// The width at which the caption is whole: a label's text advances across its contents (its size hint
// rounds a fraction of a pixel up to a whole one); for a check box or radio button, its text fills the
// part of the control that the style draws the text in.
int wholeWidth(const QWidget* caption)
{
    if (const auto* label = qobject_cast<const QLabel*>(caption)) {
        const QMargins margins = label->contentsMargins();
        return label->fontMetrics().horizontalAdvance(label->text()) + margins.left() + margins.right() +
               2 * label->margin();
    }
    const auto* button = static_cast<const QAbstractButton*>(caption);
    if (button->text().isEmpty())
        return 0;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const auto element =
        qobject_cast<const QRadioButton*>(button) ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents;
    const QRect text = button->style()->subElementRect(element, &option, button);
    return button->width() - text.width() + button->fontMetrics().horizontalAdvance(button->text());
}

bool captionFits(const QWidget* caption)
{
    return caption->x() + wholeWidth(caption) <= rightLimit(caption);
}

// A caption that its parent's layout places (a radio group's items) has the width the layout gives it.
bool laidOutCaptionFits(QWidget* caption)
{
    caption->parentWidget()->layout()->activate();
    return wholeWidth(caption) <= caption->width();
}

// A group's title stays inside the group and clear of the controls placed on its top edge.
bool titleFits(const QGroupBox* group)
{
    if (group->title().isEmpty())
        return true;
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.textAlignment = group->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    if (title.right() >= group->width())
        return false;
    for (const QObject* child : group->children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (widget && !widget->isHidden() && !placedByLayout(widget) && widget->geometry().intersects(title))
            return false;
    }
    return true;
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
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        if (isCaption(widget))
            (placedByLayout(widget) ? laidOutCaptions : captions).append(widget);
    }
    const QList<QGroupBox*> groups = form->findChildren<QGroupBox*>();
    const auto everythingFits = [&] {
        return std::all_of(captions.cbegin(), captions.cend(), captionFits) &&
               std::all_of(laidOutCaptions.cbegin(), laidOutCaptions.cend(), laidOutCaptionFits) &&
               std::all_of(groups.cbegin(), groups.cend(), titleFits);
    };

    QFont font = form->font();
    while (!everythingFits() && font.pixelSize() > kSmallestPixelSize) {
        font.setPixelSize(font.pixelSize() - 1);
        form->setFont(font);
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
