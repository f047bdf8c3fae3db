// Apply, OK and Cancel: validation, the save steps, the aliases and the busy state.
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include "platform/core/DbEngine.h"
#include "platform/core/Timing.h"
#include "platform/gui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using testsupport::Installation;
using testsupport::ProgramFolderFixture;

namespace {

QLineEdit* field(TfrmConfigTools* window, const QString& name)
{
    return window->findChild<QLineEdit*>(name);
}

} // namespace

class TestApply : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void validationRefuses_data();
    void validationRefuses();
    void reportStepWritesKeysInOrder();
    void pictureAndLogStep_data();
    void pictureAndLogStep();
    void moduleStepWritesKeysInOrder();
    void databaseStepWritesSectionAndAliases();
    void remoteServerLocationTexts();
    void aliasOutcomes_data();
    void aliasOutcomes();
    void failingAliasLeavesTheLaterOnesUntouched();
    void noItemSelectedIsRemoteTrainingSet();
    void busyStateAndProgress();
    void failingStepEndsBusyState();
    void readOnlySettingsFile();
    void readOnlyAliasConfiguration();
    void fullDiskLeavesFileIntact();
    void okAppliesThenCloses();
    void okRefusedKeepsWindowOpen();
    void escapeClosesWithoutSaving();
    void applyTwiceGivesSameSettings();
    void otherProgramsAliasesSurvive();
};

void TestApply::validationRefuses_data()
{
    QTest::addColumn<int>("server");
    QTest::addColumn<int>("set");
    QTest::addColumn<QStringList>("changes"); // "field=text"; %1 stands for the program folder
    QTest::addColumn<QString>("removed");     // a file or folder of the installation to remove
    QTest::addColumn<QString>("message");     // "" means Apply completes

    const QString files = QStringLiteral("File Not Exists ! \r\nPlease check, file not able to load.\r\n\r\n");
    const QString folders = QStringLiteral("Directory Not Found !\r\nPlease check, directory not able to load.\r\n");
    QTest::newRow("everything present") << 0 << 0 << QStringList() << QString() << QString();
    QTest::newRow("local main set, history file missing")
        << 0 << 0 << QStringList() << "Db/TarvHis.gdb"
        << files + "GDB Database Path Files :-\r\n%1/Db/TarvApp.gdb\r\n%1/Db/TarvHis.gdb\r\n%1/Db/TarvStk.gdb\r\n"
                   "%1/Db/TarvSys.gdb";
    QTest::newRow("local training set ignores the main set")
        << 0 << 1 << QStringList{QStringLiteral("edtTarvApp=")} << "DbTrain/TarvSys.gdb"
        << files + "GDB Database Path Files :-\r\n%1/DbTrain/TarvApp.gdb\r\n%1/DbTrain/TarvHis.gdb\r\n"
                   "%1/DbTrain/TarvStk.gdb\r\n%1/DbTrain/TarvSys.gdb";
    QTest::newRow("local purge folder missing") << 0 << 0 << QStringList{QStringLiteral("DirPurgeLocalC=%1/nowhere")}
                                                << QString() << folders + "\r\nGDB Purge Path :-\r\n%1/nowhere";
    QTest::newRow("remote: only the purge folder is tested")
        << 1 << 0 << QStringList{QStringLiteral("DirPurgeRemoteC=%1/Purge")} << "Db/TarvApp.gdb" << QString();
    QTest::newRow("remote: empty purge field") << 1 << 1 << QStringList{QStringLiteral("DirPurgeRemoteC=%1/Purge")}
                                               << QString() << folders + "\r\nPurge To Path :-\r\n";
    QTest::newRow("zero database missing")
        << 0 << 0 << QStringList() << "DbZero/ZeroStk.gdb"
        << files + "GDB Zero Path Files :-\r\n%1/DbZero/ZeroApp.gdb\r\n%1/DbZero/ZeroHis.gdb\r\n"
                   "%1/DbZero/ZeroStk.gdb\r\n%1/DbZero/ZeroSys.gdb";
    QTest::newRow("zero folder with a trailing separator")
        << 0 << 0 << QStringList{QStringLiteral("DirZeroPath=%1/DbZero/")} << QString() << QString();
    QTest::newRow("empty temporary database, remote")
        << 1 << 0 << QStringList{QStringLiteral("DirPurgeRemoteC=%1/Purge"), QStringLiteral("edtTarvTmp=")} << QString()
        << files + "GDB Temporary File :-\r\n";
    QTest::newRow("two report folders missing") << 0 << 0 << QStringList{QStringLiteral("dedtMisc=")} << "Reports/Form"
                                                << folders + "\r\nDocument Form : %1/Reports/Form\r\nMiscellaneous : ";
    QTest::newRow("report folders before the picture folder")
        << 0 << 0 << QStringList{QStringLiteral("DirectoryEdit8=%1/none")} << "Reports/Listing"
        << folders + "\r\nReport Listing : %1/Reports/Listing";
    QTest::newRow("picture folder in GDB mode is not tested")
        << 0 << 0 << QStringList{QStringLiteral("DirectoryEdit8=%1/none"), QStringLiteral("RadioGroup1=0")} << QString()
        << QString();
    QTest::newRow("picture folder in Path mode")
        << 0 << 0 << QStringList{QStringLiteral("DirectoryEdit8=%1/none"), QStringLiteral("RadioGroup1=1")} << QString()
        << folders + "\r\nStock Picture : %1/none";
    QTest::newRow("empty picture folder in Path mode")
        << 0 << 0 << QStringList{QStringLiteral("DirectoryEdit8="), QStringLiteral("RadioGroup1=1")} << QString()
        << QString();
}

