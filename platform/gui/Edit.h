#pragma once

#include <QLineEdit>
#include <QString>

#include <functional>

namespace tarvik {

// A one-line edit field. A text pasted, dropped or typed in with a line break keeps only its
// first line; the rest of the field stays, and one Ctrl+Z takes the whole change back.
class Edit : public QLineEdit
{
    Q_OBJECT
public:
    explicit Edit(QWidget* parent = nullptr);

    // Drawn in the grey menu colour instead of the field colour, as a read-only or switched-off field is.
    void setGrey(bool grey);

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class FirstLineOnly;
    // Runs a change as the user's: one cut at a line break is then made as one step of the undo history.
    void asUserEdit(const std::function<void()>& change);
    void replaceDifference(const QString& wanted, qsizetype cursor);

    // Set while the edit handles an event: a change then is the user's.
    bool m_userEditing = false;
    // The user's last change, cut at its line break, for the edit to make once the toolkit took it back.
    QString m_cutText;
    // Where the cursor stands after that cut change: at the end of what it inserted.
    int m_cutCursor = 0;
};

} // namespace tarvik
