// Loading Register.ini into the main window, with the paths of a new installation.
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <vector>

using testsupport::describe;

namespace {

// Opens the main window on a prepared settings file and checks three things: the state its
// controls show, the message boxes raised on the way, and the bytes left in the file. The
// data-driven tests write the file through a folder fixture, open the window, and compare
// describe()'s text for a control with a "control=state" line. Two tables pair settings keys with
// control names and feed the test that loads them all at once. Other tests cover a new
// installation, closing, and finding the program folder. The executable also has a helper mode,
// which the test with the links starts as a second process.
struct LoadedKey
{
    QString section;
    QString key;
    // The name handed to describe(), which looks the control up in the window. It is spelled out
    // because it often can't be derived from the key: JOURNAL belongs to dedtXZ and ANALYSIS to
    // dedtInventory.
    QString control;
};

// Every key of the loading that fills a field with its text, and every switch, with its control.
const std::vector<LoadedKey>& textKeys()
{
    // Built by the lambda on the first call and kept until the program ends, so callers may hold
    // the returned reference.
    static const std::vector<LoadedKey> keys = [] {
        std::vector<LoadedKey> list;
        const QString database = QStringLiteral("DATABASE");
        const QString report = QStringLiteral("REPORT");
        // The temporary vector lives as long as the loop, so binding references to its pairs is
        // sound. A key added here is covered by everyKeyToItsOwnControl() without further changes,
        // as that test derives both the value and the expected text from the list.
        for (const auto& [key, control] :
             std::vector<std::pair<const char*, const char*>>{{"SERVER_NAME", "edtServerName"},
                                                              {"TARVZERO_PATH", "DirZeroPath"},
                                                              {"TARVTMP_FILE", "edtTarvTmp"},
                                                              {"TARV_PATH", "DirLocalC"},
                                                              {"TARVAPP_FILE", "edtTarvApp"},
                                                              {"TARVHIS_FILE", "edtTarvHis"},
                                                              {"TARVSYS_FILE", "edtTarvSys"},
                                                              {"TARVSTK_FILE", "edtTarvStk"},
                                                              {"TARV_PURGE_PATH", "DirPurgeLocalC"},
                                                              {"TRAIN_PATH", "DirLocalT"},
                                                              {"TRAINAPP_FILE", "edtTrainApp"},
                                                              {"TRAINHIS_FILE", "edtTrainHis"},
                                                              {"TRAINSYS_FILE", "edtTrainSys"},
                                                              {"TRAINSTK_FILE", "edtTrainStk"},
                                                              {"TRAIN_PURGE_PATH", "DirPurgeLocalT"},
                                                              {"TARV_PATH_R", "DirRemoteC"},
                                                              {"TARVAPP_FILE_R", "edtTarvAppR"},
                                                              {"TARVHIS_FILE_R", "edtTarvHisR"},
                                                              {"TARVSYS_FILE_R", "edtTarvSysR"},
                                                              {"TARVSTK_FILE_R", "edtTarvStkR"},
                                                              {"TARV_PURGE_PATH_R", "DirPurgeRemoteC"},
                                                              {"TRAIN_PATH_R", "DirRemoteT"},
                                                              {"TRAINAPP_FILE_R", "edtTrainAppR"},
                                                              {"TRAINHIS_FILE_R", "edtTrainHisR"},
                                                              {"TRAINSYS_FILE_R", "edtTrainSysR"},
                                                              {"TRAINSTK_FILE_R", "edtTrainStkR"},
                                                              {"TRAIN_PURGE_PATH_R", "DirPurgeRemoteT"},
                                                              {"STOCK_PHOTO_PATH", "DirectoryEdit8"},
                                                              {"LOAD_SETUP_INI_FILE", "edtSetupini"}})
            list.push_back({database, QString::fromLatin1(key), QString::fromLatin1(control)});
        for (const auto& [key, control] :
             std::vector<std::pair<const char*, const char*>>{{"LISTING", "dedtListing"},
                                                              {"FORM", "dedtTransaction"},
                                                              {"SALES", "dedtSales"},
                                                              {"JOURNAL", "dedtXZ"},
                                                              {"ANALYSIS", "dedtInventory"},
                                                              {"CUSTOMER", "dedtCustomer"},
                                                              {"MISC", "dedtMisc"},
                                                              {"CUSTOM", "dedtCustom"},
                                                              {"LOG", "DirectoryEdit1"}})
            list.push_back({report, QString::fromLatin1(key), QString::fromLatin1(control)});
        return list;
    }();
    return keys;
}

// The place of an entry matters here: everyKeyToItsOwnControl() uses the bits of the index to
// decide which switches are on. Reordering changes which switches a row turns on, but two entries
// still differ in at least one row.
const std::vector<LoadedKey>& switchKeys()
{
    static const std::vector<LoadedKey> keys = {
        {QStringLiteral("DATABASE"), QStringLiteral("TARV_PURGE_PATH_TF"), QStringLiteral("cbPurgeLocalC")},
        {QStringLiteral("DATABASE"), QStringLiteral("TRAIN_PURGE_PATH_TF"), QStringLiteral("cbPurgeLocalT")},
        {QStringLiteral("DATABASE"), QStringLiteral("TARV_PURGE_PATH_R_TF"), QStringLiteral("cbPurgeRemoteC")},
        {QStringLiteral("DATABASE"), QStringLiteral("TRAIN_PURGE_PATH_R_TF"), QStringLiteral("cbPurgeRemoteT")},
        {QStringLiteral("REPORT"), QStringLiteral("MALVICK_LOG"), QStringLiteral("CheckBox1")},
        {QStringLiteral("REPORT"), QStringLiteral("BRENLOW_LOG"), QStringLiteral("CheckBox2")},
        {QStringLiteral("REPORT"), QStringLiteral("QUISTAL_LOG"), QStringLiteral("CheckBox3")},
        {QStringLiteral("APPLICATION_LINK"), QStringLiteral("BACKUP_SYSTEM"), QStringLiteral("CheckBox10")},
        {QStringLiteral("APPLICATION_LINK"), QStringLiteral("DATA_INITIATION"), QStringLiteral("CheckBox11")},
        {QStringLiteral("APPLICATION_LINK"), QStringLiteral("MOBILE_MESSAGER"), QStringLiteral("CheckBox12")},
        {QStringLiteral("APPLICATION_LINK"), QStringLiteral("PATCH_MASTER"), QStringLiteral("CheckBox13")},
        {QStringLiteral("APPLICATION_LINK"), QStringLiteral("POLLING_MODULE"), QStringLiteral("CheckBox14")},
        {QStringLiteral("APPLICATION_LINK"), QStringLiteral("HOUSE_KEEPING"), QStringLiteral("CheckBox15")},
    };
    return keys;
}

} // namespace

