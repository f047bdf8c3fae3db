#include "platform/core/DbEngine.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

namespace tarvik::db {

namespace {

const QString kDriverKey = QStringLiteral("TYPE");

bool sameName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x = static_cast<char16_t>(x + (u'a' - u'A'));
        if (y >= u'A' && y <= u'Z')
            y = static_cast<char16_t>(y + (u'a' - u'A'));
        if (x != y)
            return false;
    }
    return true;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArray trimBlanks(const QByteArray& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QByteArray unquote(const QByteArray& value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// Quotes a value that reading would otherwise change (outer blanks, or outer quotes of its own).
QByteArray encodeValue(const QString& value)
{
    const QByteArray bytes = value.toUtf8();
    if (bytes.isEmpty())
        return bytes;
    const bool outerBlank = isBlank(bytes.front()) || isBlank(bytes.back());
    if (outerBlank || unquote(bytes).size() != bytes.size())
        return '"' + bytes + '"';
    return bytes;
}

QByteArray entryLine(const QString& name, const QString& value)
{
    return name.toUtf8() + '=' + encodeValue(value);
}

bool breaksLine(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) || text.contains(QChar(u'\0'));
}

bool hasOuterBlanks(const QString& text)
{
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    return !text.isEmpty() && (blank(text.front()) || blank(text.back()));
}

QString entryName(const QString& entry)
{
    return entry.section(QLatin1Char('='), 0, 0);
}

QString entryValue(const QString& entry)
{
    return entry.mid(entry.indexOf(QLatin1Char('=')) + 1);
}

struct StartFailure
{
    QString reason;
};

} // namespace

// ---- ParamList ----

qsizetype ParamList::indexOf(const QString& name) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (sameName(entryName(m_entries[i]), name))
            return i;
    }
    return -1;
}

void ParamList::setValue(const QString& name, const QString& value)
{
    const qsizetype i = indexOf(name);
    if (value.isEmpty()) {
        if (i >= 0)
            m_entries.removeAt(i);
        return;
    }
    const QString entry = name + QLatin1Char('=') + value;
    if (i >= 0)
        m_entries[i] = entry;
    else
        m_entries.append(entry);
}

QString ParamList::value(const QString& name) const
{
    const qsizetype i = indexOf(name);
    return i < 0 ? QString() : entryValue(m_entries[i]);
}

bool ParamList::contains(const QString& name) const
{
    return indexOf(name) >= 0;
}

// ---- The engine ----

namespace {

struct Parameter
{
    QString name;
    QString value;
    qsizetype line;
};

struct Alias
{
    QString name;
    QString driver;
    qsizetype headerLine;
    QList<Parameter> params;

    Parameter* find(const QString& paramName)
    {
        for (auto& p : params) {
            if (sameName(p.name, paramName))
                return &p;
        }
        return nullptr;
    }
};

} // namespace

// The file is kept line by line so that saving gives back every line the tool did not change
// byte for byte; aliases and parameters point at their lines.
struct Session::Engine
{
    QString fileName;
    QString failure; // set when the engine could not start
    QList<QByteArray> lines;
    QList<Alias> aliases;

    // The first section of a name counts, as in any INI file.
    Alias* find(const QString& name)
    {
        for (auto& alias : aliases) {
            if (sameName(alias.name, name))
                return &alias;
        }
        return nullptr;
    }

    Alias& existing(const QString& name)
    {
        Alias* alias = find(name);
        if (!alias)
            throw EDBEngineError(QStringLiteral("Alias '%1' not found in %2").arg(name, fileName));
        return *alias;
    }

    void load();
    void parse(const QByteArray& data);
};

void Session::Engine::load()
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return;
    if (info.isDir())
        throw StartFailure{QStringLiteral("%1: cannot be read: it is a folder").arg(fileName)};
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw StartFailure{QStringLiteral("%1: cannot be read: %2").arg(fileName, file.errorString())};
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw StartFailure{QStringLiteral("%1: cannot be read: %2").arg(fileName, file.errorString())};
    parse(data);
}

void Session::Engine::parse(const QByteArray& data)
{
    lines = data.split('\n');
    if (data.isEmpty() || data.endsWith('\n'))
        lines.removeLast();
    for (auto& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }

    auto fail = [this](qsizetype index, const QString& reason) {
        return StartFailure{QStringLiteral("%1 line %2: %3").arg(fileName).arg(index + 1).arg(reason)};
    };
    auto finish = [&] {
        if (!aliases.isEmpty() && aliases.last().driver.isEmpty())
            throw fail(aliases.last().headerLine,
                       QStringLiteral("alias '%1' has no %2").arg(aliases.last().name, kDriverKey));
    };

    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray text = trimBlanks(lines[i]);
        if (text.isEmpty() || text.startsWith(';'))
            continue;
        if (text.startsWith('[')) {
            finish();
            const qsizetype close = text.indexOf(']');
            const QByteArray name = trimBlanks(text.mid(1, close < 0 ? -1 : close - 1));
            if (name.isEmpty())
                throw fail(i, QStringLiteral("alias without a name"));
            aliases.append(Alias{QString::fromUtf8(name), QString(), i, {}});
            continue;
        }
        const qsizetype equals = text.indexOf('=');
        if (equals <= 0)
            throw fail(i, QStringLiteral("neither an [alias] header, a comment nor a NAME=value line"));
        if (aliases.isEmpty())
            throw fail(i, QStringLiteral("parameter outside any alias"));
        Alias& alias = aliases.last();
        const QString name = QString::fromUtf8(trimBlanks(text.left(equals)));
        const QString value = QString::fromUtf8(unquote(trimBlanks(text.mid(equals + 1))));
        if (sameName(name, kDriverKey)) {
            if (alias.driver.isEmpty())
                alias.driver = value;
        } else if (!alias.find(name)) {
            alias.params.append(Parameter{name, value, i});
        }
    }
    finish();
}

