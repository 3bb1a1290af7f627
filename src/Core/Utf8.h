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
} // namespace Utf8
