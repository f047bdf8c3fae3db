// The alias configuration under libFuzzer. The input gives the file the engine starts from and,
// when the flags ask, the file another program leaves in its place before the save (each built
// line by line from the input, or taken as they are); two operations modify or add an alias,
// then the configuration is saved. Every alias must then read back as expected (the other
// program's aliases as it left them, this run's changes laid on them), the session must see
// what a fresh start reads, and every line not touched must be there byte for byte. A file that
// does not read must make the save fail and stay as it was.
#include "platform/core/DbEngine.h"
#include "platform/core/Exceptions.h"
#include "platform/core/IniParser.h"
#include "platform/core/Timing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace ini = tarvik::ini;
using tarvik::db::ParamList;
using tarvik::db::Session;

void checkAt(bool condition, int line)
{
    if (!condition) {
        std::fprintf(stderr, "alias_fuzz.cpp:%d: check failed\n", line);
        std::abort();
    }
}
#define check(condition) checkAt(condition, __LINE__)

QString folded(const QString& name)
{
    QString result;
    for (const QChar c : name)
        result.append(c >= u'a' && c <= u'z' ? QChar(c.unicode() - u'a' + u'A') : c);
    return result;
}

bool sameName(const QString& a, const QString& b)
{
    return folded(a) == folded(b);
}

struct Param
{
    QString name;
    QString value;
    bool operator==(const Param&) const = default;
};

struct Alias
{
    QString name;
    QList<Param> params;

    Param* find(const QString& paramName)
    {
        for (auto& p : params) {
            if (sameName(p.name, paramName))
                return &p;
        }
        return nullptr;
    }
};

using Model = QList<Alias>;

Alias* findAlias(Model& model, const QString& name)
{
    for (auto& alias : model) {
        if (sameName(alias.name, name))
            return &alias;
    }
    return nullptr;
}

bool sameModel(Model a, Model b)
{
    if (a.size() != b.size())
        return false;
    for (auto& alias : a) {
        const Alias* other = findAlias(b, alias.name);
        if (!other || other->params != alias.params)
            return false;
    }
    return true;
}

// The names of the file's sections, first spelling of each, as a plain scan finds them.
QStringList sectionNames(const QByteArray& bytes)
{
    QStringList names;
    ini::withText(bytes, [&](auto text, qsizetype) {
        for (size_t pos = 0; pos < text.size();) {
            const ini::Line line = ini::lineAt(text, pos);
            pos = line.next;
            const ini::ParsedLine parsed = ini::parseLine(text, line);
            if (parsed.kind != ini::LineKind::Header)
                continue;
            const QString name = ini::decode(text.substr(parsed.name.begin, parsed.name.size()));
            bool seen = false;
            for (const auto& n : std::as_const(names))
                seen = seen || sameName(n, name);
            if (!seen && !name.isEmpty())
                names.append(name);
        }
        return 0;
    });
    return names;
}

// What the session holds of every alias of the file `bytes`.
Model sessionModel(const QByteArray& bytes)
{
    Model model;
    // Starts the engine also for a file without aliases.
    Session::instance().isAlias(QStringLiteral("TarvSys"));
    for (const QString& name : sectionNames(bytes)) {
        check(Session::instance().isAlias(name));
        ParamList list;
        Session::instance().getAliasParams(name, list);
        Alias alias{name, {}};
        for (const QString& entry : list.entries()) {
            const qsizetype equals = entry.indexOf(QLatin1Char('='));
            alias.params.append(Param{entry.left(equals), entry.mid(equals + 1)});
        }
        model.append(alias);
    }
    return model;
}

QString fileName()
{
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        auto dir = QDir(QStringLiteral("/dev/shm")).exists()
                       ? std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/alias_fuzz-XXXXXX"))
                       : std::make_unique<QTemporaryDir>();
        check(dir->isValid());
        qputenv("TARVIK_ALIAS_CONFIG", dir->filePath(QStringLiteral("aliases.cfg")).toUtf8());
        return dir;
    }();
    return folder->filePath(QStringLiteral("aliases.cfg"));
}

