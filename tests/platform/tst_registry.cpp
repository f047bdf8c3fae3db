#include "platform/core/Exceptions.h"
#include "platform/core/Registry.h"
#include "support/HiveFiles.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

using tarvik::Registry;
using tarvik::RootKey;
using testsupport::hexList;
using testsupport::readAll;
using testsupport::utf16le;
using testsupport::writeAll;

namespace {

ino_t inodeOf(const QString& fileName)
{
    struct stat st;
    return ::stat(QFile::encodeName(fileName).constData(), &st) == 0 ? st.st_ino : 0;
}

QString readOrError(const Registry& registry, const QString& name)
{
    try {
        return registry.readString(name);
    } catch (const tarvik::ERegistryException& e) {
        return QStringLiteral("ERROR: ") + e.message();
    }
}

} // namespace

class TestRegistry : public QObject
{
    Q_OBJECT

private:
    testsupport::HiveFiles m_hives;
    const QString m_machine = m_hives.machine();
    const QString m_user = m_hives.user();

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_hives.isValid());
        m_hives.reset();
    }

    void hiveFileNames()
    {
        QCOMPARE(Registry::hiveFileName(RootKey::LocalMachine), m_machine);
        QCOMPARE(Registry::hiveFileName(RootKey::CurrentUser), m_user);
        qunsetenv("TARVIK_REGISTRY_MACHINE");
        qunsetenv("TARVIK_REGISTRY_USER");
        qputenv("XDG_CONFIG_HOME", "/xdg/config");
        QCOMPARE(Registry::hiveFileName(RootKey::LocalMachine), QStringLiteral("/etc/tarvik-pos/machine.reg"));
        QCOMPARE(Registry::hiveFileName(RootKey::CurrentUser), QStringLiteral("/xdg/config/tarvik-pos/user.reg"));
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(Registry::hiveFileName(RootKey::CurrentUser),
                 QDir::homePath() + QStringLiteral("/.config/tarvik-pos/user.reg"));
    }

    void readValues_data()
    {
        QTest::addColumn<QByteArray>("hive");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("text");

        const QByteArray v5 = "Windows Registry Editor Version 5.00\r\n\r\n";
        const QByteArray key = "[HKEY_LOCAL_MACHINE\\Software\\Borland\\Interbase\\CurrentVersion]\r\n";
        const QString path = QStringLiteral("Software\\Borland\\Interbase\\CurrentVersion");
        const QString root = QStringLiteral("RootDirectory");
        const QString none;

        QTest::newRow("plain string") << v5 + key + "\"RootDirectory\"=\"/opt/interbase/\"\r\n"
                                      << path << root << true << true << QStringLiteral("/opt/interbase/");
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
        QTest::newRow("dword is another type")
            << v5 + key + "\"RootDirectory\"=dword:00000001\r\n"
            << path << root << true << true << QStringLiteral("ERROR: Invalid data type for 'RootDirectory'");
        QTest::newRow("binary is another type")
            << v5 + key + "\"RootDirectory\"=hex:2f,6f\r\n"
            << path << root << true << true << QStringLiteral("ERROR: Invalid data type for 'RootDirectory'");
        QTest::newRow("multi-string is another type")
            << v5 + key + "\"RootDirectory\"=hex(7):2f,00,00,00,00,00\r\n"
            << path << root << true << true << QStringLiteral("ERROR: Invalid data type for 'RootDirectory'");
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
        QTest::newRow("later assignment wins")
            << v5 + key + "\"RootDirectory\"=\"/a/\"\r\n\r\n" + key + "\"RootDirectory\"=\"/b/\"\r\n"
            << path << root << true << true << QStringLiteral("/b/");
        QTest::newRow("value deleted by =-") << v5 + key + "\"RootDirectory\"=\"/a/\"\r\n\"RootDirectory\"=-\r\n"
                                             << path << root << true << false << none;
        QTest::newRow("key deleted by [-parent]")
            << v5 + key + "\"RootDirectory\"=\"/a/\"\r\n[-HKEY_LOCAL_MACHINE\\Software\\Borland]\r\n"
            << path << root << false << false << none;
        QTest::newRow("missing key") << v5 + "[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n\"RootDirectory\"=\"/a/\"\r\n"
                                     << path << root << false << false << none;
        QTest::newRow("key of another root is not seen")
            << v5 + "[HKEY_CURRENT_USER\\Software\\Borland\\Interbase\\CurrentVersion]\r\n\"RootDirectory\"=\"/a/\"\r\n"
            << path << root << false << false << none;
        QTest::newRow("parent of a written key exists")
            << v5 + key + "\"RootDirectory\"=\"/a/\"\r\n"
            << QStringLiteral("Software\\Borland") << root << true << false << none;
        QTest::newRow("LF line ends") << QByteArray("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Borland\\Interbase\\"
                                                    "CurrentVersion]\n\"RootDirectory\"=\"/lf/\"\n")
                                      << path << root << true << true << QStringLiteral("/lf/");
        QTest::newRow("UTF-16LE file with byte-order mark")
            << "\xff\xfe" + utf16le(QString::fromUtf8(v5 + key) + QStringLiteral("\"RootDirectory\"=\"/ü/\"\r\n"))
            << path << root << true << true << QStringLiteral("/ü/");
        QTest::newRow("UTF-8 byte-order mark") << "\xef\xbb\xbf" + v5 + key + "\"RootDirectory\"=\"/ü/\"\r\n"
                                               << path << root << true << true << QStringLiteral("/ü/");
        QTest::newRow("unreadable line is skipped") << v5 + key + "\"RootDirectory\"=\"/a/\r\n\"Next\"=\"x\"\r\n"
                                                    << path << root << true << false << none;
        QTest::newRow("comment line") << v5 + key + ";\"RootDirectory\"=\"/a/\"\r\n"
                                      << path << root << true << false << none;

        // Hand-written hives, as Windows' regedit imports them.
        const QByteArray opt = "2f,00,6f,00,70,00,74,00,2f,00,00,00"; // "/opt/" in UTF-16LE
        QTest::newRow("comment after a string value")
            << v5 + key + "\"RootDirectory\"=\"/opt/interbase/\" ; set by the administrator\r\n"
            << path << root << true << true << QStringLiteral("/opt/interbase/");
        QTest::newRow("comment right after the closing quote")
            << v5 + key + "\"RootDirectory\"=\"/ib/\";x\r\n"
            << path << root << true << true << QStringLiteral("/ib/");
        QTest::newRow("semicolon inside the text is text") << v5 + key + "\"RootDirectory\"=\"/a;b/\" ;c\r\n"
                                                           << path << root << true << true << QStringLiteral("/a;b/");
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
        QTest::newRow("a continued list takes the next line whatever it holds")
            << v5 + key + "\"Other\"=hex:01,\\\r\n\"RootDirectory\"=\"/a/\"\r\n"
            << path << root << true << false << none;
        QTest::newRow("a backslash not after a comma continues nothing")
            << v5 + key + "\"RootDirectory\"=hex(2):2f,00\\\r\n\"Other\"=\"x\"\r\n"
            << path << root << true << false << none;
        QTest::newRow("the line after a backslash not after a comma is read on its own")
            << v5 + key + "\"Other\"=hex:01,02\\\r\n\"RootDirectory\"=\"/next/\"\r\n"
            << path << root << true << true << QStringLiteral("/next/");
        QTest::newRow("comment hides a backslash")
            << v5 + key + "\"Other\"=hex:01, ; \\\r\n\"RootDirectory\"=\"/b/\"\r\n"
            << path << root << true << true << QStringLiteral("/b/");
        QTest::newRow("list still continued at the end of the file: not read")
            << v5 + key + "\"RootDirectory\"=hex(2):" + opt + ",\\\r\n\r\n; end\r\n"
            << path << root << true << false << none;
        QTest::newRow("escaped NUL ends the text") << v5 + key + "\"RootDirectory\"=\"/ib/\\0rest\"\r\n"
                                                   << path << root << true << true << QStringLiteral("/ib/");
        QTest::newRow("escaped zero digit is NUL, not 0") << v5 + key + "\"RootDirectory\"=\"\\0/ib/\"\r\n"
                                                          << path << root << true << true << QString();
        QTest::newRow("hex(1) is a string") << v5 + key + "\"RootDirectory\"=hex(1):" + opt + "\r\n"
                                            << path << root << true << true << QStringLiteral("/opt/");
        QTest::newRow("hex(1) in a REGEDIT4 file is ANSI")
            << "REGEDIT4\r\n\r\n" + key + "\"RootDirectory\"=hex(1):2f,6f,70,74,2f,00\r\n"
            << path << root << true << true << QStringLiteral("/opt/");
        QTest::newRow("hex(0001) is hex(1)") << v5 + key + "\"RootDirectory\"=hex(0001):" + opt + "\r\n"
                                             << path << root << true << true << QStringLiteral("/opt/");
        QTest::newRow("blank lines before the first line")
            << "\r\n  \r\n\n" + v5 + key + "\"RootDirectory\"=\"/ib/\"\r\n"
            << path << root << true << true << QStringLiteral("/ib/");
        QTest::newRow("blanks before the first line") << " \t" + v5 + key + "\"RootDirectory\"=\"/ib/\"\r\n"
                                                      << path << root << true << true << QStringLiteral("/ib/");
        QTest::newRow("blanks before the first line behind a byte-order mark")
            << "\xef\xbb\xbf\r\n  " + v5 + key + "\"RootDirectory\"=\"/ib/\"\r\n"
            << path << root << true << true << QStringLiteral("/ib/");
        QTest::newRow("CR line ends") << QByteArray("REGEDIT4\r\r[HKEY_LOCAL_MACHINE\\Software\\Borland\\Interbase\\"
                                                    "CurrentVersion]\r\"RootDirectory\"=\"/cr/\"\r")
                                      << path << root << true << true << QStringLiteral("/cr/");
        QTest::newRow("CR line ends in a continued list")
            << QByteArray("REGEDIT4\r[HKEY_LOCAL_MACHINE\\Software\\Borland\\Interbase\\CurrentVersion]\r"
                          "\"RootDirectory\"=hex(2):2f,6f,\\\r\r  70,74,2f,00\r")
            << path << root << true << true << QStringLiteral("/opt/");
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
        registry.setRootKey(RootKey::LocalMachine);
        QCOMPARE(registry.openKey(path, false), opens);
        QCOMPARE(registry.valueExists(name), exists);
        QCOMPARE(readOrError(registry, name), text);
        QCOMPARE(readAll(m_machine), hive);
    }

    void garbledHive_data()
    {
        QTest::addColumn<QByteArray>("hive");
        QTest::newRow("no first line") << QByteArray("[HKEY_LOCAL_MACHINE\\Software\\A]\r\n\"x\"=\"y\"\r\n");
        QTest::newRow("unknown first line")
            << QByteArray("REGEDIT5\r\n[HKEY_LOCAL_MACHINE\\Software\\A]\r\n\"x\"=\"y\"\r\n");
        QTest::newRow("UTF-16 without byte-order mark")
            << utf16le(QStringLiteral("REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Software\\A]\r\n"));
        QTest::newRow("binary junk") << QByteArray("\x00\x01\xff\xfe\x00[\\\"\n\n\\", 12);
        QTest::newRow("blank line only") << QByteArray("\r\n");
    }

    void garbledHive()
    {
        QFETCH(QByteArray, hive);
        writeAll(m_machine, hive);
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
        const auto removeIt = qScopeGuard([this] {
            QFile::remove(m_machine);
            QDir().rmdir(m_machine);
        });
        QVERIFY(testsupport::placeUnreadable(m_machine, kind));
        if (kind == "oversized") {
            // A hive that would read, but for its size.
            QFile file(m_machine);
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.write("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\A]\r\n\"x\"=\"y\"\r\n");
            QVERIFY(file.seek(file.size() - 1));
            file.write("\n");
        }
        const QFileInfo before(m_machine);
        Registry registry;
        registry.setRootKey(RootKey::LocalMachine);
        QVERIFY(!registry.openKey(QStringLiteral("Software\\A"), false));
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

        Registry full;
        full.setRootKey(RootKey::LocalMachine);
        QVERIFY(!full.openKey(QStringLiteral("Software\\A"), false));
        QVERIFY(!full.openKey(QStringLiteral("Software\\B"), true));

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
        QVERIFY(!registry.openKey(QStringLiteral("Tarvik Pos Office\\Localizer"), false));
        QVERIFY(!QFileInfo::exists(m_user));
        QVERIFY(registry.openKey(QStringLiteral("Tarvik Pos Office\\Localizer"), true));
        QCOMPARE(readAll(m_user), QByteArray("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Tarvik Pos Office\\Localizer]\r\n"));
        QCOMPARE(registry.readString(QStringLiteral("LocalizerExt")), QString());

        Registry again;
        QVERIFY(again.openKey(QStringLiteral("tarvik pos office\\LOCALIZER"), false));
        QVERIFY(again.openKey(QStringLiteral("\\Tarvik Pos Office"), false));
    }

    void createKeyReplacesHiveAtomically()
    {
        const QByteArray hive = "REGEDIT4\r\n\r\n; kept\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n\"x\"=dword:00000002\r\n"
                                "[HKEY_CLASSES_ROOT\\.gdb]\r\n@=\"kept\"";
        QVERIFY(QDir().mkpath(QFileInfo(m_user).absolutePath()));
        writeAll(m_user, hive);
        QVERIFY(QFile::setPermissions(m_user, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup)); // 0640
        const ino_t before = inodeOf(m_user);

        Registry registry;
        QVERIFY(registry.openKey(QStringLiteral("Software\\B"), true));
        QCOMPARE(readAll(m_user), hive + "\r\n\r\n[HKEY_CURRENT_USER\\Software\\B]\r\n");
        QVERIFY(inodeOf(m_user) != before); // renamed over, never rewritten in place
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(m_user).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0640u);
        QCOMPARE(QDir(QFileInfo(m_user).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 {QStringLiteral("user.reg")});

        Registry check(Registry::Access::Read);
        QVERIFY(check.openKey(QStringLiteral("Software\\A"), false));
        QVERIFY_THROWS_EXCEPTION(tarvik::ERegistryException, check.readString(QStringLiteral("x")));
    }

    void writeString_data()
    {
        QTest::addColumn<QByteArray>("hive");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray head = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n";
        const QByteArray tail = "\r\n; comment\r\n[HKEY_CURRENT_USER\\Software\\Z]\r\n\"z\"=\"1\"\r\n";
        QTest::newRow("existing value replaced in place")
            << head + "\"x\"=\"old\"\r\n\"y\"=hex:01,\\\r\n  02\r\n" + tail << QStringLiteral("Software\\A")
            << QStringLiteral("X") << QStringLiteral("new")
            << head + "\"X\"=\"new\"\r\n\"y\"=hex:01,\\\r\n  02\r\n" + tail;
        QTest::newRow("value of another type replaced with its lines")
            << head + "\"y\"=hex:01,\\\r\n  02\r\n" + tail << QStringLiteral("Software\\A") << QStringLiteral("y")
            << QStringLiteral("s") << head + "\"y\"=\"s\"\r\n" + tail;
        QTest::newRow("new value after the key's last value")
            << head + "\"x\"=\"old\"\r\n" + tail << QStringLiteral("software\\a") << QStringLiteral("n")
            << QStringLiteral("v") << head + "\"x\"=\"old\"\r\n\"n\"=\"v\"\r\n" + tail;
        QTest::newRow("escapes written") << head + tail << QStringLiteral("Software\\A") << QStringLiteral("a\\\"b")
                                         << QStringLiteral("C:\\x\"y\"")
                                         << head + "\"a\\\\\\\"b\"=\"C:\\\\x\\\"y\\\"\"\r\n" + tail;
        QTest::newRow("default value") << head + tail << QStringLiteral("Software\\A") << QString()
                                       << QStringLiteral("d") << head + "@=\"d\"\r\n" + tail;
        QTest::newRow("new key appended")
            << head + tail << QStringLiteral("Software\\New") << QStringLiteral("n") << QStringLiteral("v")
            << head + tail + "\r\n[HKEY_CURRENT_USER\\Software\\New]\r\n\"n\"=\"v\"\r\n";
        QTest::newRow("LF file keeps LF")
            << QByteArray("REGEDIT4\n[HKEY_CURRENT_USER\\Software\\A]\n\"x\"=\"1\"\n") << QStringLiteral("Software\\A")
            << QStringLiteral("y") << QStringLiteral("2")
            << QByteArray("REGEDIT4\n[HKEY_CURRENT_USER\\Software\\A]\n\"x\"=\"1\"\n\"y\"=\"2\"\n");
        QTest::newRow("new value goes before a value left continuing at the end of the file")
            << QByteArray("REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n\"b\"=hex:01,\\")
            << QStringLiteral("Software\\A") << QStringLiteral("n") << QStringLiteral("v")
            << QByteArray("REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n\"n\"=\"v\"\r\n\"b\"=hex:01,\\");
        QTest::newRow("new key after a value left continuing at the end of the file")
            << QByteArray("REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n\"b\"=hex:01,\\\r\n\r\n")
            << QStringLiteral("Software\\B") << QStringLiteral("n") << QStringLiteral("v")
            << QByteArray("REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n\"b\"=hex:01,\\\r\n\r\n-\r\n\r\n"
                          "[HKEY_CURRENT_USER\\Software\\B]\r\n\"n\"=\"v\"\r\n");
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
        QVERIFY(registry.openKey(path, true));
        registry.writeString(name, value);
        QCOMPARE(readAll(m_user), expected);
        QCOMPARE(registry.readString(name), value);
    }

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
        Registry registry;
        QVERIFY_THROWS_EXCEPTION(tarvik::ERegistryException,
                                 registry.writeString(QStringLiteral("n"), QStringLiteral("v")));
        QVERIFY(!QFileInfo::exists(m_user));
    }

    void relativeOpen()
    {
        Registry registry;
        QVERIFY(registry.openKey(QStringLiteral("Software"), true));
        QVERIFY(registry.openKey(QStringLiteral("Tarvik\\Sub"), true));
        QCOMPARE(registry.currentPath(), QStringLiteral("Software\\Tarvik\\Sub"));
        QVERIFY(registry.openKey(QStringLiteral("\\Other"), true));
        QCOMPARE(registry.currentPath(), QStringLiteral("Other"));
        registry.setRootKey(RootKey::LocalMachine);
        QVERIFY(!registry.hasOpenKey());
    }
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
