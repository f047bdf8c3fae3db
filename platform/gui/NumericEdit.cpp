#include "platform/gui/NumericEdit.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"

#include <QFocusEvent>
#include <QLocale>
#include <QRegularExpression>

#include <charconv>
#include <optional>

namespace tarvik {

namespace {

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

} // namespace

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
