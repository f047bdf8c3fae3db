#include "platform/core/Exceptions.h"
#include "platform/core/IniFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <memory>
#include <sys/stat.h>

using tarvik::IniFile;
using testsupport::readAll;
using testsupport::writeAll;

namespace {

// A UTF-16LE file's bytes: the byte-order mark, then the text's units.
QByteArray utf16(const QString& text)
{
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

template <qsizetype N> QByteArray raw(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void readString_data();
    void readString();
    void readMissingFile();
    void readNumbers_data();
    void readNumbers();
    void writeString_data();
    void writeString();
    void writeBool();
    void longValueIsCut();
    void writeThenRead();
    void failedWriteLeavesFile_data();
    void failedWriteLeavesFile();
    void writeThroughSymbolicLink();
    void notARegularFile_data();
    void notARegularFile();

private:
    QString path(const QString& name = QStringLiteral("Register.ini")) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestIniFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestIniFile::cleanup()
{
    // Read-only fixtures must not keep the folder from being removed.
    ::chmod(QFile::encodeName(m_dir->path()).constData(), 0755);
    const QStringList names = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& name : names)
        ::chmod(QFile::encodeName(path(name)).constData(), 0755);
    m_dir.reset();
}

void TestIniFile::readString_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QString missing = QStringLiteral("<default>");
    const QString S = QStringLiteral("S");
    const QString K = QStringLiteral("K");
    const QByteArray longLine(1 << 20, 'x');

    QTest::newRow("names as written") << QByteArray("[DATABASE]\r\nSERVER_NAME=srv\r\n") << latin("DATABASE")
                                      << latin("SERVER_NAME") << latin("srv");
    QTest::newRow("section in lower case")
        << QByteArray("[database]\r\nSERVER_NAME=srv\r\n") << latin("DATABASE") << latin("SERVER_NAME") << latin("srv");
    QTest::newRow("asked in other case") << QByteArray("[DATABASE]\r\nSERVER_NAME=srv\r\n") << latin("Database")
                                         << latin("server_Name") << latin("srv");
    QTest::newRow("blanks around section name") << QByteArray(" \t[ \tS \t]\r\nK=1\r\n") << S << K << latin("1");
    QTest::newRow("blanks around key name") << QByteArray("[S]\r\n \t K \t=1\r\n") << S << K << latin("1");
    QTest::newRow("blanks around value trimmed") << QByteArray("[S]\r\nK= \t a b \t \r\n") << S << K << latin("a b");
    QTest::newRow("double quotes removed") << QByteArray("[S]\r\nK=\"  a b  \"\r\n") << S << K << latin("  a b  ");
    QTest::newRow("single quotes removed") << QByteArray("[S]\r\nK='a'\r\n") << S << K << latin("a");
    QTest::newRow("quotes removed after trimming") << QByteArray("[S]\r\nK=  \"a\"  \r\n") << S << K << latin("a");
    QTest::newRow("only one pair of quotes removed")
        << QByteArray("[S]\r\nK=\"\"a\"\"\r\n") << S << K << latin("\"a\"");
    QTest::newRow("mismatched quotes kept") << QByteArray("[S]\r\nK=\"a'\r\n") << S << K << latin("\"a'");
    QTest::newRow("lone quote kept") << QByteArray("[S]\r\nK=\"\r\n") << S << K << latin("\"");
    QTest::newRow("two quotes give empty text") << QByteArray("[S]\r\nK=''\r\n") << S << K << QString();
    QTest::newRow("inner quotes kept") << QByteArray("[S]\r\nK=a\"b\"c\r\n") << S << K << latin("a\"b\"c");
    QTest::newRow("equals sign in value") << QByteArray("[S]\r\nK=a=b\r\n") << S << K << latin("a=b");
    QTest::newRow("semicolon in value") << QByteArray("[S]\r\nK=a;b\r\n") << S << K << latin("a;b");
    QTest::newRow("key= gives empty text") << QByteArray("[S]\r\nK=\r\n") << S << K << QString();
    QTest::newRow("key= with blanks gives empty text") << QByteArray("[S]\r\nK = \t\r\n") << S << K << QString();
    QTest::newRow("missing key gives default") << QByteArray("[S]\r\nX=1\r\n") << S << K << missing;
    QTest::newRow("missing section gives default") << QByteArray("[T]\r\nK=1\r\n") << S << K << missing;
    QTest::newRow("empty file gives default") << QByteArray() << S << K << missing;
    QTest::newRow("key line without equals sign gives default") << QByteArray("[S]\r\nK\r\n") << S << K << missing;
    QTest::newRow("comment line") << QByteArray("[S]\r\n;K=1\r\n") << S << K << missing;
    QTest::newRow("comment line after blanks") << QByteArray("[S]\r\n \t;K=1\r\nK=2\r\n") << S << K << latin("2");
    QTest::newRow("hash line is a key") << QByteArray("[S]\r\n#K=1\r\n") << S << latin("#K") << latin("1");
    QTest::newRow("commented-out section is no header") << QByteArray("[T]\r\n;[S]\r\nK=1\r\n") << S << K << missing;
    QTest::newRow("first of duplicate keys") << QByteArray("[S]\r\nK=1\r\nk=2\r\n") << S << K << latin("1");
    QTest::newRow("first of duplicate sections only")
        << QByteArray("[S]\r\nA=1\r\n[s]\r\nK=2\r\n") << S << K << missing;
    QTest::newRow("first of duplicate sections wins")
        << QByteArray("[S]\r\nK=1\r\n[S]\r\nK=2\r\n") << S << K << latin("1");
    QTest::newRow("lines before the first section belong to none") << QByteArray("K=1\r\n[S]\r\n") << S << K << missing;
    QTest::newRow("longer key is not the key")
        << QByteArray("[S]\r\nKX=1\r\nK X=2\r\nK;=3\r\nK=4\r\n") << S << K << latin("4");
    QTest::newRow("longer section is not the section")
        << QByteArray("[SX]\r\nK=1\r\n[S X]\r\nK=2\r\n[S;]\r\nK=3\r\n[S]\r\nK=4\r\n") << S << K << latin("4");
    QTest::newRow("shorter key is not the key") << QByteArray("[S]\r\nK=1\r\n") << S << latin("KX") << missing;
    QTest::newRow("section name holding ]") << QByteArray("[S]x]\r\nK=1\r\n") << latin("S]x") << K << missing;
    QTest::newRow("key name holding =") << QByteArray("[S]\r\nA=B=1\r\n") << S << latin("A=B") << missing;
    QTest::newRow("key name holding a line break")
        << QByteArray("[S]\r\nA\r\nB=1\r\n") << S << latin("A\r\nB") << missing;
    QTest::newRow("section name holding a line break")
        << QByteArray("[S\r\nT]\r\nK=1\r\n") << latin("S\r\nT") << K << missing;
    QTest::newRow("key of the next section") << QByteArray("[S]\r\n[T]\r\nK=1\r\n") << S << K << missing;
    QTest::newRow("LF only") << QByteArray("[S]\nA=1\nK=2\n") << S << K << latin("2");
    QTest::newRow("CR only") << QByteArray("[S]\rA=1\rK=2\r") << S << K << latin("2");
    QTest::newRow("mixed line ends") << QByteArray("[T]\rX=1\n[S]\r\nA=1\n\rK=2") << S << K << latin("2");
    QTest::newRow("header after blanks") << QByteArray("[T]\r\n  \t[S]\r\nK=1\r\n") << S << K << latin("1");
    QTest::newRow("bracket in a value is no header") << QByteArray("[S]\r\nA=[T]\r\nK=1\r\n") << S << K << latin("1");
    QTest::newRow("missing ] accepted") << QByteArray("[S\r\nK=1\r\n") << S << K << latin("1");
    QTest::newRow("missing ] with blanks accepted") << QByteArray("[ S \t\r\nK=1\r\n") << S << K << latin("1");
    QTest::newRow("header runs to its first ]") << QByteArray("[S]x]\r\nK=1\r\n") << S << K << latin("1");
    QTest::newRow("UTF-8 BOM before the first section")
        << QByteArray("\xEF\xBB\xBF[DATABASE]\r\nK=1\r\n") << latin("DATABASE") << K << latin("1");
    QTest::newRow("UTF-8 BOM before blanks and the first section")
        << QByteArray("\xEF\xBB\xBF \t[S]\r\nK=1\r\n") << S << K << latin("1");
    QTest::newRow("UTF-8 BOM later in the file is text")
        << QByteArray("[T]\r\n\xEF\xBB\xBF[S]\r\nK=1\r\n") << S << K << missing;
    QTest::newRow("UTF-8 BOM before a later section")
        << QByteArray("\xEF\xBB\xBF; note\r\n[S]\r\nK=1\r\n") << S << K << latin("1");
    QTest::newRow("UTF-8 value") << QByteArray("[S]\r\nK=Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC\r\n") << S << K
                                 << QStringLiteral("Grüß €");
    QTest::newRow("UTF-8 names") << QByteArray("[\xC3\x84]\r\n\xC3\xB6=1\r\n") << QStringLiteral("Ä")
                                 << QStringLiteral("ö") << latin("1");
    QTest::newRow("case folded for ASCII only")
        << QByteArray("[\xC3\xA4]\r\nK=1\r\n") << QStringLiteral("Ä") << K << missing;
    QTest::newRow("binary bytes in value")
        << QByteArray("[S]\r\nK=\xFF\xFE\x80z\r\n") << S << K << QString::fromUtf8("\xFF\xFE\x80z");
    QTest::newRow("NUL ends the value") << raw("[S]\r\nK=ab\0cd\r\n") << S << K << latin("ab");
    QTest::newRow("NUL bytes in other lines") << raw("\0\0\r\n[S]\r\nA=\0\r\nK=1\r\n") << S << K << latin("1");
    QTest::newRow("UTF-16LE file") << utf16(QStringLiteral("[S]\r\nK=välue €\r\n")) << S << K
                                   << QStringLiteral("välue €");
    QTest::newRow("UTF-16LE lower-case section, quotes")
        << utf16(QStringLiteral("; c\r\n[s]\nk = \"x\"\n")) << S << K << latin("x");
    QTest::newRow("UTF-16LE missing key") << utf16(QStringLiteral("[S]\r\nA=1\r\n")) << S << K << missing;
    QTest::newRow("UTF-16LE odd last byte") << utf16(QStringLiteral("[S]\r\nK=1\r\n")) + 'z' << S << K << latin("1");
    QTest::newRow("1 MB line before the key")
        << QByteArray("[S]\r\nA=") + longLine + QByteArray("\r\nK=1\r\n") << S << K << latin("1");
    QTest::newRow("1 MB value is cut") << QByteArray("[S]\r\nK=") + longLine + QByteArray("\r\n") << S << K
                                       << QString(2047, QLatin1Char('x'));
    QTest::newRow("1 MB line without line break") << QByteArray("[S]\r\n") + longLine << S << K << missing;
}

void TestIniFile::readString()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    writeAll(path(), contents);
    const IniFile ini(path());
    QCOMPARE(ini.readString(section, key, QStringLiteral("<default>")), expected);
}

