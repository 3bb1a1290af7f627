#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A strict JSON reader over UTF-8 bytes, for callers that walk a document they know the shape of. Any
// error leaves ok() false and makes every later step fail.
class JsonReader {
public:
    explicit JsonReader(QByteArrayView json) : m_p(json.data()), m_end(json.data() + json.size())
    {
        if (m_end - m_p >= 3 && QByteArrayView(m_p, 3) == "\xEF\xBB\xBF")
            m_p += 3;
    }

    bool ok() const { return m_ok; }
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

    // A string's bytes: without escapes, as they stand in the document; otherwise decoded into a buffer
    // that the next string read reuses. Not checked to be UTF-8.
    bool rawString(QByteArrayView& out)
    {
        if (!expect('"'))
            return false;
        const char* start = m_p;
        while (m_p < m_end) {
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                out = QByteArrayView(start, m_p - start);
                ++m_p;
                return true;
            }
            if (c == '\\')
                return escapedString(start, out);
            if (c < 0x20)
                return fail();
            ++m_p;
        }
        return fail();
    }
    bool string(QString& out);
    bool boolean(bool& out);
    bool null() { return literal("null"); }
    // A number without a fraction within [lowest, highest].
    bool integer(qint64& out, qint64 lowest, qint64 highest);
    bool validUtf8(QByteArrayView bytes);
    // Any value, nested at most 256 deep.
    bool skipValue(int depth = 0);

private:
    void ws()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    bool literal(const char* word);
    bool number(double& out);
    bool hex4(char32_t& out);
    void appendUtf8(char32_t cp);
    bool escapedString(const char* start, QByteArrayView& out);

    const char* m_p;
    const char* m_end;
    bool m_ok = true;
    QByteArray m_scratch;
};
