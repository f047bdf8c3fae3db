#include "platform/gui/CaptionStrip.h"

#include <QLinearGradient>
#include <QPainter>

namespace tarvik {

CaptionStrip::CaptionStrip(QWidget* parent) : CaptionStrip(QString(), parent) {}

CaptionStrip::CaptionStrip(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
}

void CaptionStrip::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

QSize CaptionStrip::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.height() + 8, metrics.horizontalAdvance(m_text) + 16};
}

void CaptionStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0.0, QColor(0x0a, 0x24, 0x6a));
    shade.setColorAt(1.0, QColor(0x3a, 0x6e, 0xc8));
    painter.fillRect(rect(), shade);

    // Turned a quarter to the left, the text reads from the bottom edge upwards.
    painter.translate(0, height());
    painter.rotate(-90);
    const QRect area(8, 0, height() - 16, width());
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    painter.setFont(font());
    painter.setPen(Qt::black);
    painter.drawText(area.translated(1, 1), flags, m_text);
    painter.setPen(Qt::white);
    painter.drawText(area, flags, m_text);
}

} // namespace tarvik
