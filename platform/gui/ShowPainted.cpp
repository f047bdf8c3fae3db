#include "platform/gui/ShowPainted.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace tarvik {

void showPainted(QWidget* window)
{
    window->show();
    QWindow* handle = window->windowHandle();
    const QDeadlineTimer deadline(500);
    while (handle && !handle->isExposed() && !deadline.hasExpired()) {
        // Window-system and posted events only: no user input reaches the program before its loop runs.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!handle->isExposed())
            QThread::msleep(1);
    }
}

} // namespace tarvik
