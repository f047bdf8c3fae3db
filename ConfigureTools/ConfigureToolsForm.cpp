// The main window's form data: every control with its name, kind, caption, place and design state.
#include "ConfigureTools/ConfigureTools.h"
#include "ConfigureTools/SetFields.h"

#include "platform/gui/Accessibility.h"
#include "platform/gui/FormFont.h"
#include "platform/gui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QToolButton>

#include <array>
#include <initializer_list>
#include <utility>

namespace {

using Settings::DatabaseSet;
using Settings::Role;
using Settings::ServerKind;
using tarvik::FileEdit;
using tarvik::FolderEdit;
using tarvik::PageControl;

template <typename Widget> Widget* place(Widget* widget, const QString& name, int left, int top, int width, int height)
{
    widget->setObjectName(name);
    widget->setGeometry(left, top, width, height);
    return widget;
}

QLabel* label(QWidget* parent, const QString& text, int left, int top, QWidget* buddy = nullptr)
{
    auto* result = new QLabel(text, parent);
    // Before the label is sized: a new buddy makes it measure its text again.
    result->setBuddy(buddy);
    result->move(left, top);
    result->adjustSize();
    return result;
}

// A field row: its caption at the left, a colon label a little to its right. The caption is the
// field's buddy, which gives the field its name for assistive technology. Gives the two labels.
std::array<QLabel*, 2> rowCaption(QWidget* field, const QString& caption, int captionLeft, int colonLeft, int top)
{
    const std::array<QLabel*, 2> labels = {label(field->parentWidget(), caption, captionLeft, top, field),
                                           label(field->parentWidget(), QStringLiteral(":"), colonLeft, top)};
    // The browse button says what it browses for.
    if (auto* edit = qobject_cast<tarvik::ButtonEdit*>(field))
        edit->button()->setAccessibleName(caption);
    return labels;
}

// A row of the report folders: its field and its caption's two labels.
struct ReportRow
{
    FolderEdit* field;
    std::array<QLabel*, 2> labels;

    void hide() const
    {
        field->setVisible(false);
        for (QLabel* label : labels)
            label->setVisible(false);
    }
};

QWidget* page(PageControl* control, const QString& name, const QString& caption)
{
    auto* result = new QWidget(control);
    result->setObjectName(name);
    control->addTab(result, caption);
    return result;
}

QFrame* bevel(QWidget* parent, int left, int top, int width, int height, QFrame::Shape shape)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(shape);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setGeometry(left, top, width, height);
    return frame;
}

tarvik::BitBtn* hiddenButton(QWidget* parent, const QString& name)
{
    auto* button = new tarvik::BitBtn(parent);
    button->setObjectName(name);
    button->setVisible(false);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A read-only field is drawn grey, is out of the tab order and ignores its browse button.
FileEdit* databaseFileField(QWidget* parent, const QString& name, int top)
{
    auto* field = place(new FileEdit(parent), name, 136, top, 398, 21);
    field->setReadOnlyField(true);
    field->setButtonWidth(0);
    return field;
}

// The four set pages share one layout of six rows, 24 pixels apart.
void buildSetPage(TfrmConfigTools& window, QWidget* sheet, DatabaseSet set, ServerKind kind)
{
    const QStringList captions = {QCoreApplication::translate("TfrmConfigTools", "GDB Database Path"),
                                  QCoreApplication::translate("TfrmConfigTools", "- GDB Application File"),
                                  QCoreApplication::translate("TfrmConfigTools", "- GDB History File"),
                                  QCoreApplication::translate("TfrmConfigTools", "- GDB Stock File"),
                                  QCoreApplication::translate("TfrmConfigTools", "- GDB System File"),
                                  QCoreApplication::translate("TfrmConfigTools", "Monthly Purge To Path")};

    const SetFieldMembers& members = setFieldMembers(set, kind);
    auto* path = place(new FolderEdit(sheet), members.path.name, 136, 0, 398, 21);
    window.*members.path.member = path;
    std::array<FileEdit*, Settings::RoleCount> files;
    for (std::size_t role = 0; role < files.size(); ++role) {
        files[role] = databaseFileField(sheet, members.files[role].name, 24 * static_cast<int>(role + 1));
        window.*members.files[role].member = files[role];
    }
    auto* purgeSwitch = place(new QCheckBox(sheet), members.purgeSwitch.name, 0, 124, 17, 17);
    window.*members.purgeSwitch.member = purgeSwitch;
    auto* purgePath = place(new FolderEdit(sheet), members.purgePath.name, 136, 120, 398, 21);
    window.*members.purgePath.member = purgePath;

    const std::initializer_list<QWidget*> rowFields = {
        path, files[Role::App], files[Role::His], files[Role::Stk], files[Role::Sys], purgePath};
    for (int row = 0; QWidget * field : rowFields) {
        rowCaption(field, captions[row], 16, 128, row * 24 + 6);
        ++row;
    }
    // The purge switch has no caption of its own: it stands before its row's caption.
    purgeSwitch->setAccessibleName(captions.back());
    tarvik::setTabIndex(path, 0);
    tarvik::setTabIndex(purgeSwitch, 1);
    tarvik::setTabIndex(purgePath, 2);
    for (std::size_t role = 0; role < files.size(); ++role)
        tarvik::setTabIndex(files[role], 3 + static_cast<int>(role));
}

PageControl* setPageControl(QWidget* parent, const QString& name)
{
    auto* control = place(new PageControl(parent), name, 0, 44, 557, 175);
    control->setTabStyle(PageControl::TabStyle::FlatButtons);
    return control;
}

QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width)
{
    auto* box = place(new QCheckBox(caption, parent), name, left, top, width, 17);
    return box;
}

