/*
 * Checks tarvik::Registry against hive files, registry-export text on disk: what it reads from
 * them, what it passes over, and the exact bytes it leaves after making a key or writing a value.
 * A typical test puts bytes at one of the two paths taken from m_hives, drives a Registry object,
 * then compares both its answers and the file. Most cases are table rows built by a _data method,
 * which Qt Test feeds one at a time to the method of the same name. The memory test differs: its
 * work runs in a forked child, which sends back one number through a pipe.
 */
#include "platform/core/Exceptions.h"
#include "platform/core/Registry.h"
#include "support/HiveFiles.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <functional>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using tarvik::Registry;
using tarvik::RootKey;
using testsupport::hexList;
using testsupport::readAll;
using testsupport::utf16le;
using testsupport::writeAll;

namespace {

// The inode number tells a file that was replaced by a rename from one rewritten in place. It is 0
// when stat fails, for instance when the file does not exist.
ino_t inodeOf(const QString& fileName)
{
    struct stat st;
    return ::stat(QFile::encodeName(fileName).constData(), &st) == 0 ? st.st_ino : 0;
}

// Turns the exception for a wrong value type into a text, so that one expected column in
// readValues_data can hold either a value or an error. Exceptions of other types pass through and
// fail the test.
QString readOrError(const Registry& registry, const QString& name)
{
    try {
        return registry.readString(name);
    } catch (const tarvik::ERegistryException& e) {
        return QStringLiteral("ERROR: ") + e.message();
    }
}

// A path of `depth` levels below the root.
QString pathOf(qsizetype depth)
{
    // pathOf(3) gives k\k\k and pathOf(0) an empty path. The text is 2 * depth - 1 characters
    // long, so 512 levels take 1,023.
    return QStringList(depth, QStringLiteral("k")).join(QLatin1Char('\\'));
}

// The user hive with `unit(0)`, `unit(1)`, ... until it holds `size` bytes, then the localizer's key.
QByteArray largeHive(const std::function<QByteArray(int)>& unit, qsizetype size = qsizetype(2) << 20)
{
    // The REGEDIT4 line comes first because a hive without a known first line is not read at all,
    // as garbledHive shows.
    QByteArray hive = "REGEDIT4\r\n\r\n";
    // The size is checked before each unit, so the result may pass it by up to one unit plus the
    // closing section. A unit that kept returning no bytes would never let the loop end.
    for (int i = 0; hive.size() < size; ++i)
        hive += unit(i);
    // The line end in front closes a line that the units left open, as the row with one long hex
    // list does. Without it the section header would become part of that line.
    return hive + "\r\n[HKEY_CURRENT_USER\\Tarvik Pos Office\\Localizer]\r\n\"LocalizerExt\"=\"DE\"\r\n";
}

// Reads one number from the process's own status file. A line such as "VmHWM:   1234 kB" gives
// 1234: the name and colon are cut off, the blanks trimmed and the unit dropped. The result is -1
// when the file cannot be opened or has no such field.
qint64 statusKilobytes(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The colon belongs to the comparison, so a longer field name that begins the same way
        // does not match.
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// How much the peak resident memory grows, in bytes, while `work` runs in a child process; -1 when
// the work fails, -2 when the peak cannot be measured.
qint64 peakGrowthInChild(const std::function<bool()>& work)
{
    // Element 0 is the end to read from, element 1 the end to write to. Each process closes the
    // end it does not use.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    // The child gets a copy of the whole address space, so `work` can use the variables it
    // captured by reference. Changes it makes to them stay in the child; only the number in the
    // pipe and changes to files come back.
    const pid_t pid = ::fork();
    // Every way out of this branch is _exit. Returning would run the rest of the test a second
    // time in the child, and exit would run handlers and flush buffers that belong to the parent.
    if (pid == 0) {
        ::close(pipeFds[0]);
        // The child starts from what it holds: no free memory of the test's, and the peak set to now.
        ::malloc_trim(0);
        // On Linux, writing 5 to clear_refs sets the peak resident size, VmHWM, back to the
        // present resident size. Without this the peak reached earlier by the test program could
        // hide what `work` needs.
        QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
        // The flush matters: QFile buffers the byte, and without it the reset would come only
        // after `start` was read, with any failure of it unseen.
        const bool peakReset = clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1 && clearRefs.flush();
        // Taken after the reset and before the work, so that the difference counts the work alone.
        const qint64 start = statusKilobytes("VmHWM");
        if (!peakReset || start < 0) {
            // A variable is needed because write takes an address. Exactly eight bytes go through
            // the pipe in both outcomes, which is the size the parent reads.
            const qint64 unmeasured = -2;
            ::_exit(::write(pipeFds[1], &unmeasured, sizeof unmeasured) == sizeof unmeasured ? 0 : 1);
        }
        // Stays false when `work` throws, so an exception is reported as -1 just like a false
        // result and does not travel up into the test framework inside the child.
        bool done = false;
        try {
            done = work();
        } catch (...) {
        }
        // The peak keeps memory that was freed again in the meantime, which a plain reading of the
        // current size would miss. The status file counts in kB, hence the factor: a growth of
        // 3,000 kB is reported as 3,072,000 bytes.
        const qint64 growth = done ? (statusKilobytes("VmHWM") - start) * 1024 : -1;
        const bool sent = ::write(pipeFds[1], &growth, sizeof growth) == sizeof growth;
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipeFds[1]);
    // With the parent's own copy of the write end closed, a child that dies without answering
    // leaves the read at end of file. The read then returns 0 and the result is -1; with that end
    // still open it would wait for ever.
    qint64 growth = -1;
    // When fork failed there is nobody to write, so the read is skipped.
    if (pid < 0 || ::read(pipeFds[0], &growth, sizeof growth) != sizeof growth)
        growth = -1;
    ::close(pipeFds[0]);
    int status = 0;
    // Collects the ended child so that it does not stay behind as a zombie. Its exit status is not
    // used, since the pipe has already told the outcome.
    if (pid > 0)
        ::waitpid(pid, &status, 0);
    return growth;
}

#if defined(__SANITIZE_ADDRESS__)
// GCC tells of the sanitizer by a macro, Clang by __has_feature. A constant, and not conditional
// code around the test, lets largeHiveWithinMemoryBound still check the reading and writing and
// skip only the memory bound.
constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
constexpr bool addressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool addressSanitizer = false;
#endif

} // namespace

// Qt Test runs the private slots as test functions. A slot ending in _data supplies the rows for
// the slot named before the suffix, and init() is run by name before each function and each row.
class TestRegistry : public QObject
{
    Q_OBJECT

private:
    // Must stay above the two paths: members are initialized in the order of declaration, and both
    // are taken from this object.
    testsupport::HiveFiles m_hives;
    const QString m_machine = m_hives.machine();
    const QString m_user = m_hives.user();

private Q_SLOTS:
    // Runs before every test function and every data row. Later tests rely on this fresh start:
    // createKeyInMissingHive and writeWithoutOpenKeyThrows expect that no user hive exists yet.
    void init()
    {
        QVERIFY(m_hives.isValid());
        m_hives.reset();
    }

