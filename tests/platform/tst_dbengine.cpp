#include "platform/core/DbEngine.h"
#include "platform/core/Exceptions.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using tarvik::EDBEngineError;
using tarvik::db::ParamList;
using tarvik::db::Session;
using testsupport::readAll;
using testsupport::writeAll;

namespace {

Session& session()
{
    return Session::instance();
}

ParamList params(const QStringList& entries)
{
    ParamList list;
    for (const auto& entry : entries)
        list.setValue(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    return list;
}

QStringList aliasParams(const QString& alias)
{
    ParamList list;
    session().getAliasParams(alias, list);
    return list.entries();
}

// Runs `operation` and returns the engine error's text; fails the test when nothing is raised.
QString engineError(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const EDBEngineError& e) {
        return e.message();
    }
    return QString();
}

const QByteArray kThreeAliases = "; aliases of the suite\r\n"
                                 "[TarvSys]\r\n"
                                 "TYPE=INTRBASE\r\n"
                                 "SERVER NAME=/data/Db/TarvSys.gdb\r\n"
                                 "USER NAME=QELDBA\r\n"
                                 "OPEN MODE = READ/WRITE\r\n"
                                 "\r\n"
                                 "[Other]\r\n"
                                 "TYPE = STANDARD\r\n"
                                 "PATH  =  \"/srv/other data\" \r\n"
                                 "DEFAULT DRIVER=PARADOX\r\n"
                                 "\r\n"
                                 "[TarvHis]\r\n"
                                 "TYPE=INTRBASE\r\n"
                                 "server name=old:/db/TarvHis.gdb\r\n"
                                 "User Name=SYSDBA\r\n";

// Every alias the tests use, with its parameters; absent aliases are left out.
QMap<QString, QStringList> knownAliases()
{
    QMap<QString, QStringList> result;
    for (const QString& name : {u"TarvSys"_s, u"Other"_s, u"TarvHis"_s, u"TarvApp"_s, u"TarvStk"_s}) {
        if (session().isAlias(name))
            result.insert(name, aliasParams(name));
    }
    return result;
}

// What the session holds after a save is what a fresh start reads from the file.
void verifySessionSeesFile()
{
    const QMap<QString, QStringList> held = knownAliases();
    session().reset();
    QCOMPARE(knownAliases(), held);
}

QByteArray utf16(const QByteArray& utf8)
{
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : QString::fromUtf8(utf8)) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

} // namespace

class TestDbEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void paramListValues_data();
    void paramListValues();
    void configFileLocation();
    void missingFileIsEmpty();
    void cannotStart_data();
    void cannotStart();
    void failedStartNeedsReset();
    void readsAliases();
    void modifyKeepsDriverAndOthers();
    void modifyUnknownAliasRaises();
    void addSaveReadBack_data();
    void addSaveReadBack();
    void addRefused_data();
    void addRefused();
    void saveKeepsUntouchedLines();
    void saveCreatesMissingFolder();
    void saveFailure_data();
    void saveFailure();
    void saveTellsWhyTheFolderCannotBeMade();
    void saveMergesOtherProgramsChanges();
    void saveMeetsOtherProgramsEdits_data();
    void saveMeetsOtherProgramsEdits();
    void savedChangesAreNotRepeated();
    void saveRefusesUnreadableFile_data();
    void saveRefusesUnreadableFile();
    void byteOrderMarks_data();
    void byteOrderMarks();

private:
    QString configIn(const QString& relative)
    {
        const QString name = m_dir->filePath(relative);
        qputenv("TARVIK_ALIAS_CONFIG", name.toUtf8());
        session().reset();
        return name;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestDbEngine::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("XDG_CONFIG_HOME", m_dir->filePath(QStringLiteral("xdg")).toUtf8());
    configIn(QStringLiteral("aliases.cfg"));
}

void TestDbEngine::cleanup()
{
    session().reset();
    m_dir.reset();
}