// The glyphs of the OK, Cancel and Apply kinds of button are the form library's own, not the desktop's: the
// style would first search the icon theme for them, which took a fifth of the start-up.
QIcon glyph(const QString& name)
{
    return QIcon(QStringLiteral(":/glyphs/") + name + QStringLiteral(".png"));
}

} // namespace

void TfrmConfigTools::buildForm()
{
    tarvik::accessibility::describeForms();
    setObjectName(QStringLiteral("frmConfigTools"));
    setWindowTitle(tr("Tarvik POS Registration v"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(617, 477);
    // Designed for a sans-serif font 11 pixels high (8 point at 96 dpi).
    setFont(tarvik::formFont(11));

    CoolMenuLabel1 = place(new tarvik::CaptionStrip(this), QStringLiteral("CoolMenuLabel1"), 0, 0, 25, 477);
    CoolMenuLabel1->setText(tr("Tarvik POS Registration"));

    auto* body = place(new QWidget(this), QStringLiteral("Panel1"), 25, 0, 592, 477);
    PageControl1 = place(new PageControl(body), QStringLiteral("PageControl1"), 0, 0, 592, 431);
    Panel2 = place(new QWidget(body), QStringLiteral("Panel2"), 0, 431, 592, 46);

    // Bottom panel.
    Label24 = label(Panel2, tr("Update Progressing"), 16, 4);
    Label24->setObjectName(QStringLiteral("Label24"));
    Label24->setVisible(false);
    ProgressBar1 = place(new QProgressBar(Panel2), QStringLiteral("ProgressBar1"), 16, 20, 201, 16);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setVisible(false);
    Label24->setBuddy(ProgressBar1);
    BitBtn5 = place(new tarvik::BitBtn(Panel2), QStringLiteral("BitBtn5"), 238, 12, 75, 25);
    BitBtn5->setText(tr("Archive GDB"));
    BitBtn2 = place(new tarvik::BitBtn(Panel2), QStringLiteral("BitBtn2"), 326, 12, 75, 25);
    BitBtn2->setText(tr("OK"));
    BitBtn2->setIcon(glyph(QStringLiteral("check")));
    bbtnCancel = place(new tarvik::BitBtn(Panel2), QStringLiteral("bbtnCancel"), 414, 12, 75, 25);
    bbtnCancel->setText(tr("Cancel"));
    bbtnCancel->setIcon(glyph(QStringLiteral("cross")));
    bbtnApply = place(new tarvik::BitBtn(Panel2), QStringLiteral("bbtnApply"), 502, 12, 75, 25);
    bbtnApply->setText(tr("Apply"));
    bbtnApply->setIcon(glyph(QStringLiteral("check")));

    TabSheet1 = page(PageControl1, QStringLiteral("TabSheet1"), tr("Database Server"));
    TabSheet3 = page(PageControl1, QStringLiteral("TabSheet3"), tr("Directories/Conditional"));
    TabSheet7 = page(PageControl1, QStringLiteral("TabSheet7"), tr("Module Controls"));

    // Page "Database Server".
    rgServer =
        place(new tarvik::RadioGroup(tr("Interbase Server"), {tr("Local  Server"), tr("Remote Server")}, 2, TabSheet1),
              QStringLiteral("rgServer"), 8, 8, 281, 49);
    rgDatabase = place(
        new tarvik::RadioGroup(tr("Interbase GDB Selection"), {tr("Tarvik GDB"), tr("Training GDB")}, 2, TabSheet1),
        QStringLiteral("rgDatabase"), 296, 8, 281, 49);
    gbDatabase =
        place(new tarvik::GroupBox(tr("Interbase GDB"), TabSheet1), QStringLiteral("gbDatabase"), 8, 64, 569, 329);
    bbtnDatabase = hiddenButton(TabSheet1, QStringLiteral("bbtnDatabase"));

    CheckBox17 = checkBox(gbDatabase, QStringLiteral("CheckBox17"),
                          tr("Re-Register GDB To Original Database When Software Start"), 248, -1, 305);
    PageControl3 = place(new PageControl(gbDatabase), QStringLiteral("PageControl3"), 2, 15, 565, 250);
    PageControl3->setTabStyle(PageControl::TabStyle::Buttons);
    bevel(gbDatabase, 2, 267, 564, 2, QFrame::HLine);
    DirZeroPath = place(new FolderEdit(gbDatabase), QStringLiteral("DirZeroPath"), 146, 276, 398, 21);
    rowCaption(DirZeroPath, tr("GDB Zero Path"), 26, 136, 280);
    DirZeroPath->setStartFolder(QStringLiteral("DbTrain/"));
    edtTarvTmp = place(new FileEdit(gbDatabase), QStringLiteral("edtTarvTmp"), 146, 300, 398, 21);
    rowCaption(edtTarvTmp, tr("GDB Temporary File"), 26, 136, 304);
    edtTarvTmp->setStartFolder(QStringLiteral("DB"));
    edtTarvTmp->setFilter(tr("Interbase Files (*.gdb)|*.gdb|Any Files (*.*)|*.*"));
    edtTarvTmp->setDefaultExt(QStringLiteral("*.gdb"));

    TabSheet8 = page(PageControl3, QStringLiteral("TabSheet8"), tr("Local Server"));
    TabSheet9 = page(PageControl3, QStringLiteral("TabSheet9"), tr("Remote Server"));
    PageControl3->setActivePage(TabSheet9);

    bevel(TabSheet8, 2, 0, 553, 41, QFrame::Box);
    PageControl2 = setPageControl(TabSheet8, QStringLiteral("PageControl2"));
    TabSheet5 = page(PageControl2, QStringLiteral("TabSheet5"), tr("Tarvik GDB"));
    TabSheet6 = page(PageControl2, QStringLiteral("TabSheet6"), tr("Training GDB"));
    PageControl2->setActivePage(TabSheet6);

    bevel(TabSheet9, 2, 0, 553, 41, QFrame::Box);
    edtServerName = place(new tarvik::Edit(TabSheet9), QStringLiteral("edtServerName"), 132, 10, 109, 21);
    rowCaption(edtServerName, tr("Server IP Address"), 8, 124, 14);
    rBtnOS0 = place(new QRadioButton(tr("Windows OS Server"), TabSheet9), QStringLiteral("rBtnOS0"), 288, 14, 129, 17);
    rBtnOS1 = place(new QRadioButton(tr("Linux OS Server"), TabSheet9), QStringLiteral("rBtnOS1"), 424, 14, 113, 17);
    PageControl4 = setPageControl(TabSheet9, QStringLiteral("PageControl4"));
    TabSheet11 = page(PageControl4, QStringLiteral("TabSheet11"), tr("Tarvik GDB"));
    TabSheet12 = page(PageControl4, QStringLiteral("TabSheet12"), tr("Training GDB"));
    PageControl4->setActivePage(TabSheet11);

    buildSetPage(*this, TabSheet5, DatabaseSet::Main, ServerKind::Local);
    buildSetPage(*this, TabSheet6, DatabaseSet::Training, ServerKind::Local);
    buildSetPage(*this, TabSheet11, DatabaseSet::Main, ServerKind::Remote);
    buildSetPage(*this, TabSheet12, DatabaseSet::Training, ServerKind::Remote);
    DirLocalC->setStartFolder(QStringLiteral("Db/"));
    DirLocalT->setStartFolder(QStringLiteral("DbTrain/"));
    // A local purge folder always follows its database folder.
    DirPurgeLocalC->setReadOnlyField(true);
    DirPurgeLocalT->setReadOnlyField(true);
    DirPurgeRemoteC->setStartFolder(QStringLiteral("DbTrain/"));
    DirPurgeRemoteT->setStartFolder(QStringLiteral("DbTrain/"));

    // Page "Directories/Conditional".
    GroupBox3 =
        place(new tarvik::GroupBox(tr("Report Directories"), TabSheet3), QStringLiteral("GroupBox3"), 8, 8, 569, 145);
    auto reportRow = [this](const QString& name, const QString& caption, int top, int width) {
        auto* field = place(new FolderEdit(GroupBox3), name, 112, top, width, 21);
        const std::array<QLabel*, 2> labels = rowCaption(field, caption, 16, 104, top + 4);
        field->setStartFolder(QStringLiteral("Reports/"));
        return ReportRow{field, labels};
    };
    dedtInventory = reportRow(QStringLiteral("dedtInventory"), tr("Stock Analysis"), 16, 433).field;
    dedtTransaction = reportRow(QStringLiteral("dedtTransaction"), tr("Document Form"), 40, 433).field;
    dedtXZ = reportRow(QStringLiteral("dedtXZ"), tr("Stock Journals"), 64, 433).field;
    dedtListing = reportRow(QStringLiteral("dedtListing"), tr("Report Listing"), 88, 433).field;
    dedtMisc = reportRow(QStringLiteral("dedtMisc"), tr("Miscellaneous"), 112, 433).field;
    // The hidden rows keep what loading read, which the report step writes back.
    const ReportRow sales = reportRow(QStringLiteral("dedtSales"), tr("Sales Report"), 160, 337);
    const ReportRow custom = reportRow(QStringLiteral("dedtCustom"), tr("Custom Report"), 184, 337);
    const ReportRow customer = reportRow(QStringLiteral("dedtCustomer"), tr("Customer Report"), 208, 337);
    dedtSales = sales.field;
    dedtCustom = custom.field;
    dedtCustomer = customer.field;
    cbSales = checkBox(GroupBox3, QStringLiteral("cbSales"), QString(), 456, 162, 17);
    cbCustom = checkBox(GroupBox3, QStringLiteral("cbCustom"), QString(), 456, 186, 17);
    cbCustomer = checkBox(GroupBox3, QStringLiteral("cbCustomer"), QString(), 456, 210, 17);
    for (const ReportRow& row : {sales, custom, customer})
        row.hide();
    for (QCheckBox* box : {cbSales, cbCustom, cbCustomer}) {
        box->setVisible(false);
        box->setEnabled(false);
    }

    GroupBox4 =
        place(new tarvik::GroupBox(tr("Photo Directory"), TabSheet3), QStringLiteral("GroupBox4"), 8, 156, 569, 49);
    DirectoryEdit8 = place(new FolderEdit(GroupBox4), QStringLiteral("DirectoryEdit8"), 112, 16, 321, 21);
    rowCaption(DirectoryEdit8, tr("Stock Picture"), 16, 104, 20);
    DirectoryEdit8->setStartFolder(QStringLiteral("Reports/"));
    RadioGroup1 = place(new tarvik::RadioGroup(QString(), {tr("GDB"), tr("Path")}, 2, GroupBox4),
                        QStringLiteral("RadioGroup1"), 440, 9, 105, 31);
    RadioGroup1->setItemIndex(1);

    GroupBox2 =
        place(new tarvik::GroupBox(tr("Log Directory"), TabSheet3), QStringLiteral("GroupBox2"), 8, 208, 569, 97);
    DirectoryEdit1 = place(new FolderEdit(GroupBox2), QStringLiteral("DirectoryEdit1"), 112, 16, 321, 21);
    rowCaption(DirectoryEdit1, tr("Log Book"), 16, 104, 20);
    DirectoryEdit1->setStartFolder(QStringLiteral("Reports/"));
    CurrencyEdit1 = place(new tarvik::NumericEdit(GroupBox2), QStringLiteral("CurrencyEdit1"), 496, 16, 49, 21);
    rowCaption(CurrencyEdit1, tr("Extension"), 440, 490, 20);
    CurrencyEdit1->setDisplayFormat(QStringLiteral("000"));
    CheckBox1 = checkBox(GroupBox2, QStringLiteral("CheckBox1"), tr("Tarvik POS Office"), 112, 40, 113);
    CheckBox2 = checkBox(GroupBox2, QStringLiteral("CheckBox2"), tr("Tarvik POS Stock Inventory"), 112, 56, 161);
    CheckBox3 = checkBox(GroupBox2, QStringLiteral("CheckBox3"), tr("Tarvik POS Office Reporter"), 112, 72, 153);
    BitBtn1 = hiddenButton(TabSheet3, QStringLiteral("BitBtn1"));
    BitBtn3 = hiddenButton(TabSheet3, QStringLiteral("BitBtn3"));

    // Page "Module Controls".
    GroupBox8 =
        place(new tarvik::GroupBox(tr("Default Language "), TabSheet7), QStringLiteral("GroupBox8"), 8, 8, 569, 49);
    ComboBox1 = place(new QComboBox(GroupBox8), QStringLiteral("ComboBox1"), 112, 16, 433, 21);
    rowCaption(ComboBox1, tr("Please Select"), 16, 104, 20);
    ComboBox1->addItem(tr("English (Default)"));
    ComboBox1->setCurrentIndex(-1);
    GroupBox7 = place(new tarvik::GroupBox(tr("Load Master Setup.ini File"), TabSheet7), QStringLiteral("GroupBox7"), 8,
                      60, 569, 49);
    edtSetupini = place(new FileEdit(GroupBox7), QStringLiteral("edtSetupini"), 112, 16, 433, 21);
    rowCaption(edtSetupini, tr("Setup Ini Path"), 16, 104, 20);
    edtSetupini->setFilter(tr("Setup Ini Files (*.ini)|Setup.ini"));
    edtSetupini->setDefaultExt(QStringLiteral("*.ini"));
    edtSetupini->setButtonWidth(20);
    GroupBox5 = place(new tarvik::GroupBox(tr("Enable/Disable Standard Modules"), TabSheet7),
                      QStringLiteral("GroupBox5"), 8, 112, 569, 57);
    CheckBox10 = checkBox(GroupBox5, QStringLiteral("CheckBox10"), tr("Backup System"), 16, 16, 97);
    CheckBox11 = checkBox(GroupBox5, QStringLiteral("CheckBox11"), tr("Data Initiation"), 16, 32, 89);
    CheckBox12 = checkBox(GroupBox5, QStringLiteral("CheckBox12"), tr("Mobile Messager"), 160, 16, 105);
    CheckBox13 = checkBox(GroupBox5, QStringLiteral("CheckBox13"), tr("Patch Master"), 160, 32, 81);
    CheckBox14 = checkBox(GroupBox5, QStringLiteral("CheckBox14"), tr("Polling Module"), 304, 16, 89);
    CheckBox15 = checkBox(GroupBox5, QStringLiteral("CheckBox15"), tr("House Keeper"), 304, 32, 89);
    BitBtn4 = hiddenButton(TabSheet7, QStringLiteral("BitBtn4"));
    GroupBox9 = place(new tarvik::GroupBox(tr("Database Server Security"), TabSheet7), QStringLiteral("GroupBox9"), 8,
                      172, 569, 57);
    bbtnInstallSecurity = place(new tarvik::BitBtn(GroupBox9), QStringLiteral("bbtnInstallSecurity"), 16, 20, 225, 25);
    bbtnInstallSecurity->setText(tr("Install Security Databases"));
    bbtnInstallSecurity->setToolTip(
        tr("Copies isc4.gdb, Security.fdb and Security2.fdb from the current folder to the database servers"));

    // Each control's place in its parent's tab order (the set pages number theirs above).
    const std::pair<QWidget*, int> tabIndices[] = {
        {PageControl1, 0},   {Panel2, 1}, // the area right of the strip
        {BitBtn2, 0},        {bbtnCancel, 1},      {bbtnApply, 2},    {ProgressBar1, 3}, {BitBtn5, 4},  // Panel2
        {rgServer, 0},       {rgDatabase, 1},      {gbDatabase, 2},                                     // TabSheet1
        {CheckBox17, 0},     {PageControl3, 1},    {DirZeroPath, 2},  {edtTarvTmp, 3},                  // gbDatabase
        {edtServerName, 0},  {PageControl4, 1},    {rBtnOS0, 2},      {rBtnOS1, 3},                     // TabSheet9
        {GroupBox3, 0},      {GroupBox4, 1},       {GroupBox2, 2},                                      // TabSheet3
        {dedtInventory, 0},  {dedtTransaction, 1}, {dedtXZ, 2},       {dedtListing, 3},  {dedtMisc, 4}, // GroupBox3
        {dedtSales, 5},      {dedtCustom, 6},      {dedtCustomer, 7}, // GroupBox3, hidden rows
        {DirectoryEdit8, 0}, {RadioGroup1, 1},                        // GroupBox4
        {DirectoryEdit1, 0}, {CurrencyEdit1, 1},   {CheckBox1, 2},    {CheckBox2, 3},    {CheckBox3, 4}, // GroupBox2
        {GroupBox8, 0},      {GroupBox7, 1},       {GroupBox5, 2},    {GroupBox9, 3},                    // TabSheet7
        {CheckBox10, 0},     {CheckBox11, 1},      {CheckBox12, 2},   {CheckBox13, 3},   {CheckBox14, 4},
        {CheckBox15, 5}, // GroupBox5
    };
    for (const auto& [control, index] : tabIndices)
        tarvik::setTabIndex(control, index);
    tarvik::chainTabOrder(this);

    tarvik::fitCaptions(this);
}
