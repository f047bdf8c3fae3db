#pragma once

#include <QString>

namespace tarvik {

// A settings file read and written as Windows' profile functions do. The object holds only
// the file's name: every read looks at the file as it is now and every write reaches the
// file before the call returns.
class IniFile
{
public:
    explicit IniFile(QString fileName) : m_fileName(std::move(fileName)) {}

    const QString& fileName() const { return m_fileName; }

    // The stored value, cut to 2047 characters; `defaultValue` when the file, the section
    // or the key is missing. Never throws.
    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Throws tarvik::Exception("Unable to write to <file name>"), the reason in its detail, when
    // the value cannot be stored; the file is then left exactly as it was.
    void writeString(const QString& section, const QString& key, const QString& value);

    // A whole number (decimal, or hexadecimal after $, x, X, 0x, 0X); the default otherwise.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    void writeBool(const QString& section, const QString& key, bool value);

private:
    QString m_fileName;
};

} // namespace tarvik