void TestDbEngine::paramListValues_data()
{
    QTest::addColumn<QStringList>("sets"); // setValue calls, "NAME=value" each
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("appends in order") << QStringList{u"SERVER NAME=a"_s, u"USER NAME=b"_s}
                                      << QStringList{u"SERVER NAME=a"_s, u"USER NAME=b"_s};
    QTest::newRow("same name replaces in place")
        << QStringList{u"A=1"_s, u"B=2"_s, u"A=3"_s} << QStringList{u"A=3"_s, u"B=2"_s};
    QTest::newRow("name differing in ASCII case replaces")
        << QStringList{u"User Name=x"_s, u"USER NAME=y"_s} << QStringList{u"USER NAME=y"_s};
    QTest::newRow("non-ASCII letters of other case are other names")
        << QStringList{u"\u00C9=1"_s, u"\u00E9=2"_s} << QStringList{u"\u00C9=1"_s, u"\u00E9=2"_s};
    QTest::newRow("empty value removes the entry") << QStringList{u"A=1"_s, u"B=2"_s, u"a="_s} << QStringList{u"B=2"_s};
    QTest::newRow("empty value of a missing name adds none") << QStringList{u"A=1"_s, u"B="_s} << QStringList{u"A=1"_s};
    QTest::newRow("lookup ignores ASCII case") << QStringList{u"User Name=x"_s, u"uSER nAME="_s} << QStringList{};
    QTest::newRow("value may hold an equals sign") << QStringList{u"A=x=y"_s} << QStringList{u"A=x=y"_s};
}

void TestDbEngine::paramListValues()
{
    QFETCH(QStringList, sets);
    QFETCH(QStringList, entries);
    ParamList list;
    for (const auto& set : sets)
        list.setValue(set.section(QLatin1Char('='), 0, 0), set.section(QLatin1Char('='), 1));
    QCOMPARE(list.entries(), entries);
    QCOMPARE(list.count(), entries.size());
    for (const auto& entry : entries) {
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        QVERIFY(list.contains(name));
        QCOMPARE(list.value(name), entry.section(QLatin1Char('='), 1));
    }
    QCOMPARE(list.value(QStringLiteral("MISSING")), QString());
    QVERIFY(!list.contains(QStringLiteral("MISSING")));
}

void TestDbEngine::configFileLocation()
{
    const QString configured = m_dir->filePath(QStringLiteral("elsewhere.cfg"));
    qputenv("TARVIK_ALIAS_CONFIG", configured.toUtf8());
    QCOMPARE(Session::configFileName(), configured);

    // One file for the machine, whatever the account's home and configuration folders.
    qunsetenv("TARVIK_ALIAS_CONFIG");
    const QByteArray home = qgetenv("HOME");
    const QString machineFile = QStringLiteral("/etc/tarvik-pos/aliases.cfg");
    QCOMPARE(Session::configFileName(), machineFile);
    qputenv("HOME", m_dir->path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    const QString otherAccount = Session::configFileName();
    qputenv("HOME", home);
    QCOMPARE(otherAccount, machineFile);
}

void TestDbEngine::missingFileIsEmpty()
{
    QVERIFY(!session().isAlias(QStringLiteral("TarvSys")));
    const QString error = engineError([] { aliasParams(QStringLiteral("TarvSys")); });
    QVERIFY2(error.contains(QStringLiteral("TarvSys")), qPrintable(error));
    QVERIFY(!QFile::exists(Session::configFileName()));
}

void TestDbEngine::cannotStart_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: `reason` names what stands in the file's place
    QTest::addColumn<QString>("reason");

    QTest::newRow("a folder in the file's place") << QByteArray() << QStringLiteral("folder");
    QTest::newRow("a FIFO in the file's place") << QByteArray() << QStringLiteral("fifo");
    QTest::newRow("a device in the file's place") << QByteArray() << QStringLiteral("device");
    QTest::newRow("a file beyond the read bound") << QByteArray() << QStringLiteral("oversized");
    QTest::newRow("a garbled line") << QByteArray("[TarvSys]\r\nTYPE=INTRBASE\r\nthis is no parameter\r\n")
                                    << QStringLiteral("line 3");
    QTest::newRow("a line of a name without a value sign")
        << QByteArray("[TarvSys]\r\nTYPE=INTRBASE\r\n# comment\r\n") << QStringLiteral("line 3");
    QTest::newRow("a parameter with no name")
        << QByteArray("[TarvSys]\r\nTYPE=INTRBASE\r\n=x\r\n") << QStringLiteral("line 3");
    QTest::newRow("a parameter before any alias")
        << QByteArray("; comment\r\n\r\nSERVER NAME=x\r\n[TarvSys]\r\nTYPE=INTRBASE\r\n")
        << QStringLiteral("line 3: parameter outside any alias");
    QTest::newRow("an alias without TYPE")
        << QByteArray("[TarvSys]\r\nTYPE=INTRBASE\r\n[TarvHis]\r\nSERVER NAME=x\r\n[TarvApp]\r\nTYPE=INTRBASE\r\n")
        << QStringLiteral("line 3: alias 'TarvHis' has no TYPE");
    QTest::newRow("the last alias without TYPE")
        << QByteArray("[TarvSys]\r\nTYPE=INTRBASE\r\n[TarvHis]\r\n") << QStringLiteral("line 3");
    QTest::newRow("an alias with an empty TYPE")
        << QByteArray("[TarvSys]\nTYPE=\nUSER NAME=x\n") << QStringLiteral("line 1");
}

