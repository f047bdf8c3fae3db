#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// The scanner behind IniFile and the alias configuration. It works on the file's own code units:
// bytes (UTF-8 is the ANSI code page) behind a UTF-8 byte-order mark if there is one, or UTF-16
// units for a file that starts with a UTF-16LE byte-order mark.
// Positions are indexes into that text, so a write can splice the original bytes.
namespace tarvik::ini {

template <typename Char> using Text = std::basic_string_view<Char>;

constexpr qsizetype maxValueLength = 2047;

template <typename Char> constexpr bool isBlank(Char c)
{
    return c == ' ' || c == '\t';
}

template <typename Char> constexpr bool isBreak(Char c)
{
    return c == '\n' || c == '\r';
}

// The line break that written lines end with, as Windows writes them.
template <typename Char> std::basic_string<Char> lineBreak()
{
    return {Char('\r'), Char('\n')};
}

// Whether the text would split a line (a line break) or cut it short (a NUL) once written.
inline bool breaksLine(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) || text.contains(QChar(u'\0'));
}

template <typename Char> constexpr Char foldCase(Char c)
{
    return c >= 'a' && c <= 'z' ? Char(c - 'a' + 'A') : c;
}

// Index of the first `c` in [from, to), or `to`.
inline size_t find(Text<char> text, char c, size_t from, size_t to)
{
    if (from >= to)
        return to;
    const void* hit = std::memchr(text.data() + from, c, to - from);
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - text.data()) : to;
}

inline size_t find(Text<char16_t> text, char16_t c, size_t from, size_t to)
{
    if (from >= to)
        return to;
    const char16_t* hit = std::char_traits<char16_t>::find(text.data() + from, to - from, c);
    return hit ? static_cast<size_t>(hit - text.data()) : to;
}

// The index in a word of its first byte marked (its high bit set), the word read from memory.
inline size_t firstMarked(std::uint64_t marks)
{
    const int bit = std::endian::native == std::endian::little ? std::countr_zero(marks) : std::countl_zero(marks);
    return static_cast<size_t>(bit / 8);
}

// Index of the first CR or LF at or after `from`, or the text's size. Sixteen bytes at a time,
// since every read walks the lines of its section.
inline size_t findBreak(Text<char> text, size_t from)
{
    using Block = char __attribute__((vector_size(16)));
    const char* p = text.data() + from;
    const char* const end = text.data() + text.size();
    while (end - p >= 16) {
        Block block;
        std::memcpy(&block, p, sizeof block);
        const auto marks = (block == '\n') | (block == '\r');
        std::uint64_t halves[2];
        std::memcpy(halves, &marks, sizeof halves);
        if (halves[0] | halves[1]) {
            const size_t at = halves[0] ? firstMarked(halves[0]) : 8 + firstMarked(halves[1]);
            return static_cast<size_t>(p - text.data()) + at;
        }
        p += 16;
    }
    while (p != end && *p != '\n' && *p != '\r')
        ++p;
    return static_cast<size_t>(p - text.data());
}

inline size_t findBreak(Text<char16_t> text, size_t from)
{
    while (from < text.size() && !isBreak(text[from]))
        ++from;
    return from;
}

struct Span
{
    size_t begin = 0;
    size_t end = 0;
    size_t size() const { return end - begin; }
};

// A line's content is [begin, end); its line break (CR LF, LF or CR) runs to `next`.
struct Line
{
    size_t begin = 0;
    size_t end = 0;
    size_t next = 0;
    bool hasBreak() const { return next != end; }
};

template <typename Char> inline Line lineAt(Text<Char> text, size_t pos)
{
    const size_t end = findBreak(text, pos);
    size_t next = end;
    if (next < text.size())
        next += text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n' ? 2 : 1;
    return {pos, end, next};
}

template <typename Char> Span trimmed(Text<Char> text, size_t begin, size_t end)
{
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return {begin, end};
}

template <typename Char> Text<Char> trimmed(Text<Char> text)
{
    const Span span = trimmed(text, 0, text.size());
    return text.substr(span.begin, span.size());
}

enum class LineKind { Blank, Comment, Header, Entry };

