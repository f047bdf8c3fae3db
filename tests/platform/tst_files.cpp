// Files and time: existence, time stamps, copies, renames and backups on real files.
#include "support/TestSupport.h"

#include "platform/core/DbEngine.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/IniFile.h"
#include "platform/core/Registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <utime.h>

using namespace tarvik::files;
using testsupport::entries;
using testsupport::readAll;
using testsupport::statOf;
using testsupport::writeAll;

namespace {

// Accounts that exist nowhere but in these tests' files.
constexpr uid_t kOwner = 1234;
constexpr gid_t kSharedGroup = 2345;
constexpr gid_t kWriterGroup = 3456;
constexpr uid_t kWriter = 4567;

void setOwner(const QString& name, uid_t uid, gid_t gid, mode_t mode)
{
    QCOMPARE(::chown(QFile::encodeName(name).constData(), uid, gid), 0);
    QCOMPARE(::chmod(QFile::encodeName(name).constData(), mode), 0);
}

// Runs `work` in a child process, as a new start of a program would; true when it returned true.
bool inNewProcess(const std::function<bool()>& work)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        bool done = false;
        try {
            done = work();
        } catch (...) {
        }
        ::_exit(done ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs `work` in a child process as `uid`, primary group `gid`, also a member of `groups`.
bool runAs(uid_t uid, gid_t gid, const std::vector<gid_t>& groups, const std::function<bool()>& work)
{
    return inNewProcess([&] {
        return ::setgroups(groups.size(), groups.data()) == 0 && ::setresgid(gid, gid, gid) == 0 &&
               ::setresuid(uid, uid, uid) == 0 && work();
    });
}

// The two ways of writing a temporary file, as rows of a test's table.
void unnamedTemporaryFileRows()
{
    QTest::addColumn<bool>("unnamed");
    QTest::newRow("unnamed temporary files") << true;
    QTest::newRow("file system without unnamed temporary files") << false;
}

enum class HelperOutcome { Written, Failed, Killed };

// Runs the second program of the suite with `arguments` and `environment` added to this
// process's.
HelperOutcome helperOutcome(const QStringList& arguments, const QStringList& environment = {})
{
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : environment)
        env.insert(entry.section('=', 0, 0), entry.section('=', 1));
    // The shim comes before the sanitizers' runtime in a sanitized build.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    helper.setProcessEnvironment(env);
    helper.setProcessChannelMode(QProcess::ForwardedChannels);
    helper.start(TARVIK_WRITE_HELPER, arguments);
    if (!helper.waitForFinished(-1) || helper.exitStatus() != QProcess::NormalExit)
        return HelperOutcome::Killed;
    return helper.exitCode() == 0 ? HelperOutcome::Written : HelperOutcome::Failed;
}

// True when the second program's write succeeded.
bool runHelper(const QStringList& arguments, const QStringList& environment = {})
{
    return helperOutcome(arguments, environment) == HelperOutcome::Written;
}

// Preloads the shim that refuses or records system calls.
const QString preloadShim = QStringLiteral("LD_PRELOAD=" TARVIK_SYSCALL_SHIM);

QByteArray attribute(const QString& file, const char* name)
{
    QByteArray value(256, Qt::Uninitialized);
    const ssize_t size = ::getxattr(QFile::encodeName(file).constData(), name, value.data(), value.size());
    return size < 0 ? QByteArray() : value.left(size);
}

// The file's access list as getfacl shows it, without the header.
QByteArray accessList(const QString& file)
{
    QProcess getfacl;
    getfacl.start("getfacl", {"-cp", file});
    getfacl.waitForFinished();
    return getfacl.readAllStandardOutput();
}

// What a writer's file holds before a test's save, in which "old" is a value.
QByteArray oldContent(const QString& writer)
{
    if (writer == "settings file")
        return "[DATABASE]\r\nSERVER_NAME=old\r\n";
    if (writer == "hive")
        return "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Tarvik]\r\n"
               "\"Name\"=\"old\"\r\n";
    if (writer == "alias configuration")
        return "[TarvSys]\r\nTYPE=INTRBASE\r\nSERVER NAME=old\r\n";
    return "old";
}

// The settings a writer of the suite saves: a settings file, a hive or the alias configuration.
bool save(const QString& writer, const QString& file, const QString& name, const QString& value)
{
    if (writer == "settings file") {
        tarvik::IniFile(file).writeString("DATABASE", name, value);
        return true;
    }
    if (writer == "hive") {
        qputenv("TARVIK_REGISTRY_MACHINE", QFile::encodeName(file));
        tarvik::Registry registry(tarvik::Registry::Access::Full);
        registry.setRootKey(tarvik::RootKey::LocalMachine);
        if (!registry.openKey("Software\\Tarvik", true))
            return false;
        registry.writeString(name, value);
        return true;
    }
    qputenv("TARVIK_ALIAS_CONFIG", QFile::encodeName(file));
    auto& session = tarvik::db::Session::instance();
    session.reset();
    tarvik::db::ParamList params;
    params.setValue("SERVER NAME", value);
    session.addAlias(name, "INTRBASE", params);
    session.saveConfigFile();
    session.reset();
    return true;
}

// Another program of the suite that follows the lock and rewrites the file in place, in two
// halves: a writer that read between them without the lock would see half a file.
bool appendInPlace(const QString& file, const QByteArray& lines)
{
    int fd = -1;
    for (;;) {
        fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
            return false;
        // The name may meanwhile be another writer's new file: that one is locked next.
        const struct stat named = statOf(file);
        struct stat held;
        if (::fstat(fd, &held) == 0 && held.st_ino == named.st_ino && held.st_dev == named.st_dev)
            break;
        ::close(fd);
    }
    QFile locked;
    const bool done = locked.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle);
    const QByteArray text = locked.readAll() + lines;
    const qsizetype half = text.size() / 2;
    return done && locked.resize(0) && locked.seek(0) && locked.write(text.left(half)) == half && locked.flush() &&
           locked.write(text.mid(half)) == text.size() - half;
}

} // namespace

class TestFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void existence();
    void fileAgeHasTwoSecondResolution();
    void copyReplacesWholeAndKeepsTimeStamp();
    void renameNeverReplaces();
    void backupKeepsOldContentAndFile();
    void atomicWriteKeepsModeAndFollowsLinks();
    void relativeLinkInLinkedFolder_data();
    void relativeLinkInLinkedFolder();
    void sharedFileKeepsOwnerGroupAndMode_data();
    void sharedFileKeepsOwnerGroupAndMode();
    void leftoversOfInterruptedWritesAreRemoved_data();
    void leftoversOfInterruptedWritesAreRemoved();
    void copyKeepsTargetAttributes_data();
    void copyKeepsTargetAttributes();
    void backupOfLinkHoldsOldContent_data();
    void backupOfLinkHoldsOldContent();
    void concurrentSavesLoseNothing_data();
    void concurrentSavesLoseNothing();
    void replacementKeepsAccessListAndAttributes_data();
    void replacementKeepsAccessListAndAttributes();
    void inPlaceWhereReplacementCannotKeepRights_data();
    void inPlaceWhereReplacementCannotKeepRights();
    void inPlaceWriteOnFullDiskLeavesFile();
    void folderFlushedAfterRename_data();
    void folderFlushedAfterRename();
    void longFileName_data();
    void longFileName();
    void newFileTakesFolderDefaultAccessList_data();
    void newFileTakesFolderDefaultAccessList();
    void lockedFileFailsWriteWithinWait_data();
    void lockedFileFailsWriteWithinWait();
    void killedInPlaceWriteLeavesOldOrNew_data();
    void killedInPlaceWriteLeavesOldOrNew();
    void readsNeverSeeInPlaceWriteHalfDone();
    void emptyFileIsReadAgainBeforeWrite();
    void resultsCarryTheReason();
};

void TestFiles::existence()
{
    QTemporaryDir dir;
    writeAll(dir.filePath("file"), "x");
    QVERIFY(QFile::link(dir.filePath("file"), dir.filePath("link")));
    QVERIFY(fileExists(dir.filePath("file")));
    QVERIFY(fileExists(dir.filePath("link")));
    QVERIFY(!fileExists(dir.path()));
    QVERIFY(directoryExists(dir.path()));
    QVERIFY(!directoryExists(dir.filePath("file")));
    QVERIFY(!fileExists(QString()));
    QVERIFY(!directoryExists(QString()));
}

void TestFiles::fileAgeHasTwoSecondResolution()
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a");
    const QString b = dir.filePath("b");
    writeAll(a, "a");
    writeAll(b, "b");
    utimbuf times{1700000000, 1700000000};
    utime(QFile::encodeName(a).constData(), &times);
    times.modtime = 1700000001;
    utime(QFile::encodeName(b).constData(), &times);
    QVERIFY(fileAge(a).has_value());
    QCOMPARE(fileAge(a), fileAge(b));
    QCOMPARE(fileAge(a)->time().second() % 2, 0);
    QVERIFY(!fileAge(dir.filePath("missing")).has_value());
}

void TestFiles::copyReplacesWholeAndKeepsTimeStamp()
{
    QTemporaryDir dir;
    const QString source = dir.filePath("source");
    const QString target = dir.filePath("target");
    writeAll(source, QByteArray(200000, 's'));
    writeAll(target, "old");
    utimbuf times{1600000000, 1600000000};
    utime(QFile::encodeName(source).constData(), &times);
    QVERIFY(copyFile(source, target));
    QCOMPARE(readAll(target), QByteArray(200000, 's'));
    QCOMPARE(fileAge(target), fileAge(source));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary file left
    QVERIFY(!copyFile(dir.filePath("missing"), target));
    QCOMPARE(readAll(target).size(), 200000);
}

void TestFiles::renameNeverReplaces()
{
    QTemporaryDir dir;
    writeAll(dir.filePath("a"), "a");
    writeAll(dir.filePath("b"), "b");
    QVERIFY(!renameFile(dir.filePath("a"), dir.filePath("b")));
    QCOMPARE(readAll(dir.filePath("b")), QByteArray("b"));
    QVERIFY(renameFile(dir.filePath("a"), dir.filePath("c")));
    QVERIFY(!fileExists(dir.filePath("a")));
}

void TestFiles::backupKeepsOldContentAndFile()
{
    QTemporaryDir dir;
    const QString server = dir.filePath("isc4.gdb");
    writeAll(server, "old");
    QVERIFY(backUpFile(server, dir.filePath("isc4.1")));
    QVERIFY(!backUpFile(server, dir.filePath("isc4.1"))); // never over an existing name
    writeAll(dir.filePath("new"), "new");
    QVERIFY(copyFile(dir.filePath("new"), server));
    QCOMPARE(readAll(server), QByteArray("new"));
    QCOMPARE(readAll(dir.filePath("isc4.1")), QByteArray("old"));
}

void TestFiles::atomicWriteKeepsModeAndFollowsLinks()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("settings.ini");
    writeAll(target, "old");
    ::chmod(QFile::encodeName(target).constData(), 0640);
    QVERIFY(QFile::link(target, dir.filePath("link.ini")));
    QVERIFY(writeFile(dir.filePath("link.ini"), "new"));
    QCOMPARE(readAll(target), QByteArray("new"));
    QVERIFY(QFileInfo(dir.filePath("link.ini")).isSymLink());
    struct stat st;
    ::stat(QFile::encodeName(target).constData(), &st);
    QCOMPARE(st.st_mode & 07777, 0640u);
    ::chmod(QFile::encodeName(target).constData(), 0444);
    QVERIFY(!writeFile(target, "refused"));
    QCOMPARE(readAll(target), QByteArray("new"));
    QVERIFY(!writeFile(dir.filePath("missing/x.ini"), "x"));
}

void TestFiles::relativeLinkInLinkedFolder_data()
{
    QTest::addColumn<bool>("copy");
    QTest::newRow("atomic write") << false;
    QTest::newRow("copy") << true;
}

