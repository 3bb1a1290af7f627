/*
 * Parses one JSON text into a flat vector of nodes that refer to each other by index. parse()
 * checks the whole text as UTF-8, then JsonParser walks it by recursive descent, appending a node
 * per value before its children, so the root is index 0. Strings have their escapes checked while
 * parsing but stay undecoded; string(), key() and find() decode them later. A failure returns
 * false up through the calls, and parse() then drops the partly filled document.
 */
#include "Core/Companion/JsonDocument.h"

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads four hex digits at pos; pos and out change only on success. For 00e9 v goes 0, 0, 14, 233,
// which is U+00E9, and four digits cannot exceed 0xFFFF.
bool hex4(QByteArrayView text, qsizetype& pos, char16_t& out)
{
    if (pos + 4 > text.size())
        return false;
    int v = 0;
    for (int i = 0; i < 4; ++i) {
        const int h = hexValue(text[pos + i]);
        if (h < 0)
            return false;
        v = v * 16 + h;
    }
    pos += 4;
    out = char16_t(v);
    return true;
}

// The inside of a string with escapes: checks it, and decodes it when out is given.
bool unescape(QByteArrayView raw, QString* out)
{
    qsizetype pos = 0;
    while (pos < raw.size()) {
        const qsizetype run = pos;
        // A run ends only at a backslash or the end of the text. A backslash is never part of a
        // multi-byte UTF-8 character, so each run can be converted by itself.
        while (pos < raw.size() && raw[pos] != '\\')
            ++pos;
        if (out && pos > run)
            out->append(QString::fromUtf8(raw.sliced(run, pos - run)));
        if (pos == raw.size())
            return true;
        if (++pos == raw.size())
            return false;
        const char e = raw[pos++];
        char16_t unit = 0;
        switch (e) {
        case '"':
        case '\\':
        case '/':
            unit = char16_t(e);
            break;
        case 'b':
            unit = u'\b';
            break;
        case 'f':
            unit = u'\f';
            break;
        case 'n':
            unit = u'\n';
            break;
        case 'r':
            unit = u'\r';
            break;
        case 't':
            unit = u'\t';
            break;
        case 'u': {
            // A low surrogate may only follow a high one, so it is refused here.
            if (!hex4(raw, pos, unit) || QChar::isLowSurrogate(unit))
                return false;
            if (QChar::isHighSurrogate(unit)) {
                char16_t low = 0;
                if (pos + 2 > raw.size() || raw[pos] != '\\' || raw[pos + 1] != 'u')
                    return false;
                pos += 2;
                if (!hex4(raw, pos, low) || !QChar::isLowSurrogate(low))
                    return false;
                if (out)
                    out->append(QChar(unit));
                unit = low;
            }
            break;
        }
        default:
            return false;
        }
        if (out)
            out->append(QChar(unit));
    }
    return true;
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isUtf8(QByteArrayView text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more;
        // These bounds apply to the second byte alone, where overlong forms, surrogates and values
        // past U+10FFFF can be told apart.
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            // E0 80 80 would be an overlong form, so E0 needs at least A0 next; ED A0 would begin
            // a surrogate, so ED stops at 9F.
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (end - p <= more)
            return false;
        if (p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i <= more; ++i)
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        p += more + 1;
    }
    return true;
}

QString decode(QByteArrayView raw, bool escaped)
{
    if (!escaped)
        return QString::fromUtf8(raw);
    QString out;
    unescape(raw, &out);
    return out;
}

} // namespace

// Recursive descent over m_text with one shared position, m_pos. The reading methods start at the
// first character of their part and, on success, leave m_pos just past it; after a failure m_pos
// has no meaning and the parse is given up.
class JsonParser {
public:
    JsonParser(QByteArrayView text, std::vector<JsonDocument::Node>& nodes) : m_text(text), m_nodes(nodes) {}

    bool document()
    {
        skipSpace();
        if (!value(0))
            return false;
        skipSpace();
        return m_pos == m_text.size();
    }

private:
    using Node = JsonDocument::Node;
    using Index = JsonDocument::Index;