void TestApply::validationRefuses()
{
    QFETCH(int, server);
    QFETCH(int, set);
    QFETCH(QStringList, changes);
    QFETCH(QString, removed);
    QFETCH(QString, message);
    Installation installation;
    TfrmConfigTools* window = installation.window.get();
    window->rgServer->setItemIndex(server);
    window->rgDatabase->setItemIndex(set);
    for (const QString& change : changes) {
        const QString name = change.section(QLatin1Char('='), 0, 0);
        const QString value = change.section(QLatin1Char('='), 1).arg(installation.pf());
        if (name == QLatin1String("RadioGroup1"))
            window->RadioGroup1->setItemIndex(value.toInt());
        else
            field(window, name)->setText(value);
    }
    if (!removed.isEmpty()) {
        const QString path = installation.folder.file(removed);
        QVERIFY(QFile::remove(path) || QDir(path).removeRecursively());
    }
    const QByteArray before = installation.folder.settings();
    testsupport::BoxRecorder recorder;
    window->bbtnApply->click();
    if (message.isEmpty()) {
        QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Update Completed.")});
        QCOMPARE(recorder.boxes()[0].caption, QStringLiteral("Information"));
        return;
    }
    QCOMPARE(recorder.texts(), QStringList{message.arg(installation.pf())});
    QCOMPARE(recorder.boxes()[0].caption, QStringLiteral("Error"));
    QCOMPARE(installation.folder.settings(), before);
    QVERIFY(!QFile::exists(installation.folder.aliasConfigFileName()));
}

void TestApply::reportStepWritesKeysInOrder()
{
    Installation installation;
    TfrmConfigTools* window = installation.window.get();
    window->dedtMisc->setText(QString());
    QFile::remove(installation.folder.settingsFileName());
    window->BitBtn1->clickUnguarded();
    const QString pf = installation.pf();
    QCOMPARE(QString::fromUtf8(installation.folder.settings()),
             QStringLiteral("[REPORT]\r\nANALYSIS=%1/Reports/Analysis\r\nFORM=%1/Reports/Form\r\n"
                            "JOURNAL=%1/Reports/Journal\r\nLISTING=%1/Reports/Listing\r\nMISC=\r\n"
                            "SALES=%1/Reports/Sales\r\nCUSTOM=%1/Reports/Custom\r\nCUSTOMER=%1/Reports/Customer\r\n")
                 .arg(pf));
}

void TestApply::pictureAndLogStep_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("pictureMode");
    QTest::addColumn<QString>("expected");
    QTest::newRow("7, GDB") << "7" << 0
                            << "[DATABASE]\r\nSTOCK_PHOTO_PATH=/p\r\nSTOCK_PHOTO_LOADSAVE=GDB\r\n"
                               "[REPORT]\r\nLOG=/log\r\nLOG_EXT=007\r\nMALVICK_LOG=1\r\nBRENLOW_LOG=0\r\n"
                               "QUISTAL_LOG=1\r\n";
    QTest::newRow("1234, Path") << "1234" << 1
                                << "[DATABASE]\r\nSTOCK_PHOTO_PATH=/p\r\nSTOCK_PHOTO_LOADSAVE=PATH\r\n"
                                   "[REPORT]\r\nLOG=/log\r\nLOG_EXT=1234\r\nMALVICK_LOG=1\r\nBRENLOW_LOG=0\r\n"
                                   "QUISTAL_LOG=1\r\n";
    QTest::newRow("7.5 rounds up, no mode") << "7.5" << -1
                                            << "[DATABASE]\r\nSTOCK_PHOTO_PATH=/p\r\nSTOCK_PHOTO_LOADSAVE=GDB\r\n"
                                               "[REPORT]\r\nLOG=/log\r\nLOG_EXT=008\r\nMALVICK_LOG=1\r\n"
                                               "BRENLOW_LOG=0\r\nQUISTAL_LOG=1\r\n";
    QTest::newRow("-7")
        << "-7" << 0
        << "[DATABASE]\r\nSTOCK_PHOTO_PATH=/p\r\nSTOCK_PHOTO_LOADSAVE=GDB\r\n"
           "[REPORT]\r\nLOG=/log\r\nLOG_EXT=-007\r\nMALVICK_LOG=1\r\nBRENLOW_LOG=0\r\nQUISTAL_LOG=1\r\n";
}

