#pragma once

// The forms' font, which every form sets before building its widgets.
#include "platform/gui/FormFont.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QList>
#include <QPalette>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QRadioButton;
class QToolButton;

namespace tarvik {

// Shows a window and returns once it is painted on screen, for a window shown while no event
// loop runs. The window system exposes a new window a moment after it is shown, and the window
// paints itself then; this waits for that, at most half a second.
void showPainted(QWidget* window);

// A push button with a click handler. Code clicks it with Click(), which lets an exception
// reach the caller; the user's click runs the handler under the application's exception
// handler. It is never a default button, so Enter in a field clicks nothing; Enter or space
// on the button itself clicks it.
class BitBtn : public QPushButton
{
    Q_OBJECT
public:
    explicit BitBtn(QWidget* parent = nullptr);
    explicit BitBtn(const QString& text, QWidget* parent = nullptr);

    void setOnClick(std::function<void()> handler);
    // Runs the handler directly, also for a hidden or disabled button.
    void Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void userClicked();

    std::function<void()> m_onClick;
};

// A one-line edit field. A text pasted, dropped or typed in with a line break keeps only its
// first line; the rest of the field stays.
class Edit : public QLineEdit
{
    Q_OBJECT
public:
    explicit Edit(QWidget* parent = nullptr);
};

// A line edit with a browse button ("...") at its right end inside the field.
class ButtonEdit : public Edit
{
    Q_OBJECT
public:
    explicit ButtonEdit(QWidget* parent = nullptr);

    // 0 removes the browse action altogether, by mouse and by keyboard (Ctrl+Enter).
    void setButtonWidth(int width);
    int buttonWidth() const { return m_buttonWidth; }
    QToolButton* button() const { return m_button; }

    // Read-only: no typing, the browse button does nothing, drawn in the grey menu colour and
    // out of the tab order.
    void setReadOnlyField(bool readOnly);
    bool isReadOnlyField() const { return isReadOnly(); }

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

    void resizeEvent(QResizeEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeButton();

    QToolButton* m_button = nullptr;
    int m_buttonWidth = 0;
    QString m_startFolder;
    std::function<void()> m_onButtonClick;
    std::function<void()> m_onExit;
    QPalette m_editablePalette;
};

// A button edit whose browse button opens the folder dialog.
class FolderEdit : public ButtonEdit
{
    Q_OBJECT
public:
    explicit FolderEdit(QWidget* parent = nullptr);

protected:
    void browse() override;
};

// A button edit whose browse button opens the file-open dialog.
class FileEdit : public ButtonEdit
{
    Q_OBJECT
public:
    explicit FileEdit(QWidget* parent = nullptr);

    // The pipe form "Interbase Files (*.gdb)|*.gdb|Any Files (*.*)|*.*".
    void setFilter(const QString& filter);
    QString filter() const { return m_filter; }
    // "*.gdb", ".gdb" or "gdb": the suffix added to a name typed without one.
    void setDefaultExt(const QString& extension);
    QString defaultSuffix() const { return m_defaultSuffix; }

    // "Interbase Files (*.gdb)|*.gdb|Any Files (*.*)|*.*" -> "Interbase Files (*.gdb);;Any Files (*.*)".
    static QString toQtFilter(const QString& filter);

protected:
    void browse() override;
    // The folder part of the field's text when that folder exists, else the start folder.
    QString dialogStartFolder() const override;

private:
    QString m_filter;
    QString m_defaultSuffix;
};

// A line edit holding a number, shown through its display format while it has no focus.
class NumericEdit : public Edit
{
    Q_OBJECT
public:
    explicit NumericEdit(QWidget* parent = nullptr);

    void setDisplayFormat(const QString& format);
    QString displayFormat() const { return m_displayFormat; }

    // The number the text holds; 0 when it is no number.
    double value() const;
    void setValue(double value);
    // Trims blanks at both ends, reads an empty text as 0; throws EConvertError
    // "'%s' is not a valid floating point value" for a text that is no number.
    void setTextFromCode(const QString& text);
    // The text as typed or set, whether or not the formatted value is showing.
    QString plainText() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showFormatted();

    QString m_plainText = QStringLiteral("0");
    QString m_displayFormat;
    bool m_editing = false;
};

// A captioned frame of radio items, of which at most one is selected.
class RadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    // Items are laid out in `columns` columns, filling each column before the next.
    // Each item is named <group name>_item<N>, N counted from 0.
    RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent = nullptr);

    int count() const { return static_cast<int>(m_items.size()); }
    QRadioButton* item(int index) const;

    // -1 when none is selected.
    int itemIndex() const { return m_itemIndex; }
    // When the index differs from the current one, selects that item (-1 clears) and runs the
    // click handler directly; an index out of range is taken as the nearest valid one.
    void setItemIndex(int index);
    // Runs when the selection changes, by code or by the user.
    void setOnClick(std::function<void()> handler);

private:
    void itemToggled(int id, bool checked);
    void nameItems();
    void checkOnly(int index);

    QList<QRadioButton*> m_items;
    QButtonGroup* m_group = nullptr;
    int m_itemIndex = -1;
    bool m_settingFromCode = false;
    std::function<void()> m_onClick;
};

// A caption written bottom to top in white bold with a black shadow over a shaded background.
class CaptionStrip : public QWidget
{
    Q_OBJECT
public:
    explicit CaptionStrip(QWidget* parent = nullptr);
    explicit CaptionStrip(const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

// A set of pages whose tabs can be hidden and drawn as tabs, buttons or flat buttons. Pages
// drawn with button tabs have no frame and stand 4 pixels inside the control's left, right and
// bottom edges, as a page stands inside its frame with ordinary tabs.
class PageControl : public QTabWidget
{
    Q_OBJECT
public:
    enum class TabStyle { Tabs, Buttons, FlatButtons };

    explicit PageControl(QWidget* parent = nullptr);

    void setTabStyle(TabStyle style);
    TabStyle tabStyle() const { return m_tabStyle; }

    void setPageVisible(QWidget* page, bool visible);
    bool isPageVisible(QWidget* page) const;

    void setActivePage(QWidget* page);
    QWidget* activePage() const;

private:
    TabStyle m_tabStyle = TabStyle::Tabs;
};

// The place of `control` in its parent's tab order, as form data numbers it from 0.
void setTabIndex(QWidget* control, int index);
// Chains the Tab key through every control of `form` that takes the focus, in one cycle: depth
// first, each parent's controls by their tab index (unnumbered ones after them, in the order they
// were created), a page control's tabs before its pages. Run it once the form is filled; hidden and
// disabled controls, and those that take the focus only by a click, stay in the chain and Tab passes
// them by.
void chainTabOrder(QWidget* form);

} // namespace tarvik
