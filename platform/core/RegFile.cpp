#include "platform/core/RegFile.h"

#include <QSet>
#include <QStringConverter>

#include <algorithm>

namespace tarvik::regfile {

namespace {

const QLatin1String regedit4Header("REGEDIT4");
const QLatin1String regedit5Header("Windows Registry Editor Version 5.00");

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QStringView trimLeft(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size() && isBlank(text[start]))
        ++start;
    return text.mid(start);
}

QStringView trimRight(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && isBlank(text[end - 1]))
        --end;
    return text.left(end);
}

QStringView trimBlanks(QStringView text)
{
    return trimRight(trimLeft(text));
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool isHexDigits(QStringView text, qsizetype maxLength)
{
    if (text.isEmpty() || text.size() > maxLength)
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return hexDigit(c) >= 0; });
}

// A quoted text with \\, \" and \0 (NUL) escaped, starting at `pos` (on the opening quote).
// Moves `pos` past the closing quote; nullopt when the text does not end.
std::optional<QString> unquote(QStringView text, qsizetype& pos)
{
    QString result;
    qsizetype plain = ++pos; // where the text since the last escape starts
    for (; pos < text.size(); ++pos) {
        const QChar c = text[pos];
        if (c == QLatin1Char('\\')) {
            result.append(text.mid(plain, pos - plain));
            if (++pos >= text.size())
                return std::nullopt;
            result.append(text[pos] == QLatin1Char('0') ? QChar(0) : text[pos]);
            plain = pos + 1;
        } else if (c == QLatin1Char('"')) {
            result.append(text.mid(plain, pos - plain));
            ++pos;
            return result;
        }
    }
    return std::nullopt;
}

// The data of a value line, without a ";" comment after it.
QStringView withoutComment(QStringView data)
{
    const qsizetype semicolon = data.indexOf(QLatin1Char(';'));
    return trimRight(semicolon < 0 ? data : data.left(semicolon));
}

// A string value is read up to its first NUL, as the text a reader gets.
QString upToNul(QString text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    return text;
}

bool isBlankOrComment(QStringView line)
{
    const QStringView text = trimLeft(line);
    return text.isEmpty() || text.startsWith(QLatin1Char(';'));
}

// Folding plain ASCII by hand spares the Unicode tables that most names never need.
QString caseFolded(QString text)
{
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x80; }))
        return std::move(text).toCaseFolded();
    for (QChar& c : text) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return text;
}

QString hexText(const QByteArray& bytes)
{
    static const char digits[] = "0123456789abcdef";
    QString text;
    text.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        if (!text.isEmpty())
            text += QLatin1Char(',');
        text += QLatin1Char(digits[static_cast<unsigned char>(byte) >> 4]);
        text += QLatin1Char(digits[static_cast<unsigned char>(byte) & 0xf]);
    }
    return text;
}

QString decodeUtf16(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf16LE,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder(bytes);
}

// "aa,bb,..." with an optional comma at the end, given in pieces that join as one text.
class HexList
{
public:
    void add(QStringView text)
    {
        m_added += text.size();
        for (const QChar c : text)
            take(c);
    }
    bool isEmpty() const { return m_added == 0; }
    // Nullopt when an item is not a byte.
    std::optional<QByteArray> bytes() const
    {
        if (m_bad)
            return std::nullopt;
        if (m_digits == 0)
            return m_bytes; // a blank list, or a comma at the end
        QByteArray bytes = m_bytes;
        bytes.append(static_cast<char>(m_byte));
        return bytes;
    }

private:
    void take(QChar c)
    {
        if (m_bad)
            return;
        if (c == QLatin1Char(',')) {
            if (m_digits == 0) {
                m_bad = true; // an empty item stands only at the end
                return;
            }
            m_bytes.append(static_cast<char>(m_byte));
            m_digits = 0;
            m_byte = 0;
            m_afterItem = false;
        } else if (isBlank(c)) {
            m_afterItem = m_digits > 0;
        } else if (const int digit = hexDigit(c); digit >= 0 && !m_afterItem && m_digits < 2) {
            m_byte = m_byte * 16 + unsigned(digit);
            ++m_digits;
        } else {
            m_bad = true;
        }
    }

    QByteArray m_bytes;
    qsizetype m_added = 0;
    unsigned m_byte = 0;
    int m_digits = 0;
    bool m_afterItem = false; // blanks after the item's digits: no digit may follow
    bool m_bad = false;
};