void TestApply::pictureAndLogStep()
{
    QFETCH(QString, extension);
    QFETCH(int, pictureMode);
    QFETCH(QString, expected);
    Installation installation;
    TfrmConfigTools* window = installation.window.get();
    window->DirectoryEdit8->setText(QStringLiteral("/p"));
    window->RadioGroup1->setItemIndex(pictureMode);
    window->DirectoryEdit1->setText(QStringLiteral("/log"));
    window->CurrencyEdit1->setTextFromCode(extension);
    window->CheckBox1->setChecked(true);
    window->CheckBox3->setChecked(true);
    QFile::remove(installation.folder.settingsFileName());
    window->BitBtn3->clickUnguarded();
    QCOMPARE(QString::fromUtf8(installation.folder.settings()), expected);
}

void TestApply::moduleStepWritesKeysInOrder()
{
    Installation installation;
    TfrmConfigTools* window = installation.window.get();
    window->CheckBox11->setChecked(true);
    window->CheckBox15->setChecked(true);
    window->edtSetupini->setText(QStringLiteral("/etc/Setup.ini"));
    window->ComboBox1->setCurrentIndex(-1);
    QFile::remove(installation.folder.settingsFileName());
    window->BitBtn4->clickUnguarded();
    QCOMPARE(QString::fromUtf8(installation.folder.settings()),
             QStringLiteral("[APPLICATION_LINK]\r\nBACKUP_SYSTEM=0\r\nDATA_INITIATION=1\r\nMOBILE_MESSAGER=0\r\n"
                            "PATCH_MASTER=0\r\nPOLLING_MODULE=0\r\nHOUSE_KEEPING=1\r\n"
                            "[DATABASE]\r\nLOAD_SETUP_INI_FILE=/etc/Setup.ini\r\n[LANGUAGE]\r\nLANGUAGE=-1\r\n"));
}

void TestApply::databaseStepWritesSectionAndAliases()
{
    Installation installation;
    TfrmConfigTools* window = installation.window.get();
    window->edtServerName->setText(QStringLiteral("srv"));
    window->CheckBox17->setChecked(true);
    window->cbPurgeLocalC->setChecked(true);
    installation.folder.writeSettings("[DATABASE]\r\nTRAINAPP_SERVER=kept\r\n");
    window->bbtnDatabase->clickUnguarded();
    const QString pf = installation.pf();
    QCOMPARE(
        QString::fromUtf8(installation.folder.settings()),
        QStringLiteral("[DATABASE]\r\nTRAINAPP_SERVER=kept\r\nDATABASE_SERVER=LOCAL\r\nDEFAULT=C\r\n"
                       "DEFAULT_SERVER=C\r\nTARVAPP_SERVER=%1/Db/TarvApp.gdb\r\nTARVHIS_SERVER=%1/Db/TarvHis.gdb\r\n"
                       "TARVSTK_SERVER=%1/Db/TarvStk.gdb\r\nTARVSYS_SERVER=%1/Db/TarvSys.gdb\r\n"
                       "SERVER_NAME=srv\r\nOS_SERVER=0\r\n"
                       "TARV_PATH=%1/Db\r\nTARV_PATH_R=\r\nTARVAPP_FILE=%1/Db/TarvApp.gdb\r\nTARVAPP_FILE_R=\r\n"
                       "TARVHIS_FILE=%1/Db/TarvHis.gdb\r\nTARVHIS_FILE_R=\r\nTARVSTK_FILE=%1/Db/TarvStk.gdb\r\n"
                       "TARVSTK_FILE_R=\r\nTARVSYS_FILE=%1/Db/TarvSys.gdb\r\nTARVSYS_FILE_R=\r\n"
                       "TARV_PURGE_PATH=%1/Db\r\nTARV_PURGE_PATH_R=\r\nTARV_PURGE_PATH_TF=1\r\n"
                       "TARV_PURGE_PATH_R_TF=0\r\n"
                       "TRAIN_PATH=%1/DbTrain\r\nTRAIN_PATH_R=\r\nTRAINAPP_FILE=%1/DbTrain/TarvApp.gdb\r\n"
                       "TRAINAPP_FILE_R=\r\nTRAINHIS_FILE=%1/DbTrain/TarvHis.gdb\r\nTRAINHIS_FILE_R=\r\n"
                       "TRAINSTK_FILE=%1/DbTrain/TarvStk.gdb\r\nTRAINSTK_FILE_R=\r\n"
                       "TRAINSYS_FILE=%1/DbTrain/TarvSys.gdb\r\nTRAINSYS_FILE_R=\r\n"
                       "TRAIN_PURGE_PATH=%1/DbTrain\r\nTRAIN_PURGE_PATH_R=\r\nTRAIN_PURGE_PATH_TF=0\r\n"
                       "TRAIN_PURGE_PATH_R_TF=0\r\nTARVTMP_FILE=%1/TarvTmp.gdb\r\nTARVZERO_PATH=%1/DbZero\r\n"
                       "REREGISTER_DATABASE=T\r\n")
            .arg(pf));
    QCOMPARE(installation.aliases(),
             QStringLiteral("[TarvSys]\r\nTYPE=INTRBASE\r\nSERVER NAME=%1/Db/TarvSys.gdb\r\nUSER NAME=QELDBA\r\n\r\n"
                            "[TarvHis]\r\nTYPE=INTRBASE\r\nSERVER NAME=%1/Db/TarvHis.gdb\r\nUSER NAME=SYSDBA\r\n\r\n"
                            "[TarvApp]\r\nTYPE=INTRBASE\r\nSERVER NAME=%1/Db/TarvApp.gdb\r\nUSER NAME=QELDBA\r\n\r\n"
                            "[TarvStk]\r\nTYPE=INTRBASE\r\nSERVER NAME=%1/Db/TarvStk.gdb\r\nUSER NAME=QELDBA\r\n\r\n"
                            "[TarvTmp]\r\nTYPE=INTRBASE\r\nSERVER NAME=%1/TarvTmp.gdb\r\nUSER NAME=QELDBA\r\n")
                 .arg(pf));
}