// A relative link's ".." is taken from where the link really is, as the system takes it, also when
// the link is reached through a linked folder: the write lands in the linked file, not in a file of
// the same name beside the folder's link.
void TestFiles::relativeLinkInLinkedFolder()
{
    QFETCH(bool, copy);
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("opt/server/program")));
    QVERIFY(QDir().mkpath(dir.filePath("opt/server/shared")));
    QVERIFY(QDir().mkpath(dir.filePath("shared")));
    const QString stored = dir.filePath("opt/server/shared/settings.ini");
    const QString unrelated = dir.filePath("shared/settings.ini");
    writeAll(stored, "old");
    writeAll(unrelated, "unrelated");
    QVERIFY(QFile::link("../shared/settings.ini", dir.filePath("opt/server/program/settings.ini")));
    QVERIFY(QFile::link("opt/server/program", dir.filePath("program")));
    const QString name = dir.filePath("program/settings.ini");
    writeAll(dir.filePath("new"), "new");

    QVERIFY(isWritableTarget(name));
    QVERIFY(copy ? copyFile(dir.filePath("new"), name) : writeFile(name, "new"));
    QCOMPARE(readAll(stored), QByteArray("new"));
    QCOMPARE(readAll(unrelated), QByteArray("unrelated"));
    QVERIFY(QFileInfo(dir.filePath("opt/server/program/settings.ini")).isSymLink());
    QCOMPARE(entries(dir.filePath("opt/server/shared")), QStringList{"settings.ini"});
    QCOMPARE(entries(dir.filePath("shared")), QStringList{"settings.ini"});
}

void TestFiles::sharedFileKeepsOwnerGroupAndMode_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<bool>("asMember");
    for (const char* writer : {"atomic write", "settings file", "hive", "alias configuration"}) {
        QTest::addRow("%s by root", writer) << QString::fromLatin1(writer) << false;
        QTest::addRow("%s by a member of the group", writer) << QString::fromLatin1(writer) << true;
    }
}

// A file shared by a group: every member's write leaves it to its owner and the group, with its
// mode. A member may not give the new file the owner's name, so the write goes in place.
void TestFiles::sharedFileKeepsOwnerGroupAndMode()
{
    QFETCH(QString, writer);
    QFETCH(bool, asMember);
    if (::geteuid() != 0)
        QSKIP("needs root to give files to other accounts");
    QTemporaryDir dir;
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
    const QString folder = dir.filePath("shared");
    QVERIFY(QDir().mkpath(folder));
    setOwner(folder, kOwner, kSharedGroup, 0770);
    const QString file = folder + "/shared.file";
    writeAll(file, oldContent(writer));
    setOwner(file, kOwner, kSharedGroup, 0660);
    const ino_t inode = statOf(file).st_ino;
    qputenv("TARVIK_REGISTRY_MACHINE", QFile::encodeName(file));
    qputenv("TARVIK_ALIAS_CONFIG", QFile::encodeName(file));

    const auto write = [&] {
        if (writer == "atomic write")
            return writeFile(file, "new").ok();
        if (writer == "settings file") {
            tarvik::IniFile(file).writeString("DATABASE", "SERVER_NAME", "new");
        } else if (writer == "hive") {
            tarvik::Registry registry(tarvik::Registry::Access::Full);
            registry.setRootKey(tarvik::RootKey::LocalMachine);
            if (!registry.openKey("Software\\Tarvik", false))
                return false;
            registry.writeString("Name", "new");
        } else {
            auto& session = tarvik::db::Session::instance();
            session.reset();
            tarvik::db::ParamList params;
            params.setValue("SERVER NAME", "new");
            session.modifyAlias("TarvSys", params);
            session.saveConfigFile();
            session.reset();
        }
        return true;
    };
    if (asMember)
        QVERIFY(runAs(kWriter, kWriterGroup, {kSharedGroup}, write));
    else
        QVERIFY(write());

    QVERIFY(readAll(file).contains("new"));
    QVERIFY(!readAll(file).contains("old"));
    const struct stat st = statOf(file);
    QCOMPARE(st.st_gid, kSharedGroup);
    QCOMPARE(st.st_mode & 07777, 0660u);
    QCOMPARE(st.st_uid, kOwner);
    QCOMPARE(st.st_ino == inode, asMember);
    QCOMPARE(entries(folder), QStringList{"shared.file"});
}

void TestFiles::leftoversOfInterruptedWritesAreRemoved_data()
{
    unnamedTemporaryFileRows();
}

