#include "support/TestSupport.h"

#include "ConfigureTools/SingleInstanceGuard.h"
#include "platform/core/Files.h"
#include "platform/core/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <map>
#include <memory>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using tarvik::FolderLockUse;

// Accounts that exist only for these tests: one in the group that may write the settings, one
// that may only read them, and one that an access list may let write them. Each one's group has
// its number.
constexpr uid_t staffUid = 47011;
constexpr uid_t readerUid = 47012;
constexpr uid_t clerkUid = 47013;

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

const QString lockName = QStringLiteral("TARVIK_POS_REGISTRATION.lock");

// The helper modes. --hold FOLDER / --test FOLDER: takes or tests the folder's lock, says what
// happened, and keeps what it took until its input closes.
int lockMode(FolderLockUse use, const char* folder)
{
    bool held = false;
    tarvik::FolderLock lock = lockProgramFolder(QString::fromUtf8(folder), use, &held);
    say(lock.held() ? "held" : held ? "refused" : "free");
    waitForStdinToClose();
    tarvik::unlockFolder(lock);
    return 0;
}

// --flock PATH / --flock-shared PATH: another program that takes an exclusive or a shared flock on
// whatever it may open for reading.
int flockMode(const char* path, int operation)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    say(fd < 0 ? "cannot open" : ::flock(fd, operation | LOCK_NB) == 0 ? "held" : "refused");
    waitForStdinToClose();
    if (fd >= 0)
        ::close(fd);
    return 0;
}

// --lock-often FILE: another program that takes and lets go a lock on a file of its own, over and
// over, until its input closes.
int lockOftenMode(const char* path)
{
    const int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    say(fd < 0 ? "cannot open" : "locking");
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    while (fd >= 0 && ::poll(&input, 1, 0) == 0) {
        ::flock(fd, LOCK_EX);
        ::flock(fd, LOCK_UN);
    }
    waitForStdinToClose();
    if (fd >= 0)
        ::close(fd);
    return 0;
}

