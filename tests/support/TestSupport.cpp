#include "support/TestSupport.h"

#include <QFile>
#include <QStringList>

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

} // namespace testsupport