void TestIniFile::readMissingFile()
{
    const IniFile ini(path());
    QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")), QStringLiteral("d"));
    QCOMPARE(ini.readInteger(QStringLiteral("S"), QStringLiteral("K"), 7), 7);
    QCOMPARE(ini.readBool(QStringLiteral("S"), QStringLiteral("K"), true), true);
    QCOMPARE(IniFile(m_dir->path()).readString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")),
             QStringLiteral("d"));
    QVERIFY(!QFile::exists(path()));
}

void TestIniFile::readNumbers_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("integer");
    QTest::addColumn<bool>("offByDefault");
    QTest::addColumn<bool>("onByDefault");

    const int fallback = -99;
    const auto row = [](const char* name, const QByteArray& stored, int integer, bool off, bool on) {
        QTest::newRow(name) << QByteArray("[S]\r\nK=" + stored + "\r\n") << integer << off << on;
    };
    row("1", "1", 1, true, true);
    row("2", "2", 2, true, true);
    row("-1", "-1", -1, true, true);
    row("+5", "+5", 5, true, true);
    row("0x10", "0x10", 16, true, true);
    row("0X1f", "0X1f", 31, true, true);
    row("x1F", "x1F", 31, true, true);
    row("X1F", "X1F", 31, true, true);
    row("$A", "$A", 10, true, true);
    row("blank in front inside quotes", "\" 7\"", 7, true, true);
    row("tab in front inside quotes", "\"\t7\"", 7, true, true);
    row("blank behind trimmed off", "1 ", 1, true, true);
    row("0", "0", 0, false, false);
    row("000", "000", 0, false, false);
    row("-0", "-0", 0, false, false);
    row("0x0", "0x0", 0, false, false);
    row("2147483647", "2147483647", INT_MAX, true, true);
    row("-2147483648", "-2147483648", INT_MIN, true, true);
    row("leading zeros within 32 bits", "$0000000FF", 255, true, true);
    row("0xFFFFFFFF wraps to -1", "0xFFFFFFFF", -1, true, true);
    row("0x80000000 wraps to the lowest", "0x80000000", INT_MIN, true, true);
    row("T", "T", fallback, false, true);
    row("yes", "yes", fallback, false, true);
    row("1.0", "1.0", fallback, false, true);
    row("empty", "", fallback, false, true);
    row("2147483648", "2147483648", fallback, false, true);
    row("-2147483649", "-2147483649", fallback, false, true);
    row("0x100000000", "0x100000000", fallback, false, true);
    row("$ alone", "$", fallback, false, true);
    row("0x alone", "0x", fallback, false, true);
    row("sign alone", "-", fallback, false, true);
    row("sign before hex", "-$10", fallback, false, true);
    row("blank behind inside quotes", "\"1 \"", fallback, false, true);
    row("letter behind digits", "12a", fallback, false, true);
    row("not hex digit", "0x1G", fallback, false, true);
    QTest::newRow("missing") << QByteArray("[S]\r\nX=1\r\n") << fallback << false << true;
}