// True when `path` is `key` or lies below it; every key lies below the root ("").
bool isSelfOrBelow(QStringView path, QStringView key)
{
    return key.isEmpty() ||
           (path.startsWith(key) && (path.size() == key.size() || path[key.size()] == QLatin1Char('\\')));
}

} // namespace

// The lines of the text, one at a time: CR LF, LF or a lone CR ends a line.
class Document::LineReader
{
public:
    LineReader(const QByteArray& bytes, const Layout& layout)
        : m_bytes(bytes), m_unit(layout.utf16 ? 2 : 1), m_pos(layout.bomSize),
          m_whole(m_pos + (bytes.size() - m_pos) / m_unit * m_unit)
    {
    }

    bool atEnd() const { return m_pos >= m_bytes.size(); }

    Line next()
    {
        Line line;
        line.offset = m_pos;
        qsizetype contentEnd = m_whole;
        qsizetype end = m_bytes.size();
        for (qsizetype i = m_pos; i < m_whole; i += m_unit) {
            const char c = charAt(i);
            if (c == '\n' || c == '\r') {
                contentEnd = i;
                end = i + m_unit;
                if (c == '\r' && end < m_whole && charAt(end) == '\n')
                    end += m_unit;
                line.eol = end - i == 2 * m_unit ? QStringLiteral("\r\n")
                           : c == '\n'           ? QStringLiteral("\n")
                                                 : QStringLiteral("\r");
                break;
            }
        }
        const QByteArrayView content(m_bytes.constData() + m_pos, contentEnd - m_pos);
        line.text = m_unit == 2 ? decodeUtf16(content) : QString::fromUtf8(content);
        line.size = end - m_pos;
        m_pos = end;
        return line;
    }

    // Whether the text's last line ends in a line break.
    bool textEndsInBreak() const
    {
        if (m_whole != m_bytes.size() || m_whole == m_pos)
            return false;
        const char last = charAt(m_whole - m_unit);
        return last == '\n' || last == '\r';
    }

private:
    // A UTF-16 unit that is not ASCII reads as NUL here: it is never a line break.
    char charAt(qsizetype i) const { return m_unit == 2 && m_bytes[i + 1] != '\0' ? '\0' : m_bytes[i]; }

    const QByteArray& m_bytes;
    const qsizetype m_unit;
    qsizetype m_pos;
    const qsizetype m_whole;
};

Document::Document(QByteArray bytes, QString rootName) : m_bytes(std::move(bytes)), m_root(std::move(rootName))
{
    m_layout = readLayout();
}

QString Document::normalizedPath(QStringView path)
{
    const QLatin1Char slash('\\');
    if (!path.startsWith(slash) && !path.endsWith(slash) && !path.contains(QLatin1String("\\\\")))
        return path.toString();
    QString result;
    result.reserve(path.size());
    bool nameStarts = true;
    for (const QChar c : path) {
        if (c == slash) {
            nameStarts = true;
            continue;
        }
        if (nameStarts && !result.isEmpty())
            result += slash;
        nameStarts = false;
        result += c;
    }
    return result;
}

QString Document::foldedPath(QStringView path)
{
    return caseFolded(normalizedPath(path));
}

bool Document::isReadable(QStringView path)
{
    qsizetype depth = 0;
    qsizetype length = 0;
    for (const QChar c : path) {
        if (c == QLatin1Char('\\')) {
            length = 0;
        } else if ((length == 0 && ++depth > maxKeyDepth) || ++length > maxKeyNameLength) {
            return false;
        }
    }
    return true;
}

Value Document::Statement::fullValue() const
{
    if (value.type != ValueType::Other || hex.isEmpty())
        return value;
    return {ValueType::Other, value.data + hexText(hex)};
}

