#include "platform/gui/Application.h"

#include "platform/core/Exceptions.h"
#include "platform/gui/Dialogs.h"

#include <QCoreApplication>

namespace tarvik::application {

void setTitle(const QString& title)
{
    QCoreApplication::setApplicationName(title);
}

QString title()
{
    return QCoreApplication::applicationName();
}

QString exceptionBoxText(const QString& text)
{
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        return text + QLatin1Char('.');
    return text;
}

void handleException(std::exception_ptr error)
{
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return;
    } catch (const Exception& e) {
        text = e.message();
        if (!e.detail().isEmpty())
            reportDetail(e.detail());
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("Unknown error");
    }
    dialogs::showBox({dialogs::BoxKind::Error, title(), exceptionBoxText(text)});
}

} // namespace tarvik::application
