#pragma once

#include <QPushButton>

#include <functional>

namespace tarvik {

// A push button with a click handler. Code clicks it with clickUnguarded(), which lets an
// exception reach the caller; the user's click runs the handler under the application's exception
// handler. It is never a default button, so Enter in a field clicks nothing; Enter or space
// on the button itself clicks it.
class BitBtn : public QPushButton
{
    Q_OBJECT
public:
    explicit BitBtn(QWidget* parent = nullptr);
    explicit BitBtn(const QString& text, QWidget* parent = nullptr);

    void setOnClick(std::function<void()> handler);
    // Runs the handler directly, also for a hidden or disabled button, without the exception
    // handler that click() runs it under.
    void clickUnguarded();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void userClicked();

    std::function<void()> m_onClick;
};

} // namespace tarvik
