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

// Fits every caption of `form` to its place: widens each label, check box and radio button whose caption
// does not fit, as far as the next control to its right, a frame drawn around it and its parent's frame
// allow, and each button as far as its row has room. Where the native texts still do not fit (a font
// wider than the one the form was laid out for), the form's font is made smaller a pixel at a time until
// every native caption, group titles and the items that a layout places included, fits. A caption that
// still has no room (a longer translation) is shortened with an ellipsis and keeps its whole text as its
// tooltip and accessible name; a button's glyph stays whole.
void fitCaptions(QWidget* form);

} // namespace tarvik
