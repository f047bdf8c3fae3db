#include "platform/core/RegFile.h"

#include <QStringConverter>
#include <QStringList>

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

bool isHexDigits(QStringView text, qsizetype maxLength)
{
    if (text.isEmpty() || text.size() > maxLength)
        return false;
    for (const QChar c : text) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return false;
    }
    return true;
}

// A quoted text with \\, \" and \0 (NUL) escaped, starting at `pos` (on the opening quote).
// Moves `pos` past the closing quote; nullopt when the text does not end.
std::optional<QString> unquote(QStringView text, qsizetype& pos)
{
    QString result;
    for (++pos; pos < text.size(); ++pos) {
        const QChar c = text[pos];
        if (c == QLatin1Char('\\')) {
            if (++pos >= text.size())
                return std::nullopt;
            result.append(text[pos] == QLatin1Char('0') ? QChar(0) : text[pos]);
        } else if (c == QLatin1Char('"')) {
            ++pos;
            return result;
        } else {
            result.append(c);
        }
    }
    return std::nullopt;
}

// "aa,bb,..." with an optional trailing comma; nullopt when any item is not a byte.
std::optional<QByteArray> parseHexList(QStringView list)
{
    QByteArray bytes;
    if (trimBlanks(list).isEmpty())
        return bytes;
    const QList<QStringView> items = list.split(QLatin1Char(','));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QStringView item = trimBlanks(items[i]);
        if (item.isEmpty() && i == items.size() - 1 && i > 0)
            break;
        if (!isHexDigits(item, 2))
            return std::nullopt;
        bytes.append(static_cast<char>(item.toUInt(nullptr, 16)));
    }
    return bytes;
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

