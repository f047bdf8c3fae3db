#pragma once

#include "ConfigureTools/ConfigureTools.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

// A program folder in a temporary directory, its Register.ini and the engine's configuration.
class ProgramFolderFixture
{
public:
    ProgramFolderFixture();

    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const { return m_dir.filePath(relative); }
    QString settingsFileName() const { return file(QStringLiteral("Register.ini")); }
    QString aliasConfigFileName() const { return file(QStringLiteral("aliases.cfg")); }

    void writeSettings(const QByteArray& content) const;
    QByteArray settings() const;
    // Creates an empty file (and its folders).
    void touch(const QString& relative) const;
    void makeFolder(const QString& relative) const;

    // Every database file and folder that Apply checks for a new installation's paths.
    void createInstallation() const;

    std::unique_ptr<TfrmConfigTools> openWindow() const;

private:
    QTemporaryDir m_dir;
};

// A new installation whose every database file and folder exists, its window open on a local
// server and the main set, with Apply's pauses taking no time.
struct Installation
{
    ProgramFolderFixture folder;
    std::unique_ptr<TfrmConfigTools> window;

    Installation();
    ~Installation();
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    QString pf() const { return folder.path(); }
    // A key of Register.ini as it is on disk, "<missing>" when absent.
    QString read(const QString& section, const QString& key) const;
    QString aliases() const;
};

// A text that describes a control's state for comparisons in tables: a field's text, a radio
// group's index, a check box's tick, with ",disabled" when it is disabled.
QString describe(QWidget* window, const QString& controlName);

} // namespace testsupport
