#include "platform/gui/Dialogs.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace tarvik::dialogs {

namespace {
std::function<void(const Box&)>& boxHandler()
{
    static std::function<void(const Box&)> handler;
    return handler;
}
std::function<QString(const QString&)>& browseHandler()
{
    static std::function<QString(const QString&)> handler;
    return handler;
}

QString captionFor(BoxKind kind)
{
    switch (kind) {
    case BoxKind::Error:
        return QStringLiteral("Error");
    case BoxKind::Information:
        return QStringLiteral("Information");
    case BoxKind::Warning:
        return QStringLiteral("Warning");
    }
    return {};
}

QMessageBox::Icon iconFor(BoxKind kind)
{
    switch (kind) {
    case BoxKind::Error:
        return QMessageBox::Critical;
    case BoxKind::Information:
        return QMessageBox::Information;
    case BoxKind::Warning:
        return QMessageBox::Warning;
    }
    return QMessageBox::NoIcon;
}
} // namespace

void showBox(const Box& box)
{
    if (boxHandler()) {
        boxHandler()(box);
        return;
    }
    QMessageBox message(iconFor(box.kind), box.caption, QString(), QMessageBox::Ok);
    // A stored value or a path in the text may look like markup; it is shown as it stands.
    message.setTextFormat(Qt::PlainText);
    // A CR LF pair is one line break on screen; the text itself stays as given.
    message.setText(QString(box.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    message.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        message.move(screen->availableGeometry().center() - message.rect().center());
    message.exec();
}

void messageDlg(const QString& text, BoxKind kind)
{
    showBox({kind, captionFor(kind), text});
}

QString getExistingDirectory(QWidget* parent, const QString& startFolder)
{
    if (browseHandler())
        return browseHandler()(startFolder);
    return QFileDialog::getExistingDirectory(parent, QString(), startFolder);
}

QString getOpenFileName(QWidget* parent, const QString& startFolder, const QString& qtFilter,
                        const QString& defaultSuffix)
{
    if (browseHandler())
        return browseHandler()(startFolder);
    QFileDialog dialog(parent, QString(), startFolder, qtFilter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void setBoxHandler(std::function<void(const Box&)> handler)
{
    boxHandler() = std::move(handler);
}

void setBrowseHandler(std::function<QString(const QString&)> handler)
{
    browseHandler() = std::move(handler);
}

} // namespace tarvik::dialogs
