#pragma once

#include <QLineEdit>

namespace tarvik {

// A one-line edit field. A text pasted, dropped or typed in with a line break keeps only its
// first line; the rest of the field stays.
class Edit : public QLineEdit
{
    Q_OBJECT
public:
    explicit Edit(QWidget* parent = nullptr);

    // Drawn in the grey menu colour instead of the field colour, as a read-only or switched-off field is.
    void setGrey(bool grey);
};

} // namespace tarvik
