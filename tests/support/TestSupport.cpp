#include "support/TestSupport.h"

#include "platform/core/Files.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>
#include <QTextDocument>
#include <QTimer>

#include <sys/stat.h>

namespace testsupport {

BoxRecorder::BoxRecorder()
{
    tarvik::dialogs::setBoxHandler([this](const tarvik::dialogs::Box& box) { m_boxes.append(box); });
}

BoxRecorder::~BoxRecorder()
{
    tarvik::dialogs::setBoxHandler({});
}

QStringList BoxRecorder::texts() const
{
    QStringList result;
    for (const auto& box : m_boxes)
        result.append(box.text);
    return result;
}

ShownBoxes::ShownBoxes()
{
    qApp->installEventFilter(this);
}

ShownBoxes::~ShownBoxes()
{
    qApp->removeEventFilter(this);
}

bool ShownBoxes::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show)
        return false;
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (!box)
        return false;
    // What the user reads is the box's label, not the text handed to it.
    const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QString text = label ? label->text() : QString();
    const Qt::TextFormat format = label ? label->textFormat() : Qt::AutoText;
    m_boxes.append(
        {box->windowTitle(), text, format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text))});
    QTimer::singleShot(0, box, &QMessageBox::accept);
    return false;
}

QByteArray readAll(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeAll(const QString& fileName, const QByteArray& data)
{
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(data);
}

bool placeUnreadable(const QString& fileName, const QString& kind)
{
    if (kind == QLatin1String("folder"))
        return QDir().mkpath(fileName);
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(QFile::encodeName(fileName).constData(), 0644) == 0;
    if (kind == QLatin1String("device"))
        return QFile::link(QStringLiteral("/dev/zero"), fileName);
    if (kind == QLatin1String("oversized")) {
        QFile file(fileName);
        return file.open(QIODevice::WriteOnly) && file.resize(tarvik::files::maxReadSize + 1);
    }
    return false;
}

struct stat statOf(const QString& name)
{
    struct stat st = {};
    ::stat(QFile::encodeName(name).constData(), &st);
    return st;
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString widthsFontFamily()
{
    for (const char* family : {"Liberation Sans", "Nimbus Sans", "Arimo"}) {
        if (QFontDatabase::hasFamily(QString::fromLatin1(family)))
            return QString::fromLatin1(family);
    }
    return {};
}

} // namespace testsupport
