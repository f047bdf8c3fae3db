// A process running Apply in a loop is killed at random moments: afterwards Register.ini and the
// engine's configuration always read back cleanly, each value either the old or the new one, also
// where every write goes in place, and the next process's write leaves none of the killed writes'
// temporary files behind.
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include "platform/core/DbEngine.h"
#include "platform/core/Files.h"
#include "platform/core/IniFile.h"
#include "platform/core/Timing.h"
#include "platform/gui/Widgets.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

namespace {

// One of the two settings the loop alternates between.
void applyVariant(TfrmConfigTools& window, int variant)
{
    window.rgServer->setItemIndex(0);
    window.rgDatabase->setItemIndex(variant);
    window.edtServerName->setText(variant ? QStringLiteral("beta") : QStringLiteral("alpha"));
    window.CheckBox1->setChecked(variant == 1);
    window.CheckBox10->setChecked(variant == 1);
    window.CurrencyEdit1->setTextFromCode(QString::number(variant + 1));
    window.bbtnApply->click();
}

int runApplyLoop(const QString& programFolder, bool unnamedTemporaryFiles)
{
    tarvik::files::setUnnamedTemporaryFiles(unnamedTemporaryFiles);
    testsupport::BoxRecorder recorder;
    tarvik::timing::setSleeper([](int) {});
    TfrmConfigTools window(programFolder);
    for (int i = 0;; ++i)
        applyVariant(window, i % 2);
}

// One Apply in a process of its own, as a new start of the tool makes it.
bool applyInNewProcess(const QString& programFolder)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--apply-once"), programFolder});
    return child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

int runApplyOnce(const QString& programFolder)
{
    testsupport::BoxRecorder recorder;
    tarvik::timing::setSleeper([](int) {});
    TfrmConfigTools window(programFolder);
    applyVariant(window, 0);
    return recorder.texts() == QStringList{QStringLiteral("Update Completed.")} ? 0 : 1;
}

void applyOnce(const testsupport::ProgramFolderFixture& folder)
{
    testsupport::BoxRecorder recorder;
    tarvik::timing::setSleeper([](int) {});
    auto window = folder.openWindow();
    applyVariant(*window, 0);
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Update Completed.")});
    tarvik::timing::setSleeper({});
}

// The hidden temporary files in the folders, counted by the file they were to replace.
QMap<QString, int> temporaryFiles(const QStringList& folders)
{
    QMap<QString, int> found;
    for (const QString& folder : folders) {
        for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System))
            if (name.startsWith(QLatin1Char('.')) && name != QLatin1String(".") && name != QLatin1String(".."))
                ++found[folder + QLatin1Char('/') + name.chopped(7).mid(1)];
    }
    return found;
}

} // namespace

class TestCrashSafety : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void killedApplyLeavesOldOrNewValues_data();
    void killedApplyLeavesOldOrNewValues();
};

void TestCrashSafety::killedApplyLeavesOldOrNewValues_data()
{
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("unnamed temporary files") << true << false;
    QTest::newRow("file system without unnamed temporary files") << false << false;
    // A folder without any write bit lets no one create a file, not even root: every write goes in place.
    QTest::newRow("writes in place") << true << true;
}

