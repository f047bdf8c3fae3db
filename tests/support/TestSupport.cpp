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

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

LockHolder::LockHolder(const QString& fileName, int operation, uid_t uid)
{
    const QByteArray name = QFile::encodeName(fileName);
    int ready[2];
    int release[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        return;
    if (::pipe2(release, O_CLOEXEC) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return;
    }
    m_pid = ::fork();
    if (m_pid == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        const bool become = uid == ::geteuid() || (::setgroups(0, nullptr) == 0 && ::setresgid(uid, uid, uid) == 0 &&
                                                   ::setresuid(uid, uid, uid) == 0);
        const int fd = become ? ::open(name.constData(), O_RDONLY | O_CLOEXEC) : -1;
        const char held = fd >= 0 && ::flock(fd, operation) == 0 ? '1' : '0';
        if (::write(ready[1], &held, 1) == 1) {
            char end;
            while (::read(release[0], &end, 1) > 0) { // until the test closes its end
            }
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    m_release = release[1];
    char held = '0';
    m_held = m_pid > 0 && ::read(ready[0], &held, 1) == 1 && held == '1';
    ::close(ready[0]);
}

LockHolder::~LockHolder()
{
    release();
}

void LockHolder::release()
{
    if (m_release < 0)
        return;
    ::close(m_release);
    m_release = -1;
    int status = 0;
    if (m_pid > 0)
        ::waitpid(m_pid, &status, 0);
}

} // namespace testsupport
