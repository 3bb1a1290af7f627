#pragma once

class QWidget;

namespace WindowFront {
// Shows a top-level window again wherever it went, raised and with the keyboard. A minimised window still
// counts as shown to Qt, and the window manager keeps an iconic window unmapped whatever it is asked to raise
// or activate, so it is taken out of the minimised state first; a maximised one stays maximised.
void bring(QWidget& window);
} // namespace WindowFront