void TestApply::remoteServerLocationTexts()
{
    Installation installation;
    TfrmConfigTools* window = installation.window.get();
    window->rgServer->setItemIndex(1);
    window->rgDatabase->setItemIndex(1);
    window->edtServerName->setText(QStringLiteral("srv"));
    window->edtTrainAppR->setText(QStringLiteral(":/db/TarvApp.gdb"));
    window->edtTrainHisR->setText(QString());
    // Neither operating-system button checked: OS_SERVER keeps its stored value.
    window->rBtnOS0->setAutoExclusive(false);
    window->rBtnOS0->setChecked(false);
    window->rBtnOS0->setAutoExclusive(true);
    installation.folder.writeSettings("[DATABASE]\r\nOS_SERVER=7\r\nTARVAPP_SERVER=main\r\n");
    window->bbtnDatabase->clickUnguarded();
    QCOMPARE(installation.read(QStringLiteral("DATABASE"), QStringLiteral("DATABASE_SERVER")),
             QStringLiteral("REMOTE"));
    QCOMPARE(installation.read(QStringLiteral("DATABASE"), QStringLiteral("DEFAULT")), QStringLiteral("T"));
    QCOMPARE(installation.read(QStringLiteral("DATABASE"), QStringLiteral("TRAINAPP_SERVER")),
             QStringLiteral("srv:/db/TarvApp.gdb"));
    QCOMPARE(installation.read(QStringLiteral("DATABASE"), QStringLiteral("TRAINHIS_SERVER")), QStringLiteral("srv"));
    QCOMPARE(installation.read(QStringLiteral("DATABASE"), QStringLiteral("TARVAPP_SERVER")), QStringLiteral("main"));
    QCOMPARE(installation.read(QStringLiteral("DATABASE"), QStringLiteral("OS_SERVER")), QStringLiteral("7"));
    const QString aliases = installation.aliases();
    QVERIFY(aliases.contains(QStringLiteral("[TarvApp]\r\nTYPE=INTRBASE\r\nSERVER NAME=srv:/db/TarvApp.gdb\r\n")));
    // The temporary database is addressed by its file path alone.
    QVERIFY(aliases.contains(QStringLiteral("SERVER NAME=%1/TarvTmp.gdb\r\n").arg(installation.pf())));
}

