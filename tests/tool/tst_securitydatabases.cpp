#include "ConfigureTools/SecurityDatabases.h"
#include "platform/core/Exceptions.h"
#include "platform/gui/Application.h"
#include "support/HiveFiles.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using tarvik::RootKey;
using testsupport::entries;
using testsupport::hexList;
using testsupport::hiveText;
using testsupport::readAll;
using testsupport::statOf;
using testsupport::writeAll;

namespace {

const QDateTime serverTime(QDate(2020, 1, 1), QTime(10, 0, 0));
const QDateTime sourceTime(QDate(2021, 6, 1), QTime(12, 0, 0));

void writeFile(const QString& fileName, const QByteArray& data, const QDateTime& time)
{
    writeAll(fileName, data);
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// The machine hive with InterBase's key and its root folder, `rootDirectory` as the file holds it.
QByteArray interbaseHive(const QByteArray& rootDirectory)
{
    return hiveText(QStringLiteral("HKEY_LOCAL_MACHINE"),
                    QStringLiteral("Software\\Borland\\Interbase\\CurrentVersion"),
                    {"\"RootDirectory\"=" + rootDirectory});
}

// The server's account, which exists nowhere but in these tests' files.
constexpr uid_t kServerUser = 1234;
constexpr gid_t kServerGroup = 2345;

} // namespace

class TestSecurityDatabases : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    testsupport::HiveFiles m_hives;
    QString m_previousCurrent;
    QString m_cwd;
    const QString m_ib = path("ib");
    // InterBase installed in m_ib.
    const QByteArray m_interbaseHive = interbaseHive('"' + m_ib.toUtf8() + "/\"");
    SecurityDatabaseFolders m_folders;

    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    QString run()
    {
        try {
            InstallSecurityDatabases(m_folders);
        } catch (const tarvik::Exception& e) {
            return e.message();
        }
        return QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_previousCurrent = QDir::currentPath();
        QCOMPARE(SecurityDatabaseFolders().firebird15, QString("/opt/firebird/"));
        QCOMPARE(SecurityDatabaseFolders().firebird20, QString("/opt/firebird/"));
    }

