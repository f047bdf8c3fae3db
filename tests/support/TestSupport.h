#pragma once

#include "platform/gui/Dialogs.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <sys/types.h>

namespace testsupport {

// Records every box instead of showing it, for the lifetime of the object.
class BoxRecorder
{
public:
    BoxRecorder();
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    const QList<tarvik::dialogs::Box>& boxes() const { return m_boxes; }
    QStringList texts() const;
    void clear() { m_boxes.clear(); }

private:
    QList<tarvik::dialogs::Box> m_boxes;
};

// Lets the real boxes show, for the lifetime of the object: each one is read as it appears on
// screen (caption, its label's text and whether the label renders that text as markup) and then
// closed.
class ShownBoxes : public QObject
{
public:
    struct Shown
    {
        QString caption;
        QString text;
        bool richText;
    };

    ShownBoxes();
    ~ShownBoxes() override;

    const QList<Shown>& boxes() const { return m_boxes; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<Shown> m_boxes;
};

QByteArray readAll(const QString& fileName);
void writeAll(const QString& fileName, const QByteArray& data);
// Puts what a reader must refuse under `fileName`: "folder", "fifo", "device" (a link to /dev/zero)
// or "oversized" (a sparse file beyond the read bound). False when it cannot be made.
bool placeUnreadable(const QString& fileName, const QString& kind);
// The status of `name`, links followed; all zero when it cannot be had.
struct stat statOf(const QString& name);
// Every name in `folder`, hidden ones included, sorted.
QStringList entries(const QString& folder);

// Another process that holds the suite's lock on a file (flock LOCK_SH or LOCK_EX on the file
// opened for reading, as any account that may read it can), as the account `uid`, until release()
// or the object's end.
class LockHolder
{
public:
    LockHolder(const QString& fileName, int operation, uid_t uid);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool held() const { return m_held; }
    pid_t pid() const { return m_pid; }
    void release();

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_held = false;
};

// A spare account that exists nowhere but in the tests' files.
constexpr uid_t kSpareAccount = 4567;

// The first installed of the fonts with the widths the forms were laid out for, in the order the forms
// prefer them; empty when none is.
QString widthsFontFamily();

} // namespace testsupport