// Qt Test runs each private slot as a test and takes the rows for a slot from the one of the same
// name ending in _data. Renaming one of a pair without the other leaves the test without its rows,
// and QFETCH then fails.
class TestLoading : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadsControls_data();
    void loadsControls();
    void everyKeyToItsOwnControl_data();
    void everyKeyToItsOwnControl();
    void newInstallationWritesDefaults();
    void newInstallationOnReadOnlyFile();
    void existingInstallationIsNotOverwritten();
    void closeReleasesSettingsFile();
    void programFolderOf_data();
    void programFolderOf();
    void programFolderOfRunningExecutable();
};

// A row names just the controls it is about; a change in another control goes unnoticed by that
// row. The file bytes, however, are compared in full for each row by loadsControls().
void TestLoading::loadsControls_data()
{
    // Raw bytes rather than a string, so that line ends, quotes and a leading byte mark reach the
    // loading exactly as written here.
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("expected"); // "control=state", see describe()
    // The texts of the message boxes in the order they appear. An empty list is a demand too: no
    // box may come up.
    QTest::addColumn<QStringList>("boxes");

    // LOG_EXT is one of the keys of a new installation, so these files are not new ones.
    const QByteArray notNew = "[REPORT]\r\nLOG_EXT=\r\n";
    // The baseline for the rows below, with the keys missing rather than empty. Several later rows
    // show that the two differ: a missing OS_SERVER checks rBtnOS0, a missing LANGUAGE selects 0
    // and a missing ARCHIVE_GDB gives "Default GDB", while the empty keys do not.
    QTest::newRow("no settings: defaults") << notNew << QStringList{QStringLiteral("rgServer=1"),
                                                                    QStringLiteral("rgDatabase=0"),
                                                                    QStringLiteral("rBtnOS0=checked"),
                                                                    QStringLiteral("edtServerName="),
                                                                    QStringLiteral("DirLocalC="),
                                                                    QStringLiteral("cbPurgeLocalC=unchecked"),
                                                                    QStringLiteral("CheckBox17=unchecked"),
                                                                    QStringLiteral("RadioGroup1=0"),
                                                                    QStringLiteral("DirectoryEdit8=,disabled"),
                                                                    QStringLiteral("CurrencyEdit1=000"),
                                                                    QStringLiteral("ComboBox1=0"),
                                                                    QStringLiteral("BitBtn5=Default GDB")}
                                           << QStringList();
    // The comparison is exact, so "local" falls to the same result as a missing key. Only the
    // spelling LOCAL gives rgServer=0, as the next row shows.
    QTest::newRow("server kind in lower case is remote") << notNew + "[DATABASE]\r\nDATABASE_SERVER=local\r\n"
                                                         << QStringList{QStringLiteral("rgServer=1")} << QStringList();
    // The two set keys hold opposite values so that reading the wrong one shows: DEFAULT=T gives
    // rgDatabase=1, whereas DEFAULT_SERVER=C would give 0. The remote row below swaps them for the
    // same reason.
    QTest::newRow("local server takes its set from DEFAULT")
        << notNew + "[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\nDEFAULT=T\r\nDEFAULT_SERVER=C\r\n"
        << QStringList{QStringLiteral("rgServer=0"), QStringLiteral("rgDatabase=1")} << QStringList();
    QTest::newRow("remote server takes its set from DEFAULT_SERVER")
        << notNew + "[DATABASE]\r\nDATABASE_SERVER=REMOTE\r\nDEFAULT=C\r\nDEFAULT_SERVER=T\r\n"
        << QStringList{QStringLiteral("rgServer=1"), QStringLiteral("rgDatabase=1")} << QStringList();
    // With no DATABASE_SERVER the server is remote, so DEFAULT_SERVER is the key that counts. A
    // missing key gives 0 as C does, but a stored "c" is not C and gives 1.
    QTest::newRow("set c in lower case is the training set")
        << notNew + "[DATABASE]\r\nDEFAULT_SERVER=c\r\n"
        << QStringList{QStringLiteral("rgDatabase=1")} << QStringList();
    // Both radio buttons are checked here, because a missing key would leave rBtnOS0 checked.
    QTest::newRow("empty OS_SERVER is Linux")
        << notNew + "[DATABASE]\r\nOS_SERVER=\r\n"
        << QStringList{QStringLiteral("rBtnOS1=checked"), QStringLiteral("rBtnOS0=unchecked")} << QStringList();
    QTest::newRow("OS_SERVER 2 is Linux") << notNew + "[DATABASE]\r\nOS_SERVER=2\r\n"
                                          << QStringList{QStringLiteral("rBtnOS1=checked")} << QStringList();
    // Disabling does not depend on what is stored: cbPurgeRemoteT has no key in this file and is
    // disabled as well, while cbPurgeRemoteC keeps its tick and its folder keeps its text.
    QTest::newRow("Linux server keeps a stored remote purge switch, disabled")
        << notNew + "[DATABASE]\r\nOS_SERVER=1\r\nTARV_PURGE_PATH_R_TF=1\r\nTARV_PURGE_PATH_R=/purge\r\n"
        << QStringList{QStringLiteral("cbPurgeRemoteC=checked,disabled"),
                       QStringLiteral("DirPurgeRemoteC=/purge,disabled"),
                       QStringLiteral("cbPurgeRemoteT=unchecked,disabled")}
        << QStringList();
    QTest::newRow("re-register T ticks, t does not")
        << notNew + "[DATABASE]\r\nREREGISTER_DATABASE=T\r\n"
        << QStringList{QStringLiteral("CheckBox17=checked")} << QStringList();
    QTest::newRow("re-register t") << notNew + "[DATABASE]\r\nREREGISTER_DATABASE=t\r\n"
                                   << QStringList{QStringLiteral("CheckBox17=unchecked")} << QStringList();
    // The expected text has no ",disabled" after /pics, which is how the row checks that the
    // folder field is enabled. In the baseline row the same field ends in ",disabled".
    QTest::newRow("picture mode PATH enables the folder")
        << notNew + "[DATABASE]\r\nSTOCK_PHOTO_LOADSAVE=PATH\r\nSTOCK_PHOTO_PATH=/pics\r\n"
        << QStringList{QStringLiteral("RadioGroup1=1"), QStringLiteral("DirectoryEdit8=/pics")} << QStringList();
    QTest::newRow("picture mode Path is GDB") << notNew + "[DATABASE]\r\nSTOCK_PHOTO_LOADSAVE=Path\r\n"
                                              << QStringList{QStringLiteral("RadioGroup1=0")} << QStringList();
    // Switches are read as numbers: any of 1, 2 and 0x1 ticks the box, and "yes", which is no
    // number, counts as off without a message box.
    QTest::newRow("switches: 2 is on, a word is off")
        << QByteArray("[REPORT]\r\nLOG_EXT=\r\nMALVICK_LOG=2\r\nBRENLOW_LOG=yes\r\n[APPLICATION_LINK]\r\nHOUSE_KEEPING="
                      "0x1\r\n")
        << QStringList{QStringLiteral("CheckBox1=checked"), QStringLiteral("CheckBox2=unchecked"),
                       QStringLiteral("CheckBox15=checked")}
        << QStringList();
    // The number is padded to three digits for display only; the file keeps LOG_EXT=7, as
    // loadsControls() compares it afterwards.
    QTest::newRow("log extension 7 shows 007")
        << QByteArray("[REPORT]\r\nLOG_EXT=7\r\n") << QStringList{QStringLiteral("CurrencyEdit1=007")} << QStringList();
    // The message quotes the value without its surrounding blanks. The states show what comes
    // after the log extension in the loading: MALVICK_LOG=1 is not ticked, no language is selected
    // and the stored archive choice does not reach the hint, although all of them would otherwise
    // be set.
    QTest::newRow("log extension that is no number ends the loading")
        << QByteArray("[REPORT]\r\nLOG_EXT= abc \r\nMALVICK_LOG=1\r\n[DATABASE]\r\nARCHIVE_GDB=2019 Archive GDB\r\n")
        << QStringList{QStringLiteral("CheckBox1=unchecked"), QStringLiteral("ComboBox1=-1"),
                       QStringLiteral("BitBtn5=")}
        << QStringList{QStringLiteral("'abc' is not a valid floating point value.")};
    // A number outside the choices is no error: the selection is -1, no box appears and the
    // loading goes on. Compare the rows below, where text that is no integer stops it.
    QTest::newRow("language 1 selects nothing") << notNew + "[LANGUAGE]\r\nLANGUAGE=1\r\n"
                                                << QStringList{QStringLiteral("ComboBox1=-1")} << QStringList();
    QTest::newRow("language -1 selects nothing") << notNew + "[LANGUAGE]\r\nLANGUAGE=-1\r\n"
                                                 << QStringList{QStringLiteral("ComboBox1=-1")} << QStringList();
    // An empty value is not the same as a missing key, which selects 0. The stored ARCHIVE_GDB
    // would show in the hint if the loading went on, so the empty hint proves that it stopped at
    // the language.
    QTest::newRow("empty language ends the loading")
        << notNew + "[LANGUAGE]\r\nLANGUAGE=\r\n[DATABASE]\r\nARCHIVE_GDB=2019 Archive GDB\r\n"
        << QStringList{QStringLiteral("BitBtn5=")} << QStringList{QStringLiteral("'' is not a valid integer value.")};
    // No archive choice is stored here, so a completed loading would show "Default GDB". The empty
    // hint therefore shows that even the default was not reached.
    QTest::newRow("language that is no integer") << notNew + "[LANGUAGE]\r\nLANGUAGE=abc\r\n"
                                                 << QStringList{QStringLiteral("BitBtn5=")}
                                                 << QStringList{QStringLiteral("'abc' is not a valid integer value.")};
    QTest::newRow("stored archive choice is the hint")
        << notNew + "[DATABASE]\r\nARCHIVE_GDB=2019 Archive GDB\r\n"
        << QStringList{QStringLiteral("BitBtn5=2019 Archive GDB")} << QStringList();
    QTest::newRow("empty archive choice is an empty hint") << notNew + "[DATABASE]\r\nARCHIVE_GDB=\r\n"
                                                           << QStringList{QStringLiteral("BitBtn5=")} << QStringList();
    // Covers the reading rules together: the section name matches in lower case, blanks around key
    // and value are dropped and enclosing quotes are removed. edtTarvHis stays empty although
    // TARV_PATH is known, since a missing file name is not built from the folder.
    QTest::newRow("stored paths are shown, not derived")
        << QByteArray("[database]\r\n TARV_PATH = /srv/db \r\nTARVAPP_FILE=\"/x/App.gdb\"\r\n")
        << QStringList{QStringLiteral("DirLocalC=/srv/db"), QStringLiteral("edtTarvApp=/x/App.gdb"),
                       QStringLiteral("edtTarvHis=")}
        << QStringList();
    // An editor's UTF-8 mark before the first section: no new installation, nothing appended.
    QTest::newRow("UTF-8 mark before the first section")
        << QByteArray("\xEF\xBB\xBF[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\nTARV_PATH=/mine\r\n")
        << QStringList{QStringLiteral("rgServer=0"), QStringLiteral("DirLocalC=/mine")} << QStringList();
}

