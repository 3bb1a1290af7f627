#include "Core/HistoryCodec.h"

#include <QStringDecoder>

#include <charconv>
#include <climits>
#include <cmath>

namespace {
// ---- writing

// Writes the text as a JSON string in UTF-8 in one pass. A lone surrogate, which UTF-8 cannot carry, is
// written as the replacement character.
void appendString(QByteArray& out, QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    const qsizetype start = out.size();
    // At most six bytes for each code unit (a control character as \u00XX) and the two quotes.
    out.resize(start + text.size() * 6 + 2);
    char* d = out.data() + start;
    *d++ = '"';
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p < end) {
        const char32_t c = *p++;
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            *d++ = char(c);
        } else if (c < 0x80) {
            *d++ = '\\';
            switch (c) {
            case '"':
            case '\\':
                *d++ = char(c);
                break;
            case '\n':
                *d++ = 'n';
                break;
            case '\r':
                *d++ = 'r';
                break;
            case '\t':
                *d++ = 't';
                break;
            case '\b':
                *d++ = 'b';
                break;
            case '\f':
                *d++ = 'f';
                break;
            default:
                *d++ = 'u';
                *d++ = '0';
                *d++ = '0';
                *d++ = hex[c >> 4];
                *d++ = hex[c & 0xF];
            }
        } else if (c < 0x800) {
            *d++ = char(0xC0 | (c >> 6));
            *d++ = char(0x80 | (c & 0x3F));
        } else {
            char32_t cp = c;
            if (c >= 0xD800 && c < 0xDC00 && p < end && *p >= 0xDC00 && *p < 0xE000)
                cp = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
            else if (c >= 0xD800 && c < 0xE000)
                cp = 0xFFFD;
            if (cp < 0x10000) {
                *d++ = char(0xE0 | (cp >> 12));
                *d++ = char(0x80 | ((cp >> 6) & 0x3F));
                *d++ = char(0x80 | (cp & 0x3F));
            } else {
                *d++ = char(0xF0 | (cp >> 18));
                *d++ = char(0x80 | ((cp >> 12) & 0x3F));
                *d++ = char(0x80 | ((cp >> 6) & 0x3F));
                *d++ = char(0x80 | (cp & 0x3F));
            }
        }
    }
    *d++ = '"';
    out.resize(d - out.constData());
}

void appendKey(QByteArray& out, const char* key, bool first = false)
{
    if (!first)
        out += ',';
    out += '"';
    out += key;
    out += "\":";
}

void appendBool(QByteArray& out, const char* key, bool value)
{
    appendKey(out, key);
    out += value ? "true" : "false";
}

void appendOptionalString(QByteArray& out, const char* key, const std::optional<QString>& value)
{
    if (!value)
        return;
    appendKey(out, key);
    appendString(out, *value);
}

void appendInteger(QByteArray& out, const char* key, qint64 value)
{
    appendKey(out, key);
    out += QByteArray::number(value);
}

void appendItem(QByteArray& out, const ClipItem& item)
{
    out += '{';
    appendKey(out, "id", true);
    appendString(out, ClipItem::idString(item.id));
    appendKey(out, "kind");
    appendString(out, toString(item.kind));
    appendKey(out, "createdAt");
    appendString(out, ClipItem::dateString(item.createdAt));
    appendOptionalString(out, "sourceAppBundleID", item.sourceAppBundleID);
    appendOptionalString(out, "sourceAppName", item.sourceAppName);
    appendBool(out, "pinned", item.pinned);
    appendOptionalString(out, "text", item.text);
    appendBool(out, "hasTextBlob", item.hasTextBlob);
    appendBool(out, "hasRTF", item.hasRTF);
    appendBool(out, "hasHTML", item.hasHTML);
    appendBool(out, "hasImage", item.hasImage);
    if (item.fileURLs) {
        appendKey(out, "fileURLs");
        out += '[';
        for (qsizetype i = 0; i < item.fileURLs->size(); ++i) {
            if (i > 0)
                out += ',';
            appendString(out, item.fileURLs->at(i));
        }
        out += ']';
    }
    appendOptionalString(out, "colorHex", item.colorHex);
    appendInteger(out, "byteSize", item.byteSize);
    if (item.charCount)
        appendInteger(out, "charCount", *item.charCount);
    if (item.pixelWidth)
        appendInteger(out, "pixelWidth", *item.pixelWidth);
    if (item.pixelHeight)
        appendInteger(out, "pixelHeight", *item.pixelHeight);
    appendKey(out, "contentHash");
    appendString(out, item.contentHash);
    out += '}';
}