    void init()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_hives.isValid());
        m_hives.reset();
        for (const QString& folder : QDir(m_dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QVERIFY(QDir(path(folder)).removeRecursively());
        m_cwd = path("cwd");
        m_folders = {path("fb15") + "/", path("fb20") + "/"};
        QVERIFY(QDir().mkpath(m_cwd));
        QVERIFY(QDir().mkpath(m_ib));
        QVERIFY(QDir::setCurrent(m_cwd));
    }

    void cleanup() { QDir::setCurrent(m_previousCurrent); }

    void install_data()
    {
        QTest::addColumn<QByteArray>("hive");
        QTest::addColumn<bool>("hiveReadOnly");
        QTest::addColumn<QStringList>("serverFiles");
        QTest::addColumn<QStringList>("sourceFiles");
        QTest::addColumn<bool>("sameStamp");
        QTest::addColumn<QStringList>("firebird");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("backup");
        QTest::addColumn<bool>("ibInstalled");
        QTest::addColumn<QStringList>("fbInstalled");

        const QByteArray root = m_interbaseHive;
        const QByteArray ibFolder = m_ib.toUtf8();
        const QStringList all = {"isc4.gdb", "Security.fdb", "Security2.fdb"};
        const QStringList ib = {"isc4.gdb"};
        const QStringList fbFolders = {"fb15", "fb20"};
        const QStringList fbBoth = {"fb15/Security.fdb", "fb20/Security2.fdb"};
        const QStringList updated = {"Interbase User ID Updated !"};
        const QStringList none;

        QTest::newRow("server file kept as isc4.1, copied, box")
            << root << false << ib << ib << false << none << QString() << updated << "isc4.1" << true << none;
        QTest::newRow("equal time stamps: nothing moved or copied")
            << root << false << ib << ib << true << none << QString() << none << QString() << false << none;
        QTest::newRow("isc4.1 and isc4.3 present -> isc4.2")
            << root << false << QStringList{"isc4.gdb", "isc4.1", "isc4.3"} << ib << false << none << QString()
            << updated << "isc4.2" << true << none;
        QTest::newRow("all 999 backup names taken: nothing")
            << root << false << QStringList{"isc4.gdb", "isc4.*"} << ib << false << none << QString() << none
            << QString() << false << none;
        QTest::newRow("no server file: never a first isc4.gdb")
            << root << false << none << ib << false << none << QString() << none << QString() << false << none;
        QTest::newRow("no source file") << root << false << ib << none << false << none << QString() << none
                                        << QString() << false << none;
        QTest::newRow("root without trailing / names files beside the folder")
            << interbaseHive('"' + ibFolder + '"') << false << ib << ib << false << none << QString() << none
            << QString() << false << none;
        QTest::newRow("root with blanks and control characters around")
            << interbaseHive("\" \t" + ibFolder + "/\x01 \"") << false << ib << ib << false << none << QString()
            << updated << "isc4.1" << true << none;
        QTest::newRow("root as expandable string")
            << interbaseHive("hex(2):" + hexList(ibFolder + "/" + '\0')) << false << ib << ib << false << none
            << QString() << updated << "isc4.1" << true << none;
        QTest::newRow("empty root directory") << interbaseHive("\"  \"") << false << ib << ib << false << none
                                              << QString() << none << QString() << false << none;
        QTest::newRow("missing key: InterBase skipped, Firebird installed")
            << hiveText(QStringLiteral("HKEY_LOCAL_MACHINE"), QStringLiteral("Software\\Borland\\Interbase"),
                        {"\"Version\"=\"6\""})
            << false << ib << all << false << fbFolders << QString() << none << QString() << false << fbBoth;
        QTest::newRow("no hive file: InterBase skipped") << QByteArray() << false << ib << all << false << fbFolders
                                                         << QString() << none << QString() << false << fbBoth;
        QTest::newRow("hive not writable: full access fails, InterBase skipped")
            << root << true << ib << all << false << fbFolders << QString() << none << QString() << false << fbBoth;
        QTest::newRow("root of another type: exception, nothing touched")
            << interbaseHive("dword:00000001") << false << ib << all << false << fbFolders
            << "Invalid data type for 'RootDirectory'" << none << QString() << false << none;
        QTest::newRow("backup name taken by a folder: rename fails, Firebird not run")
            << root << false << QStringList{"isc4.gdb", "isc4.1/"} << all << false << fbFolders
            << "Unable to create backup file." << none << QString() << false << none;
        QTest::newRow("Firebird folders with old files: replaced")
            << root << false << none << all << false
            << QStringList{"fb15", "fb20", "fb15/Security.fdb", "fb20/Security2.fdb"} << QString() << none << QString()
            << false << fbBoth;
        QTest::newRow("Firebird folders without the files: copied")
            << root << false << none << all << false << fbFolders << QString() << none << QString() << false << fbBoth;
        QTest::newRow("current folder lacks the Firebird files: server files unchanged")
            << root << false << none << ib << false
            << QStringList{"fb15", "fb20", "fb15/Security.fdb", "fb20/Security2.fdb"} << QString() << none << QString()
            << false << none;
        QTest::newRow("a folder named Security.fdb: Firebird 1.5 fails silently, 2.0 still installed")
            << root << false << none << all << false << QStringList{"fb15", "fb20", "fb15/Security.fdb/"} << QString()
            << none << QString() << false << QStringList{"fb20/Security2.fdb"};
        QTest::newRow("Firebird folders missing: nothing created")
            << root << false << none << all << false << none << QString() << none << QString() << false << none;
        QTest::newRow("everything at once")
            << root << false << ib << all << false << fbFolders << QString() << updated << "isc4.1" << true << fbBoth;
    }

    void install()
    {
        QFETCH(QByteArray, hive);
        QFETCH(bool, hiveReadOnly);
        QFETCH(QStringList, serverFiles);
        QFETCH(QStringList, sourceFiles);
        QFETCH(bool, sameStamp);
        QFETCH(QStringList, firebird);
        QFETCH(QString, error);
        QFETCH(QStringList, boxes);
        QFETCH(QString, backup);
        QFETCH(bool, ibInstalled);
        QFETCH(QStringList, fbInstalled);

        if (!hive.isEmpty())
            m_hives.write(RootKey::LocalMachine, hive);
        if (hiveReadOnly)
            QVERIFY(m_hives.setReadOnly(RootKey::LocalMachine));
        QSet<QString> expectedServerFiles;
        for (const QString& name : serverFiles) {
            if (name == "isc4.*") {
                for (int n = 1; n <= 999; ++n) {
                    writeFile(m_ib + "/isc4." + QString::number(n), "backup", serverTime);
                    expectedServerFiles.insert("isc4." + QString::number(n));
                }
            } else if (name.endsWith('/')) {
                QVERIFY(QDir().mkpath(m_ib + "/" + name));
                expectedServerFiles.insert(name.chopped(1));
            } else {
                writeFile(m_ib + "/" + name, "old " + name.toUtf8(), serverTime);
                expectedServerFiles.insert(name);
            }
        }
        for (const QString& name : sourceFiles)
            writeFile(m_cwd + "/" + name, "new " + name.toUtf8(), sameStamp ? serverTime : sourceTime);
        for (const QString& name : firebird) {
            if (name.endsWith('/'))
                QVERIFY(QDir().mkpath(path(name)));
            else if (name.contains('/'))
                writeFile(path(name), "old " + QFileInfo(name).fileName().toUtf8(), serverTime);
            else
                QVERIFY(QDir().mkpath(path(name)));
        }

        testsupport::BoxRecorder recorder;
        QCOMPARE(run(), error);
        QCOMPARE(recorder.texts(), boxes);
        for (const auto& box : recorder.boxes()) {
            QCOMPARE(box.kind, tarvik::dialogs::BoxKind::Information);
            QCOMPARE(box.caption, QString("Information"));
        }

        // InterBase: the server's file, its backup, and nothing else new in the folder.
        if (!backup.isEmpty()) {
            QCOMPARE(readAll(m_ib + "/" + backup), QByteArray("old isc4.gdb"));
            expectedServerFiles.insert(backup);
        }
        const QStringList listed = QDir(m_ib).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(QSet<QString>(listed.begin(), listed.end()), expectedServerFiles);
        if (ibInstalled) {
            QCOMPARE(readAll(m_ib + "/isc4.gdb"), QByteArray("new isc4.gdb"));
            QCOMPARE(QFileInfo(m_ib + "/isc4.gdb").lastModified(), sourceTime);
        } else if (serverFiles.contains("isc4.gdb")) {
            QCOMPARE(readAll(m_ib + "/isc4.gdb"), QByteArray("old isc4.gdb"));
        }

        // Firebird: replaced, left as it was, or never created.
        for (const QString& name : {QString("fb15/Security.fdb"), QString("fb20/Security2.fdb")}) {
            const QByteArray fileName = QFileInfo(name).fileName().toUtf8();
            if (fbInstalled.contains(name))
                QCOMPARE(readAll(path(name)), "new " + fileName);
            else if (firebird.contains(name))
                QCOMPARE(readAll(path(name)), "old " + fileName);
            else if (firebird.contains(name + "/"))
                QVERIFY(QFileInfo(path(name)).isDir());
            else
                QVERIFY2(!QFileInfo::exists(path(name)), qPrintable(name));
            const QString folder = QFileInfo(path(name)).path();
            QCOMPARE(entries(folder), QFileInfo::exists(path(name)) ? QStringList{fileName} : QStringList());
        }

        // The sources are copied, never moved; the registry is only read.
        for (const QString& name : sourceFiles)
            QCOMPARE(readAll(m_cwd + "/" + name), "new " + name.toUtf8());
        QCOMPARE(readAll(m_hives.machine()), hive);
    }

    // The copy cannot be written in full (here the process may write no file that large): the
    // server's file stays, the backup made for it is removed, the reason is shown, and the
    // Firebird steps run as usual.
    void failedInterbaseCopy()
    {
        m_hives.write(RootKey::LocalMachine, m_interbaseHive);
        writeFile(m_ib + "/isc4.gdb", "old isc4.gdb", serverTime);
        writeFile(m_cwd + "/isc4.gdb", QByteArray(65536, 'n'), sourceTime);
        QVERIFY(QDir().mkpath(path("fb15")));
        writeFile(m_cwd + "/Security.fdb", "new Security.fdb", sourceTime);
        tarvik::application::setTitle("Tarvik POS Registration");

        testsupport::BoxRecorder recorder;
        {
            const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            QCOMPARE(::getrlimit(RLIMIT_FSIZE, &limit), 0);
            const rlimit previous = limit;
            limit.rlim_cur = 4096;
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
            tarvik::application::guarded([this] { InstallSecurityDatabases(m_folders); });
            ::setrlimit(RLIMIT_FSIZE, &previous);
            std::signal(SIGXFSZ, previousHandler);
        }

        QCOMPARE(recorder.texts(),
                 QStringList{"Unable to copy " + m_cwd + "/isc4.gdb to " + m_ib + "/isc4.gdb: File too large."});
        QCOMPARE(recorder.boxes().first().kind, tarvik::dialogs::BoxKind::Error);
        QCOMPARE(recorder.boxes().first().caption, QString("Tarvik POS Registration"));
        QCOMPARE(entries(m_ib), QStringList{"isc4.gdb"});
        QCOMPARE(readAll(m_ib + "/isc4.gdb"), QByteArray("old isc4.gdb"));
        QCOMPARE(QFileInfo(m_ib + "/isc4.gdb").lastModified(), serverTime);
        QCOMPARE(entries(path("fb15")), QStringList{"Security.fdb"}); // the command went on
        QCOMPARE(readAll(path("fb15/Security.fdb")), QByteArray("new Security.fdb"));

        // Once the copy can be made, the next run takes the same backup number.
        recorder.clear();
        QCOMPARE(run(), QString());
        QCOMPARE(recorder.texts(), QStringList{"Interbase User ID Updated !"});
        QCOMPARE(entries(m_ib), (QStringList{"isc4.1", "isc4.gdb"}));
        QCOMPARE(readAll(m_ib + "/isc4.1"), QByteArray("old isc4.gdb"));
        QCOMPARE(readAll(m_ib + "/isc4.gdb"), QByteArray(65536, 'n'));
    }

    void serverFileAttributes_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<uint>("sourceMode");
        QTest::addColumn<uint>("expectedMode");

        // The file layer's own tests cover the modes; here each server's file once.
        QTest::newRow("isc4.gdb from a 0666 source: the server's 0640 file keeps its attributes")
            << "ib/isc4.gdb" << true << false << 0666u << 0640u;
        QTest::newRow("Security.fdb from a 0600 source through a link")
            << "fb15/Security.fdb" << true << true << 0600u << 0640u;
        QTest::newRow("Security2.fdb from a 0666 source through a link")
            << "fb20/Security2.fdb" << true << true << 0666u << 0640u;
        QTest::newRow("new Security.fdb from a 0666 source: not writable by others")
            << "fb15/Security.fdb" << false << false << 0666u << 0644u;
        QTest::newRow("new Security2.fdb from a 0600 source")
            << "fb20/Security2.fdb" << false << false << 0600u << 0600u;
    }

    // A server reads its security database as its own account: the installed file keeps the
    // owner, group and mode of the file it replaces, wherever a link of that name points.
    void serverFileAttributes()
    {
        QFETCH(QString, server);
        QFETCH(bool, existing);
        QFETCH(bool, linked);
        QFETCH(uint, sourceMode);
        QFETCH(uint, expectedMode);
        if (existing && ::geteuid() != 0)
            QSKIP("needs root to give files to the server's account");
        const mode_t previousMask = ::umask(0);
        const auto restoreMask = qScopeGuard([previousMask] { ::umask(previousMask); });
        m_hives.write(RootKey::LocalMachine, m_interbaseHive);
        QVERIFY(QDir().mkpath(path("fb15")));
        QVERIFY(QDir().mkpath(path("fb20")));
        QVERIFY(QDir().mkpath(path("package")));
        const QString fileName = QFileInfo(server).fileName();
        const QString stored = linked ? path("package/" + fileName) : path(server);
        if (existing) {
            writeFile(stored, "old", serverTime);
            QCOMPARE(::chown(QFile::encodeName(stored).constData(), kServerUser, kServerGroup), 0);
            QCOMPARE(::chmod(QFile::encodeName(stored).constData(), 0640), 0);
        }
        if (linked)
            QVERIFY(QFile::link(stored, path(server)));
        writeFile(m_cwd + "/" + fileName, "new", sourceTime);
        QCOMPARE(::chmod(QFile::encodeName(m_cwd + "/" + fileName).constData(), sourceMode), 0);

        testsupport::BoxRecorder recorder;
        QCOMPARE(run(), QString());
        const bool interbase = fileName == "isc4.gdb";
        QCOMPARE(recorder.texts(), interbase ? QStringList{"Interbase User ID Updated !"} : QStringList());
        QCOMPARE(readAll(stored), QByteArray("new"));
        QCOMPARE(QFileInfo(path(server)).isSymLink(), linked);
        const struct stat st = statOf(stored);
        QCOMPARE(st.st_mode & 07777, expectedMode);
        QCOMPARE(st.st_uid, existing ? kServerUser : ::geteuid());
        QCOMPARE(st.st_gid, existing ? kServerGroup : ::getegid());
        const QString serverFolder = QFileInfo(path(server)).path();
        QCOMPARE(entries(serverFolder), (interbase ? QStringList{"isc4.1", fileName} : QStringList{fileName}));
        QCOMPARE(entries(path("package")), linked ? QStringList{fileName} : QStringList());
        if (interbase) {
            // The backup holds the old database itself, not a second name for the link.
            QVERIFY(!QFileInfo(m_ib + "/isc4.1").isSymLink());
            QCOMPARE(readAll(m_ib + "/isc4.1"), QByteArray("old"));
            QCOMPARE(statOf(m_ib + "/isc4.1").st_uid, kServerUser);
            QCOMPARE(statOf(m_ib + "/isc4.1").st_mode & 07777, 0640u);
        }
    }

    void serverFileKeptFromInstaller_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("installer");
        QTest::addColumn<QString>("reason");
        for (const char* server : {"ib/isc4.gdb", "fb15/Security.fdb", "fb20/Security2.fdb"}) {
            QTest::addRow("%s with mode 0444, as root", server) << server << "root"
                                                                << "Permission denied";
            QTest::addRow("%s of the server's account, by the folder's owner", server) << server << "folder owner"
                                                                                       << "Permission denied";
            QTest::addRow("%s writable by the installer's group, owned by the server's account", server)
                << server << "group member"
                << "Operation not permitted";
        }
    }

    // A server's file that the installer may not write is never replaced, whatever its folder
    // allows, and neither is one whose owner the copy could not keep; for InterBase the reason is
    // shown and the Firebird steps still run.
    void serverFileKeptFromInstaller()
    {
        QFETCH(QString, server);
        QFETCH(QString, installer);
        QFETCH(QString, reason);
        if (::geteuid() != 0)
            QSKIP("needs root to give files to other accounts");
        constexpr uid_t installerUser = 4567;
        constexpr gid_t installerGroup = 5678;
        m_hives.write(RootKey::LocalMachine, m_interbaseHive);
        for (const QString& name : {QString("isc4.gdb"), QString("Security.fdb"), QString("Security2.fdb")})
            writeFile(m_cwd + "/" + name, "new " + name.toUtf8(), sourceTime);
        for (const QString& folder : {QString("fb15"), QString("fb20")})
            QVERIFY(QDir().mkpath(path(folder)));
        const QString fileName = QFileInfo(server).fileName();
        writeFile(path(server), "old", serverTime);
        if (installer == "root") {
            QCOMPARE(::chmod(QFile::encodeName(path(server)).constData(), 0444), 0);
        } else {
            // The installer may read everything and write the hive and every server folder.
            QCOMPARE(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
            QVERIFY(m_hives.giveTo(RootKey::LocalMachine, installerUser, installerGroup));
            for (const QString& name : {QString("cwd"), QString("ib"), QString("fb15"), QString("fb20")})
                QCOMPARE(::chown(QFile::encodeName(path(name)).constData(), installerUser, installerGroup), 0);
            const bool member = installer == "group member";
            QCOMPARE(::chown(QFile::encodeName(path(server)).constData(), kServerUser,
                             member ? installerGroup : kServerGroup),
                     0);
            QCOMPARE(::chmod(QFile::encodeName(path(server)).constData(), member ? 0664 : 0644), 0);
        }
        const struct stat before = statOf(path(server));

        const bool interbase = fileName == "isc4.gdb";
        const QStringList expected =
            interbase ? QStringList{"Unable to copy " + m_cwd + "/isc4.gdb to " + m_ib + "/isc4.gdb: " + reason + "."}
                      : QStringList();
        const auto install = [&] {
            testsupport::BoxRecorder recorder;
            tarvik::application::guarded([this] { InstallSecurityDatabases(m_folders); });
            return recorder.texts() == expected;
        };
        if (installer != "root") {
            const pid_t pid = ::fork();
            if (pid == 0)
                ::_exit(::setgroups(0, nullptr) == 0 &&
                                ::setresgid(installerGroup, installerGroup, installerGroup) == 0 &&
                                ::setresuid(installerUser, installerUser, installerUser) == 0 && install()
                            ? 0
                            : 1);
            int status = 0;
            QCOMPARE(::waitpid(pid, &status, 0), pid);
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        } else {
            QVERIFY(install());
        }

        QCOMPARE(readAll(path(server)), QByteArray("old"));
        const struct stat after = statOf(path(server));
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(entries(m_ib), interbase ? QStringList{"isc4.gdb"} : QStringList());
        // The other servers' files are installed: after a failed InterBase copy too.
        for (const QString& other : {QString("fb15/Security.fdb"), QString("fb20/Security2.fdb")}) {
            if (other != server)
                QCOMPARE(readAll(path(other)), "new " + QFileInfo(other).fileName().toUtf8());
        }
    }

    void twoRunsInARow()
    {
        m_hives.write(RootKey::LocalMachine, m_interbaseHive);
        writeFile(m_ib + "/isc4.gdb", "old", serverTime);
        QVERIFY(QDir().mkpath(path("fb15")));
        for (const QString& name : {QString("isc4.gdb"), QString("Security.fdb")})
            writeFile(m_cwd + "/" + name, "new", sourceTime);

        testsupport::BoxRecorder recorder;
        QCOMPARE(run(), QString());
        QCOMPARE(recorder.texts(), QStringList{"Interbase User ID Updated !"});
        writeAll(path("fb15/Security.fdb"), "changed by the server");

        recorder.clear();
        QCOMPARE(run(), QString());
        QCOMPARE(recorder.texts(), QStringList());
        QCOMPARE(QDir(m_ib).entryList(QDir::Files), (QStringList{"isc4.1", "isc4.gdb"}));
        QCOMPARE(readAll(m_ib + "/isc4.gdb"), QByteArray("new"));
        QCOMPARE(readAll(m_ib + "/isc4.1"), QByteArray("old"));
        QCOMPARE(readAll(path("fb15/Security.fdb")), QByteArray("new")); // replaced on every run
    }
};

QTEST_MAIN(TestSecurityDatabases)
#include "tst_securitydatabases.moc"
