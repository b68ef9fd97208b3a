// What the program's windows publish to assistive technology (a screen reader, the accessibility
// bus) where Qt's own publishing says more than the user sees: a tab bar publishes the tabs it
// shows, each under its name, and not those it hides (Qt lists every tab, hidden or not, as a
// tab that shows).
//
//   ui::installAccessibility();   // once, as the application starts (ui::Application does it)
#pragma once

namespace ui
{

// Installs the program's accessible interfaces; a second call does nothing.
void installAccessibility();

} // namespace ui