void TestDbEngine::cannotStart()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    const QString file = Session::configFileName();
    static const QHash<QString, QString> reasons = {{u"folder"_s, u"it is a folder"_s},
                                                    {u"fifo"_s, u"it is not a regular file"_s},
                                                    {u"device"_s, u"it is not a regular file"_s},
                                                    {u"oversized"_s, u"it is larger than 16 MiB"_s}};
    if (content.isEmpty()) {
        QVERIFY(testsupport::placeUnreadable(file, reason));
        reason = reasons.value(reason);
    } else {
        writeAll(file, content);
    }

    ParamList list = params({u"USER NAME=QELDBA"_s});
    const QList<std::function<void()>> operations = {
        [] { session().isAlias(QStringLiteral("TarvSys")); },
        [&] { session().getAliasParams(QStringLiteral("TarvSys"), list); },
        [&] { session().modifyAlias(QStringLiteral("TarvSys"), list); },
        [&] { session().addAlias(QStringLiteral("TarvNew"), QStringLiteral("INTRBASE"), list); },
        [] { session().saveConfigFile(); },
    };
    for (const auto& operation : operations) {
        const QString error = engineError(operation);
        QVERIFY2(error.contains(file), qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }
    if (!content.isEmpty())
        QCOMPARE(readAll(file), content);
}

void TestDbEngine::failedStartNeedsReset()
{
    const QString file = Session::configFileName();
    writeAll(file, "SERVER NAME=x\r\n");
    QVERIFY(!engineError([] { session().isAlias(QStringLiteral("TarvSys")); }).isEmpty());

    writeAll(file, "[TarvSys]\r\nTYPE=INTRBASE\r\n");
    QVERIFY(!engineError([] { session().isAlias(QStringLiteral("TarvSys")); }).isEmpty());

    session().reset();
    QVERIFY(session().isAlias(QStringLiteral("TarvSys")));
}

void TestDbEngine::readsAliases()
{
    writeAll(Session::configFileName(), kThreeAliases);
    QVERIFY(session().isAlias(QStringLiteral("tarvsys")));
    QVERIFY(session().isAlias(QStringLiteral("OTHER")));
    QVERIFY(!session().isAlias(QStringLiteral("TarvApp")));

    ParamList list = params({u"STALE=1"_s});
    session().getAliasParams(QStringLiteral("TARVSYS"), list);
    QCOMPARE(list.entries(),
             (QStringList{u"SERVER NAME=/data/Db/TarvSys.gdb"_s, u"USER NAME=QELDBA"_s, u"OPEN MODE=READ/WRITE"_s}));
    QCOMPARE(aliasParams(QStringLiteral("Other")),
             (QStringList{u"PATH=/srv/other data"_s, u"DEFAULT DRIVER=PARADOX"_s}));
    QCOMPARE(aliasParams(QStringLiteral("TarvHis")),
             (QStringList{u"server name=old:/db/TarvHis.gdb"_s, u"User Name=SYSDBA"_s}));
}

