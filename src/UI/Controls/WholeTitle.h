#pragma once

class QMessageBox;
class QWidget;

// Room for a window's whole title: the window manager draws it in a font of its own, beside its buttons, and
// cuts what does not fit.
namespace WholeTitle {
// The width the window needs: its title at one and a half times its width in the window's font, and the
// frame's buttons.
int width(const QWidget& window);
// A message box sizes itself to its texts, fixed, whenever it is shown; this widens that to width(box). Call
// it after the texts and icon are set, as each of those lays the box out anew.
void fit(QMessageBox& box);
} // namespace WholeTitle