void TestLoading::loadsControls()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, boxes);
    // The order of the next steps matters. The settings must be in the folder before the window
    // opens, because opening loads them, and the recorder must exist by then to catch boxes raised
    // during the loading.
    testsupport::ProgramFolderFixture folder;
    folder.writeSettings(ini);
    testsupport::BoxRecorder recorder;
    const auto window = folder.openWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("Tarvik POS Registration v1.23"));
    // The name is the part before the first equals sign, so "DirectoryEdit8=,disabled" asks for
    // DirectoryEdit8. Comparing the whole line again, and not just the state, puts the control's
    // name into a failure message.
    for (const QString& line : expected) {
        const QString name = line.section(QLatin1Char('='), 0, 0);
        QCOMPARE(name + QLatin1Char('=') + describe(window.get(), name), line);
    }
    QCOMPARE(recorder.texts(), boxes);
    for (const auto& box : recorder.boxes())
        QCOMPARE(box.caption, QStringLiteral("Tarvik POS Registration"));
    // Holds for the rows that end in an error box too: a loading that stops early still leaves an
    // open window.
    QVERIFY(window->isVisible());
    // Loading writes nothing to a file that is not a new installation.
    QCOMPARE(folder.settings(), ini);
}

// With 13 switches the loop gives bits 0 to 3, since 1 shifted by 4 is 16 and no longer below 13.
// The number of rows follows the table: a seventeenth switch would add a row for bit 4.
void TestLoading::everyKeyToItsOwnControl_data()
{
    QTest::addColumn<int>("switchBit"); // -1: every switch "1"; else a switch is "1" when its place has this bit
    // This row is also the only one that turns on the switch at place 0, as zero has no bit set in
    // any of the other rows.
    QTest::newRow("every switch on") << -1;
    // Any two switches differ in one of these rows, so no two can trade places unseen.
    for (int bit = 0; (std::size_t(1) << bit) < switchKeys().size(); ++bit)
        QTest::addRow("switch on when bit %d of its place is set", bit) << bit;
}

