#pragma once

#include <QString>

namespace tarvik {

// Formats a number by a picture of digit placeholders: "0" is a digit that is always written,
// "#" one written only when significant, one "." starts the fraction ("000", "0.00", "#.##").
// The last place written is rounded half away from zero; there is no thousands separator and a
// negative number gets a minus sign in front. An empty pattern gives the general form.
// NaN and infinities give "NAN", "INF" and "-INF".
QString formatFloat(double value, const QString& pattern);

} // namespace tarvik
