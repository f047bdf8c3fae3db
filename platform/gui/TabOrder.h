#pragma once

class QWidget;

namespace tarvik {

// The place of `control` in its parent's tab order, as form data numbers it from 0.
void setTabIndex(QWidget* control, int index);
// Chains the Tab key through every control of `form` that takes the focus, in one cycle: depth
// first, each parent's controls by their tab index (unnumbered ones after them, in the order they
// were created), a page control's tabs before its pages. Run it once the form is filled; hidden and
// disabled controls, and those that take the focus only by a click, stay in the chain and Tab passes
// them by.
void chainTabOrder(QWidget* form);

} // namespace tarvik