void Session::EngineDeleter::operator()(Engine* engine) const
{
    delete engine;
}

Session& Session::instance()
{
    static Session session;
    return session;
}

QString Session::configFileName()
{
    return files::configFile("TARVIK_ALIAS_CONFIG", QStringLiteral("aliases.cfg"));
}

void Session::reset()
{
    m_engine.reset();
}

Session::Engine& Session::engine()
{
    if (!m_engine) {
        m_engine.reset(new Engine);
        m_engine->fileName = configFileName();
        try {
            m_engine->load();
        } catch (const StartFailure& failure) {
            m_engine->lines.clear();
            m_engine->aliases.clear();
            m_engine->failure = QStringLiteral("Cannot start the database engine: ") + failure.reason;
        }
    }
    // A failed start stays failed: every later operation reports it again.
    if (!m_engine->failure.isEmpty())
        throw EDBEngineError(m_engine->failure);
    return *m_engine;
}

bool Session::isAlias(const QString& name)
{
    return engine().find(name) != nullptr;
}

void Session::getAliasParams(const QString& name, ParamList& params)
{
    const Alias& alias = engine().existing(name);
    params.m_entries.clear();
    for (const auto& p : alias.params)
        params.m_entries.append(p.name + QLatin1Char('=') + p.value);
}

void Session::modifyAlias(const QString& name, const ParamList& params)
{
    Engine& e = engine();
    Alias& alias = e.existing(name);
    // Checked first so that a refused list changes nothing.
    for (const auto& entry : params.entries()) {
        if (breaksLine(entryValue(entry)))
            throw EDBEngineError(QStringLiteral("Cannot modify alias '%1' in %2: the value of '%3' holds a line break")
                                     .arg(alias.name, e.fileName, entryName(entry)));
    }
    for (const auto& entry : params.entries()) {
        if (Parameter* p = alias.find(entryName(entry))) {
            p->value = entryValue(entry);
            e.lines[p->line] = entryLine(p->name, p->value);
        }
    }
}

void Session::addAlias(const QString& name, const QString& driver, const ParamList& params)
{
    Engine& e = engine();
    auto refuse = [&](const QString& reason) {
        return EDBEngineError(QStringLiteral("Cannot add alias '%1' to %2: %3").arg(name, e.fileName, reason));
    };
    // Anything accepted here must read back as given, or the next start would fail.
    if (name.isEmpty() || hasOuterBlanks(name) || breaksLine(name) || name.contains(QLatin1Char(']')))
        throw refuse(QStringLiteral("not a valid alias name"));
    if (e.find(name))
        throw refuse(QStringLiteral("the alias exists already"));
    if (driver.isEmpty() || breaksLine(driver))
        throw refuse(QStringLiteral("not a valid driver name"));
    for (const auto& entry : params.entries()) {
        const QString paramName = entryName(entry);
        if (paramName.isEmpty() || hasOuterBlanks(paramName) || breaksLine(paramName) ||
            paramName.startsWith(QLatin1Char(';')) || paramName.startsWith(QLatin1Char('[')) ||
            sameName(paramName, kDriverKey))
            throw refuse(QStringLiteral("'%1' is not a valid parameter name").arg(paramName));
        if (breaksLine(entryValue(entry)))
            throw refuse(QStringLiteral("the value of '%1' holds a line break").arg(paramName));
    }

    if (!e.lines.isEmpty() && !trimBlanks(e.lines.last()).isEmpty())
        e.lines.append(QByteArray());
    Alias alias{name, driver, e.lines.size(), {}};
    e.lines.append('[' + name.toUtf8() + ']');
    e.lines.append(entryLine(kDriverKey, driver));
    for (const auto& entry : params.entries()) {
        alias.params.append(Parameter{entryName(entry), entryValue(entry), e.lines.size()});
        e.lines.append(entryLine(alias.params.last().name, alias.params.last().value));
    }
    e.aliases.append(alias);
}

void Session::saveConfigFile()
{
    Engine& e = engine();
    QByteArray data;
    for (const auto& line : e.lines)
        data += line + "\r\n";
    QDir().mkpath(QFileInfo(e.fileName).absolutePath());
    QString error;
    if (!files::writeFileAtomically(e.fileName, data, &error))
        throw EDBEngineError(
            QStringLiteral("Cannot save the database engine configuration to %1: %2").arg(e.fileName, error));
}

} // namespace tarvik::db
