#pragma once

#include "platform/gui/Edit.h"

#include <QString>

namespace tarvik {

// A line edit holding a number, shown through its display format while it has no focus.
class NumericEdit : public Edit
{
    Q_OBJECT
public:
    explicit NumericEdit(QWidget* parent = nullptr);

    void setDisplayFormat(const QString& format);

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

} // namespace tarvik