void TestApply::aliasOutcomes_data()
{
    QTest::addColumn<int>("server");
    QTest::addColumn<QByteArray>("config");   // the engine's configuration before
    QTest::addColumn<QString>("removed");     // a database file removed after validation
    QTest::addColumn<QString>("location");    // edtTarvSys's text ("" keeps it)
    QTest::addColumn<QString>("error");       // the error box, or ""
    QTest::addColumn<QStringList>("present"); // lines the configuration holds afterwards

    const QByteArray sysOnly = "[TarvSys]\r\nTYPE=INTRBASE\r\nSERVER NAME=old\r\nUSER NAME=x\r\nOPEN MODE=READ\r\n";
    QTest::newRow("existing alias keeps its driver and other parameters")
        << 0 << sysOnly << QString() << QString() << QString()
        << QStringList{
               QStringLiteral("[TarvSys]\r\nTYPE=INTRBASE\r\nSERVER NAME=%1/Db/TarvSys.gdb\r\nUSER NAME=QELDBA\r\n"
                              "OPEN MODE=READ\r\n")};
    QTest::newRow("existing alias is not checked against its file")
        << 0 << sysOnly << "Db/TarvSys.gdb" << QString() << QString()
        << QStringList{QStringLiteral("SERVER NAME=%1/Db/TarvSys.gdb\r\n")};
    QTest::newRow("missing alias, remote server: no file check")
        << 1 << QByteArray() << "Db/TarvSys.gdb" << QString() << QString()
        << QStringList{QStringLiteral("[TarvSys]\r\nTYPE=INTRBASE\r\nSERVER NAME=srv\r\nUSER NAME=QELDBA\r\n")};
    QTest::newRow("remote server still checks the temporary database")
        << 1 << QByteArray() << "TarvTmp.gdb" << QString() << "Cannot Locate Interbase data file : Temporary Tmp."
        << QStringList{QStringLiteral("[TarvStk]")};
    QTest::newRow("empty location keeps an existing SERVER NAME")
        << 0 << sysOnly << QString() << "" << QString()
        << QStringList{QStringLiteral("[TarvSys]\r\nTYPE=INTRBASE\r\nSERVER NAME=old\r\nUSER NAME=QELDBA\r\n")};
    QTest::newRow("alias without SERVER NAME gets none")
        << 0 << QByteArray("[TarvSys]\r\nTYPE=INTRBASE\r\nUSER NAME=x\r\n") << QString() << QString() << QString()
        << QStringList{QStringLiteral("[TarvSys]\r\nTYPE=INTRBASE\r\nUSER NAME=QELDBA\r\n\r\n[TarvHis]")};
    QTest::newRow("engine that cannot start") << 0 << QByteArray("garbled line\r\n") << QString() << QString()
                                              << QString("<engine>") << QStringList{QStringLiteral("garbled line\r\n")};
}

void TestApply::aliasOutcomes()
{
    QFETCH(int, server);
    QFETCH(QByteArray, config);
    QFETCH(QString, removed);
    QFETCH(QString, location);
    QFETCH(QString, error);
    QFETCH(QStringList, present);
    Installation installation;
    TfrmConfigTools* window = installation.window.get();
    if (!config.isEmpty())
        testsupport::writeAll(installation.folder.aliasConfigFileName(), config);
    window->rgServer->setItemIndex(server);
    window->edtServerName->setText(QStringLiteral("srv"));
    window->DirPurgeRemoteC->setText(installation.folder.file(QStringLiteral("Purge")));
    // Changes that validation would refuse are made once it has passed, before the database step.
    tarvik::timing::setSleeper([&](int) {
        if (window->ProgressBar1->value() != 60)
            return;
        if (!removed.isEmpty())
            QFile::remove(installation.folder.file(removed));
        if (!location.isNull())
            window->edtTarvSys->setText(location);
    });
    testsupport::BoxRecorder recorder;
    window->bbtnApply->click();
    const QString aliases = installation.aliases();
    if (error == QLatin1String("<engine>")) {
        QCOMPARE(recorder.boxes().size(), 1);
        QVERIFY(recorder.texts()[0].contains(installation.folder.aliasConfigFileName()));
    } else if (!error.isEmpty()) {
        QCOMPARE(recorder.texts(), QStringList{error});
        QCOMPARE(recorder.boxes()[0].caption, QStringLiteral("Tarvik POS Registration"));
    } else {
        QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Update Completed.")});
    }
    for (const QString& line : present)
        QVERIFY2(aliases.contains(line.arg(installation.pf())), qPrintable(aliases));
    // Every key of the DATABASE section is written before the first alias is touched.
    QCOMPARE(installation.read(QStringLiteral("DATABASE"), QStringLiteral("REREGISTER_DATABASE")), QStringLiteral("F"));
}

void TestApply::failingAliasLeavesTheLaterOnesUntouched()
{
    Installation installation;
    TfrmConfigTools* window = installation.window.get();
    const QByteArray later = "[TarvApp]\r\nTYPE=INTRBASE\r\nSERVER NAME=old-app\r\nUSER NAME=old\r\n\r\n"
                             "[TarvStk]\r\nTYPE=INTRBASE\r\nSERVER NAME=old-stk\r\nUSER NAME=old\r\n\r\n"
                             "[TarvTmp]\r\nTYPE=INTRBASE\r\nSERVER NAME=old-tmp\r\nUSER NAME=old\r\n";
    testsupport::writeAll(installation.folder.aliasConfigFileName(),
                          "[TarvSys]\r\nTYPE=INTRBASE\r\nSERVER NAME=old-sys\r\nUSER NAME=old\r\n\r\n" + later);
    // The history alias is missing, and its file goes once validation has passed.
    tarvik::timing::setSleeper([&](int) {
        if (window->ProgressBar1->value() == 60)
            QFile::remove(installation.folder.file(QStringLiteral("Db/TarvHis.gdb")));
    });
    testsupport::BoxRecorder recorder;
    window->bbtnApply->click();
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Cannot Locate Interbase data file : History GDB.")});
    QCOMPARE(recorder.boxes()[0].caption, QStringLiteral("Tarvik POS Registration"));
    // The system alias before it is saved; the three after it are as they were.
    QCOMPARE(testsupport::readAll(installation.folder.aliasConfigFileName()),
             QStringLiteral("[TarvSys]\r\nTYPE=INTRBASE\r\nSERVER NAME=%1/Db/TarvSys.gdb\r\nUSER NAME=QELDBA\r\n\r\n")
                     .arg(installation.pf())
                     .toUtf8() +
                 later);
    QCOMPARE(installation.read(QStringLiteral("DATABASE"), QStringLiteral("TARVHIS_SERVER")),
             installation.folder.file(QStringLiteral("Db/TarvHis.gdb")));
    QCOMPARE(installation.read(QStringLiteral("DATABASE"), QStringLiteral("REREGISTER_DATABASE")), QStringLiteral("F"));
}