struct ParsedLine
{
    LineKind kind = LineKind::Blank;
    Span name;
    // An entry line without "=" is a key without a value: it is found, but reads as missing.
    bool hasValue = false;
    Span value;
};

template <typename Char> ParsedLine parseLine(Text<Char> text, const Line& line)
{
    ParsedLine parsed;
    size_t pos = line.begin;
    while (pos < line.end && isBlank(text[pos]))
        ++pos;
    if (pos == line.end)
        return parsed;
    if (text[pos] == ';') {
        parsed.kind = LineKind::Comment;
        return parsed;
    }
    if (text[pos] == '[') {
        // A header runs to its first "]"; without one, to the end of the line.
        parsed.kind = LineKind::Header;
        parsed.name = trimmed(text, pos + 1, find(text, Char(']'), pos + 1, line.end));
        return parsed;
    }
    parsed.kind = LineKind::Entry;
    const size_t equals = find(text, Char('='), pos, line.end);
    parsed.name = trimmed(text, pos, equals);
    if (equals < line.end) {
        parsed.hasValue = true;
        parsed.value = trimmed(text, equals + 1, line.end);
    }
    return parsed;
}

// Whether `name` (trimmed) stands at `pos`, followed by blanks and then by `stop`, a line break
// or the end of the text: a header's or an entry's name, told without parsing the whole line.
// Names are compared without regard to ASCII case only, unit by unit.
template <typename Char> inline bool namedAt(Text<Char> text, size_t pos, Text<Char> name, Char stop)
{
    if (text.size() - pos < name.size())
        return false;
    // What follows a name of that length tells most other names at once.
    if (const size_t after = pos + name.size();
        after < text.size() && text[after] != stop && !isBlank(text[after]) && !isBreak(text[after]))
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const Char c = text[pos + i];
        if (c == stop || isBreak(c) || foldCase(c) != foldCase(name[i]))
            return false;
    }
    pos += name.size();
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    return pos == text.size() || text[pos] == stop || isBreak(text[pos]);
}

// The header line of the first section named `section`. Only headers matter here, so the
// scan jumps from one "[" to the next and keeps those that begin a line (after blanks).
template <typename Char> bool findSection(Text<Char> text, Text<Char> section, Line& header)
{
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t bracket = find(text, Char('['), pos, text.size());
        if (bracket == text.size())
            return false;
        size_t start = bracket;
        while (start > 0 && isBlank(text[start - 1]))
            --start;
        if (start == 0 || isBreak(text[start - 1])) {
            size_t name = bracket + 1;
            while (name < text.size() && isBlank(text[name]))
                ++name;
            if (namedAt(text, name, section, Char(']'))) {
                header = lineAt(text, start);
                return true;
            }
        }
        pos = bracket + 1;
    }
    return false;
}

struct Location
{
    bool sectionFound = false;
    bool keyFound = false;
    Line keyLine;
    ParsedLine key;
    // Where a new key line goes: after the section's last entry line, or after its header.
    size_t insertAt = 0;
    bool insertNeedsBreak = false;
};

// Only the first section of the name is searched, and its first key of the name is the one.
template <typename Char> Location locate(Text<Char> text, Text<Char> section, Text<Char> key)
{
    Location found;
    Line header;
    if (!findSection(text, section, header))
        return found;
    found.sectionFound = true;
    found.insertAt = header.next;
    found.insertNeedsBreak = !header.hasBreak();
    for (size_t pos = header.next; pos < text.size();) {
        size_t first = pos;
        while (first < text.size() && isBlank(text[first]))
            ++first;
        if (first < text.size() && text[first] == '[')
            break;
        const Line line = lineAt(text, pos);
        if (first < line.end && text[first] != ';') {
            if (namedAt(text, first, key, Char('='))) {
                found.keyFound = true;
                found.keyLine = line;
                found.key = parseLine(text, line);
                return found;
            }
            found.insertAt = line.next;
            found.insertNeedsBreak = !line.hasBreak();
        }
        pos = line.next;
    }
    return found;
}

inline bool isUtf16(const QByteArray& bytes)
{
    return bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
}

// The UTF-16LE units after the byte-order mark; an odd last byte is no unit.
inline std::u16string utf16Units(const QByteArray& bytes)
{
    std::u16string units(static_cast<size_t>(bytes.size() - 2) / 2, u'\0');
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes.constData()) + 2;
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = char16_t(raw[2 * i] | (raw[2 * i + 1] << 8));
    return units;
}