// ---- reading

enum class Key {
    id,
    kind,
    createdAt,
    sourceAppBundleID,
    sourceAppName,
    pinned,
    text,
    hasTextBlob,
    hasRTF,
    hasHTML,
    hasImage,
    fileURLs,
    colorHex,
    byteSize,
    charCount,
    pixelWidth,
    pixelHeight,
    contentHash,
    other
};

Key keyFor(QByteArrayView name)
{
    static const struct {
        const char* name;
        Key key;
    } keys[] = {{"id", Key::id},
                {"kind", Key::kind},
                {"createdAt", Key::createdAt},
                {"sourceAppBundleID", Key::sourceAppBundleID},
                {"sourceAppName", Key::sourceAppName},
                {"pinned", Key::pinned},
                {"text", Key::text},
                {"hasTextBlob", Key::hasTextBlob},
                {"hasRTF", Key::hasRTF},
                {"hasHTML", Key::hasHTML},
                {"hasImage", Key::hasImage},
                {"fileURLs", Key::fileURLs},
                {"colorHex", Key::colorHex},
                {"byteSize", Key::byteSize},
                {"charCount", Key::charCount},
                {"pixelWidth", Key::pixelWidth},
                {"pixelHeight", Key::pixelHeight},
                {"contentHash", Key::contentHash}};
    for (const auto& k : keys)
        if (name == k.name)
            return k.key;
    return Key::other;
}

constexpr unsigned kRequired = (1u << unsigned(Key::id)) | (1u << unsigned(Key::kind)) |
                               (1u << unsigned(Key::createdAt)) | (1u << unsigned(Key::pinned)) |
                               (1u << unsigned(Key::hasTextBlob)) | (1u << unsigned(Key::hasRTF)) |
                               (1u << unsigned(Key::hasHTML)) | (1u << unsigned(Key::hasImage)) |
                               (1u << unsigned(Key::byteSize)) | (1u << unsigned(Key::contentHash));

// A strict JSON reader over UTF-8 bytes. Any error leaves ok false and stops the whole decode.
class Reader {
public:
    explicit Reader(QByteArrayView json) : m_p(json.data()), m_end(json.data() + json.size())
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

    // The bytes of a string without escapes are returned as they stand; otherwise decoded into scratch.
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

    bool string(QString& out)
    {
        QByteArrayView bytes;
        if (!rawString(bytes))
            return false;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        out = decoder(bytes);
        return !decoder.hasError() || fail();
    }

    bool boolean(bool& out)
    {
        if (literal("true"))
            out = true;
        else if (literal("false"))
            out = false;
        else
            return fail();
        return true;
    }

    bool null() { return literal("null"); }

    bool validUtf8(QByteArrayView bytes)
    {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        (void)QString(decoder(bytes));
        return !decoder.hasError() || fail();
    }

    bool integer(qint64& out, qint64 lowest, qint64 highest)
    {
        double d = 0;
        if (!number(d))
            return false;
        if (d != std::trunc(d) || d < double(lowest) || d > double(highest))
            return fail();
        out = qint64(d);
        return true;
    }

