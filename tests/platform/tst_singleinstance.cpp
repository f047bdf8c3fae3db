/*
 * Checks the named lock that keeps a second copy of the program out, mostly by running this same
 * executable again as helper processes. main() becomes a helper when it gets --hold or --flock,
 * and otherwise runs the Qt Test class. A helper prints one word, keeps its lock until its
 * standard input closes, and so lets the test decide how long the name stays taken: answerOf()
 * reads the word, end() closes the pipe. All tests share two temporary folders, one for the
 * runtime folder and one for the home. init() points the environment at them and cleanup() puts
 * back their owner and mode.
 */
#include "support/TestSupport.h"

#include "platform/core/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const QString mutexName = QStringLiteral("TARVIK_POS_REGISTRATION");
// Two accounts that exist only for these tests: the tool's user, and another local user.
constexpr uid_t userUid = 47011;
// Used as bare numbers for both user and group, so neither account needs an entry in the password
// file.
constexpr uid_t otherUid = 47012;

// Waits until standard input closes (the test ends the helper that way) or the helper is killed.
void waitForStdinToClose()
{
    char buffer[64];
    // Input is thrown away. End of file gives 0 and an error gives -1, and both end the loop.
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
}

// The helper modes. --hold NAME: takes the name, says what happened, and holds the name.
int holdMode(const char* name)
{
    bool exists = false;
    const int handle = tarvik::createNamedMutex(QString::fromUtf8(name), &exists);
    // The handle is looked at first, then `exists` tells the two failures apart: 0 with true means
    // somebody else holds the name, 0 with false means no lock could be made at all.
    std::puts(handle > 0 ? "held" : exists ? "refused" : "unguarded");
    // Standard output is a pipe here and so fully buffered. Without the flush the word would stay
    // in the buffer while the helper waits, and answerOf() would run into its timeout.
    std::fflush(stdout);
    waitForStdinToClose();
    tarvik::closeNamedMutex(handle);
    return 0;
}

// --flock FILE: what another account can do to a lock file it may open: hold a lock on it.
int flockMode(const char* file)
{
    // Read access is enough for flock(). The descriptor stays open until the process ends, and the
    // lock lasts as long.
    const int fd = ::open(file, O_RDONLY | O_NOFOLLOW);
    std::puts(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? "locked" : "failed");
    std::fflush(stdout);
    waitForStdinToClose();
    return 0;
}

bool chownTo(const QString& path, uid_t uid)
{
    // lchown() changes a link itself, not its target. The group follows the user: our own group
    // when giving a file back, otherwise the group with the same number, for example 47012:47012,
    // which is also what startHelper() switches to.
    return ::lchown(QFile::encodeName(path).constData(), uid, uid == ::geteuid() ? ::getegid() : uid) == 0;
}

// Whether an account that shares no group with the owner can start `file`.
bool othersCanRun(const QString& file)
{
    // Climbs from the file to the root and needs the execute bit for others at each step: for
    // /opt/t/tst that is the file, /opt/t, /opt and /. The canonical path comes first so that the
    // climb follows the real folders and not links.
    for (QFileInfo info(QFileInfo(file).canonicalFilePath());; info = QFileInfo(info.path())) {
        if (!(info.permissions() & QFile::ExeOther))
            return false;
        if (info.isRoot())
            return true;
    }
}