// Writes one file holding all keys of both tables plus the choices, opens the window once and
// compares all named controls. The settings lines and the expected states are built side by side,
// so each key must be added to both.
void TestLoading::everyKeyToItsOwnControl()
{
    QFETCH(int, switchBit);
    // Every value differs from every other, so a key read into another key's control shows.
    QMap<QString, QStringList> sections;
    QStringList expected;
    // The Linux server disables the remote purge controls, which still take their stored values.
    const QStringList disabledByLinux = {QStringLiteral("DirPurgeRemoteC"), QStringLiteral("DirPurgeRemoteT"),
                                         QStringLiteral("cbPurgeRemoteC"), QStringLiteral("cbPurgeRemoteT")};
    // Appends one expected line in the form describe() gives, with ",disabled" added for the four
    // remote purge controls. Callers pass the plain state and need not know about the Linux
    // server.
    auto expect = [&](const QString& control, const QString& state) {
        expected << control + QLatin1Char('=') + state +
                        (disabledByLinux.contains(control) ? QStringLiteral(",disabled") : QString());
    };
    // The value is made from section and key, for example "/database/tarv_path" for TARV_PATH,
    // which keeps it unique and makes a mismatch name the key that was read by mistake.
    for (const LoadedKey& key : textKeys()) {
        const QString value = QStringLiteral("/%1/%2").arg(key.section.toLower(), key.key.toLower());
        sections[key.section] << key.key + QLatin1Char('=') + value;
        expect(key.control, value);
    }
    for (std::size_t place = 0; place < switchKeys().size(); ++place) {
        const LoadedKey& key = switchKeys()[place];
        // The shift binds tighter than the bitwise and, so this tests one bit of the index. Place
        // 5 is binary 101: on for bits 0 and 2, off for bits 1 and 3. The test for a negative
        // switchBit must come first, because shifting by -1 is undefined.
        const bool on = switchBit < 0 || (place >> switchBit & 1) != 0;
        sections[key.section] << key.key + (on ? QStringLiteral("=1") : QStringLiteral("=0"));
        expect(key.control, on ? QStringLiteral("checked") : QStringLiteral("unchecked"));
    }
    // The choices, each on a value other than its default.
    sections[QStringLiteral("DATABASE")] << QStringLiteral("DATABASE_SERVER=LOCAL") << QStringLiteral("DEFAULT=T")
                                         << QStringLiteral("DEFAULT_SERVER=C") << QStringLiteral("OS_SERVER=1")
                                         << QStringLiteral("REREGISTER_DATABASE=T")
                                         << QStringLiteral("STOCK_PHOTO_LOADSAVE=PATH")
                                         << QStringLiteral("ARCHIVE_GDB=2021 Archive GDB");
    sections[QStringLiteral("REPORT")] << QStringLiteral("LOG_EXT=42");
    sections[QStringLiteral("LANGUAGE")] << QStringLiteral("LANGUAGE=0");
    expect(QStringLiteral("rgServer"), QStringLiteral("0"));
    // The server is LOCAL, so the 1 comes from DEFAULT=T; DEFAULT_SERVER=C would give 0.
    expect(QStringLiteral("rgDatabase"), QStringLiteral("1"));
    expect(QStringLiteral("rBtnOS0"), QStringLiteral("unchecked"));
    expect(QStringLiteral("rBtnOS1"), QStringLiteral("checked"));
    expect(QStringLiteral("CheckBox17"), QStringLiteral("checked"));
    expect(QStringLiteral("RadioGroup1"), QStringLiteral("1"));
    expect(QStringLiteral("CurrencyEdit1"), QStringLiteral("042"));
    expect(QStringLiteral("ComboBox1"), QStringLiteral("0"));
    expect(QStringLiteral("BitBtn5"), QStringLiteral("2021 Archive GDB"));

    QByteArray ini;
    // QMap iterates in key order, so the file has APPLICATION_LINK, DATABASE, LANGUAGE and REPORT
    // in that sequence, whatever order they were filled in. Within a section the lines keep the
    // order in which they were appended.
    for (auto section = sections.cbegin(); section != sections.cend(); ++section)
        ini += (QLatin1Char('[') + section.key() + QStringLiteral("]\r\n") +
                section.value().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))
                   .toUtf8();
    testsupport::ProgramFolderFixture folder;
    folder.writeSettings(ini);
    testsupport::BoxRecorder recorder;
    const auto window = folder.openWindow();
    // All states are collected before the comparison, so both lists have the same length and
    // order, and a failure points to the first index that differs.
    QStringList shown;
    for (const QString& line : expected) {
        const QString control = line.section(QLatin1Char('='), 0, 0);
        shown << control + QLatin1Char('=') + describe(window.get(), control);
    }
    QCOMPARE(shown, expected);
    QCOMPARE(recorder.texts(), QStringList());
    QCOMPARE(folder.settings(), ini);
}

