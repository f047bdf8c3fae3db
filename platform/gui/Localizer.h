#pragma once

#include <QString>

#include <memory>

class QTranslator;

namespace tarvik {

// The run-time localizer: loads the user's language choice into a QTranslator installed on
// the application, so that every window built afterwards translates its texts through tr().
class Localizer
{
public:
    static Localizer& instance();

    // Opens HKEY_CURRENT_USER\<registryKeyPath> (creating it when missing) and reads the choice
    // "LocalizerExt"; choice X loads <languageFolder>/tarvik-registration_X.qm, the folder taken
    // relative to the executable's folder. No choice: the native texts. A missing folder or a
    // file that cannot be loaded is reported in a warning box captioned "Localizer"; it never
    // throws. Needs the application object.
    void startup(const QString& registryKeyPath, const QString& languageFolder);

    // The loaded choice; empty while the native texts are used.
    QString language() const { return m_language; }

    Localizer(const Localizer&) = delete;
    Localizer& operator=(const Localizer&) = delete;

private:
    Localizer();
    ~Localizer();
    void unload();

    std::unique_ptr<QTranslator> m_translator;
    QString m_language;
};

} // namespace tarvik
