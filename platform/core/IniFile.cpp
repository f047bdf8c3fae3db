/*
 * Reads and writes single entries of an INI file, going back to the file on each call and keeping
 * no parsed copy. Reading and writing both pass the bytes through ini::withText, encode the names
 * in the character type it hands over, and look the entry up with ini::locate. A write does this
 * inside files::updateFile, so the edit applies to the content read under the lock. The integer
 * and boolean forms are built on the string ones.
 */
#include "platform/core/IniFile.h"

#include "platform/core/Convert.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/IniParser.h"

namespace tarvik {

namespace {

// The file's bytes with the one change: the key's line rewritten, a key line inserted into
// its section, or the section appended. Every other byte stays as it was.
template <typename Char>
QByteArray withEntry(const QByteArray& contents, ini::Text<Char> text, qsizetype offset, const QString& section,
                     const QString& key, const QString& value)
{
    using String = std::basic_string<Char>;
    const String lineBreak = ini::lineBreak<Char>();
    const String sectionName = ini::encode<Char>(section);
    const String keyName = ini::encode<Char>(key);
    const String valueText = ini::encode<Char>(value);
    const ini::Location found =
        ini::locate<Char>(text, ini::trimmed(ini::Text<Char>(sectionName)), ini::trimmed(ini::Text<Char>(keyName)));

    // An empty range at the end of the text, which the last branch keeps to append a new section.
    size_t from = text.size();
    size_t to = text.size();
    String insert;
    if (found.keyFound) {
        // The key keeps its place and its spelling.
        from = found.keyLine.begin;
        // The line's old content is replaced and, unlike in the other branches, no line break is
        // added.
        to = found.keyLine.end;
        insert = String(text.substr(found.key.name.begin, found.key.name.size())) + Char('=') + valueText;
    } else if (found.sectionFound) {
        from = to = found.insertAt;
        if (found.insertNeedsBreak)
            insert = lineBreak;
        insert += keyName + Char('=') + valueText + lineBreak;
    } else {
        // Without this break the new header would be glued to an unfinished last line: after "x=1"
        // it would read "x=1[b]".
        if (!text.empty() && !ini::isBreak(text.back()))
            insert = lineBreak;
        insert += Char('[') + sectionName + Char(']') + lineBreak + keyName + Char('=') + valueText + lineBreak;
    }

    return ini::withEdits<Char>(contents, offset, {ini::Edit<Char>{from, to, insert}});
}

} // namespace

// A file that cannot be read, a missing key and a key without a value all give defaultValue; no
// error is reported.
QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    QByteArray contents;
    if (!files::readRegularFile(m_fileName, contents))
        return defaultValue;
    return ini::withText(contents, [&](auto text, qsizetype) {
        using Char = typename decltype(text)::value_type;
        const auto sectionName = ini::encode<Char>(section);
        const auto keyName = ini::encode<Char>(key);
        const ini::Location found =
            ini::locate<Char>(text, ini::trimmed(ini::Text<Char>(sectionName)), ini::trimmed(ini::Text<Char>(keyName)));
        if (!found.keyFound || !found.key.hasValue)
            return defaultValue;
        return ini::decodeValue(text, found.key.value);
    });
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // Only builds the exception; the callers throw it.
    const auto failure = [this](const QString& reason) {
        return Exception(QStringLiteral("Unable to write to %1").arg(m_fileName),
                         m_fileName + QStringLiteral(": ") + reason);
    };
    // A line break or a NUL would split the line or cut it short: the file would be corrupted.
    if (ini::breaksLine(section) || ini::breaksLine(key) || ini::breaksLine(value))
        throw failure(QStringLiteral("a name or value holds a line break"));
    // A missing file is an empty one: the section is appended to nothing.
    const files::Result written = files::updateFile(m_fileName, [&](const QByteArray& contents) {
        // updateFile may call this again on newer content, so the result is worked out from
        // `contents` alone and nothing captured is changed.
        return std::optional<QByteArray>(ini::withText(contents, [&](auto text, qsizetype offset) {
            return withEntry(contents, text, offset, section, key, value);
        }));
    });
    if (!written)
        throw failure(written.reason());
}

// A missing entry reads as empty text, and like other text that does not convert it ends in
// defaultValue.
int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    return tryStrToInt(readString(section, key, QString())).value_or(defaultValue);
}

// The default travels as 1 or 0 and any nonzero number counts as true, so a stored 2 reads as
// true.
bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace tarvik
