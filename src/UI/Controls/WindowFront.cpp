#include "UI/Controls/WindowFront.h"

#include <QApplication>
#include <QWidget>

namespace {
void unhide(QWidget& window)
{
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
}

// The modal dialog that keeps input from `window`, as Qt decides it: one modal to the application blocks every
// other window, one modal to its window blocks the windows it was opened from.
QWidget* blockingDialog(const QWidget& window)
{
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || dialog == &window)
        return nullptr;
    if (dialog->windowModality() == Qt::ApplicationModal)
        return dialog;
    for (const QWidget* owner = dialog->parentWidget(); owner; owner = owner->parentWidget())
        if (owner->window() == &window)
            return dialog;
    return nullptr;
}
} // namespace

void WindowFront::bring(QWidget& window)
{
    unhide(window);
    // A window that a modal dialog blocks takes no keys, so the dialog keeps the keyboard. Activating the window
    // itself would take it from the dialog: Qt sets the X focus on a window whose transient has it straight away
    // and hands it back only once the window manager answers, and keys typed meanwhile are dropped.
    QWidget* dialog = blockingDialog(window);
    if (dialog)
        unhide(*dialog);
    (dialog ? dialog : &window)->activateWindow();
}
