// The settings-file reader and writer under libFuzzer. The input gives a file's bytes (as they
// are, or built line by line from them); one key picked by the first bytes is written. Then the key must read back as
// Windows would read the written value, every other key must read as before, and only the key's line may change (or the
// new text be inserted). A name or value holding a line break or a NUL must be refused with the file left as it was.
#include "platform/core/Exceptions.h"
#include "platform/core/IniFile.h"
#include "platform/core/IniParser.h"
#include "platform/core/Timing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

namespace ini = tarvik::ini;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Names that may or may not be in the file, all of which a written line reads back as.
const char* const sections[] = {"S", "s", " S\t", "DATABASE", "Report", "a b", "\xC3\x84", "[x", ";", "="};
const char* const keys[] = {"K", "k", " K\t", "TARV_PATH", "#K", "a b", "\xC3\xB6", "K;", "K]"};

QString valueFor(unsigned selector)
{
    switch (selector % 16) {
    case 0:
        return QString();
    case 1:
        return QStringLiteral("v");
    case 2:
        return QStringLiteral("1");
    case 3:
        return QStringLiteral(" \tpadded\t ");
    case 4:
        return QStringLiteral("\"quoted\"");
    case 5:
        return QStringLiteral("  'single'  ");
    case 6:
        return QStringLiteral("\"");
    case 7:
        return QStringLiteral("'mixed\"");
    case 8:
        return QStringLiteral("a=b;c [h]");
    case 9:
        return QStringLiteral("Grüß €");
    case 10:
        return QString(3000, QLatin1Char('x'));
    case 11:
        return QLatin1Char('"') + QString(3000, QLatin1Char('y')) + QLatin1Char('"');
    case 12: {
        QString pairs;
        for (int i = 0; i < 1500; ++i)
            pairs.append(QStringLiteral("😀"));
        return pairs;
    }
    case 13:
        return QStringLiteral("\t");
    case 14:
        return QStringLiteral("\"\"");
    default:
        return QString::number(selector);
    }
}

// What Windows' ReadString gives for a written value.
QString readBack(const QString& written)
{
    qsizetype begin = 0;
    qsizetype end = written.size();
    while (begin < end && ini::isBlank(written[begin].unicode()))
        ++begin;
    while (end > begin && ini::isBlank(written[end - 1].unicode()))
        --end;
    QString value = written.mid(begin, end - begin);
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    if (value.size() > 2047) {
        value.truncate(2047);
        if (value.back().isHighSurrogate())
            value.chop(1);
    }
    return value;
}

QString foldedName(const QString& name)
{
    QString folded;
    for (const QChar c : name)
        folded.append(c >= u'a' && c <= u'z' ? QChar(c.unicode() - u'a' + u'A') : c);
    return folded;
}

QString trimmedName(const QString& name)
{
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && ini::isBlank(name[begin].unicode()))
        ++begin;
    while (end > begin && ini::isBlank(name[end - 1].unicode()))
        --end;
    return name.mid(begin, end - begin);
}

using Identity = std::pair<QString, QString>;

const QString missingValue = QStringLiteral("\x01missing");

struct Entry
{
    QString section;
    QString key;
    // What a read must give, found the plain way: every line parsed, the first section of the
    // name, its first key of the name.
    QString expected;
};
using Entries = std::map<Identity, Entry>;

// Every section and key name pair of the file that can be asked for by name, by its folded
// identity. A UTF-8 name that does not survive decoding cannot be asked for.
Entries entriesIn(const QByteArray& bytes)
{
    Entries entries;
    ini::withText(bytes, [&](auto text, qsizetype) {
        using Char = typename decltype(text)::value_type;
        const auto name = [&](ini::Span span, QString& out) {
            const ini::Text<Char> units = text.substr(span.begin, span.size());
            out = ini::decode(units);
            return ini::encode<Char>(out) == units;
        };
        std::set<std::basic_string<Char>> sectionsSeen;
        bool inSection = false;
        bool firstOfName = false;
        QString section;
        bool sectionAddressable = false;
        for (size_t pos = 0; pos < text.size();) {
            const ini::Line line = ini::lineAt(text, pos);
            const ini::ParsedLine parsed = ini::parseLine(text, line);
            pos = line.next;
            if (parsed.kind == ini::LineKind::Header) {
                inSection = true;
                sectionAddressable = name(parsed.name, section);
                std::basic_string<Char> folded(text.substr(parsed.name.begin, parsed.name.size()));
                for (Char& c : folded)
                    c = ini::foldCase(c);
                firstOfName = sectionsSeen.insert(folded).second;
                continue;
            }
            QString key;
            if (parsed.kind != ini::LineKind::Entry || !inSection || !sectionAddressable || !name(parsed.name, key))
                continue;
            const bool found = firstOfName && parsed.hasValue;
            entries.try_emplace({foldedName(section), foldedName(key)},
                                Entry{section, key, found ? ini::decodeValue(text, parsed.value) : missingValue});
        }
        return 0;
    });
    return entries;
}