void TestDbEngine::modifyKeepsDriverAndOthers()
{
    const QString file = Session::configFileName();
    writeAll(file, kThreeAliases);
    session().modifyAlias(
        QStringLiteral("tarvhis"),
        params({u"SERVER NAME=srv:/db/TarvHis.gdb"_s, u"USER NAME=QELDBA"_s, u"LANGDRIVER=x"_s, u"TYPE=STANDARD"_s}));
    QCOMPARE(aliasParams(QStringLiteral("TarvHis")),
             (QStringList{u"server name=srv:/db/TarvHis.gdb"_s, u"User Name=QELDBA"_s}));
    session().modifyAlias(QStringLiteral("TarvSys"), params({u"USER NAME=SYSDBA"_s}));
    QCOMPARE(aliasParams(QStringLiteral("TarvSys")),
             (QStringList{u"SERVER NAME=/data/Db/TarvSys.gdb"_s, u"USER NAME=SYSDBA"_s, u"OPEN MODE=READ/WRITE"_s}));
    QCOMPARE(readAll(file), kThreeAliases); // nothing reaches the disk before saving

    session().saveConfigFile();
    QByteArray expected = kThreeAliases;
    expected.replace("server name=old:/db/TarvHis.gdb\r\nUser Name=SYSDBA\r\n",
                     "server name=srv:/db/TarvHis.gdb\r\nUser Name=QELDBA\r\n");
    expected.replace("USER NAME=QELDBA\r\nOPEN", "USER NAME=SYSDBA\r\nOPEN");
    QCOMPARE(readAll(file), expected);

    session().reset();
    QVERIFY(readAll(file).contains("TYPE=INTRBASE\r\nserver name=srv:"));
    QCOMPARE(aliasParams(QStringLiteral("TarvHis")).size(), 2);
}

void TestDbEngine::modifyUnknownAliasRaises()
{
    writeAll(Session::configFileName(), kThreeAliases);
    const QString error =
        engineError([] { session().modifyAlias(QStringLiteral("TarvApp"), params({u"USER NAME=x"_s})); });
    QVERIFY2(error.contains(QStringLiteral("TarvApp")), qPrintable(error));
    QVERIFY(!session().isAlias(QStringLiteral("TarvApp")));

    const QString lineBreak = engineError([] {
        session().modifyAlias(QStringLiteral("TarvSys"), params({u"USER NAME=a\nb"_s, u"SERVER NAME=c"_s}));
    });
    QVERIFY2(lineBreak.contains(Session::configFileName()), qPrintable(lineBreak));
    QCOMPARE(aliasParams(QStringLiteral("TarvSys")).first(), u"SERVER NAME=/data/Db/TarvSys.gdb"_s);
}

void TestDbEngine::addSaveReadBack_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QByteArray>("line"); // as written to the file

    QTest::newRow("plain path") << u"/data/Db/TarvTmp.tmp"_s << QByteArray("SERVER NAME=/data/Db/TarvTmp.tmp");
    QTest::newRow("remote location") << u"srv:C:\\Db\\TarvTmp.tmp"_s
                                     << QByteArray("SERVER NAME=srv:C:\\Db\\TarvTmp.tmp");
    QTest::newRow("outer blanks kept by quoting") << u" /a b "_s << QByteArray("SERVER NAME=\" /a b \"");
    QTest::newRow("outer quotes of its own kept") << u"\"/a\""_s << QByteArray("SERVER NAME=\"\"/a\"\"");
    QTest::newRow("a single leading quote as it is") << u"'/a"_s << QByteArray("SERVER NAME='/a");
    QTest::newRow("non-ASCII path in UTF-8") << u"/d\u00E4ten/x.tmp"_s << QByteArray("SERVER NAME=/d\xC3\xA4ten/x.tmp");
}

void TestDbEngine::addSaveReadBack()
{
    QFETCH(QString, server);
    QFETCH(QByteArray, line);
    const QString file = Session::configFileName();
    const QByteArray original = "[TarvSys]\r\nTYPE=INTRBASE\r\nUSER NAME=QELDBA";
    writeAll(file, original);

    const ParamList list = params({u"SERVER NAME="_s + server, u"USER NAME=QELDBA"_s});
    session().addAlias(QStringLiteral("TarvTmp"), QStringLiteral("INTRBASE"), list);
    QVERIFY(session().isAlias(QStringLiteral("TARVTMP")));
    const QString exists =
        engineError([&] { session().addAlias(QStringLiteral("tarvtmp"), QStringLiteral("INTRBASE"), list); });
    QVERIFY2(exists.contains(QStringLiteral("tarvtmp")) && exists.contains(file), qPrintable(exists));
    QCOMPARE(readAll(file), original);

    session().saveConfigFile();
    QCOMPARE(readAll(file), original + "\r\n\r\n[TarvTmp]\r\nTYPE=INTRBASE\r\n" + line + "\r\nUSER NAME=QELDBA\r\n");

    session().reset();
    QVERIFY(session().isAlias(QStringLiteral("TarvTmp")));
    QCOMPARE(aliasParams(QStringLiteral("TarvTmp")), list.entries());
}