mode_t modeOf(const QString& path)
{
    // lstat() reports on a link itself. The mask drops the file type but keeps the sticky, setuid
    // and setgid bits; 0 stands for failure and matches none of the modes the tests expect.
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private:
    // Both folders outlive the single test, so whatever a test does to their owner, mode or
    // contents has to be undone in cleanup().
    QTemporaryDir m_runtime;
    QTemporaryDir m_home;

    // Not created up front, so the tests also cover making the lock folder on first use.
    QString cacheHome() const { return m_home.filePath(QStringLiteral("cache")); }
    QString homeLockFolder() const { return cacheHome() + QStringLiteral("/tarvik-pos"); }

    // A helper process; `runtime` is its XDG_RUNTIME_DIR (unset when null), `uid` the account it runs as.
    std::unique_ptr<QProcess> startHelper(const QStringList& arguments, const QString& runtime, uid_t uid = ::geteuid())
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Null, not empty, means unset: an empty but non-null string would still put the variable
        // into the environment.
        if (runtime.isNull())
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        else
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // Same cache folder as the test process, so that helper and test look for the lock in the
        // same place.
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cacheHome());
        process->setProcessEnvironment(environment);
        if (uid != ::geteuid()) {
            // Runs in the child before the executable starts. The groups must go before setuid(),
            // since after it the process has lost the right to change them. On failure the child
            // leaves without printing, and the test sees "no answer" instead of a helper running
            // as the wrong account.
            process->setChildProcessModifier([uid] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)
                    ::_exit(126);
            });
        }
        process->start(QCoreApplication::applicationFilePath(), arguments);
        return process;
    }

    std::unique_ptr<QProcess> startHolder()
    {
        return startHelper({QStringLiteral("--hold"), mutexName}, m_runtime.path());
    }

    static QString answerOf(QProcess& process)
    {
        // One read may bring only part of the line, hence the loop. waitForReadyRead() also
        // returns false when the helper ends early, so a crashed helper does not cost the full
        // minute.
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(60000))
                return QStringLiteral("no answer");
        }
        return QString::fromUtf8(process.readLine()).trimmed();
    }

    static void end(QProcess& process)
    {
        // Closing the pipe is what ends waitForStdinToClose() in the helper. A failing check here
        // returns from end() only; the calling test is marked as failed but carries on.
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
    }

    // Whether this process could take the name now (it lets go at once).
    static bool nameIsFree()
    {
        // Starts as true, so a call that never writes the flag counts as "not free".
        bool exists = true;
        const int handle = tarvik::createNamedMutex(mutexName, &exists);
        tarvik::closeNamedMutex(handle);
        return handle > 0 && !exists;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_runtime.isValid());
        QVERIFY(m_home.isValid());
        // Set again before each test and each data row, because several tests change or remove
        // these variables.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome()));
    }

    void cleanup()
    {
        // The lock folder under the home goes too, so the next row starts without one.
        QDir(cacheHome()).removeRecursively();
        QFile::remove(m_home.filePath(QStringLiteral("link")));
        QFile::remove(m_runtime.filePath(mutexName + QStringLiteral(".lock")));
        for (const QString& folder : {m_runtime.path(), m_home.path()}) {
            // Rows hand these folders to other accounts and open them to others; the next row
            // needs them private and ours again.
            QVERIFY(chownTo(folder, ::geteuid()));
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        }
    }

    void lockFileLocation_data()
    {
        QTest::addColumn<QString>("runtime"); // XDG_RUNTIME_DIR: "<unset>", "<private>" or a setup
        QTest::addColumn<bool>("inRuntime");  // else in the folder under the home
        // The one row that meets all conditions: set, present, absolute, closed to others, a real
        // folder and owned by the user. The rows below break one condition each and must fall back
        // to the home.
        QTest::newRow("private runtime folder") << "<private>" << true;
        QTest::newRow("no runtime folder") << "<unset>" << false;
        QTest::newRow("runtime folder missing") << "missing" << false;
        QTest::newRow("relative runtime folder") << "relative" << false;
        QTest::newRow("runtime folder readable by others") << "0755" << false;
        QTest::newRow("runtime folder writable by all") << "1777" << false;
        QTest::newRow("runtime folder is a link to a private folder") << "link" << false;
        QTest::newRow("runtime folder of another account") << "other" << false;
    }

    void lockFileLocation()
    {
        QFETCH(QString, runtime);
        QFETCH(bool, inRuntime);
        const QString linkName = m_home.filePath(QStringLiteral("link"));
        if (runtime == QLatin1String("<unset>")) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else if (runtime == QLatin1String("missing")) {
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.filePath(QStringLiteral("missing"))));
        } else if (runtime == QLatin1String("relative")) {
            // The current directory does exist, so this row differs from "missing" in being
            // relative.
            qputenv("XDG_RUNTIME_DIR", ".");
        } else if (runtime == QLatin1String("0755") || runtime == QLatin1String("1777")) {
            // The row's text is the mode itself, read as octal: "1777" becomes 01777.
            QCOMPARE(::chmod(QFile::encodeName(m_runtime.path()).constData(), runtime.toUInt(nullptr, 8)), 0);
        } else if (runtime == QLatin1String("link")) {
            // The link's target is the private folder that passes in the first row, so the link
            // alone must cause the fallback.
            QVERIFY(QFile::link(m_runtime.path(), linkName));
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(linkName));
        } else if (runtime == QLatin1String("other")) {
            if (::geteuid() != 0)
                QSKIP("needs root to give a folder to another account");
            QVERIFY(chownTo(m_runtime.path(), otherUid));
        }

        const QString expected =
            (inRuntime ? m_runtime.path() : homeLockFolder()) + QStringLiteral("/TARVIK_POS_REGISTRATION.lock");
        QCOMPARE(tarvik::namedMutexPath(mutexName), expected);
        // Starts as true so that the check below proves the call wrote false.
        bool exists = true;
        const int handle = tarvik::createNamedMutex(mutexName, &exists);
        QVERIFY(handle > 0);
        QVERIFY(!exists);
        QVERIFY(QFileInfo::exists(expected));
        QCOMPARE(modeOf(expected), mode_t(0600));
        if (!inRuntime) {
            // Made on first use, closed to everyone else; nothing was put in the runtime folder.
            QCOMPARE(modeOf(homeLockFolder()), mode_t(0700));
            QVERIFY(!QFileInfo::exists(m_runtime.filePath(QStringLiteral("TARVIK_POS_REGISTRATION.lock"))));
        }
        tarvik::closeNamedMutex(handle);
    }

    void homeFolderWithoutCacheHome()
    {
        qunsetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_CACHE_HOME");
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(m_home.path()));
        const QString path = tarvik::namedMutexPath(mutexName);
        const int handle = tarvik::createNamedMutex(mutexName, nullptr);
        // HOME is put back before the first check, because a failing check returns at once and
        // would leave the later tests with the temporary home. Both calls that depend on HOME
        // therefore come earlier.
        qputenv("HOME", home);
        QCOMPARE(path, m_home.path() + QStringLiteral("/.cache/tarvik-pos/TARVIK_POS_REGISTRATION.lock"));
        QVERIFY(handle > 0);
        QVERIFY(QFileInfo::exists(path));
        tarvik::closeNamedMutex(handle);
    }

    void secondHolderRefusedWhileFirstHolds()
    {
        auto first = startHolder();
        QCOMPARE(answerOf(*first), QStringLiteral("held"));

        auto second = startHolder();
        QCOMPARE(answerOf(*second), QStringLiteral("refused"));
        end(*second);
        bool exists = false;
        // The refused helper has already closed its handle and gone. That must not have freed the
        // first one's lock, so this process is refused as well.
        QCOMPARE(tarvik::createNamedMutex(mutexName, &exists), 0);
        QVERIFY(exists);

        end(*first);
        // nameIsFree() lets go again before returning, which leaves the name for the third helper.
        QVERIFY(nameIsFree());
        auto third = startHolder();
        QCOMPARE(answerOf(*third), QStringLiteral("held"));
        end(*third);
    }

    void freeAfterHolderKilled()
    {
        auto holder = startHolder();
        QCOMPARE(answerOf(*holder), QStringLiteral("held"));
        QVERIFY(!nameIsFree());
        holder->kill(); // SIGKILL: no clean-up of any kind runs
        QVERIFY(holder->waitForFinished(60000));
        QCOMPARE(holder->exitStatus(), QProcess::CrashExit);
        // Nobody removed the lock file of the killed process, so a file left on disk must not
        // count as a held name.
        QVERIFY(nameIsFree());
    }

    void manyStartedAtOnceExactlyOneWins()
    {
        std::vector<std::unique_ptr<QProcess>> holders;
        // All are started before the first answer is read, so they really compete for the name.
        for (int i = 0; i < 12; ++i)
            holders.push_back(startHolder());
        int held = 0;
        int refused = 0;
        for (auto& holder : holders) {
            const QString answer = answerOf(*holder);
            held += answer == QStringLiteral("held");
            refused += answer == QStringLiteral("refused");
        }
        // One and eleven add up to the twelve started, which leaves no room for "unguarded" or "no
        // answer".
        QCOMPARE(held, 1);
        QCOMPARE(refused, 11);
        // Ended only after all have answered: a winner that left early would free the name for a
        // late starter, and two would report "held".
        for (auto& holder : holders)
            end(*holder);
        QVERIFY(nameIsFree());
    }

    void refusedInTheSameProcessToo()
    {
        bool exists = true;
        const int handle = tarvik::createNamedMutex(mutexName, &exists);
        QVERIFY(handle > 0);
        QVERIFY(!exists);
        // A lock owned by the process as a whole, such as an fcntl() record lock, would let this
        // second call through.
        QCOMPARE(tarvik::createNamedMutex(mutexName, &exists), 0);
        QVERIFY(exists);
        QCOMPARE(tarvik::createNamedMutex(mutexName, nullptr), 0);
        tarvik::closeNamedMutex(handle);
        // Closing 0, the handle of a failed call, must do nothing.
        tarvik::closeNamedMutex(0);
        QVERIFY(nameIsFree());
    }

    // Another local user prepares every place it can reach; the user's copies still see each other.
    void anotherAccountCanNeitherRefuseNorUnguard_data()
    {
        // The words steer the test: the start picks the place and its owner, and the end picks
        // whether the planted file is locked by the other account ("held") or merely closed to the
        // user ("private").
        QTest::addColumn<QString>("setup");
        QTest::newRow("the name in /tmp held by another account") << "tmp held";
        QTest::newRow("the name in /tmp created private by another account") << "tmp private";
        QTest::newRow("runtime folder of another account, the name held in it") << "runtime held";
        QTest::newRow("runtime folder of another account, the name private in it") << "runtime private";
        QTest::newRow("the user's runtime folder open to all, the name held by another") << "open runtime held";
    }

    void anotherAccountCanNeitherRefuseNorUnguard()
    {
        QFETCH(QString, setup);
        if (::geteuid() != 0)
            QSKIP("needs root to run as two other accounts");
        if (!othersCanRun(QCoreApplication::applicationFilePath()))
            QSKIP("other accounts cannot start this executable here");
        // The user's own home; the helper runs from a folder every account may enter.
        QVERIFY(chownTo(m_home.path(), userUid));
        // /tmp is shared with the whole machine, so a fresh name for each row keeps parallel runs
        // apart.
        const QString name = QStringLiteral("tarvik-test-") + QUuid::createUuid().toString(QUuid::Id128);
        QTemporaryDir shared;
        QVERIFY(shared.isValid());
        QString runtime; // unset
        QString planted;
        if (setup.startsWith(QLatin1String("tmp"))) {
            // Where the name used to be when there was no runtime folder.
            planted = QStringLiteral("/tmp/%1.%2.lock").arg(name).arg(userUid);
        } else {
            runtime = shared.path();
            planted = shared.filePath(name + QStringLiteral(".lock"));
            QVERIFY(chownTo(shared.path(), setup.startsWith(QLatin1String("open")) ? userUid : otherUid));
            // Open to all with the sticky bit, like /tmp, so both accounts can enter the folder
            // whoever owns it.
            QCOMPARE(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
        }
        // The shared /tmp is cleared however the test ends.
        const auto removePlanted = qScopeGuard([&planted] { QFile::remove(planted); });
        testsupport::writeAll(planted, QByteArray());
        QVERIFY(chownTo(planted, otherUid));
        const bool held = setup.endsWith(QLatin1String("held"));
        // 0666 lets the user open the file and meet the foreign lock; with 0600 the user cannot
        // open it at all.
        QCOMPARE(::chmod(QFile::encodeName(planted).constData(), held ? 0666 : 0600), 0);
        std::unique_ptr<QProcess> squatter;
        if (held) {
            squatter = startHelper({QStringLiteral("--flock"), planted}, runtime, otherUid);
            // The foreign lock must be in place before the user's helpers start, or the row would
            // prove nothing.
            QCOMPARE(answerOf(*squatter), QStringLiteral("locked"));
        }

        auto first = startHelper({QStringLiteral("--hold"), name}, runtime, userUid);
        // "refused" would mean the other account's lock counted, "unguarded" that its file stopped
        // the user from locking.
        QCOMPARE(answerOf(*first), QStringLiteral("held"));
        auto second = startHelper({QStringLiteral("--hold"), name}, runtime, userUid);
        // Shows that the first helper's lock is a working one that the user's second copy runs
        // into.
        QCOMPARE(answerOf(*second), QStringLiteral("refused"));
        end(*second);
        end(*first);
        if (squatter)
            end(*squatter);
        // The user's lock lies in the home, out of the other account's reach.
        QVERIFY(QFileInfo::exists(homeLockFolder() + QLatin1Char('/') + name + QStringLiteral(".lock")));
    }

    void unopenableLockLocation_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("lock file is a symbolic link") << QStringLiteral("link");
        QTest::newRow("lock file name is a folder") << QStringLiteral("folder");
        QTest::newRow("lock file is a FIFO") << QStringLiteral("fifo");
        QTest::newRow("lock file of another account") << QStringLiteral("other file");
        QTest::newRow("home folder open to others") << QStringLiteral("open home");
        QTest::newRow("home folder is a link") << QStringLiteral("linked home");
        QTest::newRow("home folder of another account") << QStringLiteral("other home");
        QTest::newRow("home folder cannot be made") << QStringLiteral("no home");
    }

    void unopenableLockLocation()
    {
        QFETCH(QString, setup);
        if (setup.startsWith(QLatin1String("other")) && ::geteuid() != 0)
            QSKIP("needs root to give a file to another account");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString folder = dir.path();
        // Setups ending in "home" spoil the fallback folder and need the runtime folder out of the
        // way; the others spoil the lock file inside a private runtime folder.
        if (setup.endsWith(QLatin1String("home"))) {
            qunsetenv("XDG_RUNTIME_DIR");
            folder = homeLockFolder();
            if (setup == QLatin1String("linked home")) {
                QVERIFY(QDir().mkpath(cacheHome()));
                QVERIFY(QFile::link(dir.path(), folder));
            } else if (setup == QLatin1String("no home")) {
                // A plain file where the cache folder belongs stops even root from making folders
                // below it, which permission bits would not.
                testsupport::writeAll(cacheHome(), QByteArray());
            } else {
                QVERIFY(QDir().mkpath(folder));
                if (setup == QLatin1String("open home"))
                    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
                else
                    QVERIFY(chownTo(folder, otherUid));
            }
        } else {
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
        }
        const QString lockFile = folder + QLatin1Char('/') + mutexName + QStringLiteral(".lock");
        // Never created by the test. If the lock file were created through the link, this file
        // would appear.
        const QString linkTarget = dir.filePath(QStringLiteral("target"));
        if (setup == QLatin1String("link"))
            QVERIFY(QFile::link(linkTarget, lockFile));
        if (setup == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(lockFile));
        if (setup == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(lockFile).constData(), 0600), 0);
        if (setup == QLatin1String("other file")) {
            testsupport::writeAll(lockFile, QByteArray());
            QVERIFY(chownTo(lockFile, otherUid));
        }

        // The path is still reported as usual; it is taking the lock that fails.
        QCOMPARE(tarvik::namedMutexPath(mutexName), lockFile);
        bool exists = true;
        QCOMPARE(tarvik::createNamedMutex(mutexName, &exists), 0);
        // An unusable location must not look like a running copy. This is the pair that holdMode()
        // reports as "unguarded".
        QVERIFY(!exists);
        QVERIFY(!QFileInfo::exists(linkTarget));
        if (setup.endsWith(QLatin1String("home")) && setup != QLatin1String("no home"))
            QVERIFY(!QFileInfo::exists(lockFile));
    }
};

int main(int argc, char* argv[])
{
    // The helper modes come before the QCoreApplication, so the lock functions have to work
    // without one. Other arguments go on to Qt Test.
    if (argc == 3 && qstrcmp(argv[1], "--hold") == 0)
        return holdMode(argv[2]);
    if (argc == 3 && qstrcmp(argv[1], "--flock") == 0)
        return flockMode(argv[2]);
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
