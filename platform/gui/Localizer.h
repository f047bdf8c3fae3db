#pragma once

#include <QString>

#include <memory>

class QTranslator;

namespace tarvik {

// The run-time localizer: loads the user's language choice into a QTranslator installed on
// the application, so that every window built afterwards translates its texts through tr(), and
// Qt's own translation of that language, so that the toolkit's dialogs speak it too.
class Localizer
{
public:
    static Localizer& instance();

    // Opens HKEY_CURRENT_USER\<registryKeyPath> (creating it when missing) and reads the choice
    // "LocalizerExt"; choice X loads <languageFolder>/tarvik-registration_X.qm, the folder taken
    // relative to the executable's folder. No choice: the native texts. A missing folder or a
    // file that cannot be loaded is reported in a warning box captioned "Localizer"; it never
    // throws. With the file, Qt's qtbase_X.qm is loaded from Qt's translations folder where it is
    // installed. Needs the application object.
    void startup(const QString& registryKeyPath, const QString& languageFolder);

    // The loaded choice; empty while the native texts are used.
    QString language() const { return m_language; }

    // The native text that `shown` was translated from, or `shown` itself when the language file
    // gave no such translation: what the forms were laid out for.
    QString nativeText(const QString& shown) const;

    Localizer(const Localizer&) = delete;
    Localizer& operator=(const Localizer&) = delete;

private:
    Localizer();
    ~Localizer();
    void unload();

    class Translator;
    std::unique_ptr<Translator> m_translator;
    std::unique_ptr<QTranslator> m_qtTranslator;
    QString m_language;
};

} // namespace tarvik
