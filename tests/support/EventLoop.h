#pragma once

#include <QtGlobal>

#include <functional>

class Pasteboard;

// Keeps this thread's event loop running while a test waits, so timers fire and the clipboard is served.
namespace EventLoop {
// Runs the loop until `done` holds; false when it still does not after timeoutMs.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);
// Runs the loop until the pasteboard's change count differs from `from`.
bool waitForChange(Pasteboard& pasteboard, qint64 from, int timeoutMs = 5000);
// Runs the loop for a while.
void spin(int ms);
} // namespace EventLoop