// No item selected: a remote server and the training set, for the checks and for what is written.
void TestApply::noItemSelectedIsRemoteTrainingSet()
{
    Installation installation;
    TfrmConfigTools* window = installation.window.get();
    window->rgServer->setItemIndex(-1);
    window->rgDatabase->setItemIndex(-1);
    QCOMPARE(window->rgServer->itemIndex(), -1);
    QCOMPARE(window->rgDatabase->itemIndex(), -1);
    window->edtServerName->setText(QStringLiteral("srv"));
    // Neither a local database file nor the main set's remote purge folder is tested.
    QVERIFY(QFile::remove(installation.folder.file(QStringLiteral("Db/TarvApp.gdb"))));
    QVERIFY(QFile::remove(installation.folder.file(QStringLiteral("DbTrain/TarvApp.gdb"))));
    window->DirPurgeRemoteC->setText(QString());
    window->DirPurgeRemoteT->setText(installation.folder.file(QStringLiteral("Purge")));
    const QStringList roles = {QStringLiteral("App"), QStringLiteral("His"), QStringLiteral("Stk"),
                               QStringLiteral("Sys")};
    for (const QString& role : roles) {
        field(window, QStringLiteral("edtTarv%1R").arg(role))->setText(QStringLiteral(":/main/%1.gdb").arg(role));
        field(window, QStringLiteral("edtTrain%1R").arg(role))->setText(QStringLiteral(":/train/%1.gdb").arg(role));
    }
    testsupport::BoxRecorder recorder;
    window->bbtnApply->click();
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Update Completed.")});
    const QString database = QStringLiteral("DATABASE");
    QCOMPARE(installation.read(database, QStringLiteral("DATABASE_SERVER")), QStringLiteral("REMOTE"));
    QCOMPARE(installation.read(database, QStringLiteral("DEFAULT")), QStringLiteral("T"));
    QCOMPARE(installation.read(database, QStringLiteral("DEFAULT_SERVER")), QStringLiteral("T"));
    for (const QString& role : roles) {
        QCOMPARE(installation.read(database, QStringLiteral("TRAIN%1_SERVER").arg(role.toUpper())),
                 QStringLiteral("srv:/train/%1.gdb").arg(role));
        QCOMPARE(installation.read(database, QStringLiteral("TARV%1_SERVER").arg(role.toUpper())),
                 QStringLiteral("<missing>"));
    }
    // Added without a file check, with the training set's texts.
    const QString aliases = installation.aliases();
    for (const QString& role : roles) {
        const QString user = role == QLatin1String("His") ? QStringLiteral("SYSDBA") : QStringLiteral("QELDBA");
        QVERIFY2(aliases.contains(QStringLiteral("[Tarv%1]\r\nTYPE=INTRBASE\r\nSERVER NAME=srv:/train/%1.gdb\r\n"
                                                 "USER NAME=%2\r\n")
                                      .arg(role, user)),
                 qPrintable(aliases));
    }
    QVERIFY(aliases.contains(
        QStringLiteral("[TarvTmp]\r\nTYPE=INTRBASE\r\nSERVER NAME=%1/TarvTmp.gdb\r\n").arg(installation.pf())));
}