// What the file gives for each entry; each must be what the plain way found.
std::map<Identity, QString> readAll(const tarvik::IniFile& file, const Entries& entries)
{
    std::map<Identity, QString> values;
    for (const auto& [identity, entry] : entries) {
        const QString value = file.readString(entry.section, entry.key, missingValue);
        check(value == entry.expected);
        file.readBool(entry.section, entry.key, true);
        values[identity] = value;
    }
    return values;
}

template <typename Char> bool holdsBreak(ini::Text<Char> text)
{
    for (const Char c : text) {
        if (ini::isBreak(c))
            return true;
    }
    return false;
}

// A key that was there: only its line changed, so the text that went and the text that came
// hold no line break. A key that was not: `insertions` holds the one text inserted at
// `insertAt` (after the section's last key, or at the end), and nothing else changed.
template <typename Char>
bool changedOneLine(ini::Text<Char> before, ini::Text<Char> after,
                    const std::vector<std::basic_string<Char>>& insertions, size_t insertAt)
{
    if (insertions.empty()) {
        size_t prefix = 0;
        while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
            ++prefix;
        size_t suffix = 0;
        while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
               before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
            ++suffix;
        return !holdsBreak(before.substr(prefix, before.size() - prefix - suffix)) &&
               !holdsBreak(after.substr(prefix, after.size() - prefix - suffix));
    }
    for (const auto& insertion : insertions) {
        if (after.size() == before.size() + insertion.size() &&
            after.substr(0, insertAt) == before.substr(0, insertAt) &&
            after.substr(insertAt, insertion.size()) == insertion &&
            after.substr(insertAt + insertion.size()) == before.substr(insertAt))
            return true;
    }
    return false;
}

template <typename Char>
bool bytesAsExpected(const QByteArray& beforeBytes, const QByteArray& afterBytes, const QString& section,
                     const QString& key, const QString& value)
{
    const auto units = [](const QByteArray& bytes) {
        return ini::withText(bytes, [](auto text, qsizetype) {
            using Unit = typename decltype(text)::value_type;
            if constexpr (std::is_same_v<Unit, Char>)
                return std::basic_string<Char>(text);
            else
                return std::basic_string<Char>();
        });
    };
    const std::basic_string<Char> before = units(beforeBytes);
    const std::basic_string<Char> after = units(afterBytes);
    const std::basic_string<Char> crlf = {Char('\r'), Char('\n')};
    const auto s = ini::encode<Char>(section);
    const auto k = ini::encode<Char>(key);
    const auto v = ini::encode<Char>(value);
    const ini::Location found =
        ini::locate<Char>(before, ini::trimmed(ini::Text<Char>(s)), ini::trimmed(ini::Text<Char>(k)));
    std::vector<std::basic_string<Char>> insertions;
    if (found.sectionFound && !found.keyFound) {
        insertions.push_back((found.insertNeedsBreak ? crlf : std::basic_string<Char>()) + k + Char('=') + v + crlf);
    } else if (!found.sectionFound) {
        const bool needsBreak = !before.empty() && !ini::isBreak(before.back());
        insertions.push_back((needsBreak ? crlf : std::basic_string<Char>()) + Char('[') + s + Char(']') + crlf + k +
                             Char('=') + v + crlf);
    }
    return changedOneLine<Char>(before, after, insertions, found.sectionFound ? found.insertAt : before.size());
}

// A file built line by line from the input, so that short inputs already hold the chosen
// section and key in their many spellings: each byte picks a line and its line break.
QByteArray builtFrom(const QByteArray& input, const QByteArray& section, const QByteArray& key)
{
    static const char* const breaks[] = {"\r\n", "\n", "\r", ""};
    QByteArray file;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const auto byte = static_cast<unsigned char>(input[i]);
        switch (byte & 15) {
        case 0:
            file += "[" + section + "]";
            break;
        case 1:
            file += " \t[ " + section.toLower() + "\t] ;x";
            break;
        case 2:
            file += "[OTHER]";
            break;
        case 3:
            file += key + "=1";
            break;
        case 4:
            file += "  " + key.toLower() + " \t= \"two\" ";
            break;
        case 5:
            file += "X=3";
            break;
        case 6:
            file += ";" + key + "=c";
            break;
        case 7:
            break;
        case 8:
            file += key;
            break;
        case 9:
            file += "[" + section;
            break;
        case 10:
            file += "\xEF\xBB\xBF[" + section + "]";
            break;
        case 11:
            file += QByteArray("\0", 1) + key + "=n\0ul";
            break;
        case 12:
            file += key + "=" + QByteArray(2100, 'z');
            break;
        case 13:
            file += "#" + key + "=h";
            break;
        default:
            // The next byte as it is.
            if (++i < input.size())
                file += input[i];
            continue;
        }
        file += breaks[(byte >> 4) & 3];
    }
    return file;
}

