// Loading Register.ini into the main window, with the paths of a new installation.
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include <QFile>
#include <QtTest>

using testsupport::describe;

class TestLoading : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadsControls_data();
    void loadsControls();
    void newInstallationWritesDefaults();
    void newInstallationOnReadOnlyFile();
    void existingInstallationIsNotOverwritten();
    void closeReleasesSettingsFile();
};

void TestLoading::loadsControls_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("expected"); // "control=state", see describe()
    QTest::addColumn<QStringList>("boxes");

    // LOG_EXT is one of the keys of a new installation, so these files are not new ones.
    const QByteArray notNew = "[REPORT]\r\nLOG_EXT=\r\n";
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
    QTest::newRow("server kind in lower case is remote") << notNew + "[DATABASE]\r\nDATABASE_SERVER=local\r\n"
                                                         << QStringList{QStringLiteral("rgServer=1")} << QStringList();
    QTest::newRow("local server takes its set from DEFAULT")
        << notNew + "[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\nDEFAULT=T\r\nDEFAULT_SERVER=C\r\n"
        << QStringList{QStringLiteral("rgServer=0"), QStringLiteral("rgDatabase=1")} << QStringList();
    QTest::newRow("remote server takes its set from DEFAULT_SERVER")
        << notNew + "[DATABASE]\r\nDATABASE_SERVER=REMOTE\r\nDEFAULT=C\r\nDEFAULT_SERVER=T\r\n"
        << QStringList{QStringLiteral("rgServer=1"), QStringLiteral("rgDatabase=1")} << QStringList();
    QTest::newRow("set c in lower case is the training set")
        << notNew + "[DATABASE]\r\nDEFAULT_SERVER=c\r\n"
        << QStringList{QStringLiteral("rgDatabase=1")} << QStringList();
    QTest::newRow("empty OS_SERVER is Linux")
        << notNew + "[DATABASE]\r\nOS_SERVER=\r\n"
        << QStringList{QStringLiteral("rBtnOS1=checked"), QStringLiteral("rBtnOS0=unchecked")} << QStringList();
    QTest::newRow("OS_SERVER 2 is Linux") << notNew + "[DATABASE]\r\nOS_SERVER=2\r\n"
                                          << QStringList{QStringLiteral("rBtnOS1=checked")} << QStringList();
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
    QTest::newRow("picture mode PATH enables the folder")
        << notNew + "[DATABASE]\r\nSTOCK_PHOTO_LOADSAVE=PATH\r\nSTOCK_PHOTO_PATH=/pics\r\n"
        << QStringList{QStringLiteral("RadioGroup1=1"), QStringLiteral("DirectoryEdit8=/pics")} << QStringList();
    QTest::newRow("picture mode Path is GDB") << notNew + "[DATABASE]\r\nSTOCK_PHOTO_LOADSAVE=Path\r\n"
                                              << QStringList{QStringLiteral("RadioGroup1=0")} << QStringList();
    QTest::newRow("switches: 2 is on, a word is off")
        << QByteArray("[REPORT]\r\nLOG_EXT=\r\nMALVICK_LOG=2\r\nBRENLOW_LOG=yes\r\n[APPLICATION_LINK]\r\nHOUSE_KEEPING="
                      "0x1\r\n")
        << QStringList{QStringLiteral("CheckBox1=checked"), QStringLiteral("CheckBox2=unchecked"),
                       QStringLiteral("CheckBox15=checked")}
        << QStringList();
    QTest::newRow("log extension 7 shows 007")
        << QByteArray("[REPORT]\r\nLOG_EXT=7\r\n") << QStringList{QStringLiteral("CurrencyEdit1=007")} << QStringList();
    QTest::newRow("log extension that is no number ends the loading")
        << QByteArray("[REPORT]\r\nLOG_EXT= abc \r\nMALVICK_LOG=1\r\n[DATABASE]\r\nARCHIVE_GDB=2019 Archive GDB\r\n")
        << QStringList{QStringLiteral("CheckBox1=unchecked"), QStringLiteral("ComboBox1=-1"),
                       QStringLiteral("BitBtn5=")}
        << QStringList{QStringLiteral("'abc' is not a valid floating point value.")};
    QTest::newRow("language 1 selects nothing") << notNew + "[LANGUAGE]\r\nLANGUAGE=1\r\n"
                                                << QStringList{QStringLiteral("ComboBox1=-1")} << QStringList();
    QTest::newRow("language -1 selects nothing") << notNew + "[LANGUAGE]\r\nLANGUAGE=-1\r\n"
                                                 << QStringList{QStringLiteral("ComboBox1=-1")} << QStringList();
    QTest::newRow("empty language ends the loading")
        << notNew + "[LANGUAGE]\r\nLANGUAGE=\r\n[DATABASE]\r\nARCHIVE_GDB=2019 Archive GDB\r\n"
        << QStringList{QStringLiteral("BitBtn5=")} << QStringList{QStringLiteral("'' is not a valid integer value.")};
    QTest::newRow("language that is no integer") << notNew + "[LANGUAGE]\r\nLANGUAGE=abc\r\n"
                                                 << QStringList{QStringLiteral("BitBtn5=")}
                                                 << QStringList{QStringLiteral("'abc' is not a valid integer value.")};
    QTest::newRow("stored archive choice is the hint")
        << notNew + "[DATABASE]\r\nARCHIVE_GDB=2019 Archive GDB\r\n"
        << QStringList{QStringLiteral("BitBtn5=2019 Archive GDB")} << QStringList();
    QTest::newRow("empty archive choice is an empty hint") << notNew + "[DATABASE]\r\nARCHIVE_GDB=\r\n"
                                                           << QStringList{QStringLiteral("BitBtn5=")} << QStringList();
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
    testsupport::ProgramFolderFixture folder;
    folder.writeSettings(ini);
    testsupport::BoxRecorder recorder;
    const auto window = folder.openWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("Tarvik POS Registration v1.23"));
    for (const QString& line : expected) {
        const QString name = line.section(QLatin1Char('='), 0, 0);
        QCOMPARE(name + QLatin1Char('=') + describe(window.get(), name), line);
    }
    QCOMPARE(recorder.texts(), boxes);
    for (const auto& box : recorder.boxes())
        QCOMPARE(box.caption, QStringLiteral("Tarvik POS Registration"));
    QVERIFY(window->isVisible());
    // Loading writes nothing to a file that is not a new installation.
    QCOMPARE(folder.settings(), ini);
}