// What the first lines and the end of the text tell of its form.
Document::Layout Document::readLayout() const
{
    Layout layout;
    if (m_bytes.startsWith("\xff\xfe")) {
        layout.utf16 = true;
        layout.bomSize = 2;
    } else if (m_bytes.startsWith("\xef\xbb\xbf")) {
        layout.bomSize = 3;
    }
    // Appending after a stray byte would shift every character.
    layout.writable = !layout.utf16 || (m_bytes.size() - layout.bomSize) % 2 == 0;
    LineReader reader(m_bytes, layout);
    if (reader.atEnd())
        return layout; // an empty hive
    layout.empty = false;
    layout.endsInBreak = reader.textEndsInBreak();
    // Blank lines and blanks before the first line are passed over.
    Line first;
    while (!reader.atEnd() && trimBlanks(first.text).isEmpty()) {
        first = reader.next();
        if (layout.eol.isEmpty())
            layout.eol = first.eol;
    }
    if (trimBlanks(first.text) == regedit4Header)
        layout.regedit4 = true;
    else if (trimBlanks(first.text) != regedit5Header)
        layout.garbled = true;
    return layout;
}

// Reads the file through, handing `visit` each key header and each value statement of a key that is
// read, in the file's order. True when a value goes on past the last line.
bool Document::scan(const Visitor& visit) const
{
    if (m_layout.garbled)
        return false;
    LineReader reader(m_bytes, m_layout);
    // The lines up to the first line were read with the layout.
    while (!reader.atEnd() && trimBlanks(reader.next().text).isEmpty()) {
    }
    std::optional<QString> currentKey;
    while (!reader.atEnd()) {
        const Line line = reader.next();
        const QStringView text = trimLeft(line.text);
        if (text.startsWith(QLatin1Char('['))) {
            std::optional<Statement> header = readHeader(line.text);
            currentKey.reset();
            if (!header)
                continue;
            header->lines = {line.offset, line.offset + line.size, !line.eol.isEmpty()};
            if (header->kind == Statement::Kind::Key)
                currentKey = header->path;
            if (visit)
                visit(*header);
        } else if (text.startsWith(QLatin1Char('"')) || text.startsWith(QLatin1Char('@'))) {
            bool dangling = false;
            std::optional<Statement> value = readValue(reader, line, m_layout.regedit4, dangling);
            if (dangling)
                return true;
            if (!value || !currentKey)
                continue;
            value->path = *currentKey;
            if (visit)
                visit(*value);
        }
        // Anything else (blank lines, ";" comments, lines we cannot read) is kept and ignored.
    }
    return false;
}