    void hiveFileNames()
    {
        QCOMPARE(Registry::hiveFileName(RootKey::LocalMachine), m_machine);
        QCOMPARE(Registry::hiveFileName(RootKey::CurrentUser), m_user);
        // Two levels of fallback follow. Without these variables the machine hive lies under /etc
        // and the user hive under XDG_CONFIG_HOME; without that one too, the user hive lies under
        // .config in the home folder.
        qunsetenv("TARVIK_REGISTRY_MACHINE");
        qunsetenv("TARVIK_REGISTRY_USER");
        qputenv("XDG_CONFIG_HOME", "/xdg/config");
        QCOMPARE(Registry::hiveFileName(RootKey::LocalMachine), QStringLiteral("/etc/tarvik-pos/machine.reg"));
        QCOMPARE(Registry::hiveFileName(RootKey::CurrentUser), QStringLiteral("/xdg/config/tarvik-pos/user.reg"));
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(Registry::hiveFileName(RootKey::CurrentUser),
                 QDir::homePath() + QStringLiteral("/.config/tarvik-pos/user.reg"));
    }

    // Each row gives a whole machine hive, the key and value to ask for, and three separate
    // expectations. They vary independently: a key may open without having the value, and a value
    // may exist and still not be readable as a string.
    void readValues_data()
    {
        QTest::addColumn<QByteArray>("hive");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("text");

        // The first line also decides how strings given as hex lists are encoded: UTF-16LE under
        // this one, ANSI under REGEDIT4. "/opt/" is thus 12 bytes with its terminator here and 6
        // bytes there.
        const QByteArray v5 = "Windows Registry Editor Version 5.00\r\n\r\n";
        const QByteArray key = "[HKEY_LOCAL_MACHINE\\Software\\Borland\\Interbase\\CurrentVersion]\r\n";
        const QString path = QStringLiteral("Software\\Borland\\Interbase\\CurrentVersion");
        const QString root = QStringLiteral("RootDirectory");
        // Expected wherever there is no value to read. A missing value, and even a key that did
        // not open, reads as an empty text and throws nothing.
        const QString none;

        QTest::newRow("plain string") << v5 + key + "\"RootDirectory\"=\"/opt/interbase/\"\r\n"
                                      << path << root << true << true << QStringLiteral("/opt/interbase/");
        // Two layers of escapes lie over each other here. In the file each backslash and each
        // quote of the value has one backslash before it; the C++ literal then doubles those
        // again.
        QTest::newRow("escaped backslashes and quotes")
            << v5 + key + "\"RootDirectory\"=\"C:\\\\Program Files\\\\\\\"IB\\\"\\\\\"\r\n"
            << path << root << true << true << QStringLiteral("C:\\Program Files\\\"IB\"\\");
        QTest::newRow("escaped quote in the value name")
            << v5 + key + "\"a\\\"b\"=\"x\"\r\n"
            << path << QStringLiteral("a\"b") << true << true << QStringLiteral("x");
        QTest::newRow("expandable string, UTF-16LE, not expanded")
            << v5 + key +
                   "\"RootDirectory\"=hex(2):" + hexList(utf16le(QStringLiteral("%ProgramFiles%\\IB\\")) + "\0\0") +
                   "\r\n"
            << path << root << true << true << QStringLiteral("%ProgramFiles%\\IB\\");
        QTest::newRow("expandable string continued over lines")
            << v5 + key + "\"RootDirectory\"=hex(2):2f,00,6f,00,\\\r\n  70,00,74,00,\\\r\n  2f,00,00,00\r\n"
            << path << root << true << true << QStringLiteral("/opt/");
        QTest::newRow("expandable string in a REGEDIT4 file is ANSI")
            << "REGEDIT4\r\n\r\n" + key + "\"RootDirectory\"=hex(2):2f,6f,70,74,2f,00\r\n"
            << path << root << true << true << QStringLiteral("/opt/");
        // A value of another type does exist, so valueExists is true; only readString objects,
        // with an exception. The same holds for the binary and multi-string rows.
        QTest::newRow("dword is another type")
            << v5 + key + "\"RootDirectory\"=dword:00000001\r\n"
            << path << root << true << true << QStringLiteral("ERROR: Invalid data type for 'RootDirectory'");
        QTest::newRow("binary is another type")
            << v5 + key + "\"RootDirectory\"=hex:2f,6f\r\n"
            << path << root << true << true << QStringLiteral("ERROR: Invalid data type for 'RootDirectory'");
        QTest::newRow("multi-string is another type")
            << v5 + key + "\"RootDirectory\"=hex(7):2f,00,00,00,00,00\r\n"
            << path << root << true << true << QStringLiteral("ERROR: Invalid data type for 'RootDirectory'");
        // The default value of a key is written as @ in the file and asked for by an empty name.
        QTest::newRow("default value @") << v5 + key + "@=\"default\"\r\n\"x\"=\"y\"\r\n"
                                         << path << QString() << true << true << QStringLiteral("default");
        QTest::newRow("missing value reads empty") << v5 + key + "\"Other\"=\"x\"\r\n"
                                                   << path << root << true << false << none;
        QTest::newRow("key path in another case")
            << v5 + "[hkey_local_machine\\SOFTWARE\\borland\\INTERBASE\\currentversion]\r\n\"RootDirectory\"=\"/ib/"
                    "\"\r\n"
            << path << root << true << true << QStringLiteral("/ib/");
        QTest::newRow("value name in another case") << v5 + key + "\"rootdirectory\"=\"/ib/\"\r\n"
                                                    << path << root << true << true << QStringLiteral("/ib/");
        QTest::newRow("blanks around the equals sign") << v5 + key + "  \"RootDirectory\" = \"/ib/\"  \r\n"
                                                       << path << root << true << true << QStringLiteral("/ib/");
        // A hive is a list of statements applied from top to bottom. A section may come twice, and
        // a later line overrides or deletes what an earlier one set, as the two rows after this
        // one show for values and keys.
        QTest::newRow("later assignment wins")
            << v5 + key + "\"RootDirectory\"=\"/a/\"\r\n\r\n" + key + "\"RootDirectory\"=\"/b/\"\r\n"
            << path << root << true << true << QStringLiteral("/b/");
        QTest::newRow("value deleted by =-") << v5 + key + "\"RootDirectory\"=\"/a/\"\r\n\"RootDirectory\"=-\r\n"
                                             << path << root << true << false << none;
        // Deleting a key takes everything below it along: the section removed is two levels above
        // the key that is asked for.
        QTest::newRow("key deleted by [-parent]")
            << v5 + key + "\"RootDirectory\"=\"/a/\"\r\n[-HKEY_LOCAL_MACHINE\\Software\\Borland]\r\n"
            << path << root << false << false << none;
        QTest::newRow("missing key") << v5 + "[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n\"RootDirectory\"=\"/a/\"\r\n"
                                     << path << root << false << false << none;
        // One file may hold sections of several roots. Only those of the root that was set are
        // visible, even when the rest of the path is the same.
        QTest::newRow("key of another root is not seen")
            << v5 + "[HKEY_CURRENT_USER\\Software\\Borland\\Interbase\\CurrentVersion]\r\n\"RootDirectory\"=\"/a/\"\r\n"
            << path << root << false << false << none;
        // Software\Borland has no section of its own and exists only as an ancestor of one. It
        // does not inherit the value of the key below it.
        QTest::newRow("parent of a written key exists")
            << v5 + key + "\"RootDirectory\"=\"/a/\"\r\n"
            << QStringLiteral("Software\\Borland") << root << true << false << none;
        // Written out in full because `v5` and `key` carry CRLF line ends. The rows for CR and for
        // mixed line ends do the same.
        QTest::newRow("LF line ends") << QByteArray("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Borland\\Interbase\\"
                                                    "CurrentVersion]\n\"RootDirectory\"=\"/lf/\"\n")
                                      << path << root << true << true << QStringLiteral("/lf/");
        QTest::newRow("UTF-16LE file with byte-order mark")
            << "\xff\xfe" + utf16le(QString::fromUtf8(v5 + key) + QStringLiteral("\"RootDirectory\"=\"/ü/\"\r\n"))
            << path << root << true << true << QStringLiteral("/ü/");
        QTest::newRow("UTF-8 byte-order mark") << "\xef\xbb\xbf" + v5 + key + "\"RootDirectory\"=\"/ü/\"\r\n"
                                               << path << root << true << true << QStringLiteral("/ü/");
        // The text has no closing quote before the line ends. Only that value is lost; the key
        // still opens.
        QTest::newRow("unreadable line is skipped") << v5 + key + "\"RootDirectory\"=\"/a/\r\n\"Next\"=\"x\"\r\n"
                                                    << path << root << true << false << none;
        QTest::newRow("comment line") << v5 + key + ";\"RootDirectory\"=\"/a/\"\r\n"
                                      << path << root << true << false << none;

        // Keys beyond Windows' limits (512 levels, 255 characters a name) are not read.
        const QString deepest = pathOf(512);
        // One level over the limit, to check both sides of it: 512 is read, 513 is not.
        const QString tooDeep = pathOf(513);
        // The 255 characters count for a single name, not for the path, which is longer here by
        // the "Software" level.
        const QString longest = QStringLiteral("Software\\") + QString(255, QLatin1Char('n'));
        const QString tooLong = QStringLiteral("Software\\") + QString(256, QLatin1Char('n'));
        // A complete section with a value of its own, so that a row can tell from "/far/" whether
        // the section was read and where its value went.
        const auto section = [&](const QString& keyPath) {
            return "[HKEY_LOCAL_MACHINE\\" + keyPath.toUtf8() + "]\r\n\"RootDirectory\"=\"/far/\"\r\n";
        };
        QTest::newRow("key 512 levels deep")
            << v5 + section(deepest) << deepest << root << true << true << QStringLiteral("/far/");
        QTest::newRow("key 513 levels deep is not read")
            << v5 + section(tooDeep) << tooDeep << root << false << false << none;
        // Asks for the 512-level ancestor of the refused key. An ordinary section brings its
        // ancestors into being, but a refused one must leave none behind, not even those within
        // the limit.
        QTest::newRow("a key too deep makes no key above it exist")
            << v5 + section(tooDeep) << deepest << root << false << false << none;
        // The path is written with a leading, a trailing and doubled backslashes. If the empty
        // names between them counted, 512 levels would become about twice as many and the key
        // would be refused.
        QTest::newRow("empty names are no levels")
            << v5 + section(QStringLiteral("\\") + deepest.split(QLatin1Char('\\')).join(QLatin1String("\\\\")) +
                            QStringLiteral("\\"))
            << deepest << root << true << true << QStringLiteral("/far/");
        QTest::newRow("name of 255 characters")
            << v5 + section(longest) << longest << root << true << true << QStringLiteral("/far/");
        QTest::newRow("name of 256 characters is not read")
            << v5 + section(tooLong) << tooLong << root << false << false << none;
        // Each of these characters takes two bytes in UTF-8, so the name is 255 characters but 510
        // bytes long and would fail a limit counted in bytes.
        const QString umlauts = QStringLiteral("Software\\") + QString(255, QChar(0xfc));
        QTest::newRow("a name's length counts characters, not bytes")
            << v5 + section(umlauts) << umlauts << root << true << true << QStringLiteral("/far/");
        // The refused section ends the one before it. If its value line went to the last key that
        // was read, this row would give "/far/" and not "/a/".
        QTest::newRow("values after a key that is not read belong to no key")
            << v5 + key + "\"RootDirectory\"=\"/a/\"\r\n" + section(tooLong) << path << root << true << true
            << QStringLiteral("/a/");

        // Hand-written hives, as Windows' regedit imports them.
        const QByteArray opt = "2f,00,6f,00,70,00,74,00,2f,00,00,00"; // "/opt/" in UTF-16LE
        QTest::newRow("comment after a string value")
            << v5 + key + "\"RootDirectory\"=\"/opt/interbase/\" ; set by the administrator\r\n"
            << path << root << true << true << QStringLiteral("/opt/interbase/");
        QTest::newRow("comment right after the closing quote")
            << v5 + key + "\"RootDirectory\"=\"/ib/\";x\r\n"
            << path << root << true << true << QStringLiteral("/ib/");
        // A semicolon starts a comment only outside the quotes. This line has one of each kind.
        QTest::newRow("semicolon inside the text is text") << v5 + key + "\"RootDirectory\"=\"/a;b/\" ;c\r\n"
                                                           << path << root << true << true << QStringLiteral("/a;b/");
        // After the closing quote only blanks and a comment may follow. Anything else makes the
        // whole line unreadable, and the text before it is not kept.
        QTest::newRow("other text after a string value: no value") << v5 + key + "\"RootDirectory\"=\"/ib/\" x\r\n"
                                                                   << path << root << true << false << none;
        QTest::newRow("comment after a dword")
            << v5 + key + "\"RootDirectory\"=dword:00000001 ;one\r\n"
            << path << root << true << true << QStringLiteral("ERROR: Invalid data type for 'RootDirectory'");
        QTest::newRow("comment after a deletion")
            << v5 + key + "\"RootDirectory\"=\"/a/\"\r\n\"RootDirectory\"=- ; gone\r\n"
            << path << root << true << false << none;
        QTest::newRow("comment after a hex list") << v5 + key + "\"RootDirectory\"=hex(2):" + opt + " ; c\r\n"
                                                  << path << root << true << true << QStringLiteral("/opt/");
        // Comment lines, and blank lines in the next row, are passed over while a list is open.
        // They neither add to the list nor end it.
        QTest::newRow("comment lines inside a continued list")
            << v5 + key +
                   "\"RootDirectory\"=hex(2):2f,00,\\\r\n;comment\r\n  6f,00,70,00,\\\r\n  ; indented\r\n"
                   "  74,00,2f,00,00,00\r\n"
            << path << root << true << true << QStringLiteral("/opt/");
        QTest::newRow("blank lines inside a continued list")
            << v5 + key + "\"RootDirectory\"=hex(2):2f,00,6f,00,\\\r\n\r\n  \t\r\n  70,00,74,00,2f,00,00,00\r\n"
            << path << root << true << true << QStringLiteral("/opt/");
        QTest::newRow("comment after a continuation")
            << v5 + key + "\"RootDirectory\"=hex(2):2f,00,6f,00,\\ ; more below\r\n  70,00,74,00,2f,00,00,00\r\n"
            << path << root << true << true << QStringLiteral("/opt/");
        QTest::newRow("blanks between the comma and the backslash")
            << v5 + key + "\"RootDirectory\"=hex(2):2f,00,6f,00, \\\r\n  70,00,74,00,2f,00,00,00\r\n"
            << path << root << true << true << QStringLiteral("/opt/");
        QTest::newRow("continuation right after the colon")
            << v5 + key + "\"RootDirectory\"=hex(2):\\\r\n  " + opt + "\r\n"
            << path << root << true << true << QStringLiteral("/opt/");
        // The comma and backslash keep the list of "Other" open, so the next line is taken as its
        // continuation although it looks like an assignment. "RootDirectory" is therefore never
        // set.
        QTest::newRow("a continued list takes the next line whatever it holds")
            << v5 + key + "\"Other\"=hex:01,\\\r\n\"RootDirectory\"=\"/a/\"\r\n"
            << path << root << true << false << none;
        // Only a comma before the backslash keeps a list open. Here the backslash is stray text,
        // which makes the value itself unreadable; the next row shows that the line after it is
        // then read normally.
        QTest::newRow("a backslash not after a comma continues nothing")
            << v5 + key + "\"RootDirectory\"=hex(2):2f,00\\\r\n\"Other\"=\"x\"\r\n"
            << path << root << true << false << none;
        QTest::newRow("the line after a backslash not after a comma is read on its own")
            << v5 + key + "\"Other\"=hex:01,02\\\r\n\"RootDirectory\"=\"/next/\"\r\n"
            << path << root << true << true << QStringLiteral("/next/");
        // The comment begins before the backslash and swallows it, so the list is not continued
        // and the following line counts as an assignment.
        QTest::newRow("comment hides a backslash")
            << v5 + key + "\"Other\"=hex:01, ; \\\r\n\"RootDirectory\"=\"/b/\"\r\n"
            << path << root << true << true << QStringLiteral("/b/");
        // The bytes already form a complete text, but the list still waits for more when the file
        // ends. The value is dropped as a whole, not kept in part.
        QTest::newRow("list still continued at the end of the file: not read")
            << v5 + key + "\"RootDirectory\"=hex(2):" + opt + ",\\\r\n\r\n; end\r\n"
            << path << root << true << false << none;
        // The file holds a backslash followed by the digit 0, which stands for a NUL character.
        // The text ends there, so four characters remain and "rest" is dropped.
        QTest::newRow("escaped NUL ends the text") << v5 + key + "\"RootDirectory\"=\"/ib/\\0rest\"\r\n"
                                                   << path << root << true << true << QStringLiteral("/ib/");
        // The value exists but reads as empty because its first character is the NUL. Were the
        // escape just the digit, the result would be "0/ib/".
        QTest::newRow("escaped zero digit is NUL, not 0") << v5 + key + "\"RootDirectory\"=\"\\0/ib/\"\r\n"
                                                          << path << root << true << true << QString();
        QTest::newRow("hex(1) is a string") << v5 + key + "\"RootDirectory\"=hex(1):" + opt + "\r\n"
                                            << path << root << true << true << QStringLiteral("/opt/");
        QTest::newRow("hex(1) in a REGEDIT4 file is ANSI")
            << "REGEDIT4\r\n\r\n" + key + "\"RootDirectory\"=hex(1):2f,6f,70,74,2f,00\r\n"
            << path << root << true << true << QStringLiteral("/opt/");
        // The type in the brackets is compared as a number, so leading zeros do not matter.
        QTest::newRow("hex(0001) is hex(1)") << v5 + key + "\"RootDirectory\"=hex(0001):" + opt + "\r\n"
                                             << path << root << true << true << QStringLiteral("/opt/");
        QTest::newRow("blank lines before the first line")
            << "\r\n  \r\n\n" + v5 + key + "\"RootDirectory\"=\"/ib/\"\r\n"
            << path << root << true << true << QStringLiteral("/ib/");
        QTest::newRow("blanks before the first line") << " \t" + v5 + key + "\"RootDirectory\"=\"/ib/\"\r\n"
                                                      << path << root << true << true << QStringLiteral("/ib/");
        // The mark has to be the very first thing in the file; the blank line and blanks are
        // allowed behind it.
        QTest::newRow("blanks before the first line behind a byte-order mark")
            << "\xef\xbb\xbf\r\n  " + v5 + key + "\"RootDirectory\"=\"/ib/\"\r\n"
            << path << root << true << true << QStringLiteral("/ib/");
        QTest::newRow("CR line ends") << QByteArray("REGEDIT4\r\r[HKEY_LOCAL_MACHINE\\Software\\Borland\\Interbase\\"
                                                    "CurrentVersion]\r\"RootDirectory\"=\"/cr/\"\r")
                                      << path << root << true << true << QStringLiteral("/cr/");
        // The second CR in a row is an empty line inside the open list and is passed over like the
        // blank lines above.
        QTest::newRow("CR line ends in a continued list")
            << QByteArray("REGEDIT4\r[HKEY_LOCAL_MACHINE\\Software\\Borland\\Interbase\\CurrentVersion]\r"
                          "\"RootDirectory\"=hex(2):2f,6f,\\\r\r  70,74,2f,00\r")
            << path << root << true << true << QStringLiteral("/opt/");
        // LF, CR and CRLF all end lines within the same file; the reader is not bound to the kind
        // it meets first.
        QTest::newRow("mixed line ends") << QByteArray("REGEDIT4\n\r[HKEY_LOCAL_MACHINE\\Software\\Borland\\Interbase\\"
                                                       "CurrentVersion]\r\n\"RootDirectory\"=\"/mixed/\"\r")
                                         << path << root << true << true << QStringLiteral("/mixed/");
        QTest::newRow("CR line ends in a UTF-16LE file")
            << "\xff\xfe" +
                   utf16le(QStringLiteral("Windows Registry Editor Version 5.00\r\r[HKEY_LOCAL_MACHINE\\Software\\"
                                          "Borland\\Interbase\\CurrentVersion]\r\"RootDirectory\"=\"/ü/\"\r"))
            << path << root << true << true << QStringLiteral("/ü/");
    }