    bool skipValue(int depth = 0)
    {
        if (depth > 256)
            return fail();
        switch (peek()) {
        case '"': {
            QByteArrayView ignored;
            return rawString(ignored) && validUtf8(ignored);
        }
        case '{':
            ++m_p;
            if (consume('}'))
                return true;
            do {
                QByteArrayView ignored;
                if (!rawString(ignored) || !expect(':') || !skipValue(depth + 1))
                    return false;
            } while (consume(','));
            return expect('}');
        case '[':
            ++m_p;
            if (consume(']'))
                return true;
            do {
                if (!skipValue(depth + 1))
                    return false;
            } while (consume(','));
            return expect(']');
        case 't':
        case 'f': {
            bool ignored = false;
            return boolean(ignored);
        }
        case 'n':
            return null() || fail();
        default: {
            double ignored = 0;
            return number(ignored);
        }
        }
    }

private:
    void ws()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    bool literal(const char* word)
    {
        ws();
        const qsizetype n = qsizetype(qstrlen(word));
        if (m_end - m_p >= n && QByteArrayView(m_p, n) == word) {
            m_p += n;
            return true;
        }
        return false;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    bool number(double& out)
    {
        ws();
        const char* start = m_p;
        const char* p = m_p;
        if (p < m_end && *p == '-')
            ++p;
        if (p < m_end && *p == '0') {
            ++p;
        } else if (p < m_end && *p >= '1' && *p <= '9') {
            while (p < m_end && isDigit(*p))
                ++p;
        } else {
            return fail();
        }
        if (p < m_end && *p == '.') {
            ++p;
            if (p == m_end || !isDigit(*p))
                return fail();
            while (p < m_end && isDigit(*p))
                ++p;
        }
        if (p < m_end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p < m_end && (*p == '+' || *p == '-'))
                ++p;
            if (p == m_end || !isDigit(*p))
                return fail();
            while (p < m_end && isDigit(*p))
                ++p;
        }
        const auto result = std::from_chars(start, p, out);
        if (result.ec == std::errc::invalid_argument)
            return fail();
        // Beyond the range of a double: no integer field accepts it, but it is still JSON.
        if (result.ec == std::errc::result_out_of_range)
            out = HUGE_VAL;
        m_p = p;
        return true;
    }

    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    bool hex4(char32_t& out)
    {
        if (m_end - m_p < 4)
            return fail();
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const int v = hexValue(m_p[i]);
            if (v < 0)
                return fail();
            out = out * 16 + char32_t(v);
        }
        m_p += 4;
        return true;
    }

    void appendUtf8(char32_t cp)
    {
        if (cp < 0x80) {
            m_scratch += char(cp);
        } else if (cp < 0x800) {
            m_scratch += char(0xC0 | (cp >> 6));
            m_scratch += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            m_scratch += char(0xE0 | (cp >> 12));
            m_scratch += char(0x80 | ((cp >> 6) & 0x3F));
            m_scratch += char(0x80 | (cp & 0x3F));
        } else {
            m_scratch += char(0xF0 | (cp >> 18));
            m_scratch += char(0x80 | ((cp >> 12) & 0x3F));
            m_scratch += char(0x80 | ((cp >> 6) & 0x3F));
            m_scratch += char(0x80 | (cp & 0x3F));
        }
    }

    bool escapedString(const char* start, QByteArrayView& out)
    {
        m_scratch.clear();
        m_scratch.append(start, m_p - start);
        while (m_p < m_end) {
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                ++m_p;
                out = m_scratch;
                return true;
            }
            if (c < 0x20)
                return fail();
            if (c != '\\') {
                const char* run = m_p;
                while (m_p < m_end && *m_p != '"' && *m_p != '\\' && static_cast<unsigned char>(*m_p) >= 0x20)
                    ++m_p;
                m_scratch.append(run, m_p - run);
                continue;
            }
            if (++m_p == m_end)
                return fail();
            const char e = *m_p++;
            switch (e) {
            case '"':
            case '\\':
            case '/':
                m_scratch += e;
                break;
            case 'b':
                m_scratch += '\b';
                break;
            case 'f':
                m_scratch += '\f';
                break;
            case 'n':
                m_scratch += '\n';
                break;
            case 'r':
                m_scratch += '\r';
                break;
            case 't':
                m_scratch += '\t';
                break;
            case 'u': {
                char32_t cp = 0;
                if (!hex4(cp))
                    return false;
                if (cp >= 0xD800 && cp < 0xDC00 && m_end - m_p >= 6 && m_p[0] == '\\' && m_p[1] == 'u') {
                    const char* back = m_p;
                    m_p += 2;
                    char32_t low = 0;
                    if (!hex4(low))
                        return false;
                    if (low >= 0xDC00 && low < 0xE000)
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    else
                        m_p = back;
                }
                // A lone surrogate cannot be carried by UTF-8: it reads as the replacement character.
                if (cp >= 0xD800 && cp < 0xE000)
                    cp = 0xFFFD;
                appendUtf8(cp);
                break;
            }
            default:
                return fail();
            }
        }
        return fail();
    }

    const char* m_p;
    const char* m_end;
    bool m_ok = true;
    QByteArray m_scratch;
};

// Values of a known key: the key's own type, or null for an optional key (absent).
bool optionalString(Reader& r, std::optional<QString>& out)
{
    out.reset();
    if (r.peek() == 'n')
        return r.null() || r.fail();
    QString value;
    if (!r.string(value))
        return false;
    out = std::move(value);
    return true;
}

template <typename T> bool optionalInteger(Reader& r, std::optional<T>& out, qint64 lowest, qint64 highest)
{
    out.reset();
    if (r.peek() == 'n')
        return r.null() || r.fail();
    qint64 value = 0;
    if (!r.integer(value, lowest, highest))
        return false;
    out = T(value);
    return true;
}