// A key of this root that a hive may hold: "[path]", or "[-path]" for its deletion.
std::optional<Document::Statement> Document::readHeader(QStringView text) const
{
    const QStringView line = trimBlanks(text);
    if (line.size() < 2 || !line.endsWith(QLatin1Char(']')))
        return std::nullopt;
    QStringView path = line.mid(1, line.size() - 2);
    Statement header;
    if (path.startsWith(QLatin1Char('-'))) {
        header.kind = Statement::Kind::DeletedKey;
        path = path.mid(1);
    }
    const qsizetype slash = path.indexOf(QLatin1Char('\\'));
    if ((slash < 0 ? path : path.left(slash)).compare(m_root, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QStringView below = slash < 0 ? QStringView() : path.mid(slash + 1);
    if (!isReadable(below))
        return std::nullopt;
    header.path = foldedPath(below);
    return header;
}

// Reads the value statement that starts on `first`, the line just read; nullopt when it does not
// read. A hex list goes on over further lines while a line ends in "\" after a comma; blank lines
// and comment lines within it are passed over; `dangling` tells that it goes on past the last line.
// A ";" comment may follow the data on every line.
std::optional<Document::Statement> Document::readValue(LineReader& reader, const Line& first, bool regedit4,
                                                       bool& dangling)
{
    const QStringView text = first.text;
    Statement statement;
    statement.kind = Statement::Kind::Value;
    statement.lines = {first.offset, first.offset + first.size, !first.eol.isEmpty()};
    qsizetype pos = text.size() - trimLeft(text).size();
    if (text[pos] == QLatin1Char('@')) {
        ++pos;
    } else {
        std::optional<QString> quoted = unquote(text, pos);
        if (!quoted)
            return std::nullopt;
        statement.name = caseFolded(std::move(*quoted));
    }
    const QStringView afterName = trimLeft(text.mid(pos));
    if (!afterName.startsWith(QLatin1Char('=')))
        return std::nullopt;
    const QStringView data = trimLeft(afterName.mid(1));

    if (data.startsWith(QLatin1Char('"'))) {
        qsizetype end = 0;
        std::optional<QString> string = unquote(data, end);
        if (!string || !withoutComment(data.mid(end)).isEmpty())
            return std::nullopt;
        statement.value = {ValueType::String, upToNul(*string)};
    } else if (withoutComment(data) == QLatin1String("-")) {
        statement.deleted = true;
    } else if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        const QStringView digits = trimBlanks(withoutComment(data.mid(6)));
        if (!isHexDigits(digits, 8))
            return std::nullopt;
        statement.value = {ValueType::Other,
                           QStringLiteral("dword:") + digits.toString().toLower().rightJustified(8, QLatin1Char('0'))};
    } else if (data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
        QStringView rest = data.mid(3);
        QString type;
        if (rest.startsWith(QLatin1Char('('))) {
            const qsizetype close = rest.indexOf(QLatin1Char(')'));
            if (close < 0 || !isHexDigits(rest.mid(1, close - 1), 8))
                return std::nullopt;
            type = rest.mid(1, close - 1).toString().toLower();
            while (type.size() > 1 && type.startsWith(QLatin1Char('0')))
                type.remove(0, 1);
            rest = rest.mid(close + 1);
        }
        if (!rest.startsWith(QLatin1Char(':')))
            return std::nullopt;
        HexList list;
        QStringView piece = withoutComment(rest.mid(1));
        Line next; // keeps the text that `piece` views
        for (;;) {
            // A backslash goes on only after a comma, or right after the colon; anywhere else the
            // list ends there and does not read.
            const QStringView before = trimRight(piece.chopped(piece.endsWith(QLatin1Char('\\')) ? 1 : 0));
            const bool continues = piece.endsWith(QLatin1Char('\\')) &&
                                   (before.endsWith(QLatin1Char(',')) || (list.isEmpty() && before.isEmpty()));
            list.add(continues ? before : piece);
            if (!continues)
                break;
            do {
                if (reader.atEnd()) {
                    // The statement never ends: nothing is read from it.
                    dangling = true;
                    return std::nullopt;
                }
                next = reader.next();
            } while (isBlankOrComment(next.text));
            statement.lines.to = next.offset + next.size;
            statement.lines.endsInBreak = !next.eol.isEmpty();
            piece = withoutComment(trimLeft(next.text));
        }
        std::optional<QByteArray> bytes = list.bytes();
        if (!bytes)
            return std::nullopt;
        if (type == QLatin1String("1") || type == QLatin1String("2")) {
            // REGEDIT4 files hold strings in hex as ANSI bytes, version 5 files as UTF-16LE.
            const QString string = upToNul(regedit4 ? QString::fromUtf8(*bytes) : decodeUtf16(*bytes));
            statement.value = {type == QLatin1String("1") ? ValueType::String : ValueType::ExpandString, string};
        } else {
            const QString prefix = type.isEmpty() ? QStringLiteral("hex:") : QStringLiteral("hex(%1):").arg(type);
            statement.value = {ValueType::Other, prefix};
            statement.hex = std::move(*bytes);
        }
    } else {
        return std::nullopt;
    }
    return statement;
}

bool Document::hasKey(const QString& path) const
{
    if (m_layout.garbled)
        return false;
    const QString folded = foldedPath(path);
    if (folded.isEmpty())
        return true;
    // A key exists once it or a key below it is written, until it or a key above it is deleted.
    bool exists = false;
    scan([&](const Statement& statement) {
        if (statement.kind == Statement::Kind::Key && isSelfOrBelow(statement.path, folded))
            exists = true;
        else if (statement.kind == Statement::Kind::DeletedKey && isSelfOrBelow(folded, statement.path))
            exists = false;
    });
    return exists;
}

Document::Place Document::locate(const QString& folded, const QString& foldedName) const
{
    Place place;
    place.dangling = scan([&](const Statement& statement) {
        if (statement.kind == Statement::Kind::DeletedKey) {
            if (isSelfOrBelow(folded, statement.path))
                place = Place();
            return;
        }
        if (statement.path != folded)
            return;
        place.hasSection = true;
        place.insertAfter = statement.lines;
        if (statement.kind == Statement::Kind::Value && statement.name == foldedName)
            place.entry = statement.lines;
    });
    return place;
}

std::optional<Value> Document::value(const QString& path, const QString& name) const
{
    const QString folded = foldedPath(path);
    const QString foldedName = caseFolded(name);
    std::optional<Value> result;
    scan([&](const Statement& statement) {
        if (statement.kind == Statement::Kind::DeletedKey) {
            if (isSelfOrBelow(folded, statement.path))
                result.reset();
        } else if (statement.kind == Statement::Kind::Value && statement.path == folded &&
                   statement.name == foldedName) {
            result = statement.deleted ? std::nullopt : std::optional<Value>(statement.fullValue());
        }
    });
    return result;
}

QList<QString> Document::keys() const
{
    QSet<QString> existing;
    scan([&](const Statement& statement) {
        if (statement.kind == Statement::Kind::DeletedKey) {
            existing.removeIf([&](const QString& key) { return isSelfOrBelow(key, statement.path); });
            return;
        }
        if (statement.kind != Statement::Kind::Key)
            return;
        // From the key up, until an ancestor already known: all above it are known too.
        for (QString key = statement.path; !key.isEmpty() && !existing.contains(key);
             key.truncate(std::max<qsizetype>(key.lastIndexOf(QLatin1Char('\\')), 0)))
            existing.insert(key);
    });
    return existing.values();
}

QHash<QString, QHash<QString, Value>> Document::allValues() const
{
    QHash<QString, QHash<QString, Value>> result;
    scan([&](const Statement& statement) {
        if (statement.kind == Statement::Kind::DeletedKey) {
            result.removeIf([&](QHash<QString, QHash<QString, Value>>::iterator key) {
                return isSelfOrBelow(key.key(), statement.path);
            });
        } else if (statement.kind == Statement::Kind::Value) {
            QHash<QString, Value>& values = result[statement.path];
            if (statement.deleted)
                values.remove(statement.name);
            else
                values.insert(statement.name, statement.fullValue());
        }
    });
    return result;
}

bool Document::isClean(const QString& text)
{
    return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')) && !text.contains(QChar(0));
}

QString Document::quoted(const QString& text)
{
    QString result = text;
    result.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + result + QLatin1Char('"');
}

QByteArray Document::encode(const QString& text) const
{
    if (!m_layout.utf16)
        return text.toUtf8();
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringConverter::Flag::Stateless);
    return encoder(text);
}