    void readValues()
    {
        QFETCH(QByteArray, hive);
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(bool, opens);
        QFETCH(bool, exists);
        QFETCH(QString, text);

        writeAll(m_machine, hive);
        Registry registry(Registry::Access::Read);
        // The root has to be chosen because a new Registry starts at the current user, as the
        // tests that never call setRootKey show.
        registry.setRootKey(RootKey::LocalMachine);
        QCOMPARE(registry.openKey(path, false), opens);
        // Asked even when the key did not open. Without an open key no value exists and readString
        // gives an empty text.
        QCOMPARE(registry.valueExists(name), exists);
        QCOMPARE(readOrError(registry, name), text);
        // Reading must not touch the file, so its bytes are compared with those written at the
        // start.
        QCOMPARE(readAll(m_machine), hive);
    }

    void garbledHive_data()
    {
        QTest::addColumn<QByteArray>("hive");
        // The section below would be readable, but without a known first line nothing in the file
        // is taken as a hive.
        QTest::newRow("no first line") << QByteArray("[HKEY_LOCAL_MACHINE\\Software\\A]\r\n\"x\"=\"y\"\r\n");
        QTest::newRow("unknown first line")
            << QByteArray("REGEDIT5\r\n[HKEY_LOCAL_MACHINE\\Software\\A]\r\n\"x\"=\"y\"\r\n");
        QTest::newRow("UTF-16 without byte-order mark")
            << utf16le(QStringLiteral("REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Software\\A]\r\n"));
        // The length is given because the data begins with a NUL byte, at which a constructor
        // without a length would stop. It is 12 because it takes in the literal's own closing NUL
        // behind the 11 characters.
        QTest::newRow("binary junk") << QByteArray("\x00\x01\xff\xfe\x00[\\\"\n\n\\", 12);
        QTest::newRow("blank line only") << QByteArray("\r\n");
    }