inline bool hasUtf8Mark(const QByteArray& bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF");
}

// Calls work(text, offset) with the file's text and the byte offset at which it begins: behind
// the byte-order mark of a UTF-16LE or a UTF-8 file, which a rewrite keeps.
template <typename Work> auto withText(const QByteArray& bytes, Work&& work)
{
    if (isUtf16(bytes)) {
        const std::u16string units = utf16Units(bytes);
        return work(Text<char16_t>(units), qsizetype(2));
    }
    const qsizetype offset = hasUtf8Mark(bytes) ? 3 : 0;
    return work(Text<char>(bytes.constData() + offset, static_cast<size_t>(bytes.size() - offset)), offset);
}

template <typename Char> std::basic_string<Char> encode(const QString& text)
{
    if constexpr (std::is_same_v<Char, char>) {
        // Names are ASCII as a rule: they are copied unit by unit, without a QByteArray between.
        std::string units(static_cast<size_t>(text.size()), '\0');
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t unit = text[i].unicode();
            if (unit >= 0x80) {
                const QByteArray utf8 = text.toUtf8();
                return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
            }
            units[static_cast<size_t>(i)] = char(unit);
        }
        return units;
    } else {
        return text.toStdU16String();
    }
}

template <typename Char> QString decode(Text<Char> text)
{
    if constexpr (std::is_same_v<Char, char>)
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    else
        return QStringView(text.data(), qsizetype(text.size())).toString();
}

inline void appendUnits(QByteArray& out, Text<char> units)
{
    out.append(units.data(), qsizetype(units.size()));
}

inline void appendUnits(QByteArray& out, Text<char16_t> units)
{
    for (const char16_t unit : units) {
        out.append(char(unit & 0xFF));
        out.append(char(unit >> 8));
    }
}

// The units [from, to) of a file's text replaced by `units`.
template <typename Char> struct Edit
{
    size_t from = 0;
    size_t to = 0;
    std::basic_string<Char> units;
};

// The file's bytes with the edits made, given in order of position and not overlapping; the text
// begins at byte `offset`. Every other byte stays as it was (an odd last byte of a UTF-16 file too).
template <typename Char>
QByteArray withEdits(const QByteArray& bytes, qsizetype offset, const std::vector<Edit<Char>>& edits)
{
    const auto unit = qsizetype(sizeof(Char));
    QByteArray result;
    qsizetype grown = 0;
    for (const auto& edit : edits)
        grown += qsizetype(edit.units.size()) * unit;
    result.reserve(bytes.size() + grown);
    qsizetype copied = 0;
    for (const auto& edit : edits) {
        const qsizetype head = offset + qsizetype(edit.from) * unit;
        result.append(bytes.constData() + copied, head - copied);
        appendUnits(result, Text<Char>(edit.units));
        copied = offset + qsizetype(edit.to) * unit;
    }
    result.append(bytes.constData() + copied, bytes.size() - copied);
    return result;
}

// The value without one pair of matching outer quotes (double or single), if it has them.
template <typename Char> Text<Char> unquoted(Text<Char> value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The value as ReadString hands it over. Windows returns values as C strings, so a NUL ends
// the value; then one pair of matching outer quotes goes, then the cut to 2047 characters
// (never half a surrogate pair). Bytes that are no UTF-8 come back as U+FFFD. Only as much is
// decoded as the cut can keep.
template <typename Char> QString decodeValue(Text<Char> text, Span span)
{
    Text<Char> value = text.substr(span.begin, span.size());
    value = unquoted(value.substr(0, value.find(Char(0))));
    // A UTF-16 unit takes at most three UTF-8 bytes.
    const auto kept = static_cast<size_t>(std::is_same_v<Char, char> ? 3 * (maxValueLength + 1) : maxValueLength + 1);
    QString result = decode(value.substr(0, std::min(value.size(), kept)));
    if (result.size() > maxValueLength) {
        result.truncate(maxValueLength);
        if (result.back().isHighSurrogate())
            result.chop(1);
    }
    return result;
}

} // namespace tarvik::ini
