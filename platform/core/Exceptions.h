#pragma once

#include <QString>

#include <cstdio>
#include <errno.h>
#include <exception>

namespace tarvik {

// The exceptions the tool raises and the application's handler shows. The message is what the
// box says; the detail, where there is one, is the system's reason behind it ("<file>: <reason>"),
// which the handler writes to stderr.
class Exception : public std::exception
{
public:
    explicit Exception(QString message, QString detail = QString())
        : m_message(std::move(message)), m_detail(std::move(detail)), m_utf8(m_message.toUtf8())
    {
    }
    const QString& message() const noexcept { return m_message; }
    const QString& detail() const noexcept { return m_detail; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QString m_detail;
    QByteArray m_utf8;
};

// The silent stop: ends a handler without a word.
class EAbort : public Exception
{
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

class EDBEngineError : public Exception
{
public:
    using Exception::Exception;
};

class ERegistryException : public Exception
{
public:
    using Exception::Exception;
};

// Writes the system's reason behind a failure to stderr, one line under the program's name.
inline void reportDetail(const QString& detail)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, detail.toLocal8Bit().constData());
}

[[noreturn]] inline void Abort()
{
    throw EAbort();
}

} // namespace tarvik
