// Files and time: existence, time stamps, copies, renames and backups on real files.
#include "support/TestSupport.h"

#include "platform/core/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <utime.h>

using namespace tarvik::files;
using testsupport::readAll;
using testsupport::writeAll;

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
    QVERIFY(writeFileAtomically(dir.filePath("link.ini"), "new"));
    QCOMPARE(readAll(target), QByteArray("new"));
    QVERIFY(QFileInfo(dir.filePath("link.ini")).isSymLink());
    struct stat st;
    ::stat(QFile::encodeName(target).constData(), &st);
    QCOMPARE(st.st_mode & 07777, 0640u);
    ::chmod(QFile::encodeName(target).constData(), 0444);
    QVERIFY(!writeFileAtomically(target, "refused"));
    QCOMPARE(readAll(target), QByteArray("new"));
    QVERIFY(!writeFileAtomically(dir.filePath("missing/x.ini"), "x"));
}

QTEST_MAIN(TestFiles)
#include "tst_files.moc"