    void garbledHive()
    {
        QFETCH(QByteArray, hive);
        writeAll(m_machine, hive);
        // Opened with full access, so that creating could be tried. A file that is not understood
        // is treated as neither missing nor empty: both kinds of open fail and its bytes stay,
        // where a missing hive would be created.
        Registry registry;
        registry.setRootKey(RootKey::LocalMachine);
        QVERIFY(!registry.openKey(QStringLiteral("Software\\A"), false));
        QVERIFY(!registry.openKey(QStringLiteral("Software\\A"), true));
        QVERIFY(!registry.valueExists(QStringLiteral("x")));
        QCOMPARE(registry.readString(QStringLiteral("x")), QString());
        QCOMPARE(readAll(m_machine), hive);
    }

    void unreadableHive_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"folder", "fifo", "device", "oversized"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    // A hive is read as the settings files are: nothing but a regular file within the read bound,
    // without waiting on a FIFO; the name is then left as it is.
    void unreadableHive()
    {
        QFETCH(QString, kind);
        // A failed check returns from the function at once, so the clean-up hangs on a guard. Two
        // calls are needed because one removes files and the other an empty folder; whichever does
        // not fit simply fails.
        const auto removeIt = qScopeGuard([this] {
            QFile::remove(m_machine);
            QDir().rmdir(m_machine);
        });
        QVERIFY(testsupport::placeUnreadable(m_machine, kind));
        if (kind == "oversized") {
            // A hive that would read, but for its size.
            QFile file(m_machine);
            // ReadWrite keeps the length of the file. WriteOnly alone would cut it to nothing, and
            // the hive would no longer be oversized.
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.write("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\A]\r\n\"x\"=\"y\"\r\n");
            // One byte before the end, so that the line end written next replaces the last byte
            // and the size stays as it was.
            QVERIFY(file.seek(file.size() - 1));
            file.write("\n");
        }
        const QFileInfo before(m_machine);
        Registry registry;
        registry.setRootKey(RootKey::LocalMachine);
        QVERIFY(!registry.openKey(QStringLiteral("Software\\A"), false));
        // Asking to create matters most here: a refused hive must not be mistaken for a missing
        // one and replaced by a new file.
        QVERIFY(!registry.openKey(QStringLiteral("Software\\B"), true));
        const QFileInfo after(m_machine);
        QCOMPARE(after.isDir(), before.isDir());
        QCOMPARE(after.isSymLink(), before.isSymLink());
        QCOMPARE(after.size(), before.size());
    }