void TestDbEngine::addRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QStringList>("entries");

    const QStringList good{u"SERVER NAME=/db/x.gdb"_s, u"USER NAME=QELDBA"_s};
    QTest::newRow("empty name") << QString() << u"INTRBASE"_s << good;
    QTest::newRow("name with a closing bracket") << u"Tarv]Sys"_s << u"INTRBASE"_s << good;
    QTest::newRow("name with a line feed") << u"Tarv\nSys"_s << u"INTRBASE"_s << good;
    QTest::newRow("name with a carriage return") << u"Tarv\rSys"_s << u"INTRBASE"_s << good;
    QTest::newRow("name with outer blanks") << u" TarvSys"_s << u"INTRBASE"_s << good;
    QTest::newRow("empty driver") << u"TarvSys"_s << QString() << good;
    QTest::newRow("driver with a line feed") << u"TarvSys"_s << u"INTR\nBASE"_s << good;
    QTest::newRow("value with a line feed")
        << u"TarvSys"_s << u"INTRBASE"_s << QStringList{u"SERVER NAME=/db\n[Evil]"_s};
    QTest::newRow("value with a NUL") << u"TarvSys"_s << u"INTRBASE"_s
                                      << QStringList{u"SERVER NAME=/db"_s + QChar(u'\0') + u"x"_s};
    QTest::newRow("parameter named TYPE") << u"TarvSys"_s << u"INTRBASE"_s << QStringList{u"type=STANDARD"_s};
    QTest::newRow("parameter name read as a comment")
        << u"TarvSys"_s << u"INTRBASE"_s << QStringList{u";SERVER NAME=x"_s};
    QTest::newRow("parameter name read as a header")
        << u"TarvSys"_s << u"INTRBASE"_s << QStringList{u"[SERVER NAME=x"_s};
}

void TestDbEngine::addRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, driver);
    QFETCH(QStringList, entries);
    const QString file = Session::configFileName();

    const QString error = engineError([&] { session().addAlias(name, driver, params(entries)); });
    QVERIFY2(error.contains(file), qPrintable(error));
    QVERIFY(!session().isAlias(name));

    session().saveConfigFile();
    QCOMPARE(readAll(file), QByteArray());
}

void TestDbEngine::saveKeepsUntouchedLines()
{
    const QString file = Session::configFileName();
    QByteArray lfOnly = kThreeAliases;
    lfOnly.replace("\r\n", "\n");
    writeAll(file, lfOnly + "; trailing comment");

    session().modifyAlias(QStringLiteral("Other"), params({u"PATH=/srv/new"_s}));
    session().addAlias(QStringLiteral("TarvApp"), QStringLiteral("INTRBASE"), params({u"USER NAME=QELDBA"_s}));
    session().saveConfigFile();

    QByteArray expected = lfOnly;
    expected.replace("PATH  =  \"/srv/other data\" \n", "PATH=/srv/new\n");
    expected += "; trailing comment\r\n\r\n[TarvApp]\r\nTYPE=INTRBASE\r\nUSER NAME=QELDBA\r\n";
    QCOMPARE(readAll(file), expected);
}

void TestDbEngine::saveCreatesMissingFolder()
{
    const QString file = configIn(QStringLiteral("new/folder/aliases.cfg"));
    session().addAlias(QStringLiteral("TarvSys"), QStringLiteral("INTRBASE"), params({u"USER NAME=QELDBA"_s}));
    QVERIFY(!QFile::exists(file));
    session().saveConfigFile();
    QCOMPARE(readAll(file), QByteArray("[TarvSys]\r\nTYPE=INTRBASE\r\nUSER NAME=QELDBA\r\n"));
}

void TestDbEngine::saveFailure_data()
{
    QTest::addColumn<bool>("readOnlyFolder"); // else a file stands where the folder should be

    QTest::newRow("new file in a read-only folder (0555)") << true;
    QTest::newRow("a file where the folder should be") << false;
}

