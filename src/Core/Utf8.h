#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

// UTF-8 as the history keeps its texts and as JSON carries them.
namespace Utf8 {
// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no sequence cut short.
bool isValid(QByteArrayView bytes);
// Whether every byte is ASCII.
bool isAscii(QByteArrayView bytes);
// The UTF-8 form of a text. A lone surrogate, which UTF-8 cannot carry, becomes U+FFFD (Qt's own conversion
// makes it "?").
QByteArray fromText(QStringView text);
// Appends the UTF-8 form of one code point.
void appendCodePoint(QByteArray& out, char32_t cp);
// Writes at `d` the UTF-8 form of the character that `unit` (U+0080 or above) starts, taking its low surrogate
// from `next` (which moves past it); a lone surrogate as U+FFFD. Returns the position after the bytes written:
// at most three for each code unit read.
char* putFromUnit(char* d, char16_t unit, const char16_t*& next, const char16_t* end);
} // namespace Utf8
