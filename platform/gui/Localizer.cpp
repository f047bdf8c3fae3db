#include "platform/gui/Localizer.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/Registry.h"
#include "platform/gui/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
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

Localizer::Localizer() = default;
Localizer::~Localizer() = default;

Localizer& Localizer::instance()
{
    static Localizer localizer;
    return localizer;
}

void Localizer::unload()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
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
    auto translator = std::make_unique<QTranslator>();
    if (!files::fileExists(fileName) || !translator->load(fileName) ||
        !QCoreApplication::installTranslator(translator.get())) {
        warn(QStringLiteral("The language file \"%1\" cannot be loaded.").arg(QDir::cleanPath(fileName)));
        return;
    }
    m_translator = std::move(translator);
    m_language = choice;
}

} // namespace tarvik