// What a killed write leaves is removed by the next process's first write to the same file, also
// when that write changes nothing; a temporary file
// whose writer still holds it, another program's (rsync writes into ".NAME.XXXXXX" without any
// lock) and everything else not of the pattern stay.
void TestFiles::leftoversOfInterruptedWritesAreRemoved()
{
    QFETCH(bool, unnamed);
    setUnnamedTemporaryFiles(unnamed);
    const auto restore = qScopeGuard([] { setUnnamedTemporaryFiles(true); });
    QTemporaryDir dir;
    const QString target = dir.filePath("settings.ini");
    writeAll(target, "old");
    for (const char* name : {".settings.ini.tarvik.Ab12Cd", ".settings.ini.tarvik.x9Y8z7",
                             ".settings.ini.tarvik.Locked", ".settings.ini.tarvik.keep", ".settings.ini.tarvik.Ab12Cd0",
                             ".other.ini.tarvik.Ab12Cd", "settings.ini.tarvik.Ab12Cd", ".settings.ini.Rs9ync"})
        writeAll(dir.filePath(name), "left over");
    QVERIFY(QDir().mkpath(dir.filePath(".settings.ini.tarvik.Dir001")));
    QVERIFY(QFile::link(target, dir.filePath(".settings.ini.tarvik.Link01")));
    QFile held(dir.filePath(".settings.ini.tarvik.Locked"));
    QVERIFY(held.open(QIODevice::ReadOnly));
    QCOMPARE(::flock(held.handle(), LOCK_EX | LOCK_NB), 0); // a writer that is still at work

    QVERIFY(inNewProcess([&] { return updateFile(target, [](const QByteArray&) { return std::nullopt; }).ok(); }));
    QStringList kept = {".other.ini.tarvik.Ab12Cd",
                        ".settings.ini.Rs9ync",
                        ".settings.ini.tarvik.Ab12Cd0",
                        ".settings.ini.tarvik.Dir001",
                        ".settings.ini.tarvik.Link01",
                        ".settings.ini.tarvik.keep",
                        "settings.ini",
                        "settings.ini.tarvik.Ab12Cd"};
    kept.sort();
    QStringList withLocked = kept + QStringList{".settings.ini.tarvik.Locked"};
    withLocked.sort();
    QCOMPARE(entries(dir.path()), withLocked);
    QCOMPARE(readAll(target), QByteArray("old"));

    held.close();
    QVERIFY(inNewProcess([&] { return writeFile(target, "new") && writeFile(target, "newer"); }));
    QCOMPARE(entries(dir.path()), kept);
    QCOMPARE(readAll(target), QByteArray("newer"));

    // The folder is read once per file and process: a leftover that appears after the first write
    // stays until the next process writes the file.
    writeAll(dir.filePath(".settings.ini.tarvik.Later1"), "left over");
    QVERIFY(inNewProcess([&] {
        QFile later(dir.filePath(".settings.ini.tarvik.Later2"));
        return writeFile(target, "a") && later.open(QIODevice::WriteOnly) && writeFile(target, "b");
    }));
    QStringList withLater = kept + QStringList{".settings.ini.tarvik.Later2"};
    withLater.sort();
    QCOMPARE(entries(dir.path()), withLater);
}

void TestFiles::copyKeepsTargetAttributes_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<uint>("sourceMode");
    QTest::addColumn<uint>("expectedMode");

    QTest::newRow("0666 source over a 0640 file") << true << false << 0666u << 0640u;
    QTest::newRow("0600 source over a 0640 file") << true << false << 0600u << 0640u;
    QTest::newRow("0666 source through a link") << true << true << 0666u << 0640u;
    QTest::newRow("new file from a 0666 source") << false << false << 0666u << 0644u;
    QTest::newRow("new file from a 0775 source") << false << false << 0775u << 0755u;
    QTest::newRow("new file from a 0600 source") << false << false << 0600u << 0600u;
}

// The copy replaces the content, never who may use the file; a new file is not writable by others.
void TestFiles::copyKeepsTargetAttributes()
{
    QFETCH(bool, targetExists);
    QFETCH(bool, linked);
    QFETCH(uint, sourceMode);
    QFETCH(uint, expectedMode);
    if (targetExists && ::geteuid() != 0)
        QSKIP("needs root to give files to other accounts");
    const mode_t previousMask = ::umask(0);
    const auto restore = qScopeGuard([previousMask] { ::umask(previousMask); });
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("server")));
    QVERIFY(QDir().mkpath(dir.filePath("package")));
    const QString source = dir.filePath("source");
    writeAll(source, "new");
    QCOMPARE(::chmod(QFile::encodeName(source).constData(), sourceMode), 0);
    const QString target = dir.filePath("server/security.db");
    const QString stored = linked ? dir.filePath("package/security.db") : target;
    if (targetExists) {
        writeAll(stored, "old");
        setOwner(stored, kOwner, kSharedGroup, 0640);
    }
    if (linked)
        QVERIFY(QFile::link(stored, target));

    QVERIFY(copyFile(source, target));
    QCOMPARE(readAll(stored), QByteArray("new"));
    QCOMPARE(QFileInfo(target).isSymLink(), linked);
    const struct stat st = statOf(stored);
    QCOMPARE(st.st_mode & 07777, expectedMode);
    QCOMPARE(st.st_uid, targetExists ? kOwner : ::geteuid());
    QCOMPARE(st.st_gid, targetExists ? kSharedGroup : ::getegid());
    QCOMPARE(entries(dir.filePath("server")), QStringList{"security.db"});
    QCOMPARE(entries(dir.filePath("package")), linked ? QStringList{"security.db"} : QStringList());
}

void TestFiles::backupOfLinkHoldsOldContent_data()
{
    QTest::addColumn<QString>("storedIn");
    QTest::newRow("linked file in a folder beside") << QString();
    // Another file system: no hard link, the backup is a copy.
    QTest::newRow("linked file on another file system") << QStringLiteral("/dev/shm");
}

// With the server's file a symbolic link, the backup keeps the old content and the copy lands in
// the linked file, the link staying in place.
void TestFiles::backupOfLinkHoldsOldContent()
{
    QFETCH(QString, storedIn);
    QTemporaryDir dir;
    const std::unique_ptr<QTemporaryDir> other(storedIn.isEmpty() ? nullptr
                                                                  : new QTemporaryDir(storedIn + "/tst_files-XXXXXX"));
    if (other && (!other->isValid() || statOf(other->path()).st_dev == statOf(dir.path()).st_dev))
        QSKIP("no second file system to link into");
    const QString package = other ? other->path() : dir.filePath("package");
    QVERIFY(QDir().mkpath(package));
    QVERIFY(QDir().mkpath(dir.filePath("server")));
    const QString stored = package + "/isc4.gdb";
    const QString server = dir.filePath("server/isc4.gdb");
    const QString backup = dir.filePath("server/isc4.1");
    writeAll(stored, "old");
    utimbuf times{1600000000, 1600000000};
    utime(QFile::encodeName(stored).constData(), &times);
    const bool root = ::geteuid() == 0;
    if (root)
        setOwner(stored, kOwner, kSharedGroup, 0640);
    QVERIFY(QFile::link(stored, server));

    QVERIFY(backUpFile(server, backup));
    QVERIFY(!QFileInfo(backup).isSymLink());
    QCOMPARE(readAll(backup), QByteArray("old"));
    writeAll(dir.filePath("new"), "new");
    QVERIFY(copyFile(dir.filePath("new"), server));
    QVERIFY(QFileInfo(server).isSymLink());
    QCOMPARE(readAll(stored), QByteArray("new"));
    QCOMPARE(readAll(backup), QByteArray("old"));
    const struct stat st = statOf(backup);
    QCOMPARE(st.st_mtim.tv_sec, time_t(1600000000));
    if (root) {
        QCOMPARE(st.st_uid, kOwner);
        QCOMPARE(st.st_gid, kSharedGroup);
        QCOMPARE(st.st_mode & 07777, 0640u);
    }
    QCOMPARE(entries(dir.filePath("server")), (QStringList{"isc4.1", "isc4.gdb"}));
    QCOMPARE(entries(package), QStringList{"isc4.gdb"});
}

