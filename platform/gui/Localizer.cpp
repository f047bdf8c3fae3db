#include "platform/gui/Localizer.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/Registry.h"
#include "platform/gui/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLibraryInfo>
#include <QMutex>
#include <QTranslator>

namespace tarvik {

namespace {

const QString choiceName = QStringLiteral("LocalizerExt");

void warn(const QString& text)
{
    dialogs::showBox({dialogs::BoxKind::Warning, QStringLiteral("Localizer"), text});
}

QString readChoice(const QString& keyPath)
{
    Registry registry(Registry::Access::Full);
    registry.setRootKey(RootKey::CurrentUser);
    if (registry.openKey(keyPath, true))
        return registry.readString(choiceName).trimmed();
    // A hive we may not write still tells the choice.
    Registry readOnly(Registry::Access::Read);
    readOnly.setRootKey(RootKey::CurrentUser);
    if (readOnly.openKey(keyPath, false))
        return readOnly.readString(choiceName).trimmed();
    return QString();
}

} // namespace

// The tool's translations, remembering which native text each translation it gave came from.
class Localizer::Translator : public QTranslator
{
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        QString translation = QTranslator::translate(context, sourceText, disambiguation, n);
        if (!translation.isEmpty()) {
            // Qt may translate from any thread.
            const QMutexLocker lock(&m_mutex);
            m_natives.insert(translation, QString::fromUtf8(sourceText));
        }
        return translation;
    }

    QString nativeText(const QString& shown) const
    {
        const QMutexLocker lock(&m_mutex);
        return m_natives.value(shown, shown);
    }

private:
    mutable QMutex m_mutex;
    mutable QHash<QString, QString> m_natives;
};

Localizer::Localizer() = default;
Localizer::~Localizer() = default;

Localizer& Localizer::instance()
{
    static Localizer localizer;
    return localizer;
}

QString Localizer::nativeText(const QString& shown) const
{
    return m_translator ? m_translator->nativeText(shown) : shown;
}

void Localizer::unload()
{
    for (QTranslator* translator : {static_cast<QTranslator*>(m_translator.get()), m_qtTranslator.get()}) {
        if (translator)
            QCoreApplication::removeTranslator(translator);
    }
    m_translator.reset();
    m_qtTranslator.reset();
    m_language.clear();
}

void Localizer::startup(const QString& registryKeyPath, const QString& languageFolder)
{
    unload();
    QString choice;
    try {
        choice = readChoice(registryKeyPath);
    } catch (const Exception& e) {
        warn(e.message());
    }

    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(languageFolder);
    if (!files::directoryExists(folder)) {
        warn(QStringLiteral("The language folder \"%1\" does not exist.").arg(QDir::cleanPath(folder)));
        return;
    }
    if (choice.isEmpty())
        return;

    const QString fileName = QDir(folder).filePath(QStringLiteral("tarvik-registration_%1.qm").arg(choice));
    auto translator = std::make_unique<Translator>();
    if (!files::fileExists(fileName) || !translator->load(fileName) ||
        !QCoreApplication::installTranslator(translator.get())) {
        warn(QStringLiteral("The language file \"%1\" cannot be loaded.").arg(QDir::cleanPath(fileName)));
        return;
    }
    m_translator = std::move(translator);
    // Qt's own texts in the same language where its translation is installed ("de_AT" finds qtbase_de.qm).
    auto qtTranslator = std::make_unique<QTranslator>();
    if (qtTranslator->load(QStringLiteral("qtbase_") + choice, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(qtTranslator.get()))
        m_qtTranslator = std::move(qtTranslator);
    m_language = choice;
}

} // namespace tarvik