    bool atEnd() const { return m_pos >= m_text.size(); }
    // The zero at the end matches no character the grammar accepts, so callers of peek() need no
    // separate end check.
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }
    // Looked up by index each time, because appending a node may move the vector's storage and
    // leave older references dangling.
    Node& node(Index i) { return m_nodes[size_t(i)]; }

    void skipSpace()
    {
        while (!atEnd()) {
            const char c = m_text[m_pos];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++m_pos;
        }
    }

    bool literal(QByteArrayView word)
    {
        if (m_text.sliced(m_pos).startsWith(word)) {
            m_pos += word.size();
            return true;
        }
        return false;
    }

    // Appends one value (and everything inside it); its index is the size before.
    bool value(int depth, QByteArrayView key = {}, bool keyEscaped = false)
    {
        const Index self = Index(m_nodes.size());
        m_nodes.emplace_back();
        node(self).key = key;
        node(self).keyEscaped = keyEscaped;
        switch (peek()) {
        case '{':
            return object(self, depth + 1);
        case '[':
            return array(self, depth + 1);
        case '"':
            node(self).type = JsonDocument::Type::string;
            // The references into the node stay valid, since string() adds no nodes.
            return string(node(self).text, node(self).escaped);
        case 't':
            node(self).type = JsonDocument::Type::boolean;
            node(self).boolean = true;
            return literal("true");
        case 'f':
            node(self).type = JsonDocument::Type::boolean;
            return literal("false");
        case 'n':
            return literal("null");
        default:
            node(self).type = JsonDocument::Type::number;
            return number(node(self).text);
        }
    }

    // Children are chained because nested values lie between them in the vector. In [1,[2],3] the
    // root is node 0 and its children are 1, 2 and 4: first is 1, node 1 leads to 2 and node 2 to
    // 4, and count is 3.
    void link(Index container, Index& last, Index child)
    {
        if (last == JsonDocument::kNone)
            node(container).first = child;
        else
            node(last).next = child;
        last = child;
        ++node(container).count;
    }

    bool object(Index self, int depth)
    {
        // The root container has depth 1, so 128 nested containers pass and the 129th is refused.
        if (depth > JsonDocument::kDeepest)
            return false;
        node(self).type = JsonDocument::Type::object;
        ++m_pos;
        skipSpace();
        if (peek() == '}') {
            ++m_pos;
            return true;
        }
        Index last = JsonDocument::kNone;
        for (;;) {
            skipSpace();
            // After a comma a key must follow, so {"a":1,} is refused.
            if (peek() != '"')
                return false;
            QByteArrayView key;
            bool keyEscaped = false;
            if (!string(key, keyEscaped))
                return false;
            skipSpace();
            if (peek() != ':')
                return false;
            ++m_pos;
            skipSpace();
            const Index child = Index(m_nodes.size());
            if (!value(depth, key, keyEscaped))
                return false;
            link(self, last, child);
            skipSpace();
            const char c = peek();
            // At the end of the text c is zero and the parse fails below, so the position past the
            // end is never read.
            ++m_pos;
            if (c == '}')
                return true;
            if (c != ',')
                return false;
        }
    }

    bool array(Index self, int depth)
    {
        if (depth > JsonDocument::kDeepest)
            return false;
        node(self).type = JsonDocument::Type::array;
        ++m_pos;
        skipSpace();
        if (peek() == ']') {
            ++m_pos;
            return true;
        }
        Index last = JsonDocument::kNone;
        for (;;) {
            skipSpace();
            const Index child = Index(m_nodes.size());
            // For a trailing comma, as in [1,], value() meets the bracket, tries a number and
            // fails.
            if (!value(depth))
                return false;
            link(self, last, child);
            skipSpace();
            const char c = peek();
            ++m_pos;
            if (c == ']')
                return true;
            if (c != ',')
                return false;
        }
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    bool number(QByteArrayView& out)
    {
        const qsizetype start = m_pos;
        auto digits = [&] {
            const qsizetype from = m_pos;
            while (isDigit(peek()))
                ++m_pos;
            return m_pos > from;
        };
        if (peek() == '-')
            ++m_pos;
        // A leading zero stands alone: in 01 the number ends after 0, and the 1 left over makes
        // the caller fail.
        if (peek() == '0')
            ++m_pos;
        else if (!(peek() >= '1' && peek() <= '9') || !digits())
            return false;
        if (peek() == '.') {
            ++m_pos;
            if (!digits())
                return false;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++m_pos;
            if (peek() == '+' || peek() == '-')
                ++m_pos;
            if (!digits())
                return false;
        }
        out = m_text.sliced(start, m_pos - start);
        return true;
    }

    // The inside of a string, checked; the text was checked to be UTF-8 as a whole.
    bool string(QByteArrayView& out, bool& escaped)
    {
        const qsizetype start = ++m_pos;
        while (!atEnd()) {
            const auto c = static_cast<unsigned char>(m_text[m_pos]);
            if (c == '"') {
                out = m_text.sliced(start, m_pos - start);
                ++m_pos;
                // Escapes are checked here without decoding, so string() and key() cannot meet a
                // bad one later.
                return !escaped || unescape(out, nullptr);
            }
            if (c < 0x20)
                return false;
            // A control character right after a backslash is skipped here and refused by
            // unescape().
            if (c == '\\') {
                escaped = true;
                ++m_pos; // the escaped character cannot end the string
            }
            ++m_pos;
        }
        return false;
    }

    QByteArrayView m_text;
    std::vector<Node>& m_nodes;
    qsizetype m_pos = 0;
};

std::optional<JsonDocument> JsonDocument::parse(QByteArrayView text)
{
    if (!isUtf8(text))
        return std::nullopt;
    JsonDocument document;
    // A starting guess of one node per 8 bytes plus 8, so 800 bytes reserve 108; the vector still
    // grows past it when needed.
    document.m_nodes.reserve(size_t(text.size() / 8 + 8));
    if (!JsonParser(text, document.m_nodes).document())
        return std::nullopt;
    return document;
}

QString JsonDocument::string(Index value) const
{
    const Node& n = m_nodes[size_t(value)];
    return decode(n.text, n.escaped);
}

QString JsonDocument::key(Index value) const
{
    const Node& n = m_nodes[size_t(value)];
    return decode(n.key, n.keyEscaped);
}

JsonDocument::Index JsonDocument::find(Index object, QByteArrayView key) const
{
    Index found = kNone;
    for (Index i = first(object); i != kNone; i = next(i)) {
        const Node& n = m_nodes[size_t(i)];
        if (n.keyEscaped ? decode(n.key, true) == QLatin1StringView(key.data(), key.size()) : n.key == key)
            found = i;
    }
    return found;
}
