#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Qt's JSON reader turns every number into a double (and clamps or rounds integers on the way), so a whole
// number's exact text would be lost. This rewrites JSON text before it is read: every string gets the tag "s"
// after its opening quote, and every number becomes a string holding "n" and the number's text. The reader
// then still checks the grammar, the escapes and the UTF-8, and the exact text of each number survives.
namespace TaggedJson {
constexpr char kStringTag = 's';
constexpr char kNumberTag = 'n';

// None when a number is not written as JSON allows (a leading zero, a lone minus, a dot without digits).
// Anything else that is wrong is left for the JSON reader to refuse.
std::optional<QByteArray> tag(QByteArrayView json);
} // namespace TaggedJson
