#pragma once

#include <QList>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>

#include <optional>

class QProcess;

// The built application's windows as the desktop shows them, found and clicked with the desktop's own
// tools (xdotool, xwininfo) on the display that `env` names.
namespace AppWindows {
struct ShownWindow {
    qulonglong id = 0;
    QRect frame;
    bool nested = false; // inside another window (the tray docks its icon as a child of its own)
};

// The application's windows (class "tovanelle") that are on screen.
QList<ShownWindow> shown(const QProcessEnvironment& env);
// The tray icon, once a tray has docked it.
std::optional<QRect> dockedIcon(const QProcessEnvironment& env);
// Moves the pointer there and clicks the xdotool button.
bool click(const QProcessEnvironment& env, QPoint at, const QString& button);
// Ends the process, by force when it does not end on SIGTERM.
void stop(QProcess& process);
} // namespace AppWindows