void place(const std::optional<QByteArray>& bytes)
{
    QFile::remove(fileName());
    if (bytes) {
        QFile file(fileName());
        check(file.open(QIODevice::WriteOnly) && file.write(*bytes) == bytes->size());
    }
}

std::optional<QByteArray> fileNow()
{
    QFile file(fileName());
    if (!file.exists())
        return std::nullopt;
    check(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// What a fresh start of the engine reads from `bytes`; nullopt when it does not start.
std::optional<Model> freshModel(const std::optional<QByteArray>& bytes)
{
    place(bytes);
    Session::instance().reset();
    try {
        return sessionModel(bytes.value_or(QByteArray()));
    } catch (const tarvik::EDBEngineError&) {
        return std::nullopt;
    }
}

const char* const aliasNames[] = {"TarvSys", "tarvsys", "Other",      "TarvApp",  "TarvNew",
                                  "[x",      ";x",      "\xC3\x9Cml", "Tarv]Bad", " Lead"};
const char* const paramNames[] = {"SERVER NAME", "user name", "PATH", "TYPE", "New Param", "[P", ";P", "P Q"};
const char* const drivers[] = {"INTRBASE", "STANDARD", " Q ", ""};

QString valueFor(unsigned selector)
{
    static const QString values[] = {
        QString(),
        QStringLiteral("v"),
        QStringLiteral(" padded\t"),
        QStringLiteral("\"quoted\""),
        QStringLiteral("'single'"),
        QStringLiteral("\""),
        QStringLiteral("a=b;c [h]"),
        QStringLiteral("Grüß €"),
        QStringLiteral("srv:/db/TarvStk.gdb"),
        QStringLiteral("x\ny"),
        QStringLiteral("x\ry"),
        QString(1, QChar(0)),
        QStringLiteral("; c"),
        QStringLiteral("[TarvSys]"),
        QString(300, QLatin1Char('z')),
        QStringLiteral("'"),
    };
    return values[selector % std::size(values)];
}

// A file built line by line: each byte picks a line and its line break.
QByteArray builtFrom(const QByteArray& input)
{
    static const char* const breaks[] = {"\r\n", "\n", "\r", ""};
    static const char* const lines[] = {"[TarvSys]",
                                        " [ tarvsys ] ; c",
                                        "[Other]",
                                        "TYPE=INTRBASE",
                                        " type = 'STANDARD' ",
                                        "SERVER NAME=/db/x.gdb",
                                        "server name = \"  spaced \" ",
                                        "USER NAME=QELDBA",
                                        "; comment",
                                        "",
                                        "[TarvApp]",
                                        "PATH=a=b",
                                        "garbage",
                                        "[\xC3\x9CmL]"};
    QByteArray file;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const auto byte = static_cast<unsigned char>(input[i]);
        const unsigned pick = byte & 15;
        if (pick < std::size(lines)) {
            file += lines[pick];
        } else if (++i < input.size()) {
            // The next byte as it is.
            file += input[i];
            continue;
        }
        file += breaks[(byte >> 4) & 3];
    }
    return file;
}

struct Change
{
    QString alias;
    bool added = false;
    QStringList params;
};

Change* changeOf(QList<Change>& changes, const QString& alias)
{
    for (auto& change : changes) {
        if (sameName(change.alias, alias))
            return &change;
    }
    changes.append(Change{alias, false, {}});
    return &changes.last();
}

bool breaksLine(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0));
}

bool outerBlank(const QString& text)
{
    return !text.isEmpty() &&
           (text.front() == u' ' || text.front() == u'\t' || text.back() == u' ' || text.back() == u'\t');
}