// --start FOLDER: the tool's guard as a start runs it, with the box recorded instead of shown.
// Says "refused" for "Program Already Running !" and any other box as its text.
int startMode(int argc, char* argv[])
{
    QApplication application(argc, argv);
    testsupport::BoxRecorder boxes;
    const bool runs = EnsureSingleInstance(QString::fromUtf8(argv[2]));
    if (!runs && boxes.texts() == QStringList{QStringLiteral("Program Already Running !")})
        say("refused");
    else if (!runs && boxes.texts().size() == 1)
        say(boxes.texts().constFirst().toUtf8().constData());
    else if (!runs || !boxes.texts().isEmpty())
        say("refused without one box");
    else
        say(InstanceMutex.held() ? "held" : "unguarded");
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

struct stat statOf(const QString& path)
{
    struct stat st = {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_folder; // the program folder, new for each test
    QTemporaryDir m_runtimes;

    // A helper process as `uid`, with XDG_RUNTIME_DIR a folder of its own, or unset, and `added` in its
    // environment.
    std::unique_ptr<QProcess> startHelper(const QString& mode, const QString& folder, uid_t uid = ::geteuid(),
                                          bool withRuntime = true, const QStringList& added = {})
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& entry : added)
            environment.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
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
        tarvik::FolderLock lock = lockProgramFolder(m_folder->path(), FolderLockUse::Hold, &held);
        const bool free = lock.held() && !held;
        tarvik::unlockFolder(lock);
        return free;
    }

    // Root's program folder and its settings, written by the staff's group and read by all.
    void shareWithStaff()
    {
        const QString settings = m_folder->filePath(QStringLiteral("Register.ini"));
        testsupport::writeAll(settings, "[TARVIK_POS]\r\n");
        QVERIFY(changeOwner(m_folder->path(), 0, staffUid));
        QVERIFY(changeMode(m_folder->path(), 0775));
        QVERIFY(changeOwner(settings, 0, staffUid));
        QVERIFY(changeMode(settings, 0664));
        QVERIFY(changeMode(m_runtimes.path(), 0755));
    }

    static bool canRunAsOthers() { return ::geteuid() == 0 && othersCanRun(QCoreApplication::applicationFilePath()); }

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        QVERIFY(m_runtimes.isValid());
    }

    void secondHolderRefusedWhileFirstHolds()
    {
        auto first = startHelper(QStringLiteral("--hold"), m_folder->path());
        QCOMPARE(answerOf(*first), QStringLiteral("held"));
        auto second = startHelper(QStringLiteral("--hold"), m_folder->path());
        QCOMPARE(answerOf(*second), QStringLiteral("refused"));
        end(*second);
        auto tester = startHelper(QStringLiteral("--test"), m_folder->path());
        QCOMPARE(answerOf(*tester), QStringLiteral("refused"));
        end(*tester);

        end(*first);
        QVERIFY(lockIsFree());
        auto third = startHelper(QStringLiteral("--hold"), m_folder->path());
        QCOMPARE(answerOf(*third), QStringLiteral("held"));
        end(*third);
    }

    // A test keeps nothing: while testers run, a holder still takes the lock.
    void testKeepsNothing()
    {
        auto tester = startHelper(QStringLiteral("--test"), m_folder->path());
        QCOMPARE(answerOf(*tester), QStringLiteral("free"));
        auto holder = startHelper(QStringLiteral("--hold"), m_folder->path());
        QCOMPARE(answerOf(*holder), QStringLiteral("held"));
        end(*holder);
        end(*tester);
    }

    // Another folder has a lock of its own.
    void otherFolderIsNotLocked()
    {
        auto holder = startHelper(QStringLiteral("--hold"), m_folder->path());
        QCOMPARE(answerOf(*holder), QStringLiteral("held"));
        auto other = startHelper(QStringLiteral("--hold"), m_runtimes.path());
        QCOMPARE(answerOf(*other), QStringLiteral("held"));
        end(*other);
        end(*holder);
    }

    void freeAfterHolderKilled()
    {
        auto holder = startHelper(QStringLiteral("--hold"), m_folder->path());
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
            starts.push_back(startHelper(QStringLiteral("--start"), m_folder->path(), ::geteuid(), i % 2 == 0));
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

    // Other programs take and let go locks all the while, which moves the lines of /proc/locks
    // about; a start that only looks still sees the holder each time.
    void holderSeenWhileOthersLock()
    {
        const QString folder = m_folder->path();
        // A reader's shared lock on the folder keeps the holder's sign, so only /proc/locks tells.
        auto sharer = startHelper(QStringLiteral("--flock-shared"), folder);
        QCOMPARE(answerOf(*sharer), QStringLiteral("held"));
        bool held = false;
        tarvik::FolderLock lock = lockProgramFolder(folder, FolderLockUse::Hold, &held);
        QVERIFY(lock.file >= 0);
        QCOMPARE(lock.folder, -1);
        std::vector<std::unique_ptr<QProcess>> lockers;
        for (int locker = 0; locker < 2; ++locker) {
            lockers.push_back(startHelper(QStringLiteral("--lock-often"),
                                          m_runtimes.filePath(QStringLiteral("locker-%1").arg(locker))));
            QCOMPARE(answerOf(*lockers.back()), QStringLiteral("locking"));
        }
        int unseen = 0;
        for (int look = 0; look < 2000; ++look) {
            bool running = false;
            tarvik::FolderLock tested = lockProgramFolder(folder, FolderLockUse::Test, &running);
            QVERIFY(!tested.held());
            unseen += running ? 0 : 1;
        }
        for (auto& locker : lockers)
            end(*locker);
        tarvik::unlockFolder(lock);
        end(*sharer);
        QCOMPARE(unseen, 0);
    }

    void refusedInTheSameProcessToo()
    {
        bool held = true;
        tarvik::FolderLock lock = lockProgramFolder(m_folder->path(), FolderLockUse::Hold, &held);
        QVERIFY(lock.file >= 0);
        QVERIFY(lock.folder >= 0);
        QVERIFY(!held);
        QVERIFY(!lockProgramFolder(m_folder->path(), FolderLockUse::Hold, &held).held());
        QVERIFY(held);
        QVERIFY(!lockProgramFolder(m_folder->path(), FolderLockUse::Test, &held).held());
        QVERIFY(held);
        QVERIFY(!lockProgramFolder(m_folder->path(), FolderLockUse::Hold, nullptr).held());
        tarvik::unlockFolder(lock);
        QVERIFY(!lock.held());
        tarvik::unlockFolder(lock);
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

    // Nothing is held and a hold says why; a link is not followed, so the folder it names stays
    // unlocked.
    void unopenableFolder()
    {
        QFETCH(QString, setup);
        QString name = m_runtimes.filePath(setup);
        if (setup == QLatin1String("link"))
            QVERIFY(QFile::link(m_folder->path(), name));
        if (setup == QLatin1String("file"))
            testsupport::writeAll(name, QByteArray());
        if (setup == QLatin1String("empty"))
            name.clear();
        for (const FolderLockUse use : {FolderLockUse::Hold, FolderLockUse::Test}) {
            bool held = true;
            QString error;
            QVERIFY(
                !tarvik::lockFolder(name, lockName, name + QStringLiteral("/Register.ini"), use, &held, &error).held());
            QVERIFY(!held);
            QVERIFY2(error.startsWith(name + QStringLiteral(": ")) && error.size() > name.size() + 2,
                     qPrintable(error));
        }
        QVERIFY(!QFile::exists(m_folder->filePath(lockName)));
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
        QTest::newRow("root without a runtime folder, then staff with one")
            << root << false << staffUid << true << held << refused;
        QTest::newRow("staff with a runtime folder, then root without")
            << staffUid << true << root << false << held << refused;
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
        if (!canRunAsOthers())
            QSKIP("needs root, and an executable that other accounts can start");
        shareWithStaff();

        auto one = startHelper(QStringLiteral("--start"), m_folder->path(), firstUid, firstRuntime);
        QCOMPARE(answerOf(*one), first);
        auto two = startHelper(QStringLiteral("--start"), m_folder->path(), secondUid, secondRuntime);
        QCOMPARE(answerOf(*two), second);
        end(*two);
        end(*one);
        QVERIFY(lockIsFree());
    }

    // Another program, run by an account that may only read the settings, takes a flock on all it
    // can open: the folder, and the lock file if it could open it.
    void readerCannotLockOutWriters_data()
    {
        QTest::addColumn<uid_t>("writerUid");
        QTest::addColumn<bool>("withRuntime");
        QTest::addColumn<bool>("lockFileMadeBefore");
        QTest::addColumn<bool>("staffWritesFolder"); // or only Register.ini
        const uid_t root = 0;
        QTest::newRow("root, the lock file made by an earlier start") << root << true << true << true;
        QTest::newRow("root, no lock file yet") << root << false << false << true;
        QTest::newRow("staff, the lock file made by an earlier start") << staffUid << false << true << true;
        QTest::newRow("staff, no lock file yet") << staffUid << true << false << true;
        QTest::newRow("staff in a folder only root writes, the lock file made by root")
            << staffUid << true << true << false;
    }

    void readerCannotLockOutWriters()
    {
        QFETCH(uid_t, writerUid);
        QFETCH(bool, withRuntime);
        QFETCH(bool, lockFileMadeBefore);
        QFETCH(bool, staffWritesFolder);
        if (!canRunAsOthers())
            QSKIP("needs root, and an executable that other accounts can start");
        shareWithStaff();
        if (!staffWritesFolder)
            QVERIFY(changeMode(m_folder->path(), 0755));
        const QString folder = m_folder->path();
        if (lockFileMadeBefore) {
            auto earlier = startHelper(QStringLiteral("--start"), folder, 0);
            QCOMPARE(answerOf(*earlier), QStringLiteral("held"));
            end(*earlier);
        }
        auto onFolder = startHelper(QStringLiteral("--flock"), folder, readerUid);
        QCOMPARE(answerOf(*onFolder), QStringLiteral("held"));
        auto onLockFile = startHelper(QStringLiteral("--flock"), m_folder->filePath(lockName), readerUid);
        QCOMPARE(answerOf(*onLockFile), QStringLiteral("cannot open"));

        auto writer = startHelper(QStringLiteral("--start"), folder, writerUid, withRuntime);
        QCOMPARE(answerOf(*writer), QStringLiteral("held"));
        auto onNewLockFile = startHelper(QStringLiteral("--flock"), m_folder->filePath(lockName), readerUid);
        QCOMPARE(answerOf(*onNewLockFile), QStringLiteral("cannot open"));
        end(*onNewLockFile);
        auto otherWriter = startHelper(QStringLiteral("--start"), folder, writerUid == 0 ? staffUid : 0, !withRuntime);
        QCOMPARE(answerOf(*otherWriter), QStringLiteral("refused"));
        end(*otherWriter);
        end(*writer);
        end(*onLockFile);
        end(*onFolder);
    }

    void lockFileRights_data()
    {
        QTest::addColumn<uid_t>("settingsOwner");
        QTest::addColumn<int>("settingsMode"); // -1: no Register.ini
        QTest::addColumn<int>("mask");         // the process's umask
        QTest::addColumn<int>("lockMode");     // -1: no lock file
        QTest::addColumn<bool>("unnamed");     // the file system has unnamed temporary files
        const uid_t root = 0;
        for (const bool unnamed : {true, false}) {
            const auto row = [unnamed](const char* name) -> QTestData& {
                return QTest::addRow("%s%s", name, unnamed ? "" : ", no unnamed files");
            };
            row("the group writes the settings") << root << 0664 << 077 << 0660 << unnamed;
            row("the group writes without reading") << root << 0620 << 022 << 0660 << unnamed;
            row("only the owner writes") << root << 0644 << 0 << 0600 << unnamed;
            row("all write") << root << 0666 << 022 << 0666 << unnamed;
            row("the settings belong to staff") << staffUid << 0664 << 022 << 0660 << unnamed;
            // Without a write bit the settings are read-only even for root, who then only looks.
            row("nobody writes") << root << 0444 << 022 << -1 << unnamed;
            // As a new file would be made, and unreadable for those whom it would not let write.
            row("no settings yet, umask 022") << root << -1 << 022 << 0600 << unnamed;
            row("no settings yet, umask 002") << root << -1 << 002 << 0660 << unnamed;
        }
    }

    // The lock file that root's start creates: its rights follow the settings' (the group's is staff's).
    void lockFileRights()
    {
        QFETCH(uid_t, settingsOwner);
        QFETCH(int, settingsMode);
        QFETCH(int, mask);
        QFETCH(int, lockMode);
        QFETCH(bool, unnamed);
        if (::geteuid() != 0)
            QSKIP("needs root to give files to other accounts");
        tarvik::files::setUnnamedTemporaryFiles(unnamed);
        const auto restore = qScopeGuard([] { tarvik::files::setUnnamedTemporaryFiles(true); });
        const QString settings = m_folder->filePath(QStringLiteral("Register.ini"));
        if (settingsMode >= 0) {
            testsupport::writeAll(settings, "[TARVIK_POS]\r\n");
            QVERIFY(changeOwner(settings, settingsOwner, staffUid));
            QVERIFY(changeMode(settings, static_cast<mode_t>(settingsMode)));
        }
        testsupport::BoxRecorder boxes;
        const mode_t oldMask = ::umask(static_cast<mode_t>(mask));
        const bool runs = EnsureSingleInstance(m_folder->path());
        ::umask(oldMask);
        QVERIFY(runs);
        QCOMPARE(InstanceMutex.held(), lockMode >= 0);
        ReleaseSingleInstance();
        const QString lockFile = m_folder->filePath(lockName);
        QCOMPARE(QFileInfo::exists(lockFile), lockMode >= 0);
        if (lockMode < 0)
            return;
        const struct stat st = statOf(lockFile);
        QVERIFY(S_ISREG(st.st_mode));
        QCOMPARE(st.st_mode & 07777, static_cast<mode_t>(lockMode));
        QCOMPARE(st.st_uid, settingsMode >= 0 ? settingsOwner : ::geteuid());
        QCOMPARE(st.st_gid, settingsMode >= 0 ? static_cast<gid_t>(staffUid) : ::getegid());
    }

    void lockFileAccessList_data()
    {
        QTest::addColumn<QString>("settingsList");  // given to Register.ini (setfacl -m), if any
        QTest::addColumn<QString>("lockList");      // given to a lock file that an earlier start left, if any
        QTest::addColumn<bool>("lockFileBefore");   // whether an earlier start left one
        QTest::addColumn<QString>("folderDefault"); // the folder's default list for new files, if any
        QTest::addColumn<QByteArray>("expected");   // the lock file's list after the start (getfacl)
        const QString writers = QStringLiteral("u:%1:rw-,u:%2:r--,g:%3:rw-").arg(clerkUid).arg(readerUid).arg(staffUid);
        const QByteArray writersOnly = QStringLiteral("user::rw-\nuser:%1:---\nuser:%2:rw-\ngroup::---\n"
                                                      "group:%3:rw-\nmask::rw-\nother::---\n\n")
                                           .arg(readerUid)
                                           .arg(clerkUid)
                                           .arg(staffUid)
                                           .toUtf8();
        const QByteArray ownerOnly = "user::rw-\ngroup::---\nother::---\n\n";
        QTest::newRow("a clerk and a group may write, a reader may read")
            << writers << QString() << false << QString() << writersOnly;
        QTest::newRow("given after the lock file was made") << writers << QString() << true << QString() << writersOnly;
        QTest::newRow("taken away after the lock file was made")
            << QString() << QStringLiteral("u:%1:rw-").arg(clerkUid) << true << QString() << ownerOnly;
        QTest::newRow("write taken from a group in the list")
            << QStringLiteral("g:%1:r--").arg(staffUid) << QStringLiteral("g:%1:rw-").arg(staffUid) << true << QString()
            << QStringLiteral("user::rw-\ngroup::---\ngroup:%1:---\nmask::---\nother::---\n\n").arg(staffUid).toUtf8();
        // The new lock file would take the folder's default list; the settings have none.
        QTest::newRow("the folder's default lets a reader open new files")
            << QString() << QString() << false << QStringLiteral("u:%1:rw-").arg(readerUid) << ownerOnly;
    }

    // The lock file has the settings' access list as it is now, reduced to read and write for those
    // who may write and nothing for the others.
    void lockFileAccessList()
    {
        QFETCH(QString, settingsList);
        QFETCH(QString, lockList);
        QFETCH(bool, lockFileBefore);
        QFETCH(QString, folderDefault);
        QFETCH(QByteArray, expected);
        const QString settings = m_folder->filePath(QStringLiteral("Register.ini"));
        const QString lockFile = m_folder->filePath(lockName);
        const auto setfacl = [](const QStringList& arguments) {
            return QProcess::execute(QStringLiteral("setfacl"), arguments) == 0;
        };
        testsupport::writeAll(settings, "[TARVIK_POS]\r\n");
        QVERIFY(changeMode(settings, 0644));
        if (!setfacl({QStringLiteral("-m"), QStringLiteral("u:%1:r--").arg(readerUid), settings}))
            QSKIP("needs setfacl and a file system with access lists");
        QVERIFY(setfacl({QStringLiteral("-b"), settings}));
        if (lockFileBefore) {
            QVERIFY(EnsureSingleInstance(m_folder->path()));
            ReleaseSingleInstance();
        }
        if (!lockList.isEmpty())
            QVERIFY(setfacl({QStringLiteral("-m"), lockList, lockFile}));
        if (!settingsList.isEmpty())
            QVERIFY(setfacl({QStringLiteral("-m"), settingsList, settings}));
        if (!folderDefault.isEmpty())
            QVERIFY(setfacl({QStringLiteral("-d"), QStringLiteral("-m"), folderDefault, m_folder->path()}));

        testsupport::BoxRecorder boxes;
        QVERIFY(EnsureSingleInstance(m_folder->path()));
        QVERIFY(InstanceMutex.file >= 0);
        ReleaseSingleInstance();
        QVERIFY(boxes.texts().isEmpty());
        QProcess getfacl;
        getfacl.start(QStringLiteral("getfacl"), {QStringLiteral("-cpE"), lockFile});
        QVERIFY(getfacl.waitForFinished(60000));
        QCOMPARE(getfacl.readAllStandardOutput(), expected);
    }

    void lockFileNotARegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a link to a file") << QStringLiteral("link");
        QTest::newRow("a link to nowhere") << QStringLiteral("dangling");
        QTest::newRow("a folder") << QStringLiteral("folder");
        QTest::newRow("a named pipe") << QStringLiteral("pipe");
    }

    // The lock file's name is never followed nor used unless it is a regular file: a writer's start
    // says so rather than run beside another copy.
    void lockFileNotARegularFile()
    {
        QFETCH(QString, kind);
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("target"));
        const QString lockFile = m_folder->filePath(lockName);
        if (kind == QLatin1String("link"))
            testsupport::writeAll(target, QByteArray());
        if (kind == QLatin1String("link") || kind == QLatin1String("dangling"))
            QVERIFY(QFile::link(target, lockFile));
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(lockFile));
        if (kind == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(lockFile).constData(), 0600), 0);
        const mode_t type = statOf(lockFile).st_mode & S_IFMT;

        bool held = true;
        QString error;
        QVERIFY(!lockProgramFolder(m_folder->path(), FolderLockUse::Hold, &held, &error).held());
        QVERIFY(!held);
        QCOMPARE(error, lockFile + QStringLiteral(": it is not a regular file"));
        testsupport::BoxRecorder boxes;
        QVERIFY(!EnsureSingleInstance(m_folder->path()));
        QCOMPARE(
            boxes.texts(),
            QStringList{
                QStringLiteral("Unable to take the single-instance lock %1: it is not a regular file.").arg(lockFile)});
        QCOMPARE(boxes.boxes().constFirst().caption, QStringLiteral("Error"));
        QVERIFY(!InstanceMutex.held());
        QCOMPARE(QFileInfo::exists(target), kind == QLatin1String("link"));
        for (const QString& unlocked : {target, m_folder->path()}) {
            if (!QFileInfo::exists(unlocked))
                continue;
            const int fd = ::open(QFile::encodeName(unlocked).constData(), O_RDONLY | O_CLOEXEC);
            QVERIFY(fd >= 0);
            QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
            ::close(fd);
        }
        QCOMPARE(statOf(lockFile).st_mode & S_IFMT, type);
    }

    // Root's start, stopped while it gives its new lock file the settings' rights: staff starting then
    // must not find a file that only root may open, or it would guard with the folder instead and both
    // would run.
    void lockFileFoundOnlyWithItsRights()
    {
        if (!canRunAsOthers())
            QSKIP("needs root, and an executable that other accounts can start");
        shareWithStaff();
        QTemporaryDir pauses;
        const QString resume = pauses.filePath(QStringLiteral("resume"));
        // The shim comes before the sanitizers' runtime in a sanitized build.
        auto root = startHelper(QStringLiteral("--start"), m_folder->path(), 0, true,
                                {QStringLiteral("LD_PRELOAD=" TARVIK_SYSCALL_SHIM),
                                 QStringLiteral("TARVIK_SHIM_PAUSE=") + resume,
                                 QStringLiteral("ASAN_OPTIONS=") + qEnvironmentVariable("ASAN_OPTIONS") +
                                     QStringLiteral(":verify_asan_link_order=0")});
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(resume + QStringLiteral(".paused")), 60000);

        auto staff = startHelper(QStringLiteral("--start"), m_folder->path(), staffUid);
        QCOMPARE(answerOf(*staff), QStringLiteral("held"));
        testsupport::writeAll(resume, QByteArray());
        QCOMPARE(answerOf(*root), QStringLiteral("refused"));
        end(*root);
        end(*staff);
        QVERIFY(lockIsFree());
    }

    // Root's first start made the lock file with the rights that Register.ini had then; the
    // administrator changed them afterwards. Each step starts a copy as an account and names its
    // answer ("unavailable": the box that says the guard cannot be taken), ends the copy that an
    // account holds, or has an account try to open the lock file. In some rows an account that may
    // only read holds the folder locked throughout.
    void rightsChangedAfterTheLockFileWasMade_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("lockMode");
        QTest::addColumn<QString>("onFolder");
        QTest::addColumn<QStringList>("steps");
        struct Change
        {
            const char* name;
            int lockMode;       // what root's first start gave the lock file
            const char* writer; // the account whom the change concerns
            QList<const char*> onFolder;
            QStringList writerFirst;
            QStringList rootFirst;
        };
        const QStringList given = {"W unavailable", "W cannot open the lock file",
                                   "root held",     "reader cannot open the lock file",
                                   "W refused",     "reader refused",
                                   "end root",      "W held",
                                   "root refused",  "reader refused"};
        const QStringList givenRootFirst = {"root held",    "W refused",      "reader refused", "end root", "W held",
                                            "root refused", "reader refused", "end W",          "root held"};
        const QStringList takenAway = {"W unguarded", "root held",      "W cannot open the lock file",
                                       "W refused",   "reader refused", "end root",
                                       "W unguarded", "root held"};
        const QStringList takenAwayRootFirst = {"root held", "W cannot open the lock file", "W refused", "end root",
                                                "W unguarded"};
        const QStringList searchable = {"W held",    "reader refused", "root refused",  "end W",
                                        "root held", "W refused",      "reader refused"};
        const QStringList searchableRootFirst = {"root held", "W refused", "reader refused", "end root", "W held"};
        const QList<const char*> anyHolder = {"", "--flock", "--flock-shared"};
        // A reader's exclusive lock on the folder keeps other readers' copies out too; nobody can
        // lock a folder that they may not read.
        const QList<const char*> sharingHolder = {"", "--flock-shared"};
        const Change changes[] = {
            {"group write given", 0600, "staff", anyHolder, given, givenRootFirst},
            {"group with write given", 0660, "staff", anyHolder, given, givenRootFirst},
            {"write given by an access list", 0600, "clerk", anyHolder, given, givenRootFirst},
            {"group write taken away", 0660, "staff", sharingHolder, takenAway, takenAwayRootFirst},
            {"folder made only searchable", 0660, "staff", {""}, searchable, searchableRootFirst},
        };
        const auto withWriter = [](QStringList steps, const char* writer) {
            return steps.replaceInStrings(QRegularExpression(QStringLiteral("\\bW\\b")), QString::fromLatin1(writer));
        };
        for (const Change& change : changes) {
            for (const char* onFolder : change.onFolder) {
                const char* held = *onFolder == 0                      ? ""
                                   : qstrcmp(onFolder, "--flock") == 0 ? ", a reader holding the folder"
                                                                       : ", a reader sharing the folder";
                QTest::addRow("%s, %s first%s", change.name, change.writer, held)
                    << QString::fromLatin1(change.name) << change.lockMode << QString::fromLatin1(onFolder)
                    << withWriter(change.writerFirst, change.writer);
                QTest::addRow("%s, root first%s", change.name, held)
                    << QString::fromLatin1(change.name) << change.lockMode << QString::fromLatin1(onFolder)
                    << withWriter(change.rootFirst, change.writer);
            }
        }
    }

    void rightsChangedAfterTheLockFileWasMade()
    {
        QFETCH(QString, change);
        QFETCH(int, lockMode);
        QFETCH(QString, onFolder);
        QFETCH(QStringList, steps);
        if (!canRunAsOthers())
            QSKIP("needs root, and an executable that other accounts can start");
        // Root's folder, which only root may write, as the package installs it.
        const QString folder = m_folder->path();
        const QString settings = m_folder->filePath(QStringLiteral("Register.ini"));
        const QString lockFile = m_folder->filePath(lockName);
        testsupport::writeAll(settings, "[TARVIK_POS]\r\n");
        QVERIFY(changeMode(folder, 0755));
        QVERIFY(changeMode(m_runtimes.path(), 0755));
        const bool groupWrites = lockMode == 0660;
        const bool staffsGroup = change != QLatin1String("group with write given") &&
                                 change != QLatin1String("write given by an access list");
        QVERIFY(changeOwner(settings, 0, staffsGroup ? staffUid : 0));
        QVERIFY(changeMode(settings, groupWrites ? 0664 : 0644));
        auto first = startHelper(QStringLiteral("--start"), folder, 0);
        QCOMPARE(answerOf(*first), QStringLiteral("held"));
        end(*first);
        QCOMPARE(statOf(lockFile).st_mode & 07777, static_cast<mode_t>(lockMode));

        if (change == QLatin1String("group write given"))
            QVERIFY(changeMode(settings, 0664));
        if (change == QLatin1String("group with write given"))
            QVERIFY(changeOwner(settings, 0, staffUid));
        if (change == QLatin1String("write given by an access list"))
            QCOMPARE(QProcess::execute(QStringLiteral("setfacl"),
                                       {QStringLiteral("-m"), QStringLiteral("u:%1:rw-").arg(clerkUid), settings}),
                     0);
        if (change == QLatin1String("group write taken away"))
            QVERIFY(changeMode(settings, 0644));
        if (change == QLatin1String("folder made only searchable"))
            QVERIFY(changeMode(folder, 0711));
        std::unique_ptr<QProcess> folderHolder;
        if (!onFolder.isEmpty()) {
            folderHolder = startHelper(onFolder, folder, readerUid);
            QCOMPARE(answerOf(*folderHolder), QStringLiteral("held"));
        }

        const QMap<QString, uid_t> accounts = {{QStringLiteral("root"), 0},
                                               {QStringLiteral("staff"), staffUid},
                                               {QStringLiteral("clerk"), clerkUid},
                                               {QStringLiteral("reader"), readerUid}};
        const QString unavailable = QStringLiteral("Unable to take the single-instance lock %1: Permission denied.");
        std::map<QString, std::unique_ptr<QProcess>> running;
        for (const QString& step : steps) {
            const QStringList words = step.split(QLatin1Char(' '));
            if (words[0] == QLatin1String("end")) {
                QVERIFY2(running.count(words[1]), qPrintable(step));
                end(*running[words[1]]);
                running.erase(words[1]);
                continue;
            }
            QVERIFY2(accounts.contains(words[0]), qPrintable(step));
            const uid_t uid = accounts[words[0]];
            if (step.endsWith(QLatin1String(" cannot open the lock file"))) {
                auto opener = startHelper(QStringLiteral("--flock"), lockFile, uid);
                QCOMPARE(answerOf(*opener), QStringLiteral("cannot open"));
                end(*opener);
                continue;
            }
            auto start = startHelper(QStringLiteral("--start"), folder, uid);
            const QString expected = words[1] == QLatin1String("unavailable") ? unavailable.arg(lockFile) : words[1];
            const QString answer = answerOf(*start);
            QVERIFY2(answer == expected, qPrintable(step + QStringLiteral(": ") + answer));
            if (expected == QLatin1String("held"))
                running[words[0]] = std::move(start);
            else
                end(*start);
        }
        for (auto& [account, copy] : running)
            end(*copy);
        if (folderHolder)
            end(*folderHolder);
    }
};

int main(int argc, char* argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--hold") == 0)
        return lockMode(FolderLockUse::Hold, argv[2]);
    if (argc == 3 && qstrcmp(argv[1], "--test") == 0)
        return lockMode(FolderLockUse::Test, argv[2]);
    if (argc == 3 && qstrcmp(argv[1], "--flock") == 0)
        return flockMode(argv[2], LOCK_EX);
    if (argc == 3 && qstrcmp(argv[1], "--flock-shared") == 0)
        return flockMode(argv[2], LOCK_SH);
    if (argc == 3 && qstrcmp(argv[1], "--lock-often") == 0)
        return lockOftenMode(argv[2]);
    if (argc == 3 && qstrcmp(argv[1], "--start") == 0)
        return startMode(argc, argv);
    QApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