    void fullAccessNeedsWritableHive()
    {
        const QByteArray hive =
            testsupport::hiveText(QStringLiteral("HKEY_LOCAL_MACHINE"), QStringLiteral("Software\\A"), {"\"x\"=\"y\""});
        m_hives.write(RootKey::LocalMachine, hive);
        QVERIFY(m_hives.setReadOnly(RootKey::LocalMachine));

        // Full access is the default and is settled when a key is opened, not at the first write.
        // On a read-only hive it fails even for a key that exists.
        Registry full;
        full.setRootKey(RootKey::LocalMachine);
        QVERIFY(!full.openKey(QStringLiteral("Software\\A"), false));
        QVERIFY(!full.openKey(QStringLiteral("Software\\B"), true));

        // The same file and key open with read access, which shows that the refusals above came
        // from the access asked for and not from the content.
        Registry read(Registry::Access::Read);
        read.setRootKey(RootKey::LocalMachine);
        QVERIFY(read.openKey(QStringLiteral("Software\\A"), false));
        QCOMPARE(read.readString(QStringLiteral("x")), QStringLiteral("y"));
        QVERIFY_THROWS_EXCEPTION(tarvik::ERegistryException,
                                 read.writeString(QStringLiteral("x"), QStringLiteral("z")));
        QCOMPARE(readAll(m_machine), hive);
    }

