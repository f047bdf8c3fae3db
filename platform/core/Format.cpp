/*
 * Turns a double into text through its exact decimal digits. The pattern is reduced to three digit
 * counts; the magnitude is then printed in full, cut to the longest fraction allowed, rounded as a
 * digit string, and trimmed or padded to those counts. The sign stays apart until the end, because
 * only the rounded digits tell whether a minus belongs there.
 */
#include "platform/core/Format.h"

#include <QByteArray>
#include <QLocale>

#include <array>
#include <charconv>
#include <cmath>

namespace tarvik {

namespace {

// Every finite double has at most this many fraction digits, so printing with it is exact.
constexpr int kExactFractionDigits = 1074;
// The largest finite double, about 1.8e308, has this many digits before the point.
constexpr int kMaxIntegerDigits = 309;

struct Picture
{
    int minIntegerDigits = 0;
    int minFractionDigits = 0;
    int maxFractionDigits = 0;
};

Picture parsePicture(const QString& pattern)
{
    Picture picture;
    bool inFraction = false;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('.')) {
            inFraction = true;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!inFraction) {
                if (c == QLatin1Char('0'))
                    ++picture.minIntegerDigits;
            } else {
                ++picture.maxFractionDigits;
                // A 0 also makes the fraction places before it mandatory: "0.#0" gives a minimum
                // and a maximum of 2.
                if (c == QLatin1Char('0'))
                    picture.minFractionDigits = picture.maxFractionDigits;
            }
        }
    }
    return picture;
}

// Adds one unit in the last place of a string of decimal digits.
void incrementDigits(QByteArray& digits)
{
    // Trailing nines turn to zeros and carry left; if all are nines the string grows, so 999
    // becomes 1000.
    qsizetype i = digits.size() - 1;
    while (i >= 0 && digits.at(i) == '9')
        digits[i--] = '0';
    if (i >= 0)
        digits[i] = static_cast<char>(digits.at(i) + 1);
    else
        digits.prepend('1');
}

} // namespace

QString formatFloat(double value, const QString& pattern)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (pattern.isEmpty())
        return QLocale::c().toString(value, 'g', 15);

    const Picture picture = parsePicture(pattern);

    // The exact decimal expansion of the magnitude, so that rounding sees the true digits
    // (0.49999999999999994 must not become 1).
    std::array<char, kMaxIntegerDigits + 1 + kExactFractionDigits + 1> buffer{};
    const auto printed = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                       std::chars_format::fixed, kExactFractionDigits);
    if (printed.ec != std::errc())
        return QLocale::c().toString(value, 'g', 15);
    const QByteArray exact(buffer.data(), static_cast<qsizetype>(printed.ptr - buffer.data()));
    const qsizetype point = exact.indexOf('.');

    const qsizetype fractionLength = picture.maxFractionDigits;
    // Without the point, a carry can run from fraction to integer. The first dropped digit settles
    // the rounding: 0.125 under "0.00" gives 012, then 5, so 013.
    QByteArray digits = exact.left(point) + exact.mid(point + 1, fractionLength);
    if (exact.at(point + 1 + fractionLength) >= '5')
        incrementDigits(digits);

    // Split from the right, since a carry may have added a digit: 9.99 under "0.0" is 99, rounded
    // to 100, and splits into 10 and 0.
    QByteArray integerPart = digits.left(digits.size() - fractionLength);
    QByteArray fractionPart = digits.right(fractionLength);
    while (fractionPart.size() > picture.minFractionDigits && fractionPart.endsWith('0'))
        fractionPart.chop(1);
    qsizetype leadingZeros = 0;
    while (leadingZeros < integerPart.size() && integerPart.at(leadingZeros) == '0')
        ++leadingZeros;
    // 0.5 is printed with a leading 0: "#.##" gives .5, while "0.00" puts the zero back and gives
    // 0.50.
    integerPart.remove(0, leadingZeros);
    if (integerPart.size() < picture.minIntegerDigits)
        integerPart.prepend(QByteArray(picture.minIntegerDigits - integerPart.size(), '0'));

    // A value that rounds to zero is written without a sign.
    const bool roundsToZero = digits.count('0') == digits.size();
    QByteArray result;
    if (value < 0 && !roundsToZero)
        result.append('-');
    result.append(integerPart);
    if (!fractionPart.isEmpty())
        result.append('.').append(fractionPart);
    return QString::fromLatin1(result);
}

} // namespace tarvik
