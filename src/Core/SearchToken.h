#pragma once

#include <QByteArray>
#include <QByteArrayView>

// One lower-cased search word, looked for as a byte substring of UTF-8 texts in which A to Z count as a to z,
// so a text needs no lower-cased copy of its own unless lower-casing changes more than those letters. The scan
// looks at sixteen places at a time (thirty-two with AVX2) for the word's two least common bytes and compares the
// whole word only where both stand; a one-byte word is left to memchr, once for each case.
class SearchToken {
public:
    explicit SearchToken(QByteArray utf8);

    bool isIn(QByteArrayView text) const;
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    // Where in the word its rarest and its second rarest byte stand.
    qsizetype m_first = 0;
    qsizetype m_second = 0;
};
