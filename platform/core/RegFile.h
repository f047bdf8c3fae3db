#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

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
class Document
{
public:
    Document(QByteArray bytes, QString rootName);

    // A file that is not empty and does not start with a known first line (after blank lines): it
    // holds no key, and it is never written over.
    bool isGarbled() const { return m_garbled; }
    bool canWrite() const { return !m_garbled && m_writable; }

    // Paths relative to the root, "\"-separated, compared without regard to case.
    bool hasKey(const QString& path) const;
    std::optional<Value> value(const QString& path, const QString& name) const;
    // Every key that exists, by folded path (ancestors of a written key exist too).
    QList<QString> keys() const;
    // Every value of a key, by folded name.
    QHash<QString, Value> values(const QString& path) const;

    // False when the file may not be written, or a name or text holds a line break or NUL.
    bool createKey(const QString& path);
    bool setString(const QString& path, const QString& name, const QString& value);

    const QByteArray& bytes() const { return m_bytes; }

    // Drops empty components, so "\A\\B\" is "A\B".
    static QString normalizedPath(const QString& path);
    static QString foldedPath(const QString& path);

private:
    struct Line
    {
        qsizetype offset = 0;
        qsizetype size = 0; // raw bytes, line break included
        bool hasEol = false;
        QString text; // without the line break
    };
    struct Entry
    {
        Value value;
        bool deleted = false;
        int firstLine = 0;
        int lastLine = 0;
    };
    struct Key
    {
        QString spelling;
        QHash<QString, Entry> entries;
        int insertAfter = 0; // last line of the key's last section that holds a header or value
    };

    void parse();
    void splitLines();
    int parseValue(int first, const std::optional<QString>& currentKey);
    void parseHeader(const QString& text, std::optional<QString>& currentKey);
    void deleteKey(const QString& folded);
    void addExisting(const QString& folded);
    bool underRoot(QString& path) const;

    QByteArray encode(const QString& text) const;
    const QString& eol() const { return m_eol; }
    void splice(qsizetype from, qsizetype to, const QString& text);
    void insertAfterLine(int line, QString text);
    void appendSection(const QString& path, const QString& valueLine);
    static QString quoted(const QString& text);
    static bool isClean(const QString& text);

    QByteArray m_bytes;
    QString m_root;
    bool m_utf16 = false;
    bool m_regedit4 = false;
    qsizetype m_bomSize = 0;
    QString m_eol; // the file's first line break, given to every line it gets
    bool m_garbled = false;
    bool m_writable = true;
    bool m_dangling = false; // a value goes on past the last line
    QList<Line> m_lines;
    QHash<QString, Key> m_keys; // keys with a section, by folded path
    QSet<QString> m_existing;
};

} // namespace tarvik::regfile
