#include "support/TestSupport.h"

#include "platform/core/Files.h"

#include <QDir>
#include <QFile>
#include <QStringList>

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

} // namespace testsupport