// No settings are written before the window opens, so the loading has to create the defaults
// itself and then show them in the same start.
void TestLoading::newInstallationWritesDefaults()
{
    testsupport::ProgramFolderFixture folder;
    testsupport::BoxRecorder recorder;
    const auto window = folder.openWindow();
    const QString pf = folder.path();
    QCOMPARE(recorder.texts(), QStringList());
    // Compared byte for byte, which fixes the order of sections and keys as well as the line ends.
    // arg() replaces every %1 with the program folder. The training files carry the same names as
    // the others, such as TarvApp.gdb, and are told apart by the DbTrain folder alone.
    const QString expected = QStringLiteral("[DATABASE]\r\n"
                                            "TARVZERO_PATH=%1/DbZero\r\n"
                                            "TARVTMP_FILE=%1/TarvTmp.gdb\r\n"
                                            "TARV_PATH=%1/Db\r\n"
                                            "TARVAPP_FILE=%1/Db/TarvApp.gdb\r\n"
                                            "TARVHIS_FILE=%1/Db/TarvHis.gdb\r\n"
                                            "TARVSYS_FILE=%1/Db/TarvSys.gdb\r\n"
                                            "TARVSTK_FILE=%1/Db/TarvStk.gdb\r\n"
                                            "TARV_PURGE_PATH=%1/Db\r\n"
                                            "TRAIN_PATH=%1/DbTrain\r\n"
                                            "TRAINAPP_FILE=%1/DbTrain/TarvApp.gdb\r\n"
                                            "TRAINHIS_FILE=%1/DbTrain/TarvHis.gdb\r\n"
                                            "TRAINSYS_FILE=%1/DbTrain/TarvSys.gdb\r\n"
                                            "TRAINSTK_FILE=%1/DbTrain/TarvStk.gdb\r\n"
                                            "TRAIN_PURGE_PATH=%1/DbTrain\r\n"
                                            "STOCK_PHOTO_PATH=%1/Picture\r\n"
                                            "[REPORT]\r\n"
                                            "LISTING=%1/Reports/Listing\r\n"
                                            "FORM=%1/Reports/Form\r\n"
                                            "SALES=%1/Reports/Sales\r\n"
                                            "JOURNAL=%1/Reports/Journal\r\n"
                                            "ANALYSIS=%1/Reports/Analysis\r\n"
                                            "CUSTOMER=%1/Reports/Customer\r\n"
                                            "MISC=%1/Reports/Misc\r\n"
                                            "CUSTOM=%1/Reports/Custom\r\n"
                                            "LOG=%1/Log\r\n"
                                            "LOG_EXT=000\r\n")
                                 .arg(pf);
    QCOMPARE(QString::fromUtf8(folder.settings()), expected);
    // A sample of the controls is enough here, as the pairing of keys with controls is covered by
    // everyKeyToItsOwnControl().
    QCOMPARE(describe(window.get(), QStringLiteral("edtTarvApp")), pf + QStringLiteral("/Db/TarvApp.gdb"));
    QCOMPARE(describe(window.get(), QStringLiteral("DirPurgeLocalT")), pf + QStringLiteral("/DbTrain"));
    QCOMPARE(describe(window.get(), QStringLiteral("dedtListing")), pf + QStringLiteral("/Reports/Listing"));
    QCOMPARE(describe(window.get(), QStringLiteral("dedtSales")), pf + QStringLiteral("/Reports/Sales"));
    QCOMPARE(describe(window.get(), QStringLiteral("DirectoryEdit1")), pf + QStringLiteral("/Log"));
    // Neither the server kind nor the picture mode is part of a new installation.
    QCOMPARE(describe(window.get(), QStringLiteral("rgServer")), QStringLiteral("1"));
    // The folder is filled in from STOCK_PHOTO_PATH, but the field stays disabled because the
    // picture mode is missing and so is not PATH.
    QCOMPARE(describe(window.get(), QStringLiteral("DirectoryEdit8")), pf + QStringLiteral("/Picture,disabled"));
}