void TestLoading::newInstallationWritesDefaults()
{
    testsupport::ProgramFolderFixture folder;
    testsupport::BoxRecorder recorder;
    const auto window = folder.openWindow();
    const QString pf = folder.path();
    QCOMPARE(recorder.texts(), QStringList());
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
    QCOMPARE(describe(window.get(), QStringLiteral("edtTarvApp")), pf + QStringLiteral("/Db/TarvApp.gdb"));
    QCOMPARE(describe(window.get(), QStringLiteral("DirPurgeLocalT")), pf + QStringLiteral("/DbTrain"));
    QCOMPARE(describe(window.get(), QStringLiteral("dedtListing")), pf + QStringLiteral("/Reports/Listing"));
    QCOMPARE(describe(window.get(), QStringLiteral("dedtSales")), pf + QStringLiteral("/Reports/Sales"));
    QCOMPARE(describe(window.get(), QStringLiteral("DirectoryEdit1")), pf + QStringLiteral("/Log"));
    // Neither the server kind nor the picture mode is part of a new installation.
    QCOMPARE(describe(window.get(), QStringLiteral("rgServer")), QStringLiteral("1"));
    QCOMPARE(describe(window.get(), QStringLiteral("DirectoryEdit8")), pf + QStringLiteral("/Picture,disabled"));
}

void TestLoading::newInstallationOnReadOnlyFile()
{
    testsupport::ProgramFolderFixture folder;
    const QByteArray ini = "[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\nDEFAULT=T\r\nSERVER_NAME=srv\r\nOS_SERVER=1\r\n"
                           "REREGISTER_DATABASE=T\r\n";
    folder.writeSettings(ini);
    QFile::setPermissions(folder.settingsFileName(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    testsupport::BoxRecorder recorder;
    const auto window = folder.openWindow();
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Unable to write to %1.").arg(folder.settingsFileName())});
    QCOMPARE(describe(window.get(), QStringLiteral("rgServer")), QStringLiteral("0"));
    QCOMPARE(describe(window.get(), QStringLiteral("rgDatabase")), QStringLiteral("1"));
    QCOMPARE(describe(window.get(), QStringLiteral("edtServerName")), QStringLiteral("srv"));
    QCOMPARE(describe(window.get(), QStringLiteral("rBtnOS1")), QStringLiteral("checked"));
    // Nothing after the failed write was loaded.
    QCOMPARE(describe(window.get(), QStringLiteral("CheckBox17")), QStringLiteral("unchecked"));
    QCOMPARE(folder.settings(), ini);
    QVERIFY(window->isVisible());
}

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
    QVERIFY(window->close());
    QVERIFY(!window->SettingsFile());
}

QTEST_MAIN(TestLoading)
#include "tst_loading.moc"
