#include "platform/core/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const QString mutexName = QStringLiteral("TARVIK_POS_REGISTRATION");

// The helper mode: takes the name, says what happened, and holds the name until its
// standard input closes (or it is killed).
int holdMode(const char* name)
{
    bool exists = false;
    const int handle = tarvik::createNamedMutex(QString::fromUtf8(name), &exists);
    std::puts(handle > 0 ? "held" : exists ? "refused" : "unguarded");
    std::fflush(stdout);
    char buffer[64];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    tarvik::closeNamedMutex(handle);
    return 0;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_runtime;

    std::unique_ptr<QProcess> startHolder()
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        process->setProcessEnvironment(environment);
        process->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), mutexName});
        return process;
    }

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

    // Whether this process could take the name now (it lets go at once).
    static bool nameIsFree()
    {
        bool exists = true;
        const int handle = tarvik::createNamedMutex(mutexName, &exists);
        tarvik::closeNamedMutex(handle);
        return handle > 0 && !exists;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }

    void lockFileLocation()
    {
        QCOMPARE(tarvik::namedMutexPath(mutexName), m_runtime.path() + QStringLiteral("/TARVIK_POS_REGISTRATION.lock"));
        qunsetenv("XDG_RUNTIME_DIR");
        QCOMPARE(tarvik::namedMutexPath(mutexName),
                 QStringLiteral("/tmp/TARVIK_POS_REGISTRATION.%1.lock").arg(::getuid()));

        // The fallback folder works as well (with a name no real program uses).
        const QString name = QStringLiteral("tarvik-test-") + QUuid::createUuid().toString(QUuid::Id128);
        bool exists = true;
        const int handle = tarvik::createNamedMutex(name, &exists);
        QVERIFY(handle > 0);
        QVERIFY(!exists);
        tarvik::closeNamedMutex(handle);
        QVERIFY(QFile::remove(tarvik::namedMutexPath(name)));
    }

    void lockFileIsPrivate()
    {
        bool exists = true;
        const int handle = tarvik::createNamedMutex(mutexName, &exists);
        QVERIFY(handle > 0);
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(tarvik::namedMutexPath(mutexName)).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0600u);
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
        QCOMPARE(tarvik::createNamedMutex(mutexName, &exists), 0);
        QVERIFY(exists);

        end(*first);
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
        QVERIFY(nameIsFree());
    }

    void manyStartedAtOnceExactlyOneWins()
    {
        std::vector<std::unique_ptr<QProcess>> holders;
        for (int i = 0; i < 12; ++i)
            holders.push_back(startHolder());
        int held = 0;
        int refused = 0;
        for (auto& holder : holders) {
            const QString answer = answerOf(*holder);
            held += answer == QStringLiteral("held");
            refused += answer == QStringLiteral("refused");
        }
        QCOMPARE(held, 1);
        QCOMPARE(refused, 11);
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
        QCOMPARE(tarvik::createNamedMutex(mutexName, &exists), 0);
        QVERIFY(exists);
        QCOMPARE(tarvik::createNamedMutex(mutexName, nullptr), 0);
        tarvik::closeNamedMutex(handle);
        tarvik::closeNamedMutex(0);
        QVERIFY(nameIsFree());
    }

    void unopenableLockLocation_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("missing runtime folder") << QStringLiteral("missing");
        QTest::newRow("lock file is a symbolic link") << QStringLiteral("link");
        QTest::newRow("lock file name is a folder") << QStringLiteral("folder");
    }

    void unopenableLockLocation()
    {
        QFETCH(QString, setup);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString lockFile = dir.filePath(mutexName + QStringLiteral(".lock"));
        const QString linkTarget = dir.filePath(QStringLiteral("target"));
        if (setup == QStringLiteral("missing"))
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath(QStringLiteral("missing"))));
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
        if (setup == QStringLiteral("link"))
            QVERIFY(QFile::link(linkTarget, lockFile));
        if (setup == QStringLiteral("folder"))
            QVERIFY(QDir().mkdir(lockFile));

        bool exists = true;
        QCOMPARE(tarvik::createNamedMutex(mutexName, &exists), 0);
        QVERIFY(!exists);
        QVERIFY(!QFileInfo::exists(linkTarget));
    }
};

int main(int argc, char* argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--hold") == 0)
        return holdMode(argv[2]);
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
