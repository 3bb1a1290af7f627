#pragma once

#include <QByteArray>
#include <QByteArrayView>

// One lower-cased search word, looked for as a byte substring of lower-cased UTF-8 texts. The scan jumps
// between occurrences of the word's least common byte (memchr), which for most words is many times
// faster than a general substring search over a whole history.
class SearchToken {
public:
    explicit SearchToken(QByteArray utf8);

    bool isIn(QByteArrayView text) const;
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    qsizetype m_rareIndex = 0;
    bool m_useMemmem = false;
};