void TestDbEngine::saveFailure()
{
    QFETCH(bool, readOnlyFolder);
    const QString folder = m_dir->filePath(QStringLiteral("cfg"));
    const QString file = configIn(QStringLiteral("cfg/aliases.cfg"));
    const QByteArray old = "[TarvSys]\r\nTYPE=INTRBASE\r\nUSER NAME=QELDBA\r\n";
    if (readOnlyFolder) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther));
    } else {
        writeAll(folder, old);
    }
    session().addAlias(QStringLiteral("TarvSys"), QStringLiteral("INTRBASE"), params({u"USER NAME=SYSDBA"_s}));

    const QString error = engineError([] { session().saveConfigFile(); });
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY2(error.contains(file), qPrintable(error));
    if (readOnlyFolder)
        QCOMPARE(testsupport::entries(folder), QStringList());
    else
        QCOMPARE(readAll(folder), old);
}

// An account that may not create the configuration's folder is told so, not that the file is
// missing.
void TestDbEngine::saveTellsWhyTheFolderCannotBeMade()
{
    const QString etc = m_dir->filePath(QStringLiteral("etc"));
    QVERIFY(QDir().mkpath(etc));
    QCOMPARE(::chmod(QFile::encodeName(m_dir->path()).constData(), 0711), 0);
    QCOMPARE(::chmod(QFile::encodeName(etc).constData(), 0555), 0);
    const QString file = configIn(QStringLiteral("etc/tarvik-pos/aliases.cfg"));
    const auto save = [] {
        session().addAlias(QStringLiteral("TarvSys"), QStringLiteral("INTRBASE"), params({u"USER NAME=QELDBA"_s}));
        return engineError([] { session().saveConfigFile(); });
    };
    // Root may create a folder anywhere: an account without the right, where this process may act as one.
    QString error;
    if (::geteuid() == 0) {
        int result[2];
        QCOMPARE(::pipe(result), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(result[0]);
            const uid_t uid = testsupport::kSpareAccount;
            if (::setgroups(0, nullptr) == 0 && ::setresgid(uid, uid, uid) == 0 && ::setresuid(uid, uid, uid) == 0) {
                const QByteArray text = save().toUtf8();
                if (::write(result[1], text.constData(), text.size()) != text.size())
                    ::_exit(1);
            }
            ::_exit(0);
        }
        ::close(result[1]);
        QFile reader;
        QVERIFY(reader.open(result[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
        error = QString::fromUtf8(reader.readAll());
        QCOMPARE(::waitpid(child, nullptr, 0), child);
    } else {
        error = save();
    }
    ::chmod(QFile::encodeName(etc).constData(), 0755);
    QCOMPARE(error, "Cannot save the database engine configuration to " + file + ": cannot create the folder " + etc +
                        "/tarvik-pos: " + QString::fromLocal8Bit(std::strerror(EACCES)));
    QVERIFY(!QFileInfo::exists(etc + "/tarvik-pos"));
}

void TestDbEngine::saveMergesOtherProgramsChanges()
{
    const QString file = Session::configFileName();
    writeAll(file, kThreeAliases);
    session().modifyAlias(QStringLiteral("TarvSys"),
                          params({u"SERVER NAME=/new/TarvSys.gdb"_s, u"USER NAME=SYSDBA"_s}));
    session().addAlias(QStringLiteral("TarvApp"), QStringLiteral("INTRBASE"),
                       params({u"SERVER NAME=/db/TarvApp.gdb"_s, u"USER NAME=QELDBA"_s}));

    // Meanwhile another program of the suite edits the file its own way.
    QByteArray other = kThreeAliases;
    other.replace("OPEN MODE = READ/WRITE\r\n", "OPEN MODE = READ ONLY\n; set by the back office\n");
    other.replace("server name=old:/db/TarvHis.gdb", "server name=other:/db/TarvHis.gdb");
    other += "\r\n[TarvStk]\r\nTYPE=INTRBASE\r\nUSER NAME=QELDBA\r\n";
    writeAll(file, other);

    session().saveConfigFile();
    QByteArray expected = other;
    expected.replace("SERVER NAME=/data/Db/TarvSys.gdb\r\nUSER NAME=QELDBA\r\n",
                     "SERVER NAME=/new/TarvSys.gdb\r\nUSER NAME=SYSDBA\r\n");
    expected += "\r\n[TarvApp]\r\nTYPE=INTRBASE\r\nSERVER NAME=/db/TarvApp.gdb\r\nUSER NAME=QELDBA\r\n";
    QCOMPARE(readAll(file), expected);

    QVERIFY(session().isAlias(QStringLiteral("TarvStk")));
    QCOMPARE(aliasParams(QStringLiteral("TarvSys")),
             (QStringList{u"SERVER NAME=/new/TarvSys.gdb"_s, u"USER NAME=SYSDBA"_s, u"OPEN MODE=READ ONLY"_s}));
    QCOMPARE(aliasParams(QStringLiteral("TarvHis")),
             (QStringList{u"server name=other:/db/TarvHis.gdb"_s, u"User Name=SYSDBA"_s}));
    verifySessionSeesFile();
}

void TestDbEngine::saveMeetsOtherProgramsEdits_data()
{
    QTest::addColumn<bool>("add"); // else modify
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QByteArray>("other");    // the file as another program left it
    QTest::addColumn<QByteArray>("expected"); // the file after the save

    const QByteArray his = "[TarvHis]\r\nTYPE=INTRBASE\r\nserver name=old:/db/TarvHis.gdb\r\nUser Name=SYSDBA\r\n";
    QByteArray withoutHis = kThreeAliases;
    withoutHis.replace(his, "");
    QTest::newRow("modified alias deleted meanwhile is written whole again")
        << false << u"TarvHis"_s << QStringList{u"SERVER NAME=srv:/db/TarvHis.gdb"_s} << withoutHis
        << withoutHis + "[TarvHis]\r\nTYPE=INTRBASE\r\nserver name=srv:/db/TarvHis.gdb\r\nUser Name=SYSDBA\r\n";

    QByteArray withoutUser = kThreeAliases;
    withoutUser.replace("User Name=SYSDBA\r\n", "");
    QByteArray userAgain = withoutUser;
    userAgain.replace("server name=old:/db/TarvHis.gdb\r\n", "server name=old:/db/TarvHis.gdb\r\nUser Name=QELDBA\r\n");
    QTest::newRow("modified parameter deleted meanwhile is written again")
        << false << u"TarvHis"_s << QStringList{u"USER NAME=QELDBA"_s} << withoutUser << userAgain;

    QTest::newRow("alias added here and there meanwhile")
        << true << u"TarvApp"_s << QStringList{u"SERVER NAME=/db/TarvApp.gdb"_s, u"USER NAME=QELDBA"_s}
        << kThreeAliases + "[tarvapp]\r\nTYPE = STANDARD\r\nPATH=/x\r\nuser name = OTHER\r\n; theirs"
        << kThreeAliases +
               "[tarvapp]\r\nTYPE=INTRBASE\r\nPATH=/x\r\nuser name=QELDBA\r\nSERVER NAME=/db/TarvApp.gdb\r\n; theirs";

    QTest::newRow("file deleted meanwhile")
        << false << u"TarvSys"_s << QStringList{u"USER NAME=SYSDBA"_s} << QByteArray()
        << QByteArray("[TarvSys]\r\nTYPE=INTRBASE\r\nSERVER NAME=/data/Db/TarvSys.gdb\r\nUSER NAME=SYSDBA\r\n"
                      "OPEN MODE=READ/WRITE\r\n");
}

void TestDbEngine::saveMeetsOtherProgramsEdits()
{
    QFETCH(bool, add);
    QFETCH(QString, alias);
    QFETCH(QStringList, entries);
    QFETCH(QByteArray, other);
    QFETCH(QByteArray, expected);
    const QString file = Session::configFileName();
    writeAll(file, kThreeAliases);
    if (add)
        session().addAlias(alias, QStringLiteral("INTRBASE"), params(entries));
    else
        session().modifyAlias(alias, params(entries));

    if (other.isEmpty())
        QVERIFY(QFile::remove(file));
    else
        writeAll(file, other);
    session().saveConfigFile();
    QCOMPARE(readAll(file), expected);
    verifySessionSeesFile();
}

void TestDbEngine::savedChangesAreNotRepeated()
{
    const QString file = Session::configFileName();
    writeAll(file, kThreeAliases);
    session().modifyAlias(QStringLiteral("TarvSys"), params({u"USER NAME=SYSDBA"_s}));
    session().saveConfigFile();

    QByteArray other = readAll(file);
    other.replace("USER NAME=SYSDBA", "USER NAME=OTHER");
    writeAll(file, other);
    session().modifyAlias(QStringLiteral("TarvHis"), params({u"USER NAME=QELDBA"_s}));
    session().saveConfigFile();

    QByteArray expected = other;
    expected.replace("User Name=SYSDBA", "User Name=QELDBA");
    QCOMPARE(readAll(file), expected);
}

void TestDbEngine::saveRefusesUnreadableFile_data()
{
    QTest::addColumn<QString>("kind"); // empty: the garbled content
    QTest::addColumn<QByteArray>("garbled");
    QTest::addColumn<QString>("reason");

    QTest::newRow("a garbled line") << QString() << QByteArray("[TarvSys]\r\nTYPE=INTRBASE\r\ngarbage\r\n")
                                    << u"line 3: neither"_s;
    QTest::newRow("an alias without TYPE") << QString() << kThreeAliases + "[TarvNew]\r\nSERVER NAME=x\r\n"
                                           << u"alias 'TarvNew' has no TYPE"_s;
    QTest::newRow("a FIFO") << u"fifo"_s << QByteArray() << u"it is not a regular file"_s;
    QTest::newRow("a device") << u"device"_s << QByteArray() << u"it is not a regular file"_s;
}

void TestDbEngine::saveRefusesUnreadableFile()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, garbled);
    QFETCH(QString, reason);
    const QString file = Session::configFileName();
    writeAll(file, kThreeAliases);
    session().modifyAlias(QStringLiteral("TarvSys"), params({u"USER NAME=SYSDBA"_s}));

    QVERIFY(QFile::remove(file));
    if (kind.isEmpty())
        writeAll(file, garbled);
    else
        QVERIFY(testsupport::placeUnreadable(file, kind));
    const QString error = engineError([] { session().saveConfigFile(); });
    QVERIFY2(error.contains(file) && error.contains(reason), qPrintable(error));
    if (kind.isEmpty())
        QCOMPARE(readAll(file), garbled);
    else
        QVERIFY(!QFileInfo(file).isFile() || QFileInfo(file).isSymLink());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 1);

    // The change waits for a file that reads again.
    QVERIFY(QFile::remove(file));
    writeAll(file, kThreeAliases);
    session().saveConfigFile();
    QVERIFY(readAll(file).contains("USER NAME=SYSDBA\r\nOPEN MODE"));
}

