#include "platform/gui/GroupBox.h"

#include "platform/gui/SharedStyle.h"

#include <QLayout>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionGroupBox>
#include <qdrawutil.h>

#include <algorithm>

namespace tarvik {

namespace {

// The caption's distance from the frame's left and right edges.
constexpr int kCaptionInset = 8;
// An etched frame: a dark line and a light one beside it, each this wide.
constexpr int kLineWidth = 1;

class CaptionOnFrameStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override
    {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (control != CC_GroupBox || !box || (box->subControls & SC_GroupBoxCheckBox))
            return QProxyStyle::subControlRect(control, option, part, widget);
        // The distance between lines the font asks for: some fonts' height makes room for marks above capitals.
        const int captionHeight = box->text.isEmpty() ? 0 : box->fontMetrics.lineSpacing();
        QRect frame = box->rect;
        frame.setTop(captionHeight / 2);
        switch (part) {
        case SC_GroupBoxFrame:
            return frame;
        case SC_GroupBoxContents: {
            constexpr int line = 2 * kLineWidth;
            return box->rect.adjusted(line, std::max(captionHeight, line), -line, -line);
        }
        case SC_GroupBoxLabel: {
            if (box->text.isEmpty())
                return {};
            // A blank's width of room after the text, as before it.
            const int width = box->fontMetrics.size(Qt::TextShowMnemonic, box->text + QLatin1Char(' ')).width();
            const QRect room = box->rect.adjusted(kCaptionInset, 0, -kCaptionInset, 0);
            QRect label(room.left(), 0, std::min(width, room.width()), captionHeight);
            if (box->textAlignment & Qt::AlignHCenter)
                label.moveLeft(room.left() + (room.width() - label.width()) / 2);
            else if (box->textAlignment & Qt::AlignRight)
                label.moveRight(room.right());
            return visualRect(box->direction, box->rect, label);
        }
        default:
            return QProxyStyle::subControlRect(control, option, part, widget);
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (control != CC_GroupBox || !box || (box->subControls & SC_GroupBoxCheckBox)) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const QRect label = subControlRect(control, option, SC_GroupBoxLabel, widget);
        const QRect frame = subControlRect(control, option, SC_GroupBoxFrame, widget);
        if (box->subControls & SC_GroupBoxFrame) {
            // The line is left out behind the caption and behind the controls that stand on it.
            QRegion drawn(box->rect);
            drawn -= label;
            if (widget) {
                for (const QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                    const bool placed = widget->layout() && widget->layout()->indexOf(child) >= 0;
                    if (!child->isHidden() && !placed && child->y() < frame.top())
                        drawn -= child->geometry();
                }
            }
            // An etched line drawn here: some styles' group frames keep their own distance below the caption.
            painter->save();
            painter->setClipRegion(drawn);
            qDrawShadeRect(painter, frame, box->palette, true, kLineWidth, 0);
            painter->restore();
        }
        if ((box->subControls & SC_GroupBoxLabel) && !box->text.isEmpty()) {
            QPalette palette = box->palette;
            if (box->textColor.isValid())
                palette.setColor(QPalette::WindowText, box->textColor);
            proxy()->drawItemText(painter, label, Qt::TextShowMnemonic | Qt::AlignHCenter | Qt::AlignVCenter, palette,
                                  box->state & State_Enabled, box->text, QPalette::WindowText);
        }
    }
};

} // namespace

GroupBox::GroupBox(const QString& caption, QWidget* parent) : QGroupBox(caption, parent)
{
    setStyle(sharedStyle<CaptionOnFrameStyle>());
}

} // namespace tarvik