void TestApply::busyStateAndProgress()
{
    Installation installation;
    TfrmConfigTools* window = installation.window.get();
    QStringList seen;
    tarvik::timing::setSleeper([&](int ms) {
        seen.append(QStringLiteral("%1@%2 label=%3 bar=%4 cancel=%5 ok=%6 apply=%7")
                        .arg(window->ProgressBar1->value())
                        .arg(ms)
                        .arg(window->Label24->isVisible())
                        .arg(window->ProgressBar1->isVisible())
                        .arg(window->bbtnCancel->isEnabled())
                        .arg(window->BitBtn2->isEnabled())
                        .arg(window->bbtnApply->isEnabled()));
    });
    int positionWhileFirstStepRuns = -1;
    testsupport::BoxRecorder recorder;
    window->BitBtn5->setToolTip(QStringLiteral("2019 Archive GDB"));
    installation.folder.writeSettings(installation.folder.settings() +
                                      "[DATABASE]\r\nARCHIVE_GDB=2019 Archive GDB\r\n");
    window->BitBtn1->setOnClick([&] {
        positionWhileFirstStepRuns = window->ProgressBar1->value();
        window->BitBtn1Click();
    });
    window->bbtnApply->click();
    QCOMPARE(positionWhileFirstStepRuns, 0);
    QCOMPARE(seen, (QStringList{QStringLiteral("20@100 label=1 bar=1 cancel=0 ok=0 apply=1"),
                                QStringLiteral("40@100 label=1 bar=1 cancel=0 ok=0 apply=1"),
                                QStringLiteral("60@500 label=1 bar=1 cancel=0 ok=0 apply=1"),
                                QStringLiteral("100@500 label=1 bar=1 cancel=0 ok=0 apply=1")}));
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Update Completed.")});
    QVERIFY(!window->Label24->isVisible());
    QVERIFY(!window->ProgressBar1->isVisible());
    QVERIFY(window->bbtnCancel->isEnabled() && window->BitBtn2->isEnabled());
    QCOMPARE(window->BitBtn5->toolTip(), QStringLiteral("Default GDB"));
    QCOMPARE(installation.read(QStringLiteral("DATABASE"), QStringLiteral("ARCHIVE_GDB")),
             QStringLiteral("Default GDB"));
}

void TestApply::failingStepEndsBusyState()
{
    Installation installation;
    TfrmConfigTools* window = installation.window.get();
    testsupport::writeAll(installation.folder.aliasConfigFileName(), "SERVER NAME=outside\r\n");
    window->dedtMisc->setText(installation.folder.file(QStringLiteral("Reports/Listing")));
    int pauses = 0;
    tarvik::timing::setSleeper([&](int) { ++pauses; });
    testsupport::BoxRecorder recorder;
    window->bbtnApply->click();
    QCOMPARE(pauses, 3);
    QCOMPARE(recorder.boxes().size(), 1);
    QVERIFY(recorder.texts()[0].contains(installation.folder.aliasConfigFileName()));
    QVERIFY(recorder.texts()[0].endsWith(QLatin1Char('.')));
    QVERIFY(!window->Label24->isVisible());
    QVERIFY(!window->ProgressBar1->isVisible());
    QVERIFY(window->bbtnCancel->isEnabled() && window->BitBtn2->isEnabled());
    // The first three steps and the DATABASE keys stay written.
    QCOMPARE(installation.read(QStringLiteral("REPORT"), QStringLiteral("MISC")),
             installation.folder.file(QStringLiteral("Reports/Listing")));
    QCOMPARE(installation.read(QStringLiteral("LANGUAGE"), QStringLiteral("LANGUAGE")), QStringLiteral("0"));
    QCOMPARE(installation.read(QStringLiteral("DATABASE"), QStringLiteral("DATABASE_SERVER")), QStringLiteral("LOCAL"));
    QCOMPARE(testsupport::readAll(installation.folder.aliasConfigFileName()), QByteArray("SERVER NAME=outside\r\n"));

    // Once mended, the next Apply goes through.
    QFile::remove(installation.folder.aliasConfigFileName());
    tarvik::db::Session::instance().reset();
    recorder.clear();
    window->bbtnApply->click();
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Update Completed.")});
}

void TestApply::readOnlySettingsFile()
{
    Installation installation;
    TfrmConfigTools* window = installation.window.get();
    const QByteArray before = installation.folder.settings();
    QFile::setPermissions(installation.folder.settingsFileName(), QFile::ReadOwner | QFile::ReadOther);
    int pauses = 0;
    tarvik::timing::setSleeper([&](int) { ++pauses; });
    testsupport::BoxRecorder recorder;
    window->bbtnApply->click();
    QCOMPARE(recorder.texts(),
             QStringList{QStringLiteral("Unable to write to %1.").arg(installation.folder.settingsFileName())});
    QCOMPARE(pauses, 0);
    QVERIFY(!window->Label24->isVisible());
    QCOMPARE(installation.folder.settings(), before);
}

