// What the program's windows publish to assistive technology (a screen reader, the accessibility
// bus) where Qt's own publishing says more than the user sees: a tab bar publishes the tabs it
// hides as tabs that do not show, where Qt publishes every tab, hidden or not, as one that shows.
// The hidden tabs stay in the bar's list, in their places: the bar's own events name a tab by its
// index there.
//
//   ui::installAccessibility();   // once, as the application starts (ui::Application does it)
#pragma once

namespace ui
{

// Installs the program's accessible interfaces; a second call does nothing.
void installAccessibility();

} // namespace ui
