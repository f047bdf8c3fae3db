#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/Format.h"
#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Widgets.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>
#include <QStyle>
#include <QToolButton>
#include <QValidator>

#include <algorithm>
#include <charconv>
#include <optional>

namespace tarvik {

namespace {

constexpr int kDefaultButtonWidth = 21;

QString absoluteFolder(const QString& folder)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(folder));
}

// Plain decimal: optional sign, digits with an optional fraction, optional exponent.
std::optional<double> parseNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    QByteArray latin = text.toLatin1();
    if (latin.startsWith('+'))
        latin.remove(0, 1);
    double value = 0;
    const auto [end, error] = std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
    if (error != std::errc() || end != latin.constData() + latin.size())
        return std::nullopt;
    return value;
}

// Every change the user makes to a line edit (typing, pasting by key, menu or middle click,
// dropping, input methods) and every text set from code passes the validator, so it is the one
// place that sees them all. It only cuts: the field is always acceptable.
class FirstLineOnly : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override
    {
        static const QRegularExpression lineBreak(QStringLiteral("[\\r\\n]"));
        qsizetype at;
        while ((at = input.indexOf(lineBreak)) >= 0) {
            // The field held no line break before, so this one came with the text just inserted,
            // which ends at the cursor: that text loses the rest from its first line break on.
            input.remove(at, std::max<qsizetype>(pos - at, 1));
            pos = std::min(pos, static_cast<int>(at));
        }
        return Acceptable;
    }
};

} // namespace

// --- Edit ---

Edit::Edit(QWidget* parent) : QLineEdit(parent)
{
    setValidator(new FirstLineOnly(this));
}

// --- ButtonEdit ---

ButtonEdit::ButtonEdit(QWidget* parent) : Edit(parent), m_button(new QToolButton(this))
{
    m_button->setText(QStringLiteral("..."));
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setCursor(Qt::ArrowCursor);
    connect(m_button, &QToolButton::clicked, this, &ButtonEdit::clickButton);
    setButtonWidth(kDefaultButtonWidth);
}

void ButtonEdit::setButtonWidth(int width)
{
    m_buttonWidth = std::max(width, 0);
    m_button->setVisible(m_buttonWidth > 0);
    setTextMargins(0, 0, m_buttonWidth, 0);
    placeButton();
}

void ButtonEdit::setReadOnlyField(bool readOnly)
{
    if (readOnly == isReadOnly())
        return;
    setReadOnly(readOnly);
    if (readOnly) {
        m_editablePalette = palette();
        QPalette grey = palette();
        grey.setColor(QPalette::Base, grey.color(QPalette::Window));
        setPalette(grey);
        setFocusPolicy(Qt::ClickFocus);
    } else {
        setPalette(m_editablePalette);
        setFocusPolicy(Qt::StrongFocus);
    }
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

// --- FolderEdit ---

FolderEdit::FolderEdit(QWidget* parent) : ButtonEdit(parent) {}

void FolderEdit::browse()
{
    const QString picked = dialogs::getExistingDirectory(this, dialogStartFolder());
    if (!picked.isEmpty())
        setText(picked);
}

// --- FileEdit ---

FileEdit::FileEdit(QWidget* parent) : ButtonEdit(parent) {}

void FileEdit::setFilter(const QString& filter)
{
    m_filter = filter;
}

void FileEdit::setDefaultExt(const QString& extension)
{
    QString suffix = extension.trimmed();
    while (suffix.startsWith(QLatin1Char('*')) || suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    m_defaultSuffix = suffix;
}

QString FileEdit::toQtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        const QString patterns =
            i + 1 < parts.size() ? parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '))
                                 : QString();
        if (description.isEmpty() && patterns.trimmed().isEmpty())
            continue;
        if (patterns.trimmed().isEmpty()) {
            entries.append(description);
            continue;
        }
        // Qt takes the patterns from the parentheses at the end of the entry, so they must be
        // the ones the filter names ("Setup Ini Files (*.ini)|Setup.ini" lists only Setup.ini).
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        if (description.endsWith(QLatin1Char(')')) && open >= 0) {
            const QString shown = description.mid(open + 1, description.size() - open - 2);
            if (shown.split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts) ==
                patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                entries.append(description);
            } else {
                entries.append(description.left(open).trimmed() + QStringLiteral(" (") + patterns + QLatin1Char(')'));
            }
        } else {
            entries.append(description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
        }
    }
    return entries.join(QStringLiteral(";;"));
}

void FileEdit::browse()
{
    const QString picked = dialogs::getOpenFileName(this, dialogStartFolder(), toQtFilter(m_filter), m_defaultSuffix);
    if (!picked.isEmpty())
        setText(picked);
}

QString FileEdit::dialogStartFolder() const
{
    if (text().contains(QLatin1Char('/'))) {
        const QString folder = QFileInfo(text()).path();
        if (files::directoryExists(folder))
            return absoluteFolder(folder);
    }
    return absoluteStartFolder();
}

// --- NumericEdit ---

NumericEdit::NumericEdit(QWidget* parent) : Edit(parent)
{
    showFormatted();
}

void NumericEdit::setDisplayFormat(const QString& format)
{
    m_displayFormat = format;
    if (!m_editing)
        showFormatted();
}

double NumericEdit::value() const
{
    return parseNumber(plainText().trimmed()).value_or(0.0);
}

void NumericEdit::setValue(double value)
{
    setTextFromCode(QString::number(value, 'g', QLocale::FloatingPointShortest));
}

void NumericEdit::setTextFromCode(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty() && !parseNumber(trimmed))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(trimmed));
    m_plainText = trimmed.isEmpty() ? QStringLiteral("0") : trimmed;
    if (m_editing)
        setText(m_plainText);
    else
        showFormatted();
}

QString NumericEdit::plainText() const
{
    return m_editing ? text() : m_plainText;
}

void NumericEdit::focusInEvent(QFocusEvent* event)
{
    if (!m_editing) {
        m_editing = true;
        setText(m_plainText);
    }
    QLineEdit::focusInEvent(event);
}

void NumericEdit::focusOutEvent(QFocusEvent* event)
{
    // A context menu takes the focus only for a moment; the user is still editing.
    if (event->reason() != Qt::PopupFocusReason && m_editing) {
        m_plainText = text();
        m_editing = false;
        showFormatted();
    }
    QLineEdit::focusOutEvent(event);
}

void NumericEdit::showFormatted()
{
    setText(formatFloat(value(), m_displayFormat));
}

} // namespace tarvik
