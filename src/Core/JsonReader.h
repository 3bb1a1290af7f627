#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A strict JSON reader (RFC 8259) over UTF-8 bytes, for callers that walk a document they know the shape
// of: they ask for the value they expect next. A broken document (bad syntax, invalid UTF-8 in any string,
// nesting beyond kDeepest) leaves ok() false and makes every later step fail. A value of another type than
// asked for, or out of the range asked for, is a wrong value, not a broken document: it is read past and the
// call returns false, so a caller that allows a key to be repeated can let the last one count.
// Serves "history.json" (the default rules) and the companion's protocol lines (stricter rules).
class JsonReader {
public:
    struct Rules {
        // A UTF-8 byte-order mark before the value is skipped.
        bool byteOrderMark = true;
        // An integer must be written without fraction or exponent and is read exactly from its digits over
        // the whole 64-bit range; otherwise any number whose value is whole is taken, through a double.
        bool plainIntegers = false;
        // An escaped lone surrogate breaks the document; otherwise it reads as U+FFFD.
        bool strictSurrogates = false;
    };
    // Deeper nesting breaks the document, so no input can exhaust the stack.
    static constexpr int kDeepest = 256;

    // The default rules.
    explicit JsonReader(QByteArrayView json);
    JsonReader(QByteArrayView json, Rules rules);

    bool ok() const { return m_ok; }
    // Nothing but white space is left.
    bool atEnd()
    {
        ws();
        return m_p == m_end;
    }

    bool consume(char c)
    {
        ws();
        if (m_p < m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }
    bool expect(char c) { return consume(c) || fail(); }
    // The first byte of the next value or token, '\0' at the end.
    char peek()
    {
        ws();
        return m_p < m_end ? *m_p : '\0';
    }
    bool fail()
    {
        m_ok = false;
        return false;
    }

    // A string's bytes: without escapes, as they stand in the document; otherwise decoded into a buffer that
    // the next string read reuses. Not checked to be UTF-8 (validUtf8 does that).
    bool rawString(QByteArrayView& out);
    // A string's bytes, checked to be UTF-8; the view lasts until the next string read.
    bool utf8(QByteArrayView& out);
    bool string(QString& out);
    bool boolean(bool& out);
    // Reads a null when one comes next.
    bool null();
    // A whole number within [lowest, highest].
    bool integer(qint64& out, qint64 lowest, qint64 highest);
    // A number as a double. One too small to represent reads as zero with its sign, or as the nearest
    // denormal; one too large is a wrong value.
    bool number(double& out);
    bool validUtf8(QByteArrayView bytes);
    // Any value.
    bool skipValue() { return skip(0); }

private:
    struct NumberText {
        const char* begin = nullptr;
        const char* end = nullptr;
        bool plain = true; // no fraction, no exponent
    };
    void ws()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    bool skip(int depth);
    // A value of another type comes next: read past it.
    bool wrongValue()
    {
        skip(0);
        return false;
    }
    bool literal(const char* word);
    bool scanNumber(NumberText& out);
    bool hex4(char32_t& out);
    bool escapedString(const char* start, QByteArrayView& out);

    const char* m_p;
    const char* m_end;
    Rules m_rules;
    bool m_ok = true;
    QByteArray m_scratch;
};
