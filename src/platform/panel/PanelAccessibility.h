#pragma once

namespace qm {

// Makes the panel a window of the application for screen readers: listed among
// the application's windows even as a popup (Qt leaves popups out, as it does
// menus), with a dialog's role. Call before the first window is shown.
void installPanelAccessibility();

} // namespace qm
