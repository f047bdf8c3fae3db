#include "platform/gui/BitBtn.h"

#include "platform/gui/Application.h"

#include <QKeyEvent>

#include <utility>

namespace tarvik {

BitBtn::BitBtn(QWidget* parent) : BitBtn(QString(), parent) {}

BitBtn::BitBtn(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QPushButton::clicked, this, &BitBtn::userClicked);
}

void BitBtn::setOnClick(std::function<void()> handler)
{
    m_onClick = std::move(handler);
}

void BitBtn::clickUnguarded()
{
    if (m_onClick)
        m_onClick();
}

void BitBtn::keyPressEvent(QKeyEvent* event)
{
    // QPushButton answers Return only as a dialog's default button; ours answers it whenever it
    // has the focus. A held key clicks once, as the space bar does.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void BitBtn::userClicked()
{
    application::guarded([this] { clickUnguarded(); });
}

} // namespace tarvik