void TestIniFile::readNumbers()
{
    QFETCH(QByteArray, contents);
    QFETCH(int, integer);
    QFETCH(bool, offByDefault);
    QFETCH(bool, onByDefault);

    writeAll(path(), contents);
    const IniFile ini(path());
    const QString S = QStringLiteral("S");
    const QString K = QStringLiteral("K");
    QCOMPARE(ini.readInteger(S, K, -99), integer);
    QCOMPARE(ini.readBool(S, K, false), offByDefault);
    QCOMPARE(ini.readBool(S, K, true), onByDefault);
}

void TestIniFile::writeString_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    const QString S = QStringLiteral("S");
    const QString K = QStringLiteral("K");
    const QString v = QStringLiteral("v");

    QTest::newRow("new file") << false << QByteArray() << latin("DATABASE") << latin("TARV_PATH") << latin("/db")
                              << QByteArray("[DATABASE]\r\nTARV_PATH=/db\r\n");
    QTest::newRow("empty file") << true << QByteArray() << S << K << v << QByteArray("[S]\r\nK=v\r\n");
    QTest::newRow("existing key keeps place and spelling")
        << true << QByteArray("[s]\r\n  Key \t= old value \r\nOther=1\r\n") << S << latin("KEY") << latin("new")
        << QByteArray("[s]\r\nKey=new\r\nOther=1\r\n");
    QTest::newRow("existing key keeps its LF")
        << true << QByteArray("[S]\nK=1\nX=2\n") << S << K << v << QByteArray("[S]\nK=v\nX=2\n");
    QTest::newRow("existing key keeps its CR")
        << true << QByteArray("[S]\rK=1\rX=2\r") << S << K << v << QByteArray("[S]\rK=v\rX=2\r");
    QTest::newRow("existing key on last line without line break")
        << true << QByteArray("[S]\r\nK=1") << S << K << v << QByteArray("[S]\r\nK=v");
    QTest::newRow("empty value keeps the key")
        << true << QByteArray("[S]\r\nK=1\r\n") << S << K << QString() << QByteArray("[S]\r\nK=\r\n");
    QTest::newRow("value written as given")
        << true << QByteArray("[S]\r\nK=1\r\n") << S << K << QStringLiteral(" Grüß ")
        << QByteArray("[S]\r\nK= Gr\xC3\xBC\xC3\x9F \r\n");
    QTest::newRow("key line without equals sign")
        << true << QByteArray("[S]\r\nK\r\n") << S << K << v << QByteArray("[S]\r\nK=v\r\n");
    QTest::newRow("first of duplicate keys")
        << true << QByteArray("[S]\r\nK=1\r\nK=2\r\n") << S << K << v << QByteArray("[S]\r\nK=v\r\nK=2\r\n");
    QTest::newRow("new key after last key of its section")
        << true << QByteArray("[A]\r\nX=1\r\n; x\r\nY=2\r\n\r\n; about B\r\n[B]\r\nZ=3\r\n") << latin("A") << K << v
        << QByteArray("[A]\r\nX=1\r\n; x\r\nY=2\r\nK=v\r\n\r\n; about B\r\n[B]\r\nZ=3\r\n");
    QTest::newRow("new key after last key with LF line ends")
        << true << QByteArray("[A]\nX=1\n\n[B]\n") << latin("A") << K << v << QByteArray("[A]\nX=1\nK=v\r\n\n[B]\n");
    QTest::newRow("new key in section without keys")
        << true << QByteArray("[A]\r\n\r\n[B]\r\n") << latin("A") << K << v << QByteArray("[A]\r\nK=v\r\n\r\n[B]\r\n");
    QTest::newRow("new key after last key without line break")
        << true << QByteArray("[A]\r\nX=1") << latin("A") << K << v << QByteArray("[A]\r\nX=1\r\nK=v\r\n");
    QTest::newRow("new key after header without line break")
        << true << QByteArray("[A]") << latin("A") << K << v << QByteArray("[A]\r\nK=v\r\n");
    QTest::newRow("new key into lower-case section") << true << QByteArray("[database]\r\nX=1\r\n") << latin("DATABASE")
                                                     << K << v << QByteArray("[database]\r\nX=1\r\nK=v\r\n");
    QTest::newRow("new key into the first of duplicate sections")
        << true << QByteArray("[A]\r\nX=1\r\n[A]\r\nK=2\r\n") << latin("A") << K << v
        << QByteArray("[A]\r\nX=1\r\nK=v\r\n[A]\r\nK=2\r\n");
    QTest::newRow("new section at the end")
        << true << QByteArray("[A]\r\nX=1\r\n") << S << K << v << QByteArray("[A]\r\nX=1\r\n[S]\r\nK=v\r\n");
    QTest::newRow("new section at the end without final line break")
        << true << QByteArray("[A]\r\nX=1") << S << K << v << QByteArray("[A]\r\nX=1\r\n[S]\r\nK=v\r\n");
    QTest::newRow("new section after LF")
        << true << QByteArray("[A]\nX=1\n") << S << K << v << QByteArray("[A]\nX=1\n[S]\r\nK=v\r\n");
    QTest::newRow("new section after CR")
        << true << QByteArray("[A]\rX=1\r") << S << K << v << QByteArray("[A]\rX=1\r[S]\r\nK=v\r\n");
    QTest::newRow("key before the first section is not the key")
        << true << QByteArray("K=1\r\n") << S << K << v << QByteArray("K=1\r\n[S]\r\nK=v\r\n");
    QTest::newRow("UTF-8 BOM kept, existing key of the first section")
        << true << QByteArray("\xEF\xBB\xBF[S]\r\nK=1\r\n") << S << K << v << QByteArray("\xEF\xBB\xBF[S]\r\nK=v\r\n");
    QTest::newRow("UTF-8 BOM kept, new key into the first section")
        << true << QByteArray("\xEF\xBB\xBF[S]\nX=1\n[T]\n") << S << K << v
        << QByteArray("\xEF\xBB\xBF[S]\nX=1\nK=v\r\n[T]\n");
    QTest::newRow("UTF-8 BOM kept, new section") << true << QByteArray("\xEF\xBB\xBF[A]\r\nX=1") << S << K << v
                                                 << QByteArray("\xEF\xBB\xBF[A]\r\nX=1\r\n[S]\r\nK=v\r\n");
    QTest::newRow("UTF-8 BOM only") << true << QByteArray("\xEF\xBB\xBF") << S << K << v
                                    << QByteArray("\xEF\xBB\xBF[S]\r\nK=v\r\n");
    QTest::newRow("comments, blank lines, odd line ends and unknown sections kept")
        << true << raw("; top\n\r\n[X]\rjunk line\r\n  [S] ; trailing\n\t;c\r\n  K  = 1 \r\r\n\0[Y]\n") << S << K
        << latin("2") << raw("; top\n\r\n[X]\rjunk line\r\n  [S] ; trailing\n\t;c\r\nK=2\r\r\n\0[Y]\n");
    QTest::newRow("UTF-16LE existing key")
        << true << utf16(QStringLiteral("[S]\r\nk = 1\r\nX=2\r\n")) << S << K << QStringLiteral("välue €")
        << utf16(QStringLiteral("[S]\r\nk=välue €\r\nX=2\r\n"));
    QTest::newRow("UTF-16LE new key") << true << utf16(QStringLiteral("[S]\r\nX=2\r\n\r\n")) << S << K << v
                                      << utf16(QStringLiteral("[S]\r\nX=2\r\nK=v\r\n\r\n"));
    QTest::newRow("UTF-16LE new section") << true << utf16(QStringLiteral("[A]\nX=2")) << S << K << v
                                          << utf16(QStringLiteral("[A]\nX=2\r\n[S]\r\nK=v\r\n"));
    QTest::newRow("UTF-16LE byte-order mark only")
        << true << utf16(QString()) << S << K << v << utf16(QStringLiteral("[S]\r\nK=v\r\n"));
}

