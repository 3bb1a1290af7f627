#pragma once

#include <QString>

// Text from outside the application (the web service's account data) shown among the interface's own. Its
// direction controls and control characters are written out as "\u{XXXX}" and the whole is a bidirectional
// isolate (U+2068 … U+2069), so nothing in it can reorder what the user reads, in it or around it.
namespace IsolatedText {
QString of(const QString& text);
} // namespace IsolatedText