void TestFiles::concurrentSavesLoseNothing_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<bool>("inPlaceNeighbour");
    QTest::addColumn<bool>("existing");
    QTest::newRow("settings file") << "settings file" << false << true;
    QTest::newRow("settings file that neither finds") << "settings file" << false << false;
    QTest::newRow("hive") << "hive" << false << true;
    QTest::newRow("alias configuration") << "alias configuration" << false << true;
    QTest::newRow("alias configuration that neither finds") << "alias configuration" << false << false;
    QTest::newRow("alias configuration beside a program that writes in place") << "alias configuration" << true << true;
}

// Two processes save the same file as fast as they can, each its own names: every name of both
// is there at the end, also when both start by creating the file. The other one is the tool again, or a program of the
// suite that writes in place under the same lock.
void TestFiles::concurrentSavesLoseNothing()
{
    QFETCH(QString, writer);
    QFETCH(bool, inPlaceNeighbour);
    QFETCH(bool, existing);
    QTemporaryDir dir;
    const QString file = dir.filePath("shared.file");
    if (existing)
        writeAll(file, writer == "hive" ? "Windows Registry Editor Version 5.00\r\n" : "");
    constexpr int saves = 150;
    const auto loop = [&](int process) {
        return inNewProcess([&] {
            for (int i = 0; i < saves; ++i) {
                const QString name = QStringLiteral("P%1_%2").arg(process).arg(i);
                if (process == 1 && inPlaceNeighbour) {
                    if (!appendInPlace(file, "[" + name.toLatin1() + "]\r\nTYPE=INTRBASE\r\n"))
                        return false;
                } else if (!save(writer, file, name, "v")) {
                    return false;
                }
            }
            return true;
        });
    };
    bool first = false;
    std::thread other([&] { first = loop(1); });
    const bool second = loop(2);
    other.join();
    QVERIFY(first);
    QVERIFY(second);

    const QByteArray text = readAll(file);
    for (int process = 1; process <= 2; ++process) {
        for (int i = 0; i < saves; ++i) {
            const QByteArray name = QStringLiteral("P%1_%2").arg(process).arg(i).toLatin1();
            QVERIFY2(text.contains(writer == "alias configuration" ? "[" + name + "]" : name), name.constData());
        }
    }
    QCOMPARE(entries(dir.path()), QStringList{"shared.file"});
}

void TestFiles::replacementKeepsAccessListAndAttributes_data()
{
    QTest::addColumn<QString>("writer");
    for (const char* writer : {"settings file", "hive", "alias configuration"})
        QTest::newRow(writer) << QString::fromLatin1(writer);
}

// A named account's access and an extended attribute come back with the new file.
void TestFiles::replacementKeepsAccessListAndAttributes()
{
    QFETCH(QString, writer);
    QTemporaryDir dir;
    const QString file = dir.filePath("shared.file");
    writeAll(file, writer == "hive" ? "Windows Registry Editor Version 5.00\r\n" : "");
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    if (QProcess::execute("setfacl", {"-m", QStringLiteral("u:%1:rw-").arg(kOwner), file}) != 0 ||
        ::setxattr(QFile::encodeName(file).constData(), "user.tarvik", "kept", 4, 0) != 0)
        QSKIP("no access lists or user attributes here");
    const QByteArray before = accessList(file);
    QVERIFY(before.contains(QStringLiteral("user:%1:rw-").arg(kOwner).toLatin1()));
    const ino_t inode = statOf(file).st_ino;
    QFile original(file); // keeps its inode from being reused
    QVERIFY(original.open(QIODevice::ReadOnly));

    QVERIFY(save(writer, file, "TarvSys", "new"));
    QVERIFY(readAll(file).contains("new"));
    QVERIFY(statOf(file).st_ino != inode); // replaced, not written over
    QCOMPARE(accessList(file), before);
    QCOMPARE(attribute(file, "user.tarvik"), QByteArray("kept"));
    QCOMPARE(statOf(file).st_mode & 07777, 0660u); // the list's mask, as before
    QCOMPARE(entries(dir.path()), QStringList{"shared.file"});
}

void TestFiles::inPlaceWhereReplacementCannotKeepRights_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("a member of the file's group, root's 0755 folder") << "group member";
    QTest::newRow("a folder without any write bit, as root") << "read-only folder";
    QTest::newRow("the file system refuses to set the owner") << "refuse:fchown";
    QTest::newRow("the file system refuses to set the mode") << "refuse:fchmod";
    QTest::newRow("the file is a mount point") << "mount point";
}