void TestIniFile::writeString()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    if (exists)
        writeAll(path(), before);
    IniFile ini(path());
    ini.writeString(section, key, value);
    QCOMPARE(readAll(path()), after);
    QCOMPARE(ini.readString(section, key, QStringLiteral("<default>")), value.trimmed());
}

void TestIniFile::writeBool()
{
    IniFile ini(path());
    ini.writeBool(QStringLiteral("S"), QStringLiteral("ON"), true);
    ini.writeBool(QStringLiteral("S"), QStringLiteral("OFF"), false);
    QCOMPARE(readAll(path()), QByteArray("[S]\r\nON=1\r\nOFF=0\r\n"));
    QCOMPARE(ini.readBool(QStringLiteral("S"), QStringLiteral("ON"), false), true);
    QCOMPARE(ini.readBool(QStringLiteral("S"), QStringLiteral("OFF"), true), false);
}

void TestIniFile::longValueIsCut()
{
    QString value;
    for (int i = 0; i < 3000; ++i)
        value.append(QChar(u'a' + i % 26));
    IniFile ini(path());
    ini.writeString(QStringLiteral("S"), QStringLiteral("K"), value);
    QCOMPARE(readAll(path()), "[S]\r\nK=" + value.toUtf8() + "\r\n");
    QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("K"), QString()), value.left(2047));

    ini.writeString(QStringLiteral("S"), QStringLiteral("Q"), QLatin1Char('"') + value + QLatin1Char('"'));
    QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("Q"), QString()), value.left(2047));

    // Never half a character: a pair cut after its first half is dropped whole.
    QString pairs;
    for (int i = 0; i < 1500; ++i)
        pairs.append(QStringLiteral("😀"));
    ini.writeString(QStringLiteral("S"), QStringLiteral("P"), pairs);
    QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("P"), QString()), pairs.left(2046));

    QString multiByte(3000, QChar(u'€'));
    ini.writeString(QStringLiteral("S"), QStringLiteral("M"), multiByte);
    QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("M"), QString()), multiByte.left(2047));
}