    void createKeyInMissingHive()
    {
        Registry registry;
        // Without leave to create, opening fails and has no side effect: no empty hive file is
        // left behind.
        QVERIFY(!registry.openKey(QStringLiteral("Tarvik Pos Office\\Localizer"), false));
        QVERIFY(!QFileInfo::exists(m_user));
        // Creating writes the file at once, with a first line, a blank line and the section. No
        // writeString is needed to bring it to disk.
        QVERIFY(registry.openKey(QStringLiteral("Tarvik Pos Office\\Localizer"), true));
        QCOMPARE(readAll(m_user), QByteArray("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Tarvik Pos Office\\Localizer]\r\n"));
        QCOMPARE(registry.readString(QStringLiteral("LocalizerExt")), QString());

        // A second object finds the key through the file, and in another case than it was written.
        Registry again;
        QVERIFY(again.openKey(QStringLiteral("tarvik pos office\\LOCALIZER"), false));
        // The backslash in front starts at the root. The line before left a key open, so a plain
        // name would be looked for below that key and not be found.
        QVERIFY(again.openKey(QStringLiteral("\\Tarvik Pos Office"), false));
    }

    void createKeyReplacesHiveAtomically()
    {
        // The last line has no line end, and the text holds a comment, a value of another type and
        // a section of another root. All of it has to survive when a key is added.
        const QByteArray hive = "REGEDIT4\r\n\r\n; kept\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n\"x\"=dword:00000002\r\n"
                                "[HKEY_CLASSES_ROOT\\.gdb]\r\n@=\"kept\"";
        QVERIFY(QDir().mkpath(QFileInfo(m_user).absolutePath()));
        writeAll(m_user, hive);
        // A new file would not necessarily get these rights, so they show whether the mode of the
        // old hive is carried over to its replacement.
        QVERIFY(QFile::setPermissions(m_user, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup)); // 0640
        const ino_t before = inodeOf(m_user);

        Registry registry;
        QVERIFY(registry.openKey(QStringLiteral("Software\\B"), true));
        // The old bytes come first, unchanged. Of the two line ends behind them, the first closes
        // the unfinished last line and the second makes the blank line before the new section.
        QCOMPARE(readAll(m_user), hive + "\r\n\r\n[HKEY_CURRENT_USER\\Software\\B]\r\n");
        QVERIFY(inodeOf(m_user) != before); // renamed over, never rewritten in place
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(m_user).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0640u);
        // The hive is the only file left in the folder. Hidden files are listed too, so that a
        // temporary file with a leading dot would also be noticed.
        QCOMPARE(QDir(QFileInfo(m_user).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 {QStringLiteral("user.reg")});

        Registry check(Registry::Access::Read);
        QVERIFY(check.openKey(QStringLiteral("Software\\A"), false));
        // The exception is the wanted result: "x" is still a dword, so the old key came through
        // with its value and type.
        QVERIFY_THROWS_EXCEPTION(tarvik::ERegistryException, check.readString(QStringLiteral("x")));
    }