QString hexText(const QByteArray& bytes)
{
    QStringList items;
    for (const char byte : bytes)
        items.append(QStringLiteral("%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0')));
    return items.join(QLatin1Char(','));
}

QString decodeUtf16(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf16LE,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder(bytes);
}

} // namespace

Document::Document(QByteArray bytes, QString rootName) : m_bytes(std::move(bytes)), m_root(std::move(rootName))
{
    parse();
}

QString Document::normalizedPath(const QString& path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}

QString Document::foldedPath(const QString& path)
{
    return normalizedPath(path).toCaseFolded();
}

void Document::parse()
{
    m_lines.clear();
    m_keys.clear();
    m_existing.clear();
    m_utf16 = false;
    m_regedit4 = false;
    m_bomSize = 0;
    m_eol = QStringLiteral("\r\n");
    m_garbled = false;
    m_writable = true;
    m_dangling = false;

    if (m_bytes.startsWith("\xff\xfe")) {
        m_utf16 = true;
        m_bomSize = 2;
    } else if (m_bytes.startsWith("\xef\xbb\xbf")) {
        m_bomSize = 3;
    }
    splitLines();
    if (m_lines.isEmpty())
        return; // an empty hive
    // Blank lines and blanks before the first line are passed over.
    int header = 0;
    while (header < m_lines.size() && trimBlanks(m_lines[header].text).isEmpty())
        ++header;
    const QStringView first = header < m_lines.size() ? trimBlanks(m_lines[header].text) : QStringView();
    if (first == regedit4Header) {
        m_regedit4 = true;
    } else if (first != regedit5Header) {
        m_garbled = true;
        return;
    }

    std::optional<QString> currentKey;
    for (int i = header + 1; i < m_lines.size(); ++i) {
        const QStringView text = trimLeft(m_lines[i].text);
        if (text.startsWith(QLatin1Char('['))) {
            parseHeader(m_lines[i].text, currentKey);
            if (currentKey)
                m_keys[*currentKey].insertAfter = i;
        } else if (text.startsWith(QLatin1Char('"')) || text.startsWith(QLatin1Char('@'))) {
            i = parseValue(i, currentKey);
        }
        // Anything else (blank lines, ";" comments, lines we cannot read) is kept and ignored.
    }
}

// Lines end in CR LF, LF or a lone CR; the first line break found is the one new lines get.
void Document::splitLines()
{
    const qsizetype size = m_bytes.size();
    const qsizetype unit = m_utf16 ? 2 : 1;
    qsizetype pos = m_bomSize;
    if (m_utf16 && (size - pos) % 2 != 0)
        m_writable = false; // appending after a stray byte would shift every character
    const qsizetype whole = pos + (size - pos) / unit * unit;
    auto charAt = [&](qsizetype i) { return m_utf16 && m_bytes[i + 1] != '\0' ? '\0' : m_bytes[i]; };
    bool eolSeen = false;
    while (pos < size) {
        Line line;
        line.offset = pos;
        qsizetype contentEnd = whole;
        qsizetype end = size;
        for (qsizetype i = pos; i < whole; i += unit) {
            const char c = charAt(i);
            if (c == '\n' || c == '\r') {
                contentEnd = i;
                end = i + unit;
                if (c == '\r' && end < whole && charAt(end) == '\n')
                    end += unit;
                line.hasEol = true;
                break;
            }
        }
        const QByteArray content = m_bytes.mid(pos, contentEnd - pos);
        line.text = m_utf16 ? decodeUtf16(content) : QString::fromUtf8(content);
        if (line.hasEol && !eolSeen) {
            eolSeen = true;
            const qsizetype breakSize = (end - contentEnd) / unit;
            m_eol = breakSize == 2               ? QStringLiteral("\r\n")
                    : charAt(contentEnd) == '\n' ? QStringLiteral("\n")
                                                 : QStringLiteral("\r");
        }
        line.size = end - pos;
        m_lines.append(line);
        pos = end;
    }
}

bool Document::underRoot(QString& path) const
{
    const qsizetype slash = path.indexOf(QLatin1Char('\\'));
    const QString root = slash < 0 ? path : path.left(slash);
    if (root.compare(m_root, Qt::CaseInsensitive) != 0)
        return false;
    path = slash < 0 ? QString() : path.mid(slash + 1);
    return true;
}

void Document::parseHeader(const QString& text, std::optional<QString>& currentKey)
{
    currentKey.reset();
    const QStringView line = trimBlanks(text);
    if (line.size() < 2 || !line.endsWith(QLatin1Char(']')))
        return;
    QString path = line.mid(1, line.size() - 2).toString();
    const bool deletion = path.startsWith(QLatin1Char('-'));
    if (deletion)
        path.remove(0, 1);
    if (!underRoot(path))
        return;
    const QString folded = foldedPath(path);
    if (deletion) {
        deleteKey(folded);
        return;
    }
    auto it = m_keys.find(folded);
    if (it == m_keys.end()) {
        it = m_keys.insert(folded, Key());
        it->spelling = normalizedPath(path);
    }
    addExisting(folded);
    currentKey = folded;
}

void Document::deleteKey(const QString& folded)
{
    const QString prefix = folded + QLatin1Char('\\');
    auto gone = [&](const QString& key) { return folded.isEmpty() || key == folded || key.startsWith(prefix); };
    for (auto it = m_keys.begin(); it != m_keys.end();)
        it = gone(it.key()) ? m_keys.erase(it) : std::next(it);
    for (auto it = m_existing.begin(); it != m_existing.end();)
        it = gone(*it) ? m_existing.erase(it) : std::next(it);
}

void Document::addExisting(const QString& folded)
{
    if (folded.isEmpty())
        return;
    for (qsizetype slash = folded.indexOf(QLatin1Char('\\')); slash >= 0;
         slash = folded.indexOf(QLatin1Char('\\'), slash + 1))
        m_existing.insert(folded.left(slash));
    m_existing.insert(folded);
}

// Reads the value statement that starts on line `first`; returns its last line (a hex list
// goes on over further lines while a line ends in "\" after a comma; blank lines and comment
// lines within it are passed over). A ";" comment may follow the data on every line.
int Document::parseValue(int first, const std::optional<QString>& currentKey)
{
    const QStringView text = m_lines[first].text;
    qsizetype pos = text.size() - trimLeft(text).size();
    QString name;
    if (text[pos] == QLatin1Char('@')) {
        ++pos;
    } else {
        std::optional<QString> quoted = unquote(text, pos);
        if (!quoted)
            return first;
        name = *quoted;
    }
    const QStringView afterName = trimLeft(text.mid(pos));
    if (!afterName.startsWith(QLatin1Char('=')))
        return first;
    const QStringView data = trimLeft(afterName.mid(1));

    Entry entry;
    int last = first;
    if (data.startsWith(QLatin1Char('"'))) {
        qsizetype end = 0;
        std::optional<QString> string = unquote(data, end);
        if (!string || !withoutComment(data.mid(end)).isEmpty())
            return first;
        entry.value = {ValueType::String, upToNul(*string)};
    } else if (withoutComment(data) == QLatin1String("-")) {
        entry.deleted = true;
    } else if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        const QStringView digits = trimBlanks(withoutComment(data.mid(6)));
        if (!isHexDigits(digits, 8))
            return first;
        entry.value = {ValueType::Other,
                       QStringLiteral("dword:") + digits.toString().toLower().rightJustified(8, QLatin1Char('0'))};
    } else if (data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
        QStringView rest = data.mid(3);
        QString type;
        if (rest.startsWith(QLatin1Char('('))) {
            const qsizetype close = rest.indexOf(QLatin1Char(')'));
            if (close < 0 || !isHexDigits(rest.mid(1, close - 1), 8))
                return first;
            type = rest.mid(1, close - 1).toString().toLower();
            while (type.size() > 1 && type.startsWith(QLatin1Char('0')))
                type.remove(0, 1);
            rest = rest.mid(close + 1);
        }
        if (!rest.startsWith(QLatin1Char(':')))
            return first;
        QString list;
        QStringView piece = withoutComment(rest.mid(1));
        for (;;) {
            // A backslash goes on only after a comma, or right after the colon; anywhere else the
            // list ends there and does not read.
            const QStringView before = trimRight(piece.chopped(piece.endsWith(QLatin1Char('\\')) ? 1 : 0));
            const bool continues = piece.endsWith(QLatin1Char('\\')) &&
                                   (before.endsWith(QLatin1Char(',')) || (list.isEmpty() && before.isEmpty()));
            list += continues ? before : piece;
            if (!continues)
                break;
            do {
                ++last;
            } while (last < m_lines.size() && isBlankOrComment(m_lines[last].text));
            if (last >= m_lines.size()) {
                // The statement never ends: nothing is read from it.
                last = m_lines.size() - 1;
                m_dangling = true;
                return last;
            }
            piece = withoutComment(trimLeft(m_lines[last].text));
        }
        const std::optional<QByteArray> bytes = parseHexList(list);
        if (!bytes)
            return last;
        if (type == QLatin1String("1") || type == QLatin1String("2")) {
            // REGEDIT4 files hold strings in hex as ANSI bytes, version 5 files as UTF-16LE.
            const QString string = upToNul(m_regedit4 ? QString::fromUtf8(*bytes) : decodeUtf16(*bytes));
            entry.value = {type == QLatin1String("1") ? ValueType::String : ValueType::ExpandString, string};
        } else {
            const QString prefix = type.isEmpty() ? QStringLiteral("hex:") : QStringLiteral("hex(%1):").arg(type);
            entry.value = {ValueType::Other, prefix + hexText(*bytes)};
        }
    } else {
        return first;
    }
    if (!currentKey)
        return last;
    entry.firstLine = first;
    entry.lastLine = last;
    Key& key = m_keys[*currentKey];
    key.entries.insert(name.toCaseFolded(), entry);
    key.insertAfter = last;
    return last;
}

