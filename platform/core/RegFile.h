#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The text form of a registry hive (".reg"), as the Registry class reads and writes it.
namespace tarvik::regfile {

enum class ValueType { String, ExpandString, Other };

struct Value
{
    ValueType type = ValueType::String;
    // The text of a string or expandable string; for other types the data as written,
    // in a normalised spelling.
    QString data;

    bool operator==(const Value&) const = default;
};

// One hive file below one root ("HKEY_LOCAL_MACHINE"). Keys of other roots are kept but
// not seen. Edits change only the lines they concern; every other byte stays as it was.
// Nothing is kept of the file but its bytes: every question reads them through once, so that time
// and memory stay in proportion to the file's size whatever its shape.
class Document
{
public:
    Document(QByteArray bytes, QString rootName);

    // A file that is not empty and does not start with a known first line (after blank lines): it
    // holds no key, and it is never written over.
    bool isGarbled() const { return m_layout.garbled; }
    bool canWrite() const { return !m_layout.garbled && m_layout.writable; }

    // Paths relative to the root, "\"-separated, compared without regard to case. A key deeper
    // than maxKeyDepth below the root, or with a name longer than maxKeyNameLength, is not read and
    // cannot be made.
    bool hasKey(const QString& path) const;
    std::optional<Value> value(const QString& path, const QString& name) const;
    // For checks of the whole: every key that exists, by folded path (ancestors of a written key
    // exist too), and every value, by its key's folded path and its folded name.
    QList<QString> keys() const;
    QHash<QString, QHash<QString, Value>> allValues() const;

    // False when the file may not be written, or a name or text holds a line break or NUL, or
    // the key would not be read.
    bool createKey(const QString& path);
    bool setString(const QString& path, const QString& name, const QString& value);

    const QByteArray& bytes() const { return m_bytes; }

    // Drops empty components, so "\A\\B\" is "A\B".
    static QString normalizedPath(QStringView path);
    static QString foldedPath(QStringView path);

    // Windows' own limits on a key.
    static constexpr qsizetype maxKeyDepth = 512;
    static constexpr qsizetype maxKeyNameLength = 255;

private:
    struct Line
    {
        qsizetype offset = 0;
        qsizetype size = 0; // raw bytes, line break included
        QString eol;        // the line's break, empty for a last line without one
        QString text;       // without the line break
    };
    // Where a statement lies in the bytes: its first line's start, its last line's end (line
    // break included), and whether that line ends in a line break.
    struct Lines
    {
        qsizetype from = 0;
        qsizetype to = 0;
        bool endsInBreak = false;
    };
    // A key's header, or a value statement in the section of a key that is read.
    struct Statement
    {
        enum class Kind { Key, DeletedKey, Value };
        Kind kind = Kind::Key;
        QString path; // folded; for a value, its key's
        Lines lines;
        QString name;         // a value's, folded
        bool deleted = false; // a value's "=-"
        Value value;          // for a hex list of another type, the type's prefix alone: see fullValue
        QByteArray hex;       // the bytes of such a list

        Value fullValue() const;
    };
    using Visitor = std::function<void(const Statement&)>;
    // What the first lines and the end of the text tell of its form.
    struct Layout
    {
        bool utf16 = false;
        bool regedit4 = false;
        qsizetype bomSize = 0;
        QString eol; // the file's first line break, given to every line it gets; none: CR LF
        bool garbled = false;
        bool writable = true;
        bool empty = true;        // no line at all
        bool endsInBreak = false; // the last line ends in a line break
    };
    // Where a key's section and one of its values lie.
    struct Place
    {
        bool hasSection = false;
        Lines insertAfter; // the key's last section's last line that holds a header or value
        std::optional<Lines> entry;
        bool dangling = false; // a value goes on past the last line
    };
    class LineReader;

    Layout readLayout() const;
    bool scan(const Visitor& visit) const;
    std::optional<Statement> readHeader(QStringView text) const;
    static std::optional<Statement> readValue(LineReader& reader, const Line& first, bool regedit4, bool& dangling);
    Place locate(const QString& folded, const QString& foldedName) const;
    static bool isReadable(QStringView path);

    QByteArray encode(const QString& text) const;
    QString eol() const { return m_layout.eol.isEmpty() ? QStringLiteral("\r\n") : m_layout.eol; }
    void splice(qsizetype from, qsizetype to, const QString& text);
    void insertAfter(const Lines& lines, const QString& text);
    void appendSection(const QString& path, const QString& valueLine, bool dangling);
    static QString quoted(const QString& text);
    static bool isClean(const QString& text);

    QByteArray m_bytes;
    QString m_root;
    Layout m_layout;
};

} // namespace tarvik::regfile