void TestIniFile::writeThenRead()
{
    // What one write stores, the next read sees at once; a second object sees it too.
    IniFile ini(path());
    ini.writeString(QStringLiteral("DATABASE"), QStringLiteral("ARCHIVE_GDB"), QStringLiteral("2019 Archive GDB"));
    QCOMPARE(IniFile(path()).readString(QStringLiteral("database"), QStringLiteral("archive_gdb"), QString()),
             QStringLiteral("2019 Archive GDB"));
    writeAll(path(), "[DATABASE]\r\nARCHIVE_GDB=Default GDB\r\n");
    QCOMPARE(ini.readString(QStringLiteral("DATABASE"), QStringLiteral("ARCHIVE_GDB"), QString()),
             QStringLiteral("Default GDB"));
}

void TestIniFile::failedWriteLeavesFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    const QString S = QStringLiteral("S");
    const QString K = QStringLiteral("K");
    const QString v = QStringLiteral("v");
    const QString file = QStringLiteral("Register.ini");
    QTest::newRow("missing folder") << QStringLiteral("missing/Register.ini") << 0 << 0755 << S << K << v;
    QTest::newRow("read-only file 0444") << file << 0444 << 0755 << S << K << v;
    QTest::newRow("read-only file 0444, new section") << file << 0444 << 0755 << latin("NEW") << K << v;
    QTest::newRow("read-only folder 0555, new file") << QStringLiteral("New.ini") << 0 << 0555 << S << K << v;
    QTest::newRow("value with CR LF") << file << 0644 << 0755 << S << K << latin("a\r\nX=1");
    QTest::newRow("value with LF") << file << 0644 << 0755 << S << K << latin("a\nb");
    QTest::newRow("value with CR") << file << 0644 << 0755 << S << K << latin("a\rb");
    QTest::newRow("value with NUL") << file << 0644 << 0755 << S << K << QString::fromLatin1("a\0b", 3);
    QTest::newRow("key with LF") << file << 0644 << 0755 << S << latin("K\nX") << v;
    QTest::newRow("section with CR") << file << 0644 << 0755 << latin("S]\r[T") << K << v;
    QTest::newRow("section with NUL") << file << 0644 << 0755 << QString::fromLatin1("S\0", 2) << K << v;
    QTest::newRow("line break in a new file") << QStringLiteral("New.ini") << 0 << 0755 << S << K << latin("a\nb");
    QTest::newRow("a folder in the file's place") << QStringLiteral("folder.ini") << -1 << 0755 << S << K << v;
}