    // Each row compares the whole file after the write, so it fixes where the new line goes as
    // well as everything that must not move.
    void writeString_data()
    {
        QTest::addColumn<QByteArray>("hive");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray head = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n";
        // Follows the key under test. It starts with a blank line and a comment, so a new value
        // put after them and not directly behind the key's last value would show.
        const QByteArray tail = "\r\n; comment\r\n[HKEY_CURRENT_USER\\Software\\Z]\r\n\"z\"=\"1\"\r\n";
        // The name is matched without regard to case but written as the caller spelled it, so "x"
        // becomes "X". The two-line value next to it stays byte for byte.
        QTest::newRow("existing value replaced in place")
            << head + "\"x\"=\"old\"\r\n\"y\"=hex:01,\\\r\n  02\r\n" + tail << QStringLiteral("Software\\A")
            << QStringLiteral("X") << QStringLiteral("new")
            << head + "\"X\"=\"new\"\r\n\"y\"=hex:01,\\\r\n  02\r\n" + tail;
        // A value owns all its continued lines. Replacing the first one only would leave "  02"
        // behind as a stray line.
        QTest::newRow("value of another type replaced with its lines")
            << head + "\"y\"=hex:01,\\\r\n  02\r\n" + tail << QStringLiteral("Software\\A") << QStringLiteral("y")
            << QStringLiteral("s") << head + "\"y\"=\"s\"\r\n" + tail;
        QTest::newRow("new value after the key's last value")
            << head + "\"x\"=\"old\"\r\n" + tail << QStringLiteral("software\\a") << QStringLiteral("n")
            << QStringLiteral("v") << head + "\"x\"=\"old\"\r\n\"n\"=\"v\"\r\n" + tail;
        // Backslashes and quotes are escaped in the name as well as in the value. The value
        // C:\x"y" goes into the file as C:\\x\"y\".
        QTest::newRow("escapes written") << head + tail << QStringLiteral("Software\\A") << QStringLiteral("a\\\"b")
                                         << QStringLiteral("C:\\x\"y\"")
                                         << head + "\"a\\\\\\\"b\"=\"C:\\\\x\\\"y\\\"\"\r\n" + tail;
        QTest::newRow("default value") << head + tail << QStringLiteral("Software\\A") << QString()
                                       << QStringLiteral("d") << head + "@=\"d\"\r\n" + tail;
        QTest::newRow("new key appended")
            << head + tail << QStringLiteral("Software\\New") << QStringLiteral("n") << QStringLiteral("v")
            << head + tail + "\r\n[HKEY_CURRENT_USER\\Software\\New]\r\n\"n\"=\"v\"\r\n";
        // A new line takes the line end that the file already uses; the CR row below checks the
        // same.
        QTest::newRow("LF file keeps LF")
            << QByteArray("REGEDIT4\n[HKEY_CURRENT_USER\\Software\\A]\n\"x\"=\"1\"\n") << QStringLiteral("Software\\A")
            << QStringLiteral("y") << QStringLiteral("2")
            << QByteArray("REGEDIT4\n[HKEY_CURRENT_USER\\Software\\A]\n\"x\"=\"1\"\n\"y\"=\"2\"\n");
        // The last value ends in a comma and a backslash, so a line added after it would be read
        // as its continuation and be lost. The new value therefore goes in front of it.
        QTest::newRow("new value goes before a value left continuing at the end of the file")
            << QByteArray("REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n\"b\"=hex:01,\\")
            << QStringLiteral("Software\\A") << QStringLiteral("n") << QStringLiteral("v")
            << QByteArray("REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n\"n\"=\"v\"\r\n\"b\"=hex:01,\\");
        // A section cannot go in front of the open list without splitting its key, so a line with
        // only "-" comes first. The blank lines do not end the list, but this line is taken as its
        // continuation and closes it; the header after it is then read as a header.
        QTest::newRow("new key after a value left continuing at the end of the file")
            << QByteArray("REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n\"b\"=hex:01,\\\r\n\r\n")
            << QStringLiteral("Software\\B") << QStringLiteral("n") << QStringLiteral("v")
            << QByteArray("REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n\"b\"=hex:01,\\\r\n\r\n-\r\n\r\n"
                          "[HKEY_CURRENT_USER\\Software\\B]\r\n\"n\"=\"v\"\r\n");
        // Comment and blank lines inside the list, and the comment behind its last byte, belong to
        // the value and go with it.
        QTest::newRow("value with comment lines inside replaced with its lines")
            << head + "\"y\"=hex:01,\\\r\n; inside\r\n\r\n  02 ; after\r\n" + tail << QStringLiteral("Software\\A")
            << QStringLiteral("y") << QStringLiteral("s") << head + "\"y\"=\"s\"\r\n" + tail;
        QTest::newRow("CR file keeps CR")
            << QByteArray("REGEDIT4\r[HKEY_CURRENT_USER\\Software\\A]\r\"x\"=\"1\"\r") << QStringLiteral("Software\\A")
            << QStringLiteral("y") << QStringLiteral("2")
            << QByteArray("REGEDIT4\r[HKEY_CURRENT_USER\\Software\\A]\r\"x\"=\"1\"\r\"y\"=\"2\"\r");
        QTest::newRow("blank lines before the first line stay")
            << QByteArray("\r\n  REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n") << QStringLiteral("Software\\A")
            << QStringLiteral("y") << QStringLiteral("2")
            << QByteArray("\r\n  REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n\"y\"=\"2\"\r\n");
        QTest::newRow("UTF-16LE file stays UTF-16LE")
            << "\xff\xfe" + utf16le(QStringLiteral(
                                "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n"))
            << QStringLiteral("Software\\A") << QStringLiteral("n") << QStringLiteral("ü")
            << "\xff\xfe" + utf16le(QStringLiteral("Windows Registry Editor Version "
                                                   "5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n\"n\"=\"ü\"\r\n"));
    }

    void writeString()
    {
        QFETCH(QByteArray, hive);
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QByteArray, expected);

        QVERIFY(QDir().mkpath(QFileInfo(m_user).absolutePath()));
        writeAll(m_user, hive);
        Registry registry;
        // Allowed to create, so the same code serves rows with and without the key. For a key that
        // exists this step must leave the file alone, since the expected bytes allow only for the
        // value.
        QVERIFY(registry.openKey(path, true));
        registry.writeString(name, value);
        QCOMPARE(readAll(m_user), expected);
        // Read back through the same object, which must already know the new value, with its
        // escapes undone again.
        QCOMPARE(registry.readString(name), value);
    }

