#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QFont;
class QFrame;
class QLabel;
class QPushButton;

namespace tarvik {
class IniFile;
}

// The modal dialog that points the stock and history aliases at an archived year's databases,
// or back at the current ones, and records the choice as ARCHIVE_GDB. It frees itself on every
// close; everything it uses is read once, when it is created.
class TdlgArchiveGDB : public QDialog
{
    Q_OBJECT
public:
    // `formFont` is the font of the form that opens the dialog.
    TdlgArchiveGDB(tarvik::IniFile& settingsFile, const QFont& formFont, QWidget* parent = nullptr);

private:
    void FormCreate();
    void OKBtnClick();
    void ApplyArchiveAliases();

    tarvik::IniFile& SettingsFile;

    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QFrame* Bevel1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLabel* Label1 = nullptr;

    QString DefaultServer;
    QString DatabaseServer;
    QString OsServer;
    QString ServerName;
    QString StkServer;
    QString HisServer;
    QString StkFile;
    QString HisFile;
    QString DatabasePath;
    QString PurgePath;
    quint16 CurrentYear = 0;
};