void TestLoading::newInstallationOnReadOnlyFile()
{
    testsupport::ProgramFolderFixture folder;
    // None of these keys is written by a new installation, so the file still counts as one and the
    // loading tries to add the default paths. Each value differs from what a missing key would
    // show, which lets the checks below tell loaded from untouched.
    const QByteArray ini = "[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\nDEFAULT=T\r\nSERVER_NAME=srv\r\nOS_SERVER=1\r\n"
                           "REREGISTER_DATABASE=T\r\n";
    folder.writeSettings(ini);
    // Has to come after writeSettings(), which needs to write the file, and before the window
    // opens.
    QFile::setPermissions(folder.settingsFileName(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    testsupport::BoxRecorder recorder;
    const auto window = folder.openWindow();
    // Exactly one box: the first failed write ends the loading instead of giving a message for
    // each default.
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Unable to write to %1.").arg(folder.settingsFileName())});
    // These four values are read before the defaults are written, so they survive the failure.
    // CheckBox17 below stays unticked despite REREGISTER_DATABASE=T, which marks the point where
    // the loading stopped.
    QCOMPARE(describe(window.get(), QStringLiteral("rgServer")), QStringLiteral("0"));
    QCOMPARE(describe(window.get(), QStringLiteral("rgDatabase")), QStringLiteral("1"));
    QCOMPARE(describe(window.get(), QStringLiteral("edtServerName")), QStringLiteral("srv"));
    QCOMPARE(describe(window.get(), QStringLiteral("rBtnOS1")), QStringLiteral("checked"));
    // Nothing after the failed write was loaded.
    QCOMPARE(describe(window.get(), QStringLiteral("CheckBox17")), QStringLiteral("unchecked"));
    QCOMPARE(folder.settings(), ini);
    QVERIFY(window->isVisible());
}

// A single stored path is enough to make this an existing installation. The other paths are then
// neither added to the file nor shown, so dedtListing is empty, and the comment line at the top
// stays in place.
void TestLoading::existingInstallationIsNotOverwritten()
{
    testsupport::ProgramFolderFixture folder;
    const QByteArray ini = "; kept\r\n[DATABASE]\r\nTARV_PATH=/mine\r\n";
    folder.writeSettings(ini);
    const auto window = folder.openWindow();
    QCOMPARE(folder.settings(), ini);
    QCOMPARE(describe(window.get(), QStringLiteral("DirLocalC")), QStringLiteral("/mine"));
    QCOMPARE(describe(window.get(), QStringLiteral("dedtListing")), QString());
}

void TestLoading::closeReleasesSettingsFile()
{
    testsupport::ProgramFolderFixture folder;
    folder.writeSettings("[REPORT]\r\nLOG_EXT=1\r\n");
    const auto window = folder.openWindow();
    QVERIFY(window->SettingsFile());
    // close() returns true when the window accepts the close. The object itself lives on in the
    // local variable, so SettingsFile() can still be asked, and it must then give nothing.
    QVERIFY(window->close());
    QVERIFY(!window->SettingsFile());
}

void TestLoading::programFolderOf_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("folder");
    QTest::newRow("in a folder") << "/opt/tarvik/tarvik-registration"
                                 << "/opt/tarvik";
    QTest::newRow("two levels down") << "/opt/tarvik/bin/tarvik-registration"
                                     << "/opt/tarvik/bin";
    // The settings file is then "/Register.ini", as the program folder is joined with "/Register.ini".
    QTest::newRow("in /") << "/tarvik-registration"
                          << "";
}

// The test creates none of these paths, so the expected folder must follow from the text of the
// path alone.
void TestLoading::programFolderOf()
{
    QFETCH(QString, executable);
    QFETCH(QString, folder);
    QCOMPARE(ProgramFolderOf(executable), folder);
}

// Started through a chain of links in other folders, the executable still finds its own folder.
void TestLoading::programFolderOfRunningExecutable()
{
    // Resolved first, so the expected folder is right even when the test itself was started
    // through a link.
    const QString real = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    QCOMPARE(ProgramFolderOfExecutable(), QFileInfo(real).path());
    QTemporaryDir links;
    QVERIFY(links.isValid());
    QVERIFY(QDir().mkpath(links.filePath(QStringLiteral("a"))));
    // The chain is second, then a/first, then the real file, each in a different folder. Following
    // just one link would end in folder a, and following none in the temporary folder, so both
    // mistakes give a wrong path.
    QVERIFY(QFile::link(real, links.filePath(QStringLiteral("a/first"))));
    QVERIFY(QFile::link(links.filePath(QStringLiteral("a/first")), links.filePath(QStringLiteral("second"))));
    QProcess process;
    process.start(links.filePath(QStringLiteral("second")), {QStringLiteral("--program-folder")});
    // Gives false when the process could not be started as well as when it runs longer than a
    // minute.
    QVERIFY(process.waitForFinished(60000));
    // The helper prints the path without a line end, so the output is compared as it is. Both
    // sides use the local 8-bit encoding, which keeps the two conversions matched.
    QCOMPARE(QString::fromLocal8Bit(process.readAllStandardOutput()), QFileInfo(real).path());
}

// Written out instead of using QTEST_MAIN, because the helper mode has to be handled before an
// application object exists. The mode needs exactly one argument; other command lines go on to Qt
// Test unchanged.
int main(int argc, char* argv[])
{
    // The helper mode: the program folder as the running executable finds it.
    if (argc == 2 && qstrcmp(argv[1], "--program-folder") == 0) {
        // No QApplication has been created at this point, so ProgramFolderOfExecutable() has to
        // work without one. Nothing else may be printed to stdout here, as the parent compares the
        // complete output.
        std::fputs(ProgramFolderOfExecutable().toLocal8Bit().constData(), stdout);
        return 0;
    }
    // Must be constructed before any test opens a window, since Qt widgets need an application
    // object.
    QApplication app(argc, argv);
    TestLoading test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_loading.moc"