void TestIniFile::failedWriteLeavesFile()
{
    QFETCH(QString, fileName);
    QFETCH(int, fileMode);
    QFETCH(int, folderMode);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);

    const QByteArray original("; kept\r\n[S]\r\nK=old\r\n");
    const QString name = path(fileName);
    if (fileMode > 0) {
        writeAll(name, original);
        QCOMPARE(::chmod(QFile::encodeName(name).constData(), mode_t(fileMode)), 0);
    } else if (fileMode < 0) {
        QVERIFY(QDir(m_dir->path()).mkdir(fileName));
    }
    QCOMPARE(::chmod(QFile::encodeName(m_dir->path()).constData(), mode_t(folderMode)), 0);
    const QStringList entries = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    IniFile ini(name);
    QString message;
    try {
        ini.writeString(section, key, value);
    } catch (const tarvik::Exception& e) {
        message = e.message();
    }
    QCOMPARE(message, QStringLiteral("Unable to write to ") + name);
    if (fileMode > 0) {
        QCOMPARE(readAll(name), original);
        QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("K"), QString()), QStringLiteral("old"));
    }
    if (fileMode == 0)
        QVERIFY(!QFile::exists(name));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries);
}

void TestIniFile::writeThroughSymbolicLink()
{
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("real")));
    const QString target = path(QStringLiteral("real/Register.ini"));
    const QString link = path(QStringLiteral("Register.ini"));
    writeAll(target, "[S]\r\nK=1\r\n");
    QVERIFY(QFile::link(QStringLiteral("real/Register.ini"), link));

    IniFile ini(link);
    QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("K"), QString()), QStringLiteral("1"));
    ini.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("2"));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readAll(target), QByteArray("[S]\r\nK=2\r\n"));
    QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("K"), QString()), QStringLiteral("2"));
}

void TestIniFile::notARegularFile_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("a FIFO") << QStringLiteral("fifo");
    QTest::newRow("a device") << QStringLiteral("device");
    QTest::newRow("a folder") << QStringLiteral("folder");
    QTest::newRow("a file beyond the read bound") << QStringLiteral("oversized");
}

void TestIniFile::notARegularFile()
{
    QFETCH(QString, kind);
    QVERIFY(testsupport::placeUnreadable(path(), kind));
    const QFileInfo before(path());

    // A FIFO with no writer would make a blocking read wait for good.
    IniFile ini(path());
    QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")), QStringLiteral("d"));
    QString message;
    try {
        ini.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    } catch (const tarvik::Exception& e) {
        message = e.message();
    }
    QCOMPARE(message, QStringLiteral("Unable to write to ") + path());
    const QFileInfo after(path());
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isFile(), before.isFile());
    QCOMPARE(after.size(), before.size());
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