// One operation picked by four bytes: the alias is modified when the session has it, else added.
void operate(const uint8_t* op, Model& view, QList<Change>& changes)
{
    const QString name = QString::fromUtf8(aliasNames[op[0] % std::size(aliasNames)]);
    const QString driver = QString::fromUtf8(drivers[(op[0] >> 4) % std::size(drivers)]);
    ParamList list;
    list.setValue(QString::fromUtf8(paramNames[op[1] % std::size(paramNames)]), valueFor(op[2]));
    list.setValue(QString::fromUtf8(paramNames[(op[1] >> 4) % std::size(paramNames)]), valueFor(op[3]));
    QList<Param> entries;
    for (const QString& entry : list.entries()) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        entries.append(Param{entry.left(equals), entry.mid(equals + 1)});
    }

    Alias* alias = findAlias(view, name);
    bool refusal = false;
    for (const auto& p : entries)
        refusal = refusal || breaksLine(p.value);
    if (!alias) {
        refusal = refusal || name.isEmpty() || outerBlank(name) || name.contains(u']') || driver.isEmpty();
        for (const auto& p : entries)
            refusal = refusal || outerBlank(p.name) || p.name.startsWith(u';') || p.name.startsWith(u'[') ||
                      sameName(p.name, QStringLiteral("TYPE"));
    }
    bool thrown = false;
    try {
        if (alias)
            Session::instance().modifyAlias(name, list);
        else
            Session::instance().addAlias(name, driver, list);
    } catch (const tarvik::EDBEngineError&) {
        thrown = true;
    }
    check(thrown == refusal);
    if (thrown)
        return;
    if (!alias) {
        view.append(Alias{name, entries});
        changeOf(changes, name)->added = true;
        return;
    }
    for (const auto& entry : entries) {
        if (Param* p = alias->find(entry.name)) {
            p->value = entry.value;
            Change* change = changeOf(changes, alias->name);
            if (!change->params.contains(p->name))
                change->params.append(p->name);
        }
    }
}

// The file another program left, with this run's changes laid on it.
Model merged(Model base, Model view, const QList<Change>& changes)
{
    for (const Change& change : changes) {
        Alias& mine = *findAlias(view, change.alias);
        Alias* theirs = findAlias(base, change.alias);
        if (!theirs) {
            base.append(mine);
            continue;
        }
        QStringList names = change.params;
        if (change.added) {
            names.clear();
            for (const auto& p : std::as_const(mine.params))
                names.append(p.name);
        }
        for (const QString& name : std::as_const(names)) {
            const Param& p = *mine.find(name);
            if (Param* present = theirs->find(name))
                present->value = p.value;
            else
                theirs->params.append(p);
        }
    }
    return base;
}