// Where the new file cannot be put in the old one's place with all it had, the content is written
// over the file, which keeps its owner, group and mode; nothing else appears in the folder.
void TestFiles::inPlaceWhereReplacementCannotKeepRights()
{
    QFETCH(QString, situation);
    if (::geteuid() != 0)
        QSKIP("needs root to give files to other accounts");
    QTemporaryDir dir;
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString folder = dir.filePath("opt");
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + "/Register.ini";
    writeAll(file, "[DATABASE]\r\nSERVER_NAME=old server name\r\n");
    setOwner(file, kOwner, kSharedGroup, 0664);
    QString mounted;
    if (situation == "mount point") {
        mounted = dir.filePath("mounted.ini");
        writeAll(mounted, "[DATABASE]\r\nSERVER_NAME=old server name\r\n");
        setOwner(mounted, kOwner, kSharedGroup, 0664);
        if (::mount(QFile::encodeName(mounted).constData(), QFile::encodeName(file).constData(), nullptr, MS_BIND,
                    nullptr) != 0)
            QSKIP("cannot mount a file here");
    }
    const auto unmount = qScopeGuard([&] {
        if (!mounted.isEmpty())
            ::umount(QFile::encodeName(file).constData());
    });
    const struct stat before = statOf(file);
    if (situation == "read-only folder")
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);

    const QStringList write = {"settings", file, "DATABASE", "SERVER_NAME", "new"};
    if (situation == "group member")
        QVERIFY(runAs(kWriter, kWriterGroup, {kSharedGroup}, [&] { return runHelper(write); }));
    else if (situation.startsWith("refuse:"))
        QVERIFY(runHelper(write, {preloadShim, "TARVIK_SHIM_REFUSE=" + situation.mid(7)}));
    else
        QVERIFY(runHelper(write));

    QCOMPARE(readAll(file), QByteArray("[DATABASE]\r\nSERVER_NAME=new\r\n"));
    const struct stat after = statOf(file);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_uid, kOwner);
    QCOMPARE(after.st_gid, kSharedGroup);
    QCOMPARE(after.st_mode & 07777, 0664u);
    QCOMPARE(entries(folder), QStringList{"Register.ini"});
}