    // The format has one assignment to a line, so a line break in a name or text would split it,
    // and a NUL would end the text when it is read back.
    void writeStringRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("line break in the text") << QStringLiteral("n") << QStringLiteral("a\r\nb");
        QTest::newRow("line feed in the name") << QStringLiteral("a\nb") << QStringLiteral("v");
        QTest::newRow("NUL in the text") << QStringLiteral("n") << QStringLiteral("a") + QChar(0);
    }

    void writeStringRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        Registry registry;
        QVERIFY(registry.openKey(QStringLiteral("Software\\A"), true));
        // Taken after the key was made, because that already writes the file. Only what
        // writeString does is compared.
        const QByteArray before = readAll(m_user);
        try {
            registry.writeString(name, value);
            QFAIL("no exception");
        } catch (const tarvik::ERegistryException& e) {
            QCOMPARE(e.message(), QStringLiteral("Failed to set data for '%1'").arg(name));
        }
        QCOMPARE(readAll(m_user), before);
    }

    void writeWithoutOpenKeyThrows()
    {
        // No key is opened, so there is nowhere to put the value. The write must fail before any
        // file comes into being.
        Registry registry;
        QVERIFY_THROWS_EXCEPTION(tarvik::ERegistryException,
                                 registry.writeString(QStringLiteral("n"), QStringLiteral("v")));
        QVERIFY(!QFileInfo::exists(m_user));
    }

    void keyBeyondLimitsIsNotMade_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("513 levels deep") << pathOf(513);
        QTest::newRow("name of 256 characters") << QStringLiteral("Software\\") + QString(256, QLatin1Char('n'));
    }

    void keyBeyondLimitsIsNotMade()
    {
        QFETCH(QString, path);
        // The parent "Software" is already there, so in the second row the length of the last name
        // is the only thing in the way.
        const QByteArray hive = testsupport::hiveText(QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("Software"));
        m_hives.write(RootKey::CurrentUser, hive);
        Registry registry;
        QVERIFY(!registry.openKey(path, true));
        QVERIFY(registry.openKey(QStringLiteral("Software"), false));
        // Without this the next path would be taken relative to "Software". The refusal is thus
        // tried a second time from the root, now after the hive was opened with success.
        registry.closeKey();
        QVERIFY(!registry.openKey(path, true));
        QCOMPARE(readAll(m_user), hive);
    }

    // Reading and writing a hive costs memory in proportion to its size, whatever its shape.
    void largeHiveWithinMemoryBound_data()
    {
        QTest::addColumn<QByteArray>("hive");
        QTest::addColumn<QString>("path"); // a key of the hive's own shape
        QTest::addColumn<bool>("opens");

        const auto number = [](int i) { return QByteArray::number(i); };
        QTest::newRow("plain keys") << largeHive([&](int i) {
            return "[HKEY_CURRENT_USER\\Software\\K" + number(i) + "]\r\n\"v\"=\"" + number(i) + "\"\r\n";
        }) << QStringLiteral("Software\\K1000")
                                    << true;
        // With the name D7 in front these 511 levels make 512, the deepest path that is read. A
        // unit is a little over 1,000 bytes, so 2 MiB hold about 2,000 keys and a million levels;
        // keeping a separate entry for each level would go far over the bound.
        const QByteArray below = "\\" + pathOf(511).toLatin1();
        QTest::newRow("keys 512 levels deep")
            << largeHive([&](int i) { return "[HKEY_CURRENT_USER\\D" + number(i) + below + "]\r\n\"v\"=\"1\"\r\n"; })
            << QStringLiteral("D7\\") + pathOf(511) << true;
        // The one path is 63,999 characters long, so a single unit passes the size of 64,000 and
        // the loop stops. The key is refused, but the localizer's section behind it must still be
        // read.
        QTest::newRow("one key 32,000 levels deep")
            << largeHive([](int) { return "[HKEY_CURRENT_USER\\" + pathOf(32'000).toLatin1() + "]\r\n"; }, 64'000)
            << pathOf(32'000) << false;
        // About a million lines with nothing in them. The key asked for is the parent of the
        // closing section, as this shape has no keys of its own.
        QTest::newRow("blank lines") << largeHive([](int) { return QByteArray("\r\n"); })
                                     << QStringLiteral("Tarvik Pos Office") << true;
        QTest::newRow("many values of one key") << largeHive([&](int i) {
            return i == 0 ? QByteArray("[HKEY_CURRENT_USER\\Many]\r\n") : "\"v" + number(i) + "\"=\"x\"\r\n";
        }) << QStringLiteral("Many") << true;
        // Some 700,000 bytes of data in one value, on a line without an end until largeHive adds
        // its closing section.
        QTest::newRow("one hex list on one line") << largeHive([](int i) {
            return i == 0 ? QByteArray("[HKEY_CURRENT_USER\\Bin]\r\n\"v\"=hex:00") : QByteArray(",00");
        }) << QStringLiteral("Bin") << true;
        // Each key is gone again one line later, so K5 must not open, and what was kept for
        // deleted keys must not pile up.
        QTest::newRow("keys made and deleted") << largeHive([&](int i) {
            return "[HKEY_CURRENT_USER\\K" + number(i) + "]\r\n[-HKEY_CURRENT_USER\\K" + number(i) + "]\r\n";
        }) << QStringLiteral("K5") << false;
    }

    void largeHiveWithinMemoryBound()
    {
        QFETCH(QByteArray, hive);
        QFETCH(QString, path);
        QFETCH(bool, opens);
        m_hives.write(RootKey::CurrentUser, hive);
        // The work gives back a bool instead of using QVERIFY, because a failure recorded in the
        // child would never reach the parent's test report.
        const qint64 growth = peakGrowthInChild([&] {
            Registry registry(Registry::Access::Read);
            if (registry.openKey(path, false) != opens)
                return false;
            Registry localizer;
            if (!localizer.openKey(QStringLiteral("Tarvik Pos Office\\Localizer"), false) ||
                localizer.readString(QStringLiteral("LocalizerExt")) != QStringLiteral("DE"))
                return false;
            // The write belongs to the measured work: it has to put the change into a hive of full
            // size, where memory could grow again.
            localizer.writeString(QStringLiteral("LocalizerExt"), QStringLiteral("FR"));
            return localizer.readString(QStringLiteral("LocalizerExt")) == QStringLiteral("FR");
        });
        // Checked before the two skips below, so that wrong results still fail on systems where
        // the memory cannot be judged.
        QVERIFY2(growth != -1, "the hive did not read and write as it should");

        if (growth == -2)
            QSKIP("the peak memory of a process cannot be measured here");
        if (addressSanitizer)
            QSKIP("the address sanitizer holds freed memory back: the peak is not the tool's");
        // A few times the file, and a little for what the program itself needs on a first read.
        const qint64 bound = 4 * hive.size() + (qint64(4) << 20);
        QVERIFY2(
            growth <= bound,
            qPrintable(QStringLiteral("the peak grew by %1 kB, more than %2 kB").arg(growth >> 10).arg(bound >> 10)));
    }

    void relativeOpen()
    {
        Registry registry;
        QVERIFY(registry.openKey(QStringLiteral("Software"), true));
        // The key opened before is the starting point, so this makes Software\Tarvik\Sub and not a
        // second key at the root.
        QVERIFY(registry.openKey(QStringLiteral("Tarvik\\Sub"), true));
        QCOMPARE(registry.currentPath(), QStringLiteral("Software\\Tarvik\\Sub"));
        // A leading backslash leaves the open key and starts at the root. It is not part of the
        // path that currentPath gives back.
        QVERIFY(registry.openKey(QStringLiteral("\\Other"), true));
        QCOMPARE(registry.currentPath(), QStringLiteral("Other"));
        // Changing the root closes the open key, since its path belongs to the old root. Code that
        // sets the root must open its key afterwards.
        registry.setRootKey(RootKey::LocalMachine);
        QVERIFY(!registry.hasOpenKey());
    }
};

// Makes a main() with a QCoreApplication only, so the tests run without a display. The include
// after it is needed because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
