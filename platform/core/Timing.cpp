/*
 * Gives the current date and pauses the thread, each through a replaceable function that falls
 * back to the real clock or a real sleep while none is set.
 */
#include "platform/core/Timing.h"

#include <QThread>

namespace tarvik::timing {

namespace {
// A local static is built on first use, so setting a source works even during static
// initialisation.
std::function<QDate()>& dateSource()
{
    static std::function<QDate()> source;
    return source;
}
std::function<void(int)>& sleeper()
{
    static std::function<void(int)> s;
    return s;
}
} // namespace

QDate currentDate()
{
    return dateSource() ? dateSource()() : QDate::currentDate();
}

// An empty function brings back the system date.
void setDateSource(std::function<QDate()> source)
{
    dateSource() = std::move(source);
}

void sleep(int ms)
{
    if (sleeper())
        sleeper()(ms);
    else
        QThread::msleep(static_cast<unsigned long>(ms));
}

void setSleeper(std::function<void(int)> s)
{
    sleeper() = std::move(s);
}

} // namespace tarvik::timing
