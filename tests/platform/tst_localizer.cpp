/*
 * Checks how tarvik::Localizer picks the language at start-up: the choice comes from a hive file,
 * the translation from a .qm file in a folder, and problems show up as warning boxes. The tests
 * prepare hive and folder, call startup(), and then build a widget, because its texts show which
 * translation is in force. The localizer is one shared instance that outlives each test, so a test
 * has to call startup() itself instead of relying on the state left by the one before.
 */
#include "platform/gui/Localizer.h"
#include "support/HiveFiles.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

const QString keyPath = QStringLiteral("Tarvik Pos Office\\Localizer");

// A window built after the start-up, translating its caption as every window does.
class LocalizedWindow : public QWidget
{
    Q_OBJECT
public:
    // The caption is fetched once, here, so a window has to be built after startup() to show the
    // chosen language.
    LocalizedWindow() { setWindowTitle(tr("Tarvik POS Registration")); }
};

} // namespace

class TestLocalizer : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    testsupport::HiveFiles m_hives;
    // Initialised from m_hives, so it must stay declared after it.
    const QString m_hive = m_hives.user();
    QString m_folder;

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row, so no row sees the hive or
    // folder of the previous one. The folder is only named here; a test that needs it creates it.
    void init()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_hives.isValid());
        m_folder = m_dir.filePath(QStringLiteral("Language"));
        m_hives.reset();
        QDir(m_folder).removeRecursively();
    }

    // Qt Test calls this before init() has run for the first row, so m_folder cannot be used yet.
    // The expected messages carry the placeholder {folder} instead, which startup() replaces.
    void startup_data()
    {
        QTest::addColumn<QByteArray>("hive");
        QTest::addColumn<bool>("hiveReadOnly");
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<QByteArray>("languageFile");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("boxes");

        QFile qm(QStringLiteral(TARVIK_TEST_QM));
        QVERIFY(qm.open(QIODevice::ReadOnly));
        const QByteArray german = qm.readAll();
        // The key's header without any value: the key exists, but no language is chosen. An empty
        // hive, as in the first row, stands for a missing key.
        const QByteArray head = testsupport::hiveText(QStringLiteral("HKEY_CURRENT_USER"), keyPath);
        const QByteArray chosen = head + "\"LocalizerExt\"=\"de\"\r\n";
        const QString native = QStringLiteral("Tarvik POS Registration");
        const QString translated = QStringLiteral("Tarvik POS Registrierung");
        const QString folderMissing = QStringLiteral("The language folder \"{folder}\" does not exist.");
        const QString fileNotLoaded =
            QStringLiteral("The language file \"{folder}/tarvik-registration_%1.qm\" cannot be loaded.");

        QTest::newRow("no key yet: created, native texts")
            << QByteArray() << false << true << german << native << QStringList();
        QTest::newRow("no choice") << head << false << true << german << native << QStringList();
        QTest::newRow("empty choice") << head + "\"LocalizerExt\"=\"\"\r\n"
                                      << false << true << german << native << QStringList();
        QTest::newRow("chosen file loads and translates the caption")
            << chosen << false << true << german << translated << QStringList();
        // startup() writes only the "de" file, so the choice "fr" finds none and the box names
        // tarvik-registration_fr.qm.
        QTest::newRow("chosen file missing")
            << head + "\"LocalizerExt\"=\"fr\"\r\n"
            << false << true << german << native << QStringList{fileNotLoaded.arg(QStringLiteral("fr"))};
        QTest::newRow("chosen file is no language file")
            << chosen << false << true << QByteArray("not a language file") << native
            << QStringList{fileNotLoaded.arg(QStringLiteral("de"))};
        // One box is expected although the chosen file is missing too: the folder's message
        // replaces the file's.
        QTest::newRow("missing folder") << chosen << false << false << german << native << QStringList{folderMissing};
        // The folder is reported even when no language would be loaded from it.
        QTest::newRow("missing folder, no choice")
            << head << false << false << german << native << QStringList{folderMissing};
        QTest::newRow("choice of another type")
            << head + "\"LocalizerExt\"=dword:00000001\r\n"
            << false << true << german << native << QStringList{QStringLiteral("Invalid data type for 'LocalizerExt'")};
        QTest::newRow("read-only hive still tells the choice")
            << chosen << true << true << german << translated << QStringList();
    }

    void startup()
    {
        QFETCH(QByteArray, hive);
        QFETCH(bool, hiveReadOnly);
        QFETCH(bool, folderExists);
        QFETCH(QByteArray, languageFile);
        QFETCH(QString, caption);
        QFETCH(QStringList, boxes);

        if (!hive.isEmpty())
            m_hives.write(tarvik::RootKey::CurrentUser, hive);
        // Comes after the write above, which needs the hive still writable.
        if (hiveReadOnly)
            QVERIFY(m_hives.setReadOnly(tarvik::RootKey::CurrentUser));
        if (folderExists) {
            QVERIFY(QDir().mkpath(m_folder));
            testsupport::writeAll(m_folder + QStringLiteral("/tarvik-registration_de.qm"), languageFile);
        }

        // The folder is named relative to the executable's folder, as "Language" is.
        const QString relativeFolder = QDir(QCoreApplication::applicationDirPath()).relativeFilePath(m_folder);
        // On Windows, relativeFilePath() returns an absolute path when the two folders are on
        // different drives; the row would then no longer test a relative folder.
        QVERIFY(QDir::isRelativePath(relativeFolder));
        // Has to exist before startup(), whose boxes it records.
        testsupport::BoxRecorder recorder;
        tarvik::Localizer::instance().startup(keyPath, relativeFolder);

        LocalizedWindow window;
        QCOMPARE(window.windowTitle(), caption);
        // The messages are expected to name the full path in m_folder, although startup() was
        // given the relative one.
        QStringList expected;
        for (const QString& box : boxes)
            expected.append(QString(box).replace(QStringLiteral("{folder}"), m_folder));
        QCOMPARE(recorder.texts(), expected);
        for (const auto& box : recorder.boxes()) {
            QCOMPARE(box.kind, tarvik::dialogs::BoxKind::Warning);
            QCOMPARE(box.caption, QStringLiteral("Localizer"));
        }
        // The language is empty in every row that keeps the native caption, so a choice that fails
        // to load, such as "fr", does not count as the current language.
        QCOMPARE(tarvik::Localizer::instance().language().isEmpty(),
                 caption != QStringLiteral("Tarvik POS Registrierung"));
        // Also holds for the row that began without a key: startup() must have created it in the
        // file.
        if (!hiveReadOnly)
            QVERIFY(testsupport::readAll(m_hive).contains("[HKEY_CURRENT_USER\\Tarvik Pos Office\\Localizer]"));
    }

    // The chosen language also reaches Qt's own texts, such as a dialog's buttons, and only while chosen.
    void qtTexts()
    {
        const QString qtFile =
            QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qtbase_de.qm"));
        if (!QFile::exists(qtFile))
            QSKIP("Qt's German translation is not installed (Debian package qt6-translations-l10n)");
        QVERIFY(QDir().mkpath(m_folder));
        QVERIFY(QFile::copy(QStringLiteral(TARVIK_TEST_QM), m_folder + QStringLiteral("/tarvik-registration_de.qm")));
        const QByteArray head = testsupport::hiveText(QStringLiteral("HKEY_CURRENT_USER"), keyPath);
        // Builds a new button box on each call, so the text reflects the translations loaded at
        // that moment.
        const auto cancelText = [] {
            QDialogButtonBox buttons(QDialogButtonBox::Cancel);
            return buttons.button(QDialogButtonBox::Cancel)->text();
        };
        testsupport::BoxRecorder recorder;
        // German comes first, so that the two later rounds prove that Qt's German texts are
        // unloaded again and not merely never loaded.
        for (const auto& [choice, cancel] :
             {std::pair{QByteArray("\"LocalizerExt\"=\"de\"\r\n"), QStringLiteral("Abbrechen")},
              std::pair{QByteArray("\"LocalizerExt\"=\"de_AT\"\r\n"), QStringLiteral("Cancel")},
              std::pair{QByteArray(), QStringLiteral("Cancel")}}) {
            m_hives.write(tarvik::RootKey::CurrentUser, head + choice);
            tarvik::Localizer::instance().startup(keyPath, m_folder);
            QCOMPARE(cancelText(), cancel);
        }
        // de_AT has no language file of the tool's: nothing of Qt's is loaded either.
        QCOMPARE(recorder.texts().size(), 1);
    }

    // The forms learn which native text a translated caption stands for.
    void nativeText()
    {
        QVERIFY(QDir().mkpath(m_folder));
        QVERIFY(QFile::copy(QStringLiteral(TARVIK_TEST_QM), m_folder + QStringLiteral("/tarvik-registration_de.qm")));
        m_hives.write(tarvik::RootKey::CurrentUser,
                      testsupport::hiveText(QStringLiteral("HKEY_CURRENT_USER"), keyPath) +
                          "\"LocalizerExt\"=\"de\"\r\n");
        tarvik::Localizer& localizer = tarvik::Localizer::instance();
        localizer.startup(keyPath, m_folder);
        const LocalizedWindow window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Tarvik POS Registrierung"));
        QCOMPARE(localizer.nativeText(window.windowTitle()), QStringLiteral("Tarvik POS Registration"));
        // Nothing in this test translates a text into "Datenbank"; such a text is expected back
        // unchanged, not empty.
        QCOMPARE(localizer.nativeText(QStringLiteral("Datenbank")), QStringLiteral("Datenbank"));
    }

    void cleanupTestCase()
    {
        // Leaves the application with its native texts.
        QDir().mkpath(m_folder);
        // Without the hive file there is no choice left, so the startup() below drops the
        // translation. The folder was created first because a missing one raises a warning even
        // without a choice.
        QFile::remove(m_hive);
        testsupport::BoxRecorder recorder;
        tarvik::Localizer::instance().startup(keyPath, m_folder);
        QCOMPARE(tarvik::Localizer::instance().language(), QString());
    }
};

// With Qt Widgets in use this creates a QApplication, which the windows and button boxes need. The
// .moc include below is required because classes with Q_OBJECT are defined in this .cpp file.
QTEST_MAIN(TestLocalizer)
#include "tst_localizer.moc"
