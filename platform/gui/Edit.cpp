#include "platform/gui/Edit.h"

#include <QApplication>
#include <QPalette>
#include <QRegularExpression>
#include <QValidator>

#include <algorithm>

namespace tarvik {

namespace {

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

} // namespace tarvik
