#include "UI/Controls/WindowFront.h"

#include <QWidget>

void WindowFront::bring(QWidget& window)
{
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}
