#pragma once

#include <QString>

// The application's own append-only log ("tester.log" in the application's data folder, the previous
// generation in "tester.log.1"), uploaded by the tester mode. Callable from any thread. Messages name
// what happened, never what was copied: no clipboard contents go into it.
namespace DebugLog {
// Rotation happens before a line is added to a file already above this size.
inline constexpr qint64 rotationBytes = 524288;
inline constexpr qsizetype tailCharacters = 262144;

// Appends "<ISO-8601 UTC time> <message>\n".
void log(const QString& message);
// The last tailCharacters characters of both generations, the older first.
QString tail();
// The folder of the two files (made when missing).
QString directory();
} // namespace DebugLog