// A write in place that finds no room for the new content leaves the file's bytes as they were.
void TestFiles::inPlaceWriteOnFullDiskLeavesFile()
{
    if (::geteuid() != 0)
        QSKIP("needs root to mount a small file system");
    QTemporaryDir dir;
    const QByteArray disk = QFile::encodeName(dir.filePath("disk"));
    QVERIFY(QDir().mkpath(dir.filePath("disk")));
    if (::mount("tmpfs", disk.constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("cannot mount a file system here");
    const auto unmount = qScopeGuard([&] { ::umount(disk.constData()); });
    const QString file = dir.filePath("disk/Register.ini");
    const QByteArray old = "[DATABASE]\r\nSERVER_NAME=old\r\n";
    writeAll(file, old);
    QFile filler(dir.filePath("disk/filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    while (filler.write(QByteArray(4096, 'x')) == 4096 && filler.flush()) {
    }
    filler.close();
    QCOMPARE(::chmod(disk.constData(), 0555), 0); // in place

    QVERIFY(!writeFile(file, old + QByteArray(8192, 'n')));
    QCOMPARE(readAll(file), old);
}

void TestFiles::folderFlushedAfterRename_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("unnamed");
    QTest::newRow("replaced file") << true << true;
    QTest::newRow("new file") << false << true;
    QTest::newRow("replaced file, unnamed temporary files refused") << true << false;
    QTest::newRow("new file, unnamed temporary files refused") << false << false;
}

// The new name is on disk when the write returns: the folder is flushed after the rename. A file
// system that refuses unnamed temporary files gets the named one.
void TestFiles::folderFlushedAfterRename()
{
    QFETCH(bool, existing);
    QFETCH(bool, unnamed);
    QTemporaryDir dir;
    const QString file = dir.filePath("Register.ini");
    if (existing)
        writeAll(file, "old");
    const QString log = dir.filePath("calls.log");
    QStringList environment = {preloadShim, "TARVIK_SHIM_LOG=" + log};
    if (!unnamed)
        environment.append("TARVIK_SHIM_REFUSE=tmpfile");
    QVERIFY(runHelper({"file", file, "new"}, environment));

    QCOMPARE(readAll(file), QByteArray("new"));
    QStringList calls = QString::fromLocal8Bit(readAll(log)).split('\n', Qt::SkipEmptyParts);
    const qsizetype named =
        calls.indexOf(QRegularExpression("^(rename|link) " + QRegularExpression::escape(file) + "$"));
    QVERIFY2(named >= 0, qPrintable(calls.join('|')));
    QVERIFY2(calls.indexOf(QRegularExpression("^flush ")) < named, qPrintable(calls.join('|')));
    QVERIFY2(calls.indexOf("flush-folder " + dir.path(), named) > named, qPrintable(calls.join('|')));
    QFile::remove(log);
    QCOMPARE(entries(dir.path()), QStringList{"Register.ini"});
}

void TestFiles::longFileName_data()
{
    unnamedTemporaryFileRows();
}

// A name of the file system's longest is written, created and replaced like any other.
void TestFiles::longFileName()
{
    QFETCH(bool, unnamed);
    setUnnamedTemporaryFiles(unnamed);
    const auto restore = qScopeGuard([] { setUnnamedTemporaryFiles(true); });
    QTemporaryDir dir;
    const QString name = QString(NAME_MAX - 4, QChar('a')) + ".cfg";
    const QString file = dir.filePath(name);
    QVERIFY(writeFile(file, "first"));
    QVERIFY(writeFile(file, "second"));
    QCOMPARE(readAll(file), QByteArray("second"));
    QCOMPARE(entries(dir.path()), QStringList{name});
}

void TestFiles::newFileTakesFolderDefaultAccessList_data()
{
    QTest::addColumn<bool>("copy");
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<QByteArray>("mask");
    for (const bool unnamed : {true, false}) {
        const char* how = unnamed ? "unnamed temporary files" : "named temporary files";
        QTest::addRow("written, %s", how) << false << unnamed << QByteArray("mask::rw-");
        // A copy is never writable by others, but readable where the folder lets them read.
        QTest::addRow("copied, %s", how) << true << unnamed << QByteArray("mask::r--");
    }
}

// Where the folder has a default access list, a new file takes it, and the umask does not apply,
// as for any file made there.
void TestFiles::newFileTakesFolderDefaultAccessList()
{
    QFETCH(bool, copy);
    QFETCH(bool, unnamed);
    QFETCH(QByteArray, mask);
    setUnnamedTemporaryFiles(unnamed);
    const auto restore = qScopeGuard([] { setUnnamedTemporaryFiles(true); });
    const mode_t previousMask = ::umask(077);
    const auto restoreMask = qScopeGuard([previousMask] { ::umask(previousMask); });
    QTemporaryDir dir;
    const QString source = dir.filePath("source");
    writeAll(source, "new");
    QCOMPARE(::chmod(QFile::encodeName(source).constData(), 0644), 0);
    const QString folder = dir.filePath("shared");
    QVERIFY(QDir().mkpath(folder));
    if (QProcess::execute("setfacl", {"-d", "-m", QStringLiteral("u:%1:rw-,g::rw-,o::r--").arg(kOwner), folder}) != 0)
        QSKIP("no access lists here");
    const QString file = folder + "/new.file";

    QVERIFY(copy ? copyFile(source, file) : writeFile(file, "new"));
    QCOMPARE(readAll(file), QByteArray("new"));
    const QByteArray list = accessList(file);
    QVERIFY2(list.contains(QStringLiteral("user:%1:rw-").arg(kOwner).toLatin1()), list.constData());
    QVERIFY2(list.contains(mask), list.constData());
    QVERIFY2(list.contains("other::r--"), list.constData());
    QCOMPARE(entries(folder), QStringList{"new.file"});
}

void TestFiles::lockedFileFailsWriteWithinWait_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<int>("operation");
    QTest::addColumn<bool>("otherAccount");
    for (const char* writer : {"settings file", "hive", "alias configuration"}) {
        for (const int operation : {LOCK_SH, LOCK_EX}) {
            for (const bool other : {false, true})
                QTest::addRow("%s, %s lock by %s", writer, operation == LOCK_SH ? "shared" : "exclusive",
                              other ? "an account that may only read it" : "another process")
                    << QString::fromLatin1(writer) << operation << other;
        }
    }
}

// Any account that may read a file can lock it. A write then waits at most the lock wait and fails
// as a failed write does, naming the holder; the file is untouched, reads still read it, and once
// the holder lets go the next write goes through.
void TestFiles::lockedFileFailsWriteWithinWait()
{
    QFETCH(QString, writer);
    QFETCH(int, operation);
    QFETCH(bool, otherAccount);
    if (otherAccount && ::geteuid() != 0)
        QSKIP("needs root to act as a second account");
    setLockWaitForTests(std::chrono::milliseconds(200));
    const auto restore = qScopeGuard([] { setLockWaitForTests(std::chrono::milliseconds(0)); });
    QTemporaryDir dir;
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
    const QString file = dir.filePath("shared.file");
    const QByteArray before = oldContent(writer);
    writeAll(file, before);
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    testsupport::LockHolder holder(file, operation, otherAccount ? kWriter : ::geteuid());
    QVERIFY(holder.held());

    QString message;
    QString detail;
    try {
        save(writer, file, "TarvNew", "new");
    } catch (const tarvik::Exception& e) {
        message = e.message();
        detail = e.detail();
    }
    const QString reason = QStringLiteral("the file is locked by another program (process %1").arg(holder.pid());
    const QMap<QString, QString> box = {
        {"settings file", "Unable to write to " + file},
        {"hive", "Failed to set data for 'TarvNew'"},
        {"alias configuration", "Cannot save the database engine configuration to " + file + ": " + reason},
    };
    QVERIFY2(message.startsWith(box.value(writer)), qPrintable(message));
    if (writer != "alias configuration")
        QCOMPARE(message, box.value(writer));
    QVERIFY2(detail.startsWith(file + ": " + reason), qPrintable(detail));
    QCOMPARE(readAll(file), before);
    QByteArray read;
    QVERIFY(readRegularFile(file, read));
    QCOMPARE(read, before);

    holder.release();
    QVERIFY(save(writer, file, "TarvNew", "new"));
    QVERIFY(readAll(file).contains("TarvNew"));
    QVERIFY(readAll(file).contains("new"));
}

void TestFiles::killedInPlaceWriteLeavesOldOrNew_data()
{
    QTest::addColumn<QStringList>("write");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    const QByteArray report = "[REPORT]\r\nLOG=/var/log/tarvik\r\n";
    const QByteArray longer = "[DATABASE]\r\nSERVER_NAME=a server name longer than the old one\r\n" + report;
    const QByteArray shorter = "[DATABASE]\r\nSERVER_NAME=b\r\n" + report;
    const QStringList settings = {"settings", "Register.ini", "DATABASE", "SERVER_NAME"};
    QTest::newRow("settings file, shorter text") << settings + QStringList{"b"} << longer << shorter;
    QTest::newRow("settings file, longer text")
        << settings + QStringList{"a server name longer than the old one"} << shorter << longer;
    const auto utf16 = [](const QByteArray& text) {
        const QString decoded = QString::fromLatin1(text);
        return QByteArray("\xff\xfe") + QByteArray(reinterpret_cast<const char*>(decoded.utf16()), decoded.size() * 2);
    };
    QTest::newRow("UTF-16 settings file, shorter text")
        << settings + QStringList{"b"} << utf16(longer) << utf16(shorter);
    QTest::newRow("whole file, shorter text") << QStringList{"file", "Register.ini", "new\r\n"}
                                              << QByteArray("old text, the longer\r\n") << QByteArray("new\r\n");
}

// The write in place is killed as it enters each of its calls in turn: the file holds the old text
// or the new one each time (the new one perhaps followed by line breaks, which read as nothing).
void TestFiles::killedInPlaceWriteLeavesOldOrNew()
{
    QFETCH(QStringList, write);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString folder = dir.filePath("opt");
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + "/Register.ini";
    write[1] = file;
    const auto restore = qScopeGuard([&] { ::chmod(QFile::encodeName(folder).constData(), 0755); });
    const QByteArray lineBreak = before.startsWith("\xff\xfe") ? QByteArray("\n\0", 2) : QByteArray("\n");
    const auto oldOrNew = [&](const QByteArray& text) {
        if (text == before)
            return true;
        if (!text.startsWith(after) || (text.size() - after.size()) % lineBreak.size() != 0)
            return false;
        return text.mid(after.size()) == lineBreak.repeated((text.size() - after.size()) / lineBreak.size());
    };
    int kills = 0;
    for (int call = 1; call < 50; ++call) {
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        writeAll(file, before);
        // A folder without any write bit: the write goes in place, also for root.
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        const HelperOutcome outcome =
            helperOutcome(write, {preloadShim, "TARVIK_SHIM_KILL_AT=" + QString::number(call)});
        const QByteArray text = readAll(file);
        QVERIFY2(oldOrNew(text), qPrintable(QStringLiteral("killed at call %1: ").arg(call) + text.toHex()));
        if (write[0] == "settings") {
            const QString value = tarvik::IniFile(file).readString("DATABASE", "SERVER_NAME", "<missing>");
            QVERIFY2(value == write[4] || before.contains(value.toLatin1()) || before.startsWith("\xff\xfe"),
                     qPrintable(value));
            QCOMPARE(tarvik::IniFile(file).readString("REPORT", "LOG", "<missing>"), QString("/var/log/tarvik"));
        }
        if (outcome == HelperOutcome::Written) {
            QCOMPARE(text, after);
            break;
        }
        QCOMPARE(outcome, HelperOutcome::Killed);
        ++kills;
    }
    // Kills before the write, after it, before and after the truncation and its flush.
    QVERIFY2(kills >= 3, qPrintable(QString::number(kills)));
    QCOMPARE(entries(folder), QStringList{"Register.ini"});
}

// The tool's reads hold the suite's shared lock: beside a program of the suite that rewrites the
// file in place in two halves under the lock, every read sees one whole text.
void TestFiles::readsNeverSeeInPlaceWriteHalfDone()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Register.ini");
    const QByteArray texts[2] = {"[DATABASE]\r\nSERVER_NAME=" + QByteArray(600, 'a') + "\r\n",
                                 "[DATABASE]\r\nSERVER_NAME=b\r\n"};
    writeAll(file, texts[0]);
    const QByteArray name = QFile::encodeName(file);
    const pid_t writer = ::fork();
    if (writer == 0) {
        for (int i = 0; i < 2000; ++i) {
            const QByteArray& text = texts[i % 2];
            const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
            const qsizetype half = text.size() / 2;
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::ftruncate(fd, 0) != 0 ||
                ::write(fd, text.constData(), half) != half || ::usleep(20) != 0 ||
                ::write(fd, text.constData() + half, text.size() - half) != text.size() - half)
                ::_exit(1);
            ::close(fd);
        }
        ::_exit(0);
    }
    QVERIFY(writer > 0);
    const auto end = qScopeGuard([&] {
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
    });
    int status = 0;
    int reads = 0;
    while (::waitpid(writer, &status, WNOHANG) == 0) {
        QByteArray read;
        QVERIFY(readRegularFile(file, read));
        QVERIFY2(read == texts[0] || read == texts[1], read.constData());
        ++reads;
    }
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QVERIFY(reads > 0);
}

