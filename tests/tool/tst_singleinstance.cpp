#include "support/TestSupport.h"

#include "ConfigureTools/SingleInstanceGuard.h"
#include "platform/core/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <grp.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using tarvik::FolderLockUse;

// Two accounts that exist only for these tests: one in the group that may write the settings,
// and one that may only read them.
constexpr uid_t staffUid = 47011;
constexpr uid_t readerUid = 47012;

// Waits until standard input closes (the test ends the helper that way) or the helper is killed.
void waitForStdinToClose()
{
    char buffer[64];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
}

void say(const char* answer)
{
    std::puts(answer);
    std::fflush(stdout);
}

// The helper modes. --hold FOLDER / --test FOLDER: takes or tests the folder's lock, says what
// happened, and keeps what it took until its input closes.
int lockMode(FolderLockUse use, const char* folder)
{
    bool held = false;
    const int handle = tarvik::lockFolder(QString::fromUtf8(folder), use, &held);
    say(handle > 0 ? "held" : held ? "refused" : "free");
    waitForStdinToClose();
    tarvik::unlockFolder(handle);
    return 0;
}

// --start FOLDER: the tool's guard as a start runs it, with the box recorded instead of shown.
int startMode(int argc, char* argv[])
{
    QApplication application(argc, argv);
    testsupport::BoxRecorder boxes;
    const bool runs = EnsureSingleInstance(QString::fromUtf8(argv[2]));
    if (!runs && boxes.texts() != QStringList{QStringLiteral("Program Already Running !")})
        say("refused without the box");
    else
        say(!runs ? "refused" : InstanceMutex > 0 ? "held" : "unguarded");
    waitForStdinToClose();
    ReleaseSingleInstance();
    return 0;
}

// Whether an account that shares no group with the owner can start `file`.
bool othersCanRun(const QString& file)
{
    for (QFileInfo info(QFileInfo(file).canonicalFilePath());; info = QFileInfo(info.path())) {
        if (!(info.permissions() & QFile::ExeOther))
            return false;
        if (info.isRoot())
            return true;
    }
}

bool changeOwner(const QString& path, uid_t uid, gid_t gid)
{
    return ::lchown(QFile::encodeName(path).constData(), uid, gid) == 0;
}

