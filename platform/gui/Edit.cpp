#include "platform/gui/Edit.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPalette>
#include <QRegularExpression>
#include <QValidator>

#include <algorithm>

namespace tarvik {

// Every change the user makes to a line edit (typing, pasting by key, menu or middle click,
// dropping, input methods) and every text set from code passes the validator, so it is the one
// place that sees them all. A text set from code is cut here; the user's change is refused, so
// that the toolkit takes it back whole and keeps the undo history, and the edit then makes the
// cut change itself, as one step that Ctrl+Z takes back.
class Edit::FirstLineOnly : public QValidator
{
public:
    explicit FirstLineOnly(Edit* edit) : QValidator(edit), m_edit(edit) {}

    State validate(QString& input, int& pos) const override
    {
        static const QRegularExpression lineBreak(QStringLiteral("[\\r\\n]"));
        qsizetype at;
        bool cut = false;
        while ((at = input.indexOf(lineBreak)) >= 0) {
            // The field held no line break before, so this one came with the text just inserted,
            // which ends at the cursor: that text loses the rest from its first line break on.
            input.remove(at, std::max<qsizetype>(pos - at, 1));
            pos = std::min(pos, static_cast<int>(at));
            cut = true;
        }
        if (cut && m_edit->m_userEditing) {
            m_edit->m_cutText = input;
            m_edit->m_cutCursor = pos;
            return Invalid;
        }
        return Acceptable;
    }

private:
    Edit* m_edit;
};

Edit::Edit(QWidget* parent) : QLineEdit(parent)
{
    setValidator(new FirstLineOnly(this));
}

void Edit::setGrey(bool grey)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Base,
                     grey ? colours.color(QPalette::Window) : QApplication::palette(this).color(QPalette::Base));
    setPalette(colours);
}

bool Edit::event(QEvent* event)
{
    bool handled = false;
    asUserEdit([&] { handled = QLineEdit::event(event); });
    return handled;
}

void Edit::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu's Paste runs once the user picks it, after this event: it is the user's change too.
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The toolkit's menu names no action; Paste is the one that shows the paste keys.
    const QString pasteKeys = QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* action : menu->actions()) {
        if (!action->text().endsWith(pasteKeys))
            continue;
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, [this] { asUserEdit([this] { paste(); }); });
    }
    menu->popup(event->globalPos());
}

void Edit::asUserEdit(const std::function<void()>& change)
{
    const bool outer = m_userEditing;
    m_userEditing = true;
    change();
    m_userEditing = outer;
    if (!m_cutText.isNull()) {
        QString wanted;
        wanted.swap(m_cutText);
        replaceDifference(wanted, m_cutCursor);
    }
}

void Edit::replaceDifference(const QString& wanted, qsizetype cursor)
{
    // The refused change is taken back: what differs between the text now and the wanted one is
    // the part the user replaced, which is selected and replaced by its cut form. That form ends at
    // the cursor, and the field's rest follows it: a repeated character next to it is no part of it.
    const QString now = text();
    cursor = std::clamp<qsizetype>(cursor, 0, wanted.size());
    const qsizetype rest = std::min(wanted.size() - cursor, now.size());
    qsizetype head = 0;
    while (head < cursor && head < now.size() - rest && now.at(head) == wanted.at(head))
        ++head;
    qsizetype tail = 0;
    while (tail < rest && now.at(now.size() - 1 - tail) == wanted.at(wanted.size() - 1 - tail))
        ++tail;
    // A move of the cursor closes the undo step before, as the toolkit's own paste does: the cut
    // form is then one step of its own, not a part of the typing before it.
    setCursorPosition(head > 0 ? 0 : static_cast<int>(now.size()));
    setCursorPosition(static_cast<int>(head));
    setSelection(static_cast<int>(head), static_cast<int>(now.size() - head - tail));
    insert(wanted.mid(head, wanted.size() - head - tail));
}

} // namespace tarvik