// A program outside the protocol that rewrites a file in place (truncates it, then writes) leaves
// it empty for an instant. A write that finds it empty then reads it again after a moment: what
// the program wrote stays, with the write's value.
void TestFiles::emptyFileIsReadAgainBeforeWrite()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Register.ini");
    writeAll(file, QByteArray()); // the other program's truncation
    const QString resume = dir.filePath("resume");
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_PRELOAD", TARVIK_SYSCALL_SHIM);
    env.insert("TARVIK_SHIM_PAUSE", resume);
    env.insert("TARVIK_SHIM_PAUSE_AT", "sleep");
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    helper.setProcessEnvironment(env);
    helper.setProcessChannelMode(QProcess::ForwardedChannels);
    helper.start(TARVIK_WRITE_HELPER, {"settings", file, "DATABASE", "SERVER_NAME", "new"});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(resume + ".paused"), 60000);
    // ... and its write, while the tool waits for its moment.
    QFile rewritten(file);
    QVERIFY(rewritten.open(QIODevice::WriteOnly | QIODevice::Append));
    rewritten.write("; the shop's settings\r\n[DATABASE]\r\nSERVER_NAME=old\r\n[OTHER]\r\nX=1\r\n");
    rewritten.close();
    writeAll(resume, QByteArray());
    QVERIFY(helper.waitForFinished(60000));
    QCOMPARE(helper.exitCode(), 0);
    QCOMPARE(readAll(file), QByteArray("; the shop's settings\r\n[DATABASE]\r\nSERVER_NAME=new\r\n[OTHER]\r\nX=1\r\n"));
}

// A failure says why, in the system's words; a folder that cannot be made names the folder.
void TestFiles::resultsCarryTheReason()
{
    QTemporaryDir dir;
    writeAll(dir.filePath("a"), "a");
    writeAll(dir.filePath("b"), "b");
    const Result renamed = renameFile(dir.filePath("a"), dir.filePath("b"));
    QVERIFY(!renamed);
    QCOMPARE(renamed.error(), EEXIST);
    QCOMPARE(renamed.reason(), QString::fromLocal8Bit(std::strerror(EEXIST)));
    const Result deleted = deleteFile(dir.filePath("missing"));
    QVERIFY(deleted.missing());
    QVERIFY(!backUpFile(dir.filePath("a"), dir.filePath("b")));
    QByteArray contents;
    QVERIFY(readRegularFile(dir.filePath("missing"), contents).missing());
    QCOMPARE(readRegularFile(dir.path(), contents).reason(), QString("it is a folder"));
    const Result folder = makeFolder(dir.filePath("a/sub"));
    QCOMPARE(folder.reason(),
             "cannot create the folder " + dir.filePath("a") + ": " + QString::fromLocal8Bit(std::strerror(EEXIST)));
    QVERIFY(makeFolder(dir.filePath("new/sub")));
    QVERIFY(directoryExists(dir.filePath("new/sub")));
}

QTEST_MAIN(TestFiles)
#include "tst_files.moc"