void TestCrashSafety::killedApplyLeavesOldOrNewValues()
{
    QFETCH(bool, unnamed);
    QFETCH(bool, inPlace);
    tarvik::files::setUnnamedTemporaryFiles(unnamed);
    const auto restore = qScopeGuard([] { tarvik::files::setUnnamedTemporaryFiles(true); });
    testsupport::ProgramFolderFixture folder;
    folder.createInstallation();
    applyOnce(folder);
    const QString pf = folder.path();
    QCOMPARE(QFileInfo(folder.aliasConfigFileName()).path(), pf);
    if (inPlace)
        QCOMPARE(::chmod(QFile::encodeName(pf).constData(), 0555), 0);
    const auto writable = qScopeGuard([&] { ::chmod(QFile::encodeName(pf).constData(), 0755); });
    QStringList folders = {pf, QFileInfo(folder.aliasConfigFileName()).path()};
    folders.removeDuplicates();
    const QMap<QPair<QString, QString>, QStringList> allowed = {
        {{"DATABASE", "SERVER_NAME"}, {"alpha", "beta"}},
        {{"DATABASE", "DEFAULT"}, {"C", "T"}},
        {{"DATABASE", "DEFAULT_SERVER"}, {"C", "T"}},
        {{"DATABASE", "TARVAPP_SERVER"}, {pf + "/Db/TarvApp.gdb"}},
        {{"DATABASE", "TRAINAPP_SERVER"}, {"<missing>", pf + "/DbTrain/TarvApp.gdb"}},
        {{"DATABASE", "TARV_PATH"}, {pf + "/Db"}},
        {{"DATABASE", "ARCHIVE_GDB"}, {"Default GDB"}},
        {{"REPORT", "MALVICK_LOG"}, {"0", "1"}},
        {{"REPORT", "LOG_EXT"}, {"001", "002"}},
        {{"REPORT", "LISTING"}, {pf + "/Reports/Listing"}},
        {{"APPLICATION_LINK", "BACKUP_SYSTEM"}, {"0", "1"}},
        {{"LANGUAGE", "LANGUAGE"}, {"0"}},
    };
    const QStringList aliasLocations = {pf + "/Db/TarvSys.gdb", pf + "/DbTrain/TarvSys.gdb"};

    const int kills = 25;
    for (int run = 0; run < kills; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--apply-loop"), pf, unnamed ? QStringLiteral("unnamed") : QStringLiteral("named")});
        QVERIFY(child.waitForStarted());
        QTest::qWait(150 + QRandomGenerator::global()->bounded(350));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());

        tarvik::IniFile ini(folder.settingsFileName());
        for (auto it = allowed.cbegin(); it != allowed.cend(); ++it) {
            const QString value = ini.readString(it.key().first, it.key().second, QStringLiteral("<missing>"));
            QVERIFY2(it.value().contains(value), qPrintable(it.key().second + "=" + value));
        }
        auto& session = tarvik::db::Session::instance();
        session.reset();
        for (const char* alias : {"TarvSys", "TarvHis", "TarvApp", "TarvStk", "TarvTmp"})
            QVERIFY(session.isAlias(QLatin1String(alias)));
        tarvik::db::ParamList params;
        session.getAliasParams(QStringLiteral("TarvSys"), params);
        QVERIFY2(aliasLocations.contains(params.value(QStringLiteral("SERVER NAME"))),
                 qPrintable(params.value(QStringLiteral("SERVER NAME"))));
        QCOMPARE(params.value(QStringLiteral("USER NAME")), QStringLiteral("QELDBA"));

        // Each write removes what killed writes to its file left: at most the last one's stays.
        const QMap<QString, int> leftovers = temporaryFiles(folders);
        for (auto it = leftovers.cbegin(); it != leftovers.cend(); ++it)
            QVERIFY2(it.value() <= 1, qPrintable(it.key()));
    }
    // A process removes leftovers at its first write of each file.
    QVERIFY(applyInNewProcess(pf));
    QCOMPARE(temporaryFiles(folders), (QMap<QString, int>()));
}

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--apply-loop") == 0) {
        QApplication application(argc, argv);
        return runApplyLoop(QString::fromLocal8Bit(argv[2]), qstrcmp(argv[3], "unnamed") == 0);
    }
    if (argc == 3 && qstrcmp(argv[1], "--apply-once") == 0) {
        QApplication application(argc, argv);
        return runApplyOnce(QString::fromLocal8Bit(argv[2]));
    }
    QApplication application(argc, argv);
    TestCrashSafety test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashsafety.moc"