// Every line of `before` stands in `after` in order: as it was, or, for a parameter line of an
// alias this run changed, maybe rewritten in its place. What `after` holds besides are lines the
// save may write: blank lines, headers and parameter lines of the aliases this run changed.
template <typename Char>
bool untouchedLinesKept(ini::Text<Char> before, ini::Text<Char> after, Model view, const QList<Change>& changes)
{
    const auto touchedAlias = [&](const QString& name) -> Alias* {
        for (const Change& change : changes) {
            if (sameName(change.alias, name))
                return findAlias(view, change.alias);
        }
        return nullptr;
    };
    struct Line
    {
        std::basic_string<Char> content;
        std::basic_string<Char> lineBreak;
        bool ours = false;  // a line the save may have written or rewritten
        bool entry = false; // a parameter line, which keeps its place when rewritten
    };
    const auto linesOf = [&](ini::Text<Char> text, bool written) {
        std::vector<Line> lines;
        Alias* section = nullptr;
        QStringList sectionsSeen;
        for (size_t pos = 0; pos < text.size();) {
            const ini::Line line = ini::lineAt(text, pos);
            pos = line.next;
            const ini::ParsedLine parsed = ini::parseLine(text, line);
            const QString name = ini::decode(text.substr(parsed.name.begin, parsed.name.size()));
            // Blank lines the save may write; those of the file before must all be kept.
            bool ours = written && parsed.kind == ini::LineKind::Blank;
            if (parsed.kind == ini::LineKind::Header) {
                const bool first = !sectionsSeen.contains(folded(name));
                sectionsSeen.append(folded(name));
                section = first ? touchedAlias(name) : nullptr;
                ours = section != nullptr;
            } else if (parsed.kind == ini::LineKind::Entry && section) {
                ours = sameName(name, QStringLiteral("TYPE")) || section->find(name);
            }
            lines.push_back(Line{std::basic_string<Char>(text.substr(line.begin, line.end - line.begin)),
                                 std::basic_string<Char>(text.substr(line.end, line.next - line.end)), ours,
                                 parsed.kind == ini::LineKind::Entry});
        }
        return lines;
    };
    const std::vector<Line> old = linesOf(before, false);
    const std::vector<Line> now = linesOf(after, true);
    size_t j = 0;
    for (size_t i = 0; i < old.size(); ++i) {
        // The last line may gain a line break when something is written after it.
        const bool lastWithoutBreak = i + 1 == old.size() && old[i].lineBreak.empty();
        const auto kept = [&] {
            return now[j].content == old[i].content && (now[j].lineBreak == old[i].lineBreak || lastWithoutBreak);
        };
        if (old[i].ours && old[i].entry) {
            // Kept, or rewritten in its place; lines are inserted only after a section's last
            // parameter line, so none comes before it.
            if (j == now.size() || !(kept() || now[j].ours))
                return false;
            ++j;
            continue;
        }
        while (j < now.size() && !kept()) {
            if (!now[j].ours)
                return false;
            ++j;
        }
        if (j == now.size())
            return false;
        ++j;
    }
    for (; j < now.size(); ++j) {
        if (!now[j].ours)
            return false;
    }
    return true;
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
    if (size < 9)
        return 0;
    const unsigned flags = data[8];
    const QByteArray input(reinterpret_cast<const char*>(data + 9), static_cast<qsizetype>(size - 9));
    // The other program's file follows the first behind a 0xFE byte.
    const qsizetype split = (flags & 1) ? input.indexOf('\xFE') : -1;
    std::optional<QByteArray> first = split < 0 ? input : input.left(split);
    std::optional<QByteArray> second = split < 0 ? first : input.mid(split + 1);
    for (auto* file : {&first, &second}) {
        if (!(flags & 2))
            **file = builtFrom(**file);
        if (flags & 4) {
            // As UTF-16LE, so that the fuzzer need not find the byte-order mark.
            QByteArray wide("\xFF\xFE");
            for (const char c : std::as_const(**file))
                wide.append(c).append('\0');
            **file = wide;
        } else if (flags & 8) {
            **file = "\xEF\xBB\xBF" + **file;
        }
    }
    if (flags & 16)
        first.reset();
    if (flags & 32)
        second.reset();

    const std::optional<Model> theirs = freshModel(second);
    std::optional<Model> view = freshModel(first);
    if (!view) {
        // An engine that did not start refuses every operation and writes nothing.
        bool thrown = false;
        try {
            Session::instance().saveConfigFile();
        } catch (const tarvik::EDBEngineError&) {
            thrown = true;
        }
        check(thrown && fileNow() == first);
        return 0;
    }

    QList<Change> changes;
    operate(data, *view, changes);
    operate(data + 4, *view, changes);
    // The session holds the changes before any save.
    for (const auto& alias : std::as_const(*view)) {
        ParamList list;
        Session::instance().getAliasParams(alias.name, list);
        QStringList entries;
        for (const auto& p : alias.params)
            entries.append(p.name + QLatin1Char('=') + p.value);
        check(list.entries() == entries);
    }

    place(second);
    bool thrown = false;
    try {
        Session::instance().saveConfigFile();
    } catch (const tarvik::EDBEngineError&) {
        thrown = true;
    }
    const std::optional<QByteArray> after = fileNow();
    if (!theirs) {
        check(thrown && after == second);
        return 0;
    }
    check(!thrown);
    const Model expected = merged(*theirs, *view, changes);
    const QByteArray base = second.value_or(QByteArray());
    const QByteArray saved = after.value_or(QByteArray());
    check(sameModel(sessionModel(saved), expected));
    check(ini::isUtf16(saved) == ini::isUtf16(base) || base.isEmpty());
    check(ini::hasUtf8Mark(saved) == ini::hasUtf8Mark(base) || base.isEmpty());
    check(ini::withText(base, [&](auto old, qsizetype) {
        using Char = typename decltype(old)::value_type;
        return ini::withText(saved, [&](auto now, qsizetype) {
            if constexpr (std::is_same_v<typename decltype(now)::value_type, Char>)
                return untouchedLinesKept<Char>(old, now, *view, changes);
            else
                return false;
        });
    }));
    const std::optional<Model> reread = freshModel(after);
    check(reread && sameModel(*reread, expected));
    return 0;
}