// The machine's alias configuration as an account that may not write it sees it.
void TestApply::readOnlyAliasConfiguration()
{
    Installation installation;
    TfrmConfigTools* window = installation.window.get();
    const QString aliasFile = installation.folder.aliasConfigFileName();
    testsupport::writeAll(aliasFile, "[Other]\r\nTYPE=INTRBASE\r\n");
    QFile::setPermissions(aliasFile, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    window->dedtMisc->setText(installation.folder.file(QStringLiteral("Reports/Listing")));
    testsupport::BoxRecorder recorder;
    window->bbtnApply->click();
    QCOMPARE(recorder.boxes().size(), 1);
    QVERIFY2(recorder.texts()[0].contains(aliasFile), qPrintable(recorder.texts()[0]));
    // Nothing before the alias step is undone.
    QCOMPARE(installation.read(QStringLiteral("REPORT"), QStringLiteral("MISC")),
             installation.folder.file(QStringLiteral("Reports/Listing")));
    QCOMPARE(installation.read(QStringLiteral("DATABASE"), QStringLiteral("DATABASE_SERVER")), QStringLiteral("LOCAL"));
    QCOMPARE(testsupport::readAll(aliasFile), QByteArray("[Other]\r\nTYPE=INTRBASE\r\n"));
}

void TestApply::fullDiskLeavesFileIntact()
{
    Installation installation;
    TfrmConfigTools* window = installation.window.get();
    window->dedtListing->setText(installation.folder.file(QStringLiteral("Reports/Listing/")));
    const QByteArray before = installation.folder.settings();
    // A file-size limit just above the present size makes the first growing write fail.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = static_cast<rlim_t>(before.size());
    setrlimit(RLIMIT_FSIZE, &limited);
    testsupport::BoxRecorder recorder;
    window->bbtnApply->click();
    setrlimit(RLIMIT_FSIZE, &saved);
    QCOMPARE(recorder.texts(),
             QStringList{QStringLiteral("Unable to write to %1.").arg(installation.folder.settingsFileName())});
    const QByteArray after = installation.folder.settings();
    QCOMPARE(after, before);
    QVERIFY(window->bbtnCancel->isEnabled());
    recorder.clear();
    window->bbtnApply->click();
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Update Completed.")});
}

void TestApply::okAppliesThenCloses()
{
    Installation installation;
    TfrmConfigTools* window = installation.window.get();
    testsupport::BoxRecorder recorder;
    window->BitBtn2->click();
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Update Completed.")});
    QVERIFY(!window->isVisible());
    QVERIFY(!window->SettingsFile());
    QVERIFY(installation.aliases().contains(QStringLiteral("[TarvTmp]")));
}

void TestApply::okRefusedKeepsWindowOpen()
{
    Installation installation;
    TfrmConfigTools* window = installation.window.get();
    window->edtTarvTmp->setText(QString());
    const QByteArray before = installation.folder.settings();
    testsupport::BoxRecorder recorder;
    window->BitBtn2->click();
    QCOMPARE(recorder.boxes().size(), 1);
    QVERIFY(window->isVisible());
    QCOMPARE(installation.folder.settings(), before);
}

void TestApply::escapeClosesWithoutSaving()
{
    Installation installation;
    TfrmConfigTools* window = installation.window.get();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    const QByteArray before = installation.folder.settings();
    window->bbtnCancel->setEnabled(false);
    QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
    QVERIFY(window->isVisible());
    window->bbtnCancel->setEnabled(true);
    QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
    QVERIFY(!window->isVisible());
    QCOMPARE(installation.folder.settings(), before);
    QVERIFY(!QFile::exists(installation.folder.aliasConfigFileName()));
}

void TestApply::applyTwiceGivesSameSettings()
{
    Installation installation;
    TfrmConfigTools* window = installation.window.get();
    testsupport::BoxRecorder recorder;
    window->bbtnApply->click();
    const QByteArray settings = installation.folder.settings();
    const QString aliases = installation.aliases();
    window->bbtnApply->click();
    QCOMPARE(recorder.texts(), (QStringList{QStringLiteral("Update Completed."), QStringLiteral("Update Completed.")}));
    QCOMPARE(installation.folder.settings(), settings);
    QCOMPARE(installation.aliases(), aliases);
}

void TestApply::otherProgramsAliasesSurvive()
{
    Installation installation;
    TfrmConfigTools* window = installation.window.get();
    const QString config = installation.folder.aliasConfigFileName();
    testsupport::BoxRecorder recorder;
    window->bbtnApply->click();
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Update Completed.")});

    // Between two Applies another program of the suite adds an alias of its own.
    const QByteArray theirs = "\n; the back office's\n[Malvick]\nTYPE=STANDARD\nPATH = /srv/malvick \n";
    testsupport::writeAll(config, testsupport::readAll(config) + theirs);
    window->edtTarvApp->setText(installation.folder.file(QStringLiteral("Db/TarvSys.gdb")));
    recorder.clear();
    window->bbtnApply->click();
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Update Completed.")});
    const QByteArray saved = testsupport::readAll(config);
    QVERIFY2(saved.endsWith(theirs), saved.constData());
    QVERIFY(saved.contains("[TarvApp]\r\nTYPE=INTRBASE\r\nSERVER NAME=" +
                           QFile::encodeName(installation.folder.file(QStringLiteral("Db/TarvSys.gdb")))));

    // A FIFO in the configuration's place is refused at once instead of waiting for a writer.
    QVERIFY(QFile::remove(config));
    QVERIFY(testsupport::placeUnreadable(config, QStringLiteral("fifo")));
    recorder.clear();
    window->bbtnApply->click();
    QCOMPARE(recorder.boxes().size(), 1);
    QVERIFY2(recorder.texts()[0].contains(config) && recorder.texts()[0].contains(QStringLiteral("not a regular file")),
             qPrintable(recorder.texts()[0]));
    QVERIFY(!QFileInfo(config).isFile());
}

QTEST_MAIN(TestApply)
#include "tst_apply.moc"
