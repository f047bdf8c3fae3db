// Another program, of any account that may read the shared files, holds the suite's lock on one of
// them: Apply and the start of a new installation fail as a failed write does, within the lock
// wait, say why on stderr, and work again once the lock is let go.
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include "platform/core/Files.h"
#include "platform/gui/Application.h"
#include "platform/gui/Widgets.h"

#include <QFile>
#include <QProgressBar>
#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::describe;
using testsupport::readAll;

namespace {

// What the process writes to stderr while the object lives.
class StderrCapture
{
public:
    StderrCapture()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    QString text()
    {
        restore();
        return QString::fromLocal8Bit(readAll(m_file.fileName()));
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

// The account that holds the lock: another process of this one's, or one that may only read.
uid_t holderAccount(bool otherAccount)
{
    return otherAccount ? testsupport::kSpareAccount : ::geteuid();
}

// What a holder's reason says: its process and command, as /proc tells them.
QString lockedReason(const testsupport::LockHolder& holder)
{
    const QString command =
        QString::fromLocal8Bit(readAll(QStringLiteral("/proc/%1/comm").arg(holder.pid()))).trimmed();
    return QStringLiteral("the file is locked by another program (process %1, %2)").arg(holder.pid()).arg(command);
}

// Lets a second account reach and read the program folder's files.
void readableByOthers(const QString& folder, const QStringList& files)
{
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0711), 0);
    for (const QString& file : files)
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0644), 0);
}

} // namespace

class TestLockedFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void applyUnderReadersLock_data();
    void applyUnderReadersLock();
    void newInstallationUnderReadersLock_data();
    void newInstallationUnderReadersLock();
};

void TestLockedFiles::initTestCase()
{
    tarvik::files::setLockWaitForTests(std::chrono::milliseconds(200));
}

void TestLockedFiles::cleanupTestCase()
{
    tarvik::files::setLockWaitForTests(std::chrono::milliseconds(0));
}

void TestLockedFiles::applyUnderReadersLock_data()
{
    QTest::addColumn<bool>("aliasFile");
    QTest::addColumn<int>("operation");
    QTest::addColumn<bool>("otherAccount");
    for (const bool alias : {false, true}) {
        for (const int operation : {LOCK_SH, LOCK_EX}) {
            for (const bool other : {false, true})
                QTest::addRow("%s, %s lock by %s", alias ? "alias configuration" : "Register.ini",
                              operation == LOCK_SH ? "shared" : "exclusive",
                              other ? "an account that may only read it" : "another process")
                    << alias << operation << other;
        }
    }
}

// The locked file's write fails with its box, the steps before it kept and the file as it was;
// the window is no longer busy, and the next Apply after the lock is let go completes.
void TestLockedFiles::applyUnderReadersLock()
{
    QFETCH(bool, aliasFile);
    QFETCH(int, operation);
    QFETCH(bool, otherAccount);
    if (otherAccount && ::geteuid() != 0)
        QSKIP("needs root to act as a second account");
    testsupport::Installation installation;
    auto& window = *installation.window;
    {
        testsupport::BoxRecorder recorder;
        window.bbtnApply->click();
        QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Update Completed.")});
    }
    const QString settings = installation.folder.settingsFileName();
    const QString aliases = installation.folder.aliasConfigFileName();
    readableByOthers(installation.pf(), {settings, aliases});
    const QString locked = aliasFile ? aliases : settings;
    const QByteArray before = readAll(locked);
    testsupport::LockHolder holder(locked, operation, holderAccount(otherAccount));
    QVERIFY(holder.held());

    window.edtServerName->setText(QStringLiteral("locked out"));
    testsupport::BoxRecorder recorder;
    StderrCapture errors;
    window.bbtnApply->click();
    const QString reason = lockedReason(holder);
    const QString box =
        aliasFile ? tarvik::application::exceptionBoxText(
                        QStringLiteral("Cannot save the database engine configuration to %1: %2").arg(aliases, reason))
                  : QStringLiteral("Unable to write to %1.").arg(settings);
    QCOMPARE(recorder.texts(), QStringList{box});
    QVERIFY2(errors.text().contains(locked + QStringLiteral(": ") + reason), qPrintable(errors.text()));
    QCOMPARE(readAll(locked), before);
    // The database step writes its section before it saves the aliases.
    QCOMPARE(installation.read(QStringLiteral("DATABASE"), QStringLiteral("SERVER_NAME")),
             aliasFile ? QStringLiteral("locked out") : QString());
    QVERIFY(window.bbtnCancel->isEnabled());
    QVERIFY(!window.ProgressBar1->isVisible());

    holder.release();
    recorder.clear();
    window.bbtnApply->click();
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Update Completed.")});
    QCOMPARE(installation.read(QStringLiteral("DATABASE"), QStringLiteral("SERVER_NAME")),
             QStringLiteral("locked out"));
}

void TestLockedFiles::newInstallationUnderReadersLock_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<bool>("otherAccount");
    for (const int operation : {LOCK_SH, LOCK_EX}) {
        for (const bool other : {false, true})
            QTest::addRow("%s lock by %s", operation == LOCK_SH ? "shared" : "exclusive",
                          other ? "an account that may only read it" : "another process")
                << operation << other;
    }
}

// The first start of an installation under a reader's lock: the writes of a new installation fail
// as on a read-only file, the window opens with what was loaded before them, and the next start
// after the lock is let go writes them.
void TestLockedFiles::newInstallationUnderReadersLock()
{
    QFETCH(int, operation);
    QFETCH(bool, otherAccount);
    if (otherAccount && ::geteuid() != 0)
        QSKIP("needs root to act as a second account");
    testsupport::ProgramFolderFixture folder;
    const QByteArray ini = "; the shop's settings\r\n[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\nSERVER_NAME=srv\r\n";
    folder.writeSettings(ini);
    readableByOthers(folder.path(), {folder.settingsFileName()});
    testsupport::LockHolder holder(folder.settingsFileName(), operation, holderAccount(otherAccount));
    QVERIFY(holder.held());
    {
        testsupport::BoxRecorder recorder;
        StderrCapture errors;
        const auto window = folder.openWindow();
        QCOMPARE(recorder.texts(),
                 QStringList{QStringLiteral("Unable to write to %1.").arg(folder.settingsFileName())});
        QVERIFY2(errors.text().contains(folder.settingsFileName() + QStringLiteral(": ") + lockedReason(holder)),
                 qPrintable(errors.text()));
        QCOMPARE(describe(window.get(), QStringLiteral("rgServer")), QStringLiteral("0"));
        QCOMPARE(describe(window.get(), QStringLiteral("edtServerName")), QStringLiteral("srv"));
        QCOMPARE(describe(window.get(), QStringLiteral("DirLocalC")), QString());
        QCOMPARE(folder.settings(), ini);
    }

    holder.release();
    testsupport::BoxRecorder recorder;
    const auto window = folder.openWindow();
    QCOMPARE(recorder.texts(), QStringList());
    QCOMPARE(describe(window.get(), QStringLiteral("DirLocalC")), folder.path() + QStringLiteral("/Db"));
    QVERIFY(folder.settings().startsWith(ini));
}

QTEST_MAIN(TestLockedFiles)
#include "tst_lockedfiles.moc"
