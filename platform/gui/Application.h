#pragma once

#include <QString>

#include <exception>
#include <utility>

// The application's exception handler: every event handler runs under it, so that no
// exception crosses Qt's event loop.
namespace tarvik::application {

void setTitle(const QString& title);
QString title();

// The text an exception box shows: "." is appended when the text is not empty and its last
// character sorts after "." (a text ending in ".", "!" or a line break is shown as it is).
QString exceptionBoxText(const QString& text);

// Drops the silent stop; shows any other exception in the error box captioned with the title.
void handleException(std::exception_ptr error);

template <typename Handler> void guarded(Handler&& handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        handleException(std::current_exception());
    }
}

} // namespace tarvik::application
