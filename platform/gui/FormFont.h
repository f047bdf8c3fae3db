#pragma once

#include <QFont>

class QWidget;

namespace tarvik {

// The forms' font, `pixelHeight` pixels high: a sans-serif whose widths match the font the forms were
// laid out for (Liberation Sans, else Nimbus Sans, Arimo or what fontconfig gives for Arial), else the
// system's sans-serif. A form opened from
// another takes that form's font instead, which fitCaptions may have made smaller.
QFont formFont(int pixelHeight);

// For tests: choose the forms' font as on a machine without any font of those widths (or as usual again).
void useFallbackFormFont(bool fallback);

// Shows every caption of `form` whole: widens each label, check box and radio button whose caption does
// not fit, as far as the next control to its right, a frame drawn around it and its parent's edge allow.
// Where that is not enough (a font wider than the one the form was laid out for), the form's font is
// made smaller a pixel at a time until every caption, group titles and the items that a layout places
// included, fits.
void fitCaptions(QWidget* form);

} // namespace tarvik