void TestDbEngine::byteOrderMarks_data()
{
    QTest::addColumn<QByteArray>("mark"); // empty: UTF-16LE

    QTest::newRow("UTF-16LE") << QByteArray();
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF");
}

void TestDbEngine::byteOrderMarks()
{
    QFETCH(QByteArray, mark);
    const auto encoded = [&](const QByteArray& utf8) { return mark.isEmpty() ? utf16(utf8) : mark + utf8; };
    const QString file = Session::configFileName();
    const QByteArray before = "[TarvSys]\r\nTYPE=INTRBASE\r\nSERVER NAME=/old\r\nUSER NAME=QELDBA\r\n";
    writeAll(file, encoded(before));
    QCOMPARE(aliasParams(QStringLiteral("TarvSys")), (QStringList{u"SERVER NAME=/old"_s, u"USER NAME=QELDBA"_s}));

    session().modifyAlias(QStringLiteral("TarvSys"), params({u"SERVER NAME=/d\u00E4ten/TarvSys.gdb"_s}));
    session().addAlias(QStringLiteral("TarvApp"), QStringLiteral("INTRBASE"), params({u"USER NAME=\u20AC"_s}));
    session().saveConfigFile();
    QCOMPARE(readAll(file),
             encoded("[TarvSys]\r\nTYPE=INTRBASE\r\nSERVER NAME=/d\xC3\xA4ten/TarvSys.gdb\r\n"
                     "USER NAME=QELDBA\r\n\r\n[TarvApp]\r\nTYPE=INTRBASE\r\nUSER NAME=\xE2\x82\xAC\r\n"));
    verifySessionSeesFile();
    QCOMPARE(aliasParams(QStringLiteral("TarvApp")), QStringList{u"USER NAME=\u20AC"_s});
}

QTEST_GUILESS_MAIN(TestDbEngine)
#include "tst_dbengine.moc"
