#pragma once

#include <QGroupBox>

namespace tarvik {

// A captioned frame around other controls, its caption drawn on the frame's top line, so that a
// row placed just below the caption stands clear of the line. A control placed on the top line
// (beside the caption) covers the line, as the caption does.
class GroupBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit GroupBox(const QString& caption, QWidget* parent = nullptr);
};

} // namespace tarvik
