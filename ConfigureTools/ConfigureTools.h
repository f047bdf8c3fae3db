#pragma once

#include "platform/core/IniFile.h"

#include <QString>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;

namespace tarvik {
class BitBtn;
class CaptionStrip;
class FileEdit;
class FolderEdit;
class NumericEdit;
class PageControl;
class RadioGroup;
} // namespace tarvik

// The folder of an executable's full name without a trailing "/" (empty for an executable in "/").
QString ProgramFolderOf(const QString& executable);
// That of the running executable, links resolved.
QString ProgramFolderOfExecutable();

// The main window: every setting of the tool, shown and edited on three pages.
class TfrmConfigTools : public QWidget
{
    Q_OBJECT
public:
    // Builds the layout, loads Register.ini from `programFolder` and shows the window.
    explicit TfrmConfigTools(const QString& programFolder = ProgramFolderOfExecutable());
    ~TfrmConfigTools() override;

    // The project's version, set in CMakeLists.txt.
    static const QString ProgramVersion;

    const QString& ProgramFolder() const { return m_programFolder; }
    // The settings file object; null once the window has closed.
    tarvik::IniFile* SettingsFile() const { return m_settingsFile.get(); }

    // Handlers.
    void FormCreate();
    void FormClose();
    void rgDatabaseClick();
    void rBtnOS1Click();
    void RadioGroup1Click();
    void DirLocalCExit(QObject* sender);
    void edtTarvAppRButtonClick();
    void TabSheet1Show();
    void BitBtn5Click();
    void bbtnApplyClick();
    void BitBtn2Click();
    void bbtnCancelClick();
    // Saves the report folders, the hidden rows' too.
    void BitBtn1Click();
    // Saves the stock-picture folder and source, the log folder, its extension and the log switches.
    void BitBtn3Click();
    // Saves the module switches, the master setup file and the default language.
    void BitBtn4Click();
    void bbtnDatabaseClick();
    void bbtnInstallSecurityClick();

    // Controls.
    tarvik::CaptionStrip* CoolMenuLabel1 = nullptr;
    tarvik::PageControl* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* TabSheet7 = nullptr;
    QWidget* Panel2 = nullptr;
    QLabel* Label24 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    tarvik::BitBtn* BitBtn5 = nullptr;
    tarvik::BitBtn* BitBtn2 = nullptr;
    tarvik::BitBtn* bbtnCancel = nullptr;
    tarvik::BitBtn* bbtnApply = nullptr;

    // Page "Database Server".
    tarvik::RadioGroup* rgServer = nullptr;
    tarvik::RadioGroup* rgDatabase = nullptr;
    QGroupBox* gbDatabase = nullptr;
    tarvik::BitBtn* bbtnDatabase = nullptr;
    QCheckBox* CheckBox17 = nullptr;
    tarvik::PageControl* PageControl3 = nullptr;
    QWidget* TabSheet8 = nullptr;
    QWidget* TabSheet9 = nullptr;
    tarvik::FolderEdit* DirZeroPath = nullptr;
    tarvik::FileEdit* edtTarvTmp = nullptr;
    tarvik::PageControl* PageControl2 = nullptr;
    QWidget* TabSheet5 = nullptr;
    QWidget* TabSheet6 = nullptr;
    tarvik::PageControl* PageControl4 = nullptr;
    QWidget* TabSheet11 = nullptr;
    QWidget* TabSheet12 = nullptr;
    QLineEdit* edtServerName = nullptr;
    QRadioButton* rBtnOS0 = nullptr;
    QRadioButton* rBtnOS1 = nullptr;

    tarvik::FolderEdit* DirLocalC = nullptr;
    tarvik::FileEdit* edtTarvApp = nullptr;
    tarvik::FileEdit* edtTarvHis = nullptr;
    tarvik::FileEdit* edtTarvStk = nullptr;
    tarvik::FileEdit* edtTarvSys = nullptr;
    QCheckBox* cbPurgeLocalC = nullptr;
    tarvik::FolderEdit* DirPurgeLocalC = nullptr;

    tarvik::FolderEdit* DirLocalT = nullptr;
    tarvik::FileEdit* edtTrainApp = nullptr;
    tarvik::FileEdit* edtTrainHis = nullptr;
    tarvik::FileEdit* edtTrainStk = nullptr;
    tarvik::FileEdit* edtTrainSys = nullptr;
    QCheckBox* cbPurgeLocalT = nullptr;
    tarvik::FolderEdit* DirPurgeLocalT = nullptr;

    tarvik::FolderEdit* DirRemoteC = nullptr;
    tarvik::FileEdit* edtTarvAppR = nullptr;
    tarvik::FileEdit* edtTarvHisR = nullptr;
    tarvik::FileEdit* edtTarvStkR = nullptr;
    tarvik::FileEdit* edtTarvSysR = nullptr;
    QCheckBox* cbPurgeRemoteC = nullptr;
    tarvik::FolderEdit* DirPurgeRemoteC = nullptr;

    tarvik::FolderEdit* DirRemoteT = nullptr;
    tarvik::FileEdit* edtTrainAppR = nullptr;
    tarvik::FileEdit* edtTrainHisR = nullptr;
    tarvik::FileEdit* edtTrainStkR = nullptr;
    tarvik::FileEdit* edtTrainSysR = nullptr;
    QCheckBox* cbPurgeRemoteT = nullptr;
    tarvik::FolderEdit* DirPurgeRemoteT = nullptr;

    // Page "Directories/Conditional".
    QGroupBox* GroupBox3 = nullptr;
    tarvik::FolderEdit* dedtInventory = nullptr;
    tarvik::FolderEdit* dedtTransaction = nullptr;
    tarvik::FolderEdit* dedtXZ = nullptr;
    tarvik::FolderEdit* dedtListing = nullptr;
    tarvik::FolderEdit* dedtMisc = nullptr;
    tarvik::FolderEdit* dedtSales = nullptr;
    tarvik::FolderEdit* dedtCustom = nullptr;
    tarvik::FolderEdit* dedtCustomer = nullptr;
    QCheckBox* cbSales = nullptr;
    QCheckBox* cbCustom = nullptr;
    QCheckBox* cbCustomer = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    tarvik::FolderEdit* DirectoryEdit8 = nullptr;
    tarvik::RadioGroup* RadioGroup1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    tarvik::FolderEdit* DirectoryEdit1 = nullptr;
    tarvik::NumericEdit* CurrencyEdit1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    tarvik::BitBtn* BitBtn1 = nullptr;
    tarvik::BitBtn* BitBtn3 = nullptr;

    // Page "Module Controls".
    QGroupBox* GroupBox8 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QGroupBox* GroupBox7 = nullptr;
    tarvik::FileEdit* edtSetupini = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    QCheckBox* CheckBox10 = nullptr;
    QCheckBox* CheckBox11 = nullptr;
    QCheckBox* CheckBox12 = nullptr;
    QCheckBox* CheckBox13 = nullptr;
    QCheckBox* CheckBox14 = nullptr;
    QCheckBox* CheckBox15 = nullptr;
    tarvik::BitBtn* BitBtn4 = nullptr;
    QGroupBox* GroupBox9 = nullptr;
    tarvik::BitBtn* bbtnInstallSecurity = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void connectHandlers();
    // Writes a new installation's database folders and files below the program folder.
    void WriteFirstRunDefaults1();
    // Writes a new installation's report, picture and log folders below the program folder.
    void WriteFirstRunDefaults2();
    bool IsNewInstallation() const;

    QString m_programFolder;
    std::unique_ptr<tarvik::IniFile> m_settingsFile;
};