bool stringList(Reader& r, std::optional<QStringList>& out)
{
    out.reset();
    if (r.peek() == 'n')
        return r.null() || r.fail();
    if (!r.expect('['))
        return false;
    QStringList list;
    if (!r.consume(']')) {
        do {
            QString s;
            if (!r.string(s))
                return false;
            list.append(std::move(s));
        } while (r.consume(','));
        if (!r.expect(']'))
            return false;
    }
    out = std::move(list);
    return true;
}

std::optional<ClipItem> record(Reader& r)
{
    // Doubles carry integers exactly up to 2^53; larger numbers cannot have been written by us.
    constexpr qint64 kLargest = qint64(1) << 53;
    if (!r.expect('{'))
        return std::nullopt;
    ClipItem item;
    unsigned seen = 0;
    if (!r.consume('}')) {
        do {
            QByteArrayView rawName;
            if (!r.rawString(rawName))
                return std::nullopt;
            // Known key names are plain ASCII; an unknown one must still be well-formed text.
            const Key key = keyFor(rawName);
            if ((key == Key::other && !r.validUtf8(rawName)) || !r.expect(':'))
                return std::nullopt;
            QString s;
            bool ok = true;
            switch (key) {
            case Key::id: {
                ok = r.string(s);
                const auto id = ClipItem::idFromString(s);
                ok = ok && id;
                item.id = id.value_or(QUuid());
                break;
            }
            case Key::kind: {
                ok = r.string(s);
                const auto kind = clipKindFromString(s);
                ok = ok && kind;
                item.kind = kind.value_or(ClipKind::text);
                break;
            }
            case Key::createdAt: {
                ok = r.string(s);
                const auto date = ClipItem::dateFromString(s);
                ok = ok && date;
                item.createdAt = date.value_or(QDateTime());
                break;
            }
            case Key::sourceAppBundleID:
                ok = optionalString(r, item.sourceAppBundleID);
                break;
            case Key::sourceAppName:
                ok = optionalString(r, item.sourceAppName);
                break;
            case Key::pinned:
                ok = r.boolean(item.pinned);
                break;
            case Key::text:
                ok = optionalString(r, item.text);
                break;
            case Key::hasTextBlob:
                ok = r.boolean(item.hasTextBlob);
                break;
            case Key::hasRTF:
                ok = r.boolean(item.hasRTF);
                break;
            case Key::hasHTML:
                ok = r.boolean(item.hasHTML);
                break;
            case Key::hasImage:
                ok = r.boolean(item.hasImage);
                break;
            case Key::fileURLs:
                ok = stringList(r, item.fileURLs);
                break;
            case Key::colorHex:
                ok = optionalString(r, item.colorHex);
                break;
            case Key::byteSize:
                ok = r.integer(item.byteSize, -kLargest, kLargest);
                break;
            case Key::charCount:
                ok = optionalInteger(r, item.charCount, -kLargest, kLargest);
                break;
            case Key::pixelWidth:
                ok = optionalInteger(r, item.pixelWidth, INT_MIN, INT_MAX);
                break;
            case Key::pixelHeight:
                ok = optionalInteger(r, item.pixelHeight, INT_MIN, INT_MAX);
                break;
            case Key::contentHash:
                ok = r.string(item.contentHash);
                break;
            case Key::other:
                ok = r.skipValue();
                break;
            }
            if (!ok)
                return std::nullopt;
            if (key != Key::other)
                seen |= 1u << unsigned(key);
        } while (r.consume(','));
        if (!r.expect('}'))
            return std::nullopt;
    }
    if ((seen & kRequired) != kRequired)
        return std::nullopt;
    return item;
}
} // namespace

namespace HistoryCodec {
QByteArray encode(const QList<ClipItem>& items)
{
    QByteArray out;
    qsizetype estimate = 2;
    for (const ClipItem& item : items)
        estimate += 400 + (item.text ? item.text->size() * 3 / 2 : 0);
    out.reserve(estimate);
    out += '[';
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ',';
        appendItem(out, items.at(i));
    }
    out += ']';
    return out;
}

std::optional<QList<ClipItem>> decode(QByteArrayView json)
{
    Reader r(json);
    QList<ClipItem> items;
    if (!r.expect('['))
        return std::nullopt;
    if (!r.consume(']')) {
        do {
            std::optional<ClipItem> item = record(r);
            if (!item)
                return std::nullopt;
            items.append(std::move(*item));
        } while (r.consume(','));
        if (!r.expect(']'))
            return std::nullopt;
    }
    if (!r.atEnd() || !r.ok())
        return std::nullopt;
    return items;
}
} // namespace HistoryCodec
