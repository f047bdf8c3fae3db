#pragma once

#include <QString>

#include <exception>

namespace tarvik {

// The exceptions the tool raises and the application's handler shows.
class Exception : public std::exception
{
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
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

[[noreturn]] inline void Abort()
{
    throw EAbort();
}

} // namespace tarvik
