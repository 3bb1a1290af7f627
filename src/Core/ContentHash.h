#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

// An entry's content hash. Its stored form is 64 lower-case hexadecimal digits (a SHA-256 digest), kept here as
// the digest's 32 bytes; any other text found in a history file is kept as it was, so it is written back alike.
class ContentHash {
public:
    ContentHash() = default;
    // From the stored form (UTF-8).
    static ContentHash fromText(QByteArrayView text);
    static ContentHash fromDigest(QByteArrayView digest);
    // From the stored form as a string; implicit, as a hash is its text wherever it is compared or assigned.
    ContentHash(const QString& text) : ContentHash(fromText(text.toUtf8())) {}

    // The stored form.
    QString toString() const;
    QByteArray toUtf8() const;
    // Appends the stored form of a digest (which needs no escaping in JSON).
    void appendDigest(QByteArray& out) const;
    bool isDigest() const { return m_isDigest; }

    friend bool operator==(const ContentHash&, const ContentHash&) = default;

private:
    std::array<unsigned char, 32> m_digest{};
    // Set only for a stored form that is not a SHA-256 digest in lower-case hexadecimal.
    QByteArray m_other;
    bool m_isDigest = false;
};
