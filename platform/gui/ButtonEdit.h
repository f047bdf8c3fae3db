#pragma once

#include "platform/gui/Edit.h"

#include <QString>

#include <functional>
#include <memory>

class QToolButton;

namespace tarvik {

// A line edit with a browse button ("...") at its right end inside the field.
class ButtonEdit : public Edit
{
    Q_OBJECT
public:
    explicit ButtonEdit(QWidget* parent = nullptr);
    ~ButtonEdit() override;

    // 0 removes the browse action altogether, by mouse and by keyboard (Ctrl+Enter).
    void setButtonWidth(int width);
    int buttonWidth() const { return m_buttonWidth; }
    QToolButton* button() const { return m_button; }

    // Read-only: no typing, the browse button does nothing, drawn in the grey menu colour and
    // out of the tab order.
    void setReadOnlyField(bool readOnly);

    // The dialog's folder when the field holds none; relative to the current directory.
    void setStartFolder(const QString& folder);
    QString startFolder() const { return m_startFolder; }

    // Runs when the browse button is used, before any dialog; EAbort from it opens no dialog.
    void setOnButtonClick(std::function<void()> handler);
    // Runs when the focus leaves the field for another control, under the exception handler.
    void setOnExit(std::function<void()> handler);

    // What the browse button does: the button handler, then the dialog, all under the
    // application's exception handler. Nothing for a read-only field or one without a button.
    void clickButton();

Q_SIGNALS:
    // The keyboard focus left the field for another control (not for a popup or a window
    // switch). Setting the text from code emits nothing.
    void exited();

protected:
    // Opens the dialog; the base class has none.
    virtual void browse();
    // The folder the field holds when it exists, else the start folder, made absolute.
    virtual QString dialogStartFolder() const;
    QString absoluteStartFolder() const;
    // Relative to the current directory.
    static QString absoluteFolder(const QString& folder);

    void resizeEvent(QResizeEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeButton();

    QToolButton* m_button = nullptr;
    std::unique_ptr<QToolButton> m_asideButton;
    int m_buttonWidth = 0;
    QString m_startFolder;
    std::function<void()> m_onButtonClick;
    std::function<void()> m_onExit;
};

} // namespace tarvik
