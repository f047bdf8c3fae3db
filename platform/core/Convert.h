#pragma once

#include <QString>

#include <optional>

namespace tarvik {

// A whole number as the tool's platform reads one: blanks in front skipped; decimal digits with
// an optional sign within signed 32 bits, or $, x, X, 0x, 0X and hexadecimal digits within 32 bits;
// nothing after the digits. nullopt for anything else.
std::optional<int> tryStrToInt(QStringView text);

// tryStrToInt, raising EConvertError "'<text>' is not a valid integer value" when it fails.
int strToInt(const QString& text);

} // namespace tarvik
