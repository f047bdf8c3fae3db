#pragma once

namespace tarvik::accessibility {

// Describes the forms to assistive technology as the user sees them: a form as a frame named by its
// title, a group by its own caption (never its parent's), a caption strip by its text; a control that
// is hidden is left out of its form's tree, and so are a page control's hidden tabs and its tab bar's
// scroll buttons while they cannot scroll. Runs before a form is built; later runs do nothing.
void describeForms();

} // namespace tarvik::accessibility
