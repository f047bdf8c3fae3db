#include "platform/core/DbEngine.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/IniParser.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <utility>
#include <vector>

namespace tarvik::db {

namespace {

const QString kDriverKey = QStringLiteral("TYPE");

bool sameName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (ini::foldCase(a[i].unicode()) != ini::foldCase(b[i].unicode()))
            return false;
    }
    return true;
}

bool hasOuterBlanks(const QString& text)
{
    return !text.isEmpty() && (ini::isBlank(text.front().unicode()) || ini::isBlank(text.back().unicode()));
}

// Quotes a value that reading would otherwise change (outer blanks, or outer quotes of its own).
QString encodeValue(const QString& value)
{
    const bool ownQuotes = value.size() >= 2 &&
                           (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
                           value.back() == value.front();
    if (hasOuterBlanks(value) || ownQuotes)
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

QString entryName(const QString& entry)
{
    return entry.section(QLatin1Char('='), 0, 0);
}

QString entryValue(const QString& entry)
{
    return entry.mid(entry.indexOf(QLatin1Char('=')) + 1);
}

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

// A "NAME=value" line as the file holds it: the line, and its name as spelled there.
struct Place
{
    ini::Line line;
    ini::Span name;
};

struct Parameter
{
    QString name;
    QString value;
    Place place;
};

// Places are positions in the text the alias was read from; they serve the save that read it.
struct Alias
{
    QString name;
    QString driver;
    Place driverPlace;
    // Where a new parameter line goes: after the alias's last line of a parameter.
    size_t insertAt = 0;
    bool insertNeedsBreak = false;
    QList<Parameter> params;

    const Parameter* find(const QString& paramName) const
    {
        for (const auto& p : params) {
            if (sameName(p.name, paramName))
                return &p;
        }
        return nullptr;
    }
    Parameter* find(const QString& paramName) { return const_cast<Parameter*>(std::as_const(*this).find(paramName)); }
};

using Aliases = QList<Alias>;

// The first section of a name counts, as in any INI file.
template <typename List> auto findAlias(List& aliases, const QString& name) -> decltype(&aliases.front())
{
    for (auto& alias : aliases) {
        if (sameName(alias.name, name))
            return &alias;
    }
    return nullptr;
}

// What this run changed since its last save: an added alias is the run's as a whole, a modified
// one only in the parameters it set.
struct Change
{
    QString alias;
    bool added = false;
    QStringList params;
};

// The aliases a text holds, or why it does not read as a configuration (the text follows the
// file's name).
struct Parsed
{
    Aliases aliases;
    QString failure;
};

Parsed failedAt(qsizetype line, const QString& reason)
{
    return {{}, QStringLiteral("line %1: %2").arg(line).arg(reason)};
}

template <typename Char> Parsed parseAliases(ini::Text<Char> text)
{
    Parsed parsed;
    Aliases& aliases = parsed.aliases;
    qsizetype number = 0;
    qsizetype headerNumber = 0;
    const auto lastHasDriver = [&] { return aliases.isEmpty() || !aliases.last().driver.isEmpty(); };
    const auto noDriver = [&] {
        return failedAt(headerNumber, QStringLiteral("alias '%1' has no %2").arg(aliases.last().name, kDriverKey));
    };
    for (size_t pos = 0; pos < text.size();) {
        const ini::Line line = ini::lineAt(text, pos);
        pos = line.next;
        ++number;
        const ini::ParsedLine entry = ini::parseLine(text, line);
        if (entry.kind == ini::LineKind::Blank || entry.kind == ini::LineKind::Comment)
            continue;
        const QString name = ini::decode(text.substr(entry.name.begin, entry.name.size()));
        if (entry.kind == ini::LineKind::Header) {
            if (!lastHasDriver())
                return noDriver();
            if (name.isEmpty())
                return failedAt(number, QStringLiteral("alias without a name"));
            headerNumber = number;
            Alias alias;
            alias.name = name;
            alias.insertAt = line.next;
            alias.insertNeedsBreak = !line.hasBreak();
            aliases.append(alias);
            continue;
        }
        if (!entry.hasValue || name.isEmpty())
            return failedAt(number, QStringLiteral("neither an [alias] header, a comment nor a NAME=value line"));
        if (aliases.isEmpty())
            return failedAt(number, QStringLiteral("parameter outside any alias"));
        Alias& alias = aliases.last();
        alias.insertAt = line.next;
        alias.insertNeedsBreak = !line.hasBreak();
        const Place place{line, entry.name};
        const QString value = ini::decode(ini::unquoted(text.substr(entry.value.begin, entry.value.size())));
        if (sameName(name, kDriverKey)) {
            if (alias.driver.isEmpty()) {
                alias.driver = value;
                alias.driverPlace = place;
            }
        } else if (!alias.find(name)) {
            alias.params.append(Parameter{name, value, place});
        }
    }
    if (!lastHasDriver())
        return noDriver();
    return parsed;
}

Parsed parseConfiguration(const QByteArray& bytes)
{
    return ini::withText(bytes, [](auto text, qsizetype) { return parseAliases(text); });
}

template <typename Char> std::basic_string<Char> entryLine(const QString& name, const QString& value)
{
    return ini::encode<Char>(name + QLatin1Char('=') + encodeValue(value)) + ini::lineBreak<Char>();
}

// The line at `place` given a new value; the name keeps its spelling.
template <typename Char> ini::Edit<Char> rewritten(ini::Text<Char> text, const Place& place, const QString& value)
{
    return {place.line.begin, place.line.end,
            std::basic_string<Char>(text.substr(place.name.begin, place.name.size())) + Char('=') +
                ini::encode<Char>(encodeValue(value))};
}

// The aliases appended at the end, each after a blank line.
QByteArray withAppended(const QByteArray& bytes, const QList<const Alias*>& aliases)
{
    if (aliases.isEmpty())
        return bytes;
    return ini::withText(bytes, [&](auto text, qsizetype offset) {
        using Char = typename decltype(text)::value_type;
        std::basic_string<Char> block;
        if (!text.empty()) {
            size_t end = text.size();
            if (ini::isBreak(text[end - 1])) {
                --end;
                if (text[end] == '\n' && end > 0 && text[end - 1] == '\r')
                    --end;
            } else {
                block = ini::lineBreak<Char>();
            }
            size_t begin = end;
            while (begin > 0 && !ini::isBreak(text[begin - 1]))
                --begin;
            if (ini::trimmed(text, begin, end).size() != 0)
                block += ini::lineBreak<Char>();
        }
        for (const Alias* alias : aliases) {
            if (alias != aliases.front())
                block += ini::lineBreak<Char>();
            block += ini::encode<Char>(QLatin1Char('[') + alias->name + QLatin1Char(']')) + ini::lineBreak<Char>();
            block += entryLine<Char>(kDriverKey, alias->driver);
            for (const auto& p : alias->params)
                block += entryLine<Char>(p.name, p.value);
        }
        return ini::withEdits<Char>(bytes, offset, {ini::Edit<Char>{text.size(), text.size(), block}});
    });
}

// The configuration file's new content and what it then holds, or why the file does not read.
struct Merged
{
    QByteArray bytes;
    Parsed saved;
};

// The file's aliases that this run changed take its changes and the run's aliases that the file
// does not hold (any more) are appended; every other byte stays.
template <typename Char>
Merged mergeInto(const QByteArray& bytes, ini::Text<Char> text, qsizetype offset, const Aliases& mine,
                 const QList<Change>& changes)
{
    const Parsed theirs = parseAliases(text);
    if (!theirs.failure.isEmpty())
        return {{}, theirs};
    std::vector<ini::Edit<Char>> edits;
    QList<const Alias*> absent;
    for (const Change& change : changes) {
        const Alias& alias = *findAlias(mine, change.alias);
        const Alias* found = findAlias(theirs.aliases, change.alias);
        if (!found) {
            // Added by this run, or modified here and deleted meanwhile by another program:
            // the run's alias as it stands.
            absent.append(&alias);
            continue;
        }
        QStringList names = change.params;
        if (change.added) {
            if (found->driver != alias.driver)
                edits.push_back(rewritten(text, found->driverPlace, alias.driver));
            names.clear();
            for (const auto& p : alias.params)
                names.append(p.name);
        }
        std::basic_string<Char> inserted;
        for (const QString& name : names) {
            const Parameter& p = *alias.find(name);
            if (const Parameter* present = found->find(name)) {
                if (present->value != p.value)
                    edits.push_back(rewritten(text, present->place, p.value));
            } else {
                inserted += entryLine<Char>(p.name, p.value);
            }
        }
        if (!inserted.empty())
            edits.push_back(
                {found->insertAt, found->insertAt,
                 (found->insertNeedsBreak ? ini::lineBreak<Char>() : std::basic_string<Char>()) + inserted});
    }
    std::stable_sort(edits.begin(), edits.end(), [](const auto& a, const auto& b) { return a.from < b.from; });
    const QByteArray merged = withAppended(ini::withEdits<Char>(bytes, offset, edits), absent);
    return {merged, parseConfiguration(merged)};
}

// The alias merge: the file as it is now with this run's changes laid on it.
Merged mergeChanges(const QByteArray& current, const Aliases& mine, const QList<Change>& changes)
{
    return ini::withText(current,
                         [&](auto text, qsizetype offset) { return mergeInto(current, text, offset, mine, changes); });
}

} // namespace

// The configuration as this run sees it: the file as last read, with the run's changes, which a
// save lays on the file as it is by then.
struct Session::Engine
{
    QString fileName;
    QString failure; // set when the engine could not start
    Aliases aliases;
    QList<Change> changes;

    Alias* find(const QString& name) { return findAlias(aliases, name); }

    Alias& existing(const QString& name)
    {
        Alias* alias = find(name);
        if (!alias)
            throw EDBEngineError(QStringLiteral("Alias '%1' not found in %2").arg(name, fileName));
        return *alias;
    }

    Change& changeOf(const QString& name)
    {
        for (auto& change : changes) {
            if (sameName(change.alias, name))
                return change;
        }
        changes.append(Change{name, false, {}});
        return changes.last();
    }
};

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
    return files::machineConfigFile("TARVIK_ALIAS_CONFIG", QStringLiteral("aliases.cfg"));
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
        // A missing file is an empty configuration.
        QByteArray bytes;
        if (const files::Result read = files::readRegularFile(m_engine->fileName, bytes); !read && !read.missing()) {
            m_engine->failure = QStringLiteral("cannot be read: %1").arg(read.reason());
        } else {
            Parsed parsed = parseConfiguration(bytes);
            m_engine->aliases = std::move(parsed.aliases);
            m_engine->failure = parsed.failure;
        }
        if (!m_engine->failure.isEmpty())
            m_engine->failure =
                QStringLiteral("Cannot start the database engine: %1: %2").arg(m_engine->fileName, m_engine->failure);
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
        if (ini::breaksLine(entryValue(entry)))
            throw EDBEngineError(QStringLiteral("Cannot modify alias '%1' in %2: the value of '%3' holds a line break")
                                     .arg(alias.name, e.fileName, entryName(entry)));
    }
    for (const auto& entry : params.entries()) {
        if (Parameter* p = alias.find(entryName(entry))) {
            p->value = entryValue(entry);
            Change& change = e.changeOf(alias.name);
            if (!change.params.contains(p->name))
                change.params.append(p->name);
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
    if (name.isEmpty() || hasOuterBlanks(name) || ini::breaksLine(name) || name.contains(QLatin1Char(']')))
        throw refuse(QStringLiteral("not a valid alias name"));
    if (e.find(name))
        throw refuse(QStringLiteral("the alias exists already"));
    if (driver.isEmpty() || ini::breaksLine(driver))
        throw refuse(QStringLiteral("not a valid driver name"));
    for (const auto& entry : params.entries()) {
        const QString paramName = entryName(entry);
        if (paramName.isEmpty() || hasOuterBlanks(paramName) || ini::breaksLine(paramName) ||
            paramName.startsWith(QLatin1Char(';')) || paramName.startsWith(QLatin1Char('[')) ||
            sameName(paramName, kDriverKey))
            throw refuse(QStringLiteral("'%1' is not a valid parameter name").arg(paramName));
        if (ini::breaksLine(entryValue(entry)))
            throw refuse(QStringLiteral("the value of '%1' holds a line break").arg(paramName));
    }

    Alias alias;
    alias.name = name;
    alias.driver = driver;
    for (const auto& entry : params.entries())
        alias.params.append(Parameter{entryName(entry), entryValue(entry), {}});
    e.aliases.append(alias);
    e.changeOf(name).added = true;
}

void Session::saveConfigFile()
{
    Engine& e = engine();
    auto failure = [&](const QString& reason) {
        return EDBEngineError(
            QStringLiteral("Cannot save the database engine configuration to %1: %2").arg(e.fileName, reason),
            e.fileName + QStringLiteral(": ") + reason);
    };
    if (!e.changes.isEmpty()) {
        if (const files::Result folder = files::makeFolder(QFileInfo(e.fileName).absolutePath()); !folder)
            throw failure(folder.reason());
    }
    // Other programs of the suite write the file too: the file as it is now is the base.
    Merged merged;
    const files::Result written =
        files::updateFile(e.fileName, [&](const QByteArray& current) -> std::optional<QByteArray> {
            merged = mergeChanges(current, e.aliases, e.changes);
            if (!merged.saved.failure.isEmpty() || merged.bytes == current)
                return std::nullopt;
            return merged.bytes;
        });
    if (!merged.saved.failure.isEmpty())
        throw failure(merged.saved.failure);
    if (!written)
        throw failure(written.reason());
    e.aliases = std::move(merged.saved.aliases);
    e.changes.clear();
}

} // namespace tarvik::db