// A line break or a NUL put into the section, the key or the value, as `choice` picks.
void breakOneName(unsigned choice, QString& section, QString& key, QString& value)
{
    static const QString breakers[] = {QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("\r\n"),
                                       QString(1, QChar(0))};
    QString& target = (choice & 3) == 0 ? section : (choice & 3) == 1 ? key : value;
    target.insert(target.size() / 2, breakers[choice >> 2 & 3]);
}

QString fileName()
{
    // On a RAM disk where there is one, since every write is flushed to the disk.
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        auto dir = QDir(QStringLiteral("/dev/shm")).exists()
                       ? std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/ini_fuzz-XXXXXX"))
                       : std::make_unique<QTemporaryDir>();
        check(dir->isValid());
        return dir;
    }();
    return folder->filePath(QStringLiteral("Register.ini"));
}

} // namespace

// A file that reads as empty is trusted as a write's base only after a pause; the fuzzer makes
// many such files and need not wait for other programs.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tarvik::timing::setSleeper([](int) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    QString section = QString::fromUtf8(sections[data[0] % std::size(sections)]);
    QString key = QString::fromUtf8(keys[data[1] % std::size(keys)]);
    QString value = valueFor(data[2]);
    const unsigned flags = data[3];
    // One input in four takes the refusal path.
    const bool refused = (flags & 24) == 24;
    if (refused)
        breakOneName(data[2] >> 4, section, key, value);
    QByteArray before(reinterpret_cast<const char*>(data + 4), static_cast<qsizetype>(size - 4));
    if (!(flags & 4))
        before = builtFrom(before, section.toUtf8(), key.toUtf8());
    if (flags & 2) {
        // The same text as UTF-16LE, so that the fuzzer need not find the byte-order mark.
        QByteArray wide("\xFF\xFE");
        for (const char c : std::as_const(before))
            wide.append(c).append('\0');
        before = wide;
    }

    const QString name = fileName();
    QFile::remove(name);
    const bool missing = flags & 1;
    if (!missing) {
        QFile file(name);
        check(file.open(QIODevice::WriteOnly) && file.write(before) == before.size());
    }
    tarvik::IniFile ini(name);
    const std::map<Identity, QString> valuesBefore = readAll(ini, missing ? Entries() : entriesIn(before));

    bool thrown = false;
    try {
        ini.writeString(section, key, value);
    } catch (const tarvik::Exception& e) {
        thrown = e.message() == QStringLiteral("Unable to write to ") + name;
        check(thrown);
    }
    check(thrown == refused);
    if (refused) {
        QFile file(name);
        check(missing ? !file.exists() : file.open(QIODevice::ReadOnly) && file.readAll() == before);
        return 0;
    }

    QFile file(name);
    check(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    if (missing) {
        check(after == "[" + section.toUtf8() + "]\r\n" + key.toUtf8() + "=" + value.toUtf8() + "\r\n");
    } else {
        check(ini::isUtf16(before) == ini::isUtf16(after));
        check(ini::hasUtf8Mark(before) == ini::hasUtf8Mark(after));
        check(ini::isUtf16(before) ? bytesAsExpected<char16_t>(before, after, section, key, value)
                                   : bytesAsExpected<char>(before, after, section, key, value));
        // An odd last byte of a UTF-16 file stays where it was.
        if (ini::isUtf16(before) && before.size() % 2)
            check(after.endsWith(before.back()) && after.size() % 2);
    }

    const Identity written{foldedName(trimmedName(section)), foldedName(trimmedName(key))};
    check(ini.readString(section, key, missingValue) == readBack(value));

    std::map<Identity, QString> valuesAfter = readAll(ini, entriesIn(after));
    check(valuesAfter.count(written) == 1);
    valuesAfter.erase(written);
    std::map<Identity, QString> expected = valuesBefore;
    expected.erase(written);
    check(valuesAfter == expected);
    return 0;
}
