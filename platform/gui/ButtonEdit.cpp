#include "platform/gui/ButtonEdit.h"

#include "platform/core/Files.h"
#include "platform/gui/Application.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace tarvik {

namespace {

constexpr int kDefaultButtonWidth = 21;

} // namespace

ButtonEdit::ButtonEdit(QWidget* parent) : Edit(parent), m_button(new QToolButton(this))
{
    m_button->setText(QStringLiteral("..."));
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setCursor(Qt::ArrowCursor);
    connect(m_button, &QToolButton::clicked, this, &ButtonEdit::clickButton);
    setButtonWidth(kDefaultButtonWidth);
}

ButtonEdit::~ButtonEdit() = default;

void ButtonEdit::setButtonWidth(int width)
{
    m_buttonWidth = std::max(width, 0);
    // Without a browse action the button is no part of the field, for assistive technology either: it
    // waits aside, a hidden window of its own, until a width brings it back.
    if (m_buttonWidth == 0 && !m_asideButton) {
        m_button->hide();
        m_button->setParent(nullptr);
        m_asideButton.reset(m_button);
    } else if (m_buttonWidth > 0 && m_asideButton) {
        m_asideButton.release()->setParent(this);
        m_button->show();
    }
    setTextMargins(0, 0, m_buttonWidth, 0);
    placeButton();
}

void ButtonEdit::setReadOnlyField(bool readOnly)
{
    if (readOnly == isReadOnly())
        return;
    setReadOnly(readOnly);
    setGrey(readOnly);
    setFocusPolicy(readOnly ? Qt::ClickFocus : Qt::StrongFocus);
}

void ButtonEdit::setStartFolder(const QString& folder)
{
    m_startFolder = folder;
}

void ButtonEdit::setOnButtonClick(std::function<void()> handler)
{
    m_onButtonClick = std::move(handler);
}

void ButtonEdit::setOnExit(std::function<void()> handler)
{
    m_onExit = std::move(handler);
}

void ButtonEdit::clickButton()
{
    if (isReadOnly() || m_buttonWidth == 0 || !isEnabled())
        return;
    application::guarded([this] {
        if (m_onButtonClick)
            m_onButtonClick();
        browse();
    });
}

void ButtonEdit::browse() {}

QString ButtonEdit::dialogStartFolder() const
{
    if (files::directoryExists(text()))
        return absoluteFolder(text());
    return absoluteStartFolder();
}

QString ButtonEdit::absoluteFolder(const QString& folder)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(folder));
}

QString ButtonEdit::absoluteStartFolder() const
{
    return m_startFolder.isEmpty() ? QDir::currentPath() : absoluteFolder(m_startFolder);
}

void ButtonEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    placeButton();
}

void ButtonEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason || reason == Qt::MenuBarFocusReason)
        return;
    const QWidget* next = QApplication::focusWidget();
    if (next == nullptr || next == this || next->window() != window())
        return;
    Q_EMIT exited();
    if (m_onExit)
        application::guarded(m_onExit);
}

void ButtonEdit::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::ControlModifier && m_buttonWidth > 0) {
        clickButton();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void ButtonEdit::placeButton()
{
    if (m_buttonWidth == 0)
        return;
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    m_button->setGeometry(width() - frame - m_buttonWidth, frame, m_buttonWidth, std::max(height() - 2 * frame, 0));
}

} // namespace tarvik
