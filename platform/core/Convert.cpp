/*
 * Reads text as a 32-bit integer in one pass: the sign or prefix fixes base and limit, then digits
 * accumulate under that limit; the throwing form wraps the optional one.
 */
#include "platform/core/Convert.h"

#include "platform/core/Exceptions.h"

namespace tarvik {

namespace {
int digitValue(QChar c, bool hex)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (hex && u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (hex && u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}
} // namespace

std::optional<int> tryStrToInt(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    bool hex = false;
    // A sign rules out a hexadecimal prefix, so "-$10" fails at the '$'.
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    } else if (i < text.size() &&
               (text[i] == QLatin1Char('$') || text[i] == QLatin1Char('x') || text[i] == QLatin1Char('X'))) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == QLatin1Char('0') &&
               (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    // Without this, empty text or a lone sign or prefix would read as 0.
    if (i == text.size())
        return std::nullopt;
    const unsigned base = hex ? 16 : 10;
    // The negative limit is one higher, which admits -2147483648.
    const quint64 limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    quint64 value = 0;
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text[i], hex);
        if (digit < 0)
            return std::nullopt;
        value = value * base + unsigned(digit);
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
        if (value > limit)
            return std::nullopt;
    }
    // Hexadecimal gives the bit pattern: $FFFFFFFF becomes -1.
    if (hex)
        return static_cast<int>(static_cast<quint32>(value));
    // Negated in 64 bits because 2147483648 does not fit an int.
    return negative ? static_cast<int>(-static_cast<qint64>(value)) : static_cast<int>(value);
}

int strToInt(const QString& text)
{
    if (const auto value = tryStrToInt(text))
        return *value;
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

} // namespace tarvik
