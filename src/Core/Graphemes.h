#pragma once

#include <QString>
#include <QStringView>

// User-perceived characters (extended grapheme clusters): what counts as one character in titles,
// character counts and the inline part of a long text.
namespace Graphemes {
qsizetype count(QStringView text);
// The first n characters, or the whole text when it has no more.
QString left(const QString& text, qsizetype n);
// Whether the code-unit position pos lies between two characters (0 and the end always do).
bool isBoundary(QStringView text, qsizetype pos);
} // namespace Graphemes
