#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

// One JSON text read strictly (RFC 8259: valid UTF-8, no lone surrogates, nothing after the value), keeping the
// exact text of every number so a whole number is never rounded through a double. Qt's reader turns numbers into
// doubles and is too slow for a companion line within the time we allow, so the line protocol reads with this.
// Values are views into the text, which must outlive the document; strings are decoded when asked for.
class JsonDocument {
public:
    enum class Type { null, boolean, number, string, array, object };
    // Deeper nesting than this is refused, so no line can exhaust the stack.
    static constexpr int kDeepest = 128;
    using Index = int;
    static constexpr Index kNone = -1;

    // Exactly one value, optionally surrounded by white space. None for anything else.
    static std::optional<JsonDocument> parse(QByteArrayView text);

    Index root() const { return 0; }
    Type type(Index value) const { return m_nodes[size_t(value)].type; }
    bool boolean(Index value) const { return m_nodes[size_t(value)].boolean; }
    // A number's text as written.
    QByteArrayView numberText(Index value) const { return m_nodes[size_t(value)].text; }
    QString string(Index value) const;
    // The first element of an array or the first value of an object, and the one after a value; kNone at the end.
    Index first(Index container) const { return m_nodes[size_t(container)].first; }
    Index next(Index value) const { return m_nodes[size_t(value)].next; }
    qsizetype count(Index container) const { return m_nodes[size_t(container)].count; }
    // The key of an object's value.
    QString key(Index value) const;
    // The value of an object's key, the last one when a key is repeated; kNone when absent. key: ASCII.
    Index find(Index object, QByteArrayView key) const;

private:
    friend class JsonParser;
    struct Node {
        Type type = Type::null;
        bool boolean = false;
        bool escaped = false;    // text holds escapes
        bool keyEscaped = false; // key holds escapes
        QByteArrayView text;     // a number's text, or a string's between its quotes
        QByteArrayView key;      // between its quotes, for values of an object
        Index first = kNone;
        Index next = kNone;
        qsizetype count = 0;
    };
    std::vector<Node> m_nodes;
};
