#pragma once

class QWidget;

namespace tarvik {

// Shows a window and returns once it is painted on screen, for a window shown while no event
// loop runs. The window system exposes a new window a moment after it is shown, and the window
// paints itself then; this waits for that, at most half a second.
void showPainted(QWidget* window);

} // namespace tarvik