bool Document::hasKey(const QString& path) const
{
    if (m_garbled)
        return false;
    const QString folded = foldedPath(path);
    return folded.isEmpty() || m_existing.contains(folded);
}

std::optional<Value> Document::value(const QString& path, const QString& name) const
{
    const auto key = m_keys.constFind(foldedPath(path));
    if (key == m_keys.constEnd())
        return std::nullopt;
    const auto entry = key->entries.constFind(name.toCaseFolded());
    if (entry == key->entries.constEnd() || entry->deleted)
        return std::nullopt;
    return entry->value;
}

QList<QString> Document::keys() const
{
    return m_existing.values();
}

QHash<QString, Value> Document::values(const QString& path) const
{
    QHash<QString, Value> result;
    const auto key = m_keys.constFind(foldedPath(path));
    if (key == m_keys.constEnd())
        return result;
    for (auto it = key->entries.constBegin(); it != key->entries.constEnd(); ++it) {
        if (!it->deleted)
            result.insert(it.key(), it->value);
    }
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
    if (!m_utf16)
        return text.toUtf8();
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringConverter::Flag::Stateless);
    return encoder(text);
}

void Document::splice(qsizetype from, qsizetype to, const QString& text)
{
    m_bytes.replace(from, to - from, encode(text));
}

void Document::insertAfterLine(int line, QString text)
{
    const Line& after = m_lines[line];
    QString insert;
    if (!after.hasEol)
        insert += eol();
    insert += text + eol();
    const qsizetype at = after.offset + after.size;
    splice(at, at, insert);
}

void Document::appendSection(const QString& path, const QString& valueLine)
{
    QString text;
    if (m_lines.isEmpty())
        text = (m_utf16 ? QString(regedit5Header) : QString(regedit4Header)) + eol();
    else if (!m_lines.last().hasEol)
        text = eol();
    // A value left continuing at the end of the file would take the next line that is not blank
    // or a comment: this one ends it, and as a list it does not read, as the value did not.
    if (m_dangling)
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
    if (!canWrite() || !isClean(path))
        return false;
    appendSection(normalizedPath(path), QString());
    parse();
    return true;
}

bool Document::setString(const QString& path, const QString& name, const QString& value)
{
    if (!canWrite() || !isClean(name) || !isClean(value))
        return false;
    const QString line = (name.isEmpty() ? QStringLiteral("@") : quoted(name)) + QLatin1Char('=') + quoted(value);
    const auto key = m_keys.constFind(foldedPath(path));
    if (key == m_keys.constEnd()) {
        if (!isClean(path))
            return false;
        appendSection(normalizedPath(path), line);
    } else if (const auto entry = key->entries.constFind(name.toCaseFolded()); entry != key->entries.constEnd()) {
        const Line& first = m_lines[entry->firstLine];
        const Line& last = m_lines[entry->lastLine];
        splice(first.offset, last.offset + last.size, line + (last.hasEol ? eol() : QString()));
    } else {
        insertAfterLine(key->insertAfter, line);
    }
    parse();
    return true;
}

} // namespace tarvik::regfile