bool changeMode(const QString& path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder; // the program folder
    QTemporaryDir m_runtimes;

    // A helper process as `uid`, with XDG_RUNTIME_DIR a folder of its own, or unset.
    std::unique_ptr<QProcess> startHelper(const QString& mode, const QString& folder, uid_t uid = ::geteuid(),
                                          bool withRuntime = true)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (withRuntime) {
            const QString runtime = m_runtimes.filePath(QString::number(m_nextRuntime++));
            [&] {
                QVERIFY(QDir().mkpath(runtime));
                QVERIFY(changeOwner(runtime, uid, uid == ::geteuid() ? ::getegid() : uid));
                QVERIFY(changeMode(runtime, 0700));
            }();
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        } else {
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        }
        process->setProcessEnvironment(environment);
        if (uid != ::geteuid()) {
            process->setChildProcessModifier([uid] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)
                    ::_exit(126);
            });
        }
        process->start(QCoreApplication::applicationFilePath(), {mode, folder});
        return process;
    }
    int m_nextRuntime = 0;

    static QString answerOf(QProcess& process)
    {
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(60000))
                return QStringLiteral("no answer");
        }
        return QString::fromUtf8(process.readLine()).trimmed();
    }

    static void end(QProcess& process)
    {
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
    }

    // Whether this process could take the lock now (it lets go at once).
    bool lockIsFree() const
    {
        bool held = true;
        const int handle = tarvik::lockFolder(m_folder.path(), FolderLockUse::Hold, &held);
        tarvik::unlockFolder(handle);
        return handle > 0 && !held;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(m_runtimes.isValid());
    }

    void secondHolderRefusedWhileFirstHolds()
    {
        auto first = startHelper(QStringLiteral("--hold"), m_folder.path());
        QCOMPARE(answerOf(*first), QStringLiteral("held"));
        auto second = startHelper(QStringLiteral("--hold"), m_folder.path());
        QCOMPARE(answerOf(*second), QStringLiteral("refused"));
        end(*second);
        auto tester = startHelper(QStringLiteral("--test"), m_folder.path());
        QCOMPARE(answerOf(*tester), QStringLiteral("refused"));
        end(*tester);

        end(*first);
        QVERIFY(lockIsFree());
        auto third = startHelper(QStringLiteral("--hold"), m_folder.path());
        QCOMPARE(answerOf(*third), QStringLiteral("held"));
        end(*third);
    }

    // A test keeps nothing: while testers run, a holder still takes the lock.
    void testKeepsNothing()
    {
        auto tester = startHelper(QStringLiteral("--test"), m_folder.path());
        QCOMPARE(answerOf(*tester), QStringLiteral("free"));
        auto holder = startHelper(QStringLiteral("--hold"), m_folder.path());
        QCOMPARE(answerOf(*holder), QStringLiteral("held"));
        end(*holder);
        end(*tester);
    }

    // Another folder has a lock of its own.
    void otherFolderIsNotLocked()
    {
        auto holder = startHelper(QStringLiteral("--hold"), m_folder.path());
        QCOMPARE(answerOf(*holder), QStringLiteral("held"));
        auto other = startHelper(QStringLiteral("--hold"), m_runtimes.path());
        QCOMPARE(answerOf(*other), QStringLiteral("held"));
        end(*other);
        end(*holder);
    }

    void freeAfterHolderKilled()
    {
        auto holder = startHelper(QStringLiteral("--hold"), m_folder.path());
        QCOMPARE(answerOf(*holder), QStringLiteral("held"));
        QVERIFY(!lockIsFree());
        holder->kill(); // SIGKILL: no clean-up of any kind runs
        QVERIFY(holder->waitForFinished(60000));
        QCOMPARE(holder->exitStatus(), QProcess::CrashExit);
        QVERIFY(lockIsFree());
    }

    void manyStartedAtOnceExactlyOneWins()
    {
        std::vector<std::unique_ptr<QProcess>> starts;
        for (int i = 0; i < 12; ++i)
            starts.push_back(startHelper(QStringLiteral("--start"), m_folder.path(), ::geteuid(), i % 2 == 0));
        int held = 0;
        int refused = 0;
        for (auto& start : starts) {
            const QString answer = answerOf(*start);
            held += answer == QStringLiteral("held");
            refused += answer == QStringLiteral("refused");
        }
        QCOMPARE(held, 1);
        QCOMPARE(refused, 11);
        for (auto& start : starts)
            end(*start);
        QVERIFY(lockIsFree());
    }

    void refusedInTheSameProcessToo()
    {
        bool held = true;
        const int handle = tarvik::lockFolder(m_folder.path(), FolderLockUse::Hold, &held);
        QVERIFY(handle > 0);
        QVERIFY(!held);
        QCOMPARE(tarvik::lockFolder(m_folder.path(), FolderLockUse::Hold, &held), 0);
        QVERIFY(held);
        QCOMPARE(tarvik::lockFolder(m_folder.path(), FolderLockUse::Test, &held), 0);
        QVERIFY(held);
        QCOMPARE(tarvik::lockFolder(m_folder.path(), FolderLockUse::Hold, nullptr), 0);
        tarvik::unlockFolder(handle);
        tarvik::unlockFolder(0);
        QVERIFY(lockIsFree());
    }

    void unopenableFolder_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("the folder is a symbolic link") << QStringLiteral("link");
        QTest::newRow("the folder is missing") << QStringLiteral("missing");
        QTest::newRow("the name is a file") << QStringLiteral("file");
        QTest::newRow("no folder named") << QStringLiteral("empty");
    }

    // Runs without the guard; a link is not followed, so the folder it names stays unlocked.
    void unopenableFolder()
    {
        QFETCH(QString, setup);
        QString name = m_runtimes.filePath(setup);
        if (setup == QLatin1String("link"))
            QVERIFY(QFile::link(m_folder.path(), name));
        if (setup == QLatin1String("file"))
            testsupport::writeAll(name, QByteArray());
        if (setup == QLatin1String("empty"))
            name.clear();
        for (const FolderLockUse use : {FolderLockUse::Hold, FolderLockUse::Test}) {
            bool held = true;
            QCOMPARE(tarvik::lockFolder(name, use, &held), 0);
            QVERIFY(!held);
        }
        QVERIFY(lockIsFree());
    }

    // Two starts against one program folder, as root, as an account in the settings' group and as one
    // that may only read them, each with a runtime folder of its own or none.
    void twoStarts_data()
    {
        QTest::addColumn<uid_t>("firstUid");
        QTest::addColumn<bool>("firstRuntime");
        QTest::addColumn<uid_t>("secondUid");
        QTest::addColumn<bool>("secondRuntime");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        const uid_t root = 0;
        const QString held = QStringLiteral("held");
        const QString refused = QStringLiteral("refused");
        const QString unguarded = QStringLiteral("unguarded");
        QTest::newRow("root twice, each with a runtime folder") << root << true << root << true << held << refused;
        QTest::newRow("root with a runtime folder, then without") << root << true << root << false << held << refused;
        QTest::newRow("root without a runtime folder, then with") << root << false << root << true << held << refused;
        QTest::newRow("root, then staff") << root << true << staffUid << false << held << refused;
        QTest::newRow("staff, then root") << staffUid << false << root << true << held << refused;
        QTest::newRow("staff with a runtime folder, then without")
            << staffUid << true << staffUid << false << held << refused;
        QTest::newRow("root, then a reader") << root << false << readerUid << true << held << refused;
        QTest::newRow("staff, then a reader") << staffUid << true << readerUid << false << held << refused;
        // Nobody who may not write the settings can lock out one who may.
        QTest::newRow("a reader, then root") << readerUid << true << root << false << unguarded << held;
        QTest::newRow("a reader, then staff") << readerUid << false << staffUid << true << unguarded << held;
        QTest::newRow("two readers") << readerUid << true << readerUid << false << unguarded << unguarded;
    }

    void twoStarts()
    {
        QFETCH(uid_t, firstUid);
        QFETCH(bool, firstRuntime);
        QFETCH(uid_t, secondUid);
        QFETCH(bool, secondRuntime);
        QFETCH(QString, first);
        QFETCH(QString, second);
        if (::geteuid() != 0)
            QSKIP("needs root to run as other accounts");
        if (!othersCanRun(QCoreApplication::applicationFilePath()))
            QSKIP("other accounts cannot start this executable here");
        // The program folder and its settings: root's, written by the staff's group, read by all.
        const QString settings = m_folder.filePath(QStringLiteral("Register.ini"));
        testsupport::writeAll(settings, "[TARVIK_POS]\r\n");
        QVERIFY(changeOwner(m_folder.path(), 0, staffUid));
        QVERIFY(changeMode(m_folder.path(), 0775));
        QVERIFY(changeOwner(settings, 0, staffUid));
        QVERIFY(changeMode(settings, 0664));
        QVERIFY(changeMode(m_runtimes.path(), 0755));

        auto one = startHelper(QStringLiteral("--start"), m_folder.path(), firstUid, firstRuntime);
        QCOMPARE(answerOf(*one), first);
        auto two = startHelper(QStringLiteral("--start"), m_folder.path(), secondUid, secondRuntime);
        QCOMPARE(answerOf(*two), second);
        end(*two);
        end(*one);
        QVERIFY(lockIsFree());
    }
};

int main(int argc, char* argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--hold") == 0)
        return lockMode(FolderLockUse::Hold, argv[2]);
    if (argc == 3 && qstrcmp(argv[1], "--test") == 0)
        return lockMode(FolderLockUse::Test, argv[2]);
    if (argc == 3 && qstrcmp(argv[1], "--start") == 0)
        return startMode(argc, argv);
    QApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