void Document::splice(qsizetype from, qsizetype to, const QString& text)
{
    m_bytes.replace(from, to - from, encode(text));
}

void Document::insertAfter(const Lines& lines, const QString& text)
{
    QString insert;
    if (!lines.endsInBreak)
        insert += eol();
    insert += text + eol();
    splice(lines.to, lines.to, insert);
}

void Document::appendSection(const QString& path, const QString& valueLine, bool dangling)
{
    QString text;
    if (m_layout.empty)
        text = (m_layout.utf16 ? QString(regedit5Header) : QString(regedit4Header)) + eol();
    else if (!m_layout.endsInBreak)
        text = eol();
    // A value left continuing at the end of the file would take the next line that is not blank
    // or a comment: this one ends it, and as a list it does not read, as the value did not.
    if (dangling)
        text += QLatin1Char('-') + eol();
    text += eol() + QLatin1Char('[') + m_root + (path.isEmpty() ? QString() : QLatin1Char('\\') + path) +
            QLatin1Char(']') + eol();
    if (!valueLine.isEmpty())
        text += valueLine + eol();
    m_bytes.append(encode(text));
}

bool Document::createKey(const QString& path)
{
    if (hasKey(path))
        return true;
    if (!canWrite() || !isClean(path) || !isReadable(path))
        return false;
    appendSection(normalizedPath(path), QString(), scan({}));
    m_layout = readLayout();
    return true;
}

bool Document::setString(const QString& path, const QString& name, const QString& value)
{
    if (!canWrite() || !isClean(name) || !isClean(value))
        return false;
    const QString line = (name.isEmpty() ? QStringLiteral("@") : quoted(name)) + QLatin1Char('=') + quoted(value);
    const Place place = locate(foldedPath(path), caseFolded(name));
    if (!place.hasSection) {
        if (!isClean(path) || !isReadable(path))
            return false;
        appendSection(normalizedPath(path), line, place.dangling);
    } else if (place.entry) {
        splice(place.entry->from, place.entry->to, line + (place.entry->endsInBreak ? eol() : QString()));
    } else {
        insertAfter(place.insertAfter, line);
    }
    m_layout = readLayout();
    return true;
}

} // namespace tarvik::regfile
