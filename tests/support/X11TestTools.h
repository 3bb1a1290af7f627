#pragma once

#include "Platform/KeyInjector.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Running the desktop's own tools (xdotool, xclip) from the desktop tests.
namespace X11TestTools {
// Runs a tool to its end; false when it failed.
bool run(const QString& program, const QStringList& args);
// What a tool wrote to its standard output, trimmed; empty when it did not end in time.
QString output(const QString& program, const QStringList& args);
// Presses and releases keys as xdotool names them ("ctrl+shift+v", "Num_Lock").
bool key(const QString& keys);
// Readies a combination and posts its events one after the other, as the paste engine does without its
// pauses; false when it could not be readied or an event could not be posted.
bool postKeys(KeyInjector& injector, const QList<KeyEvent>& events);
// The window that has the X server's input focus, as xdotool reads it; 0 when it cannot tell.
quint64 inputFocus();
// The window the window manager names active (_NET_ACTIVE_WINDOW), as xdotool reads it; 0 when none.
quint64 activeWindow();
} // namespace X11TestTools
