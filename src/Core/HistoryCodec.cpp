/*
 * Turns a list of history entries into JSON text and back. The table kRecord ties each key to a
 * member of ClipItem and drives both directions: encode walks it in order, and decode finds a
 * key's position in it and calls the reader made for that member's type. The member's type also
 * decides whether a key may be missing, which decode checks with a bit mask once an object ends.
 * Decoding is all or nothing: one entry that cannot be read refuses the whole list.
 */
#include "Core/HistoryCodec.h"

#include "Core/JsonReader.h"

#include <array>
#include <climits>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace {
// Writes the text as a JSON string in UTF-8 in one pass. A lone surrogate, which UTF-8 cannot carry, is
// written as the replacement character.
void appendString(QByteArray& out, QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    const qsizetype start = out.size();
    // At most six bytes for each code unit (a control character as \u00XX) and the two quotes.
    out.resize(start + text.size() * 6 + 2);
    // Taken after the resize, which may move the buffer. The loop then writes through d without
    // checking for room, relying on the six bytes per code unit reserved above.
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
            // A high surrogate followed by a low one is joined and both units are consumed: D83D
            // DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The p < end test keeps a high
            // surrogate at the end of the text from reading past it.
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
    // Cuts the buffer back from the worst case to the bytes really written.
    out.resize(d - out.constData());
}

// ---- values, by the type of their field

// Doubles carry integers exactly up to 2^53; larger numbers cannot have been written by us.
constexpr qint64 kLargest = qint64(1) << 53;

void write(QByteArray& out, const QString& value)
{
    appendString(out, value);
}
void write(QByteArray& out, const QUuid& value)
{
    appendString(out, ClipItem::idString(value));
}
void write(QByteArray& out, ClipKind value)
{
    appendString(out, toString(value));
}
void write(QByteArray& out, const QDateTime& value)
{
    appendString(out, ClipItem::dateString(value));
}
void write(QByteArray& out, bool value)
{
    out += value ? "true" : "false";
}
void write(QByteArray& out, qint64 value)
{
    out += QByteArray::number(value);
}
void write(QByteArray& out, int value)
{
    out += QByteArray::number(value);
}
void write(QByteArray& out, const QStringList& value)
{
    out += '[';
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (i > 0)
            out += ',';
        appendString(out, value.at(i));
    }
    out += ']';
}

bool read(JsonReader& r, QString& value)
{
    return r.string(value);
}
bool read(JsonReader& r, QUuid& value)
{
    QString s;
    // The text is parsed only if a string was read. On failure the field gets a null identifier
    // and the false result ends the decoding.
    const auto id = r.string(s) ? ClipItem::idFromString(s) : std::nullopt;
    value = id.value_or(QUuid());
    return id.has_value();
}
bool read(JsonReader& r, ClipKind& value)
{
    QString s;
    const auto kind = r.string(s) ? clipKindFromString(s) : std::nullopt;
    // The fallback never reaches a caller as a real kind: false makes record give up, so an
    // unknown kind refuses the list instead of becoming text.
    value = kind.value_or(ClipKind::text);
    return kind.has_value();
}
bool read(JsonReader& r, QDateTime& value)
{
    QString s;
    const auto date = r.string(s) ? ClipItem::dateFromString(s) : std::nullopt;
    value = date.value_or(QDateTime());
    return date.has_value();
}
bool read(JsonReader& r, bool& value)
{
    return r.boolean(value);
}
bool read(JsonReader& r, qint64& value)
{
    return r.integer(value, -kLargest, kLargest);
}
bool read(JsonReader& r, int& value)
{
    qint64 wide = 0;
    // The limits are those of int, so the narrowing below cannot change the value.
    if (!r.integer(wide, INT_MIN, INT_MAX))
        return false;
    value = int(wide);
    return true;
}
bool read(JsonReader& r, QStringList& value)
{
    if (!r.expect('['))
        return false;
    // The empty list is handled first, because the loop expects a string at its start and after
    // every comma; a trailing comma is therefore refused.
    if (r.consume(']'))
        return true;
    do {
        QString s;
        if (!r.string(s))
            return false;
        value.append(std::move(s));
    } while (r.consume(','));
    return r.expect(']');
}
// An optional field reads null as absent.
template <typename T> bool read(JsonReader& r, std::optional<T>& value)
{
    // Cleared first, so if a key is repeated and the later value is null, the earlier value does
    // not remain.
    value.reset();
    // Null is the only JSON value that starts with n, so one character decides; any other word
    // starting with n is an error.
    if (r.peek() == 'n')
        return r.null() || r.fail();
    T present{};
    if (!read(r, present))
        return false;
    value = std::move(present);
    return true;
}

template <typename T> bool hasValue(const T&)
{
    return true;
}
// The more specialised overload, chosen for optional fields. Together with valueOf it lets
// appendField treat both sorts of field alike.
template <typename T> bool hasValue(const std::optional<T>& value)
{
    return value.has_value();
}
template <typename T> const T& valueOf(const T& value)
{
    return value;
}
template <typename T> const T& valueOf(const std::optional<T>& value)
{
    // Must be called only after hasValue has returned true.
    return *value;
}

template <typename T> struct IsOptional : std::false_type {
};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {
};

// ---- the record

// One key of the record and the field it holds. A field of optional type is left out when it has no
// value; every other one is required.
template <auto Member> struct Field {
    // The member pointer is part of the type, so each key has its own type and the right read and
    // write overloads are picked at compile time.
    static constexpr auto member = Member;
    using Type = std::remove_cvref_t<decltype(std::declval<ClipItem&>().*Member)>;
    // Making a member of ClipItem optional, or no longer so, thus also changes which stored
    // records decode accepts.
    static constexpr bool required = !IsOptional<Type>::value;
    std::string_view key;
};

// Every key of the record, named as its field, in the order they are written.
constexpr std::tuple kRecord{
    Field<&ClipItem::id>{"id"},
    Field<&ClipItem::kind>{"kind"},
    Field<&ClipItem::createdAt>{"createdAt"},
    Field<&ClipItem::sourceAppBundleID>{"sourceAppBundleID"},
    Field<&ClipItem::sourceAppName>{"sourceAppName"},
    Field<&ClipItem::pinned>{"pinned"},
    Field<&ClipItem::text>{"text"},
    Field<&ClipItem::hasTextBlob>{"hasTextBlob"},
    Field<&ClipItem::hasRTF>{"hasRTF"},
    Field<&ClipItem::hasHTML>{"hasHTML"},
    Field<&ClipItem::hasImage>{"hasImage"},
    Field<&ClipItem::fileURLs>{"fileURLs"},
    Field<&ClipItem::colorHex>{"colorHex"},
    Field<&ClipItem::byteSize>{"byteSize"},
    Field<&ClipItem::charCount>{"charCount"},
    Field<&ClipItem::pixelWidth>{"pixelWidth"},
    Field<&ClipItem::pixelHeight>{"pixelHeight"},
    Field<&ClipItem::contentHash>{"contentHash"},
};
constexpr std::size_t kFieldCount = std::tuple_size_v<decltype(kRecord)>;

template <auto Member> void appendField(QByteArray& out, const ClipItem& item, const Field<Member>& field, bool& first)
{
    const auto& value = item.*Member;
    // Returns before first is touched, so a field left out at the start of the object does not
    // cause a stray comma.
    if (!hasValue(value))
        return;
    if (!first)
        out += ',';
    first = false;
    out += '"';
    // Keys are written without escaping, so those in the table must not contain quotes,
    // backslashes or control characters.
    out.append(field.key.data(), qsizetype(field.key.size()));
    out += "\":";
    write(out, valueOf(value));
}

void appendItem(QByteArray& out, const ClipItem& item)
{
    out += '{';
    bool first = true;
    // The fold over the comma operator runs from left to right, which gives the order of the table
    // and lets first pass from field to field.
    std::apply([&](const auto&... field) { (appendField(out, item, field, first), ...); }, kRecord);
    out += '}';
}

// The reading side of the same table, indexed by a key's position.
struct Column {
    std::string_view key;
    // One signature for all member types, so that a position found at run time can select the
    // reader.
    bool (*read)(JsonReader&, ClipItem&);
    bool required;
};

template <std::size_t I> bool readField(JsonReader& r, ClipItem& item)
{
    return read(r, item.*std::tuple_element_t<I, decltype(kRecord)>::member);
}

template <std::size_t... I> constexpr std::array<Column, kFieldCount> columns(std::index_sequence<I...>)
{
    // Keeps the order of kRecord, so a position means the same key in the table, in this array and
    // in the bit masks.
    return {Column{std::get<I>(kRecord).key, &readField<I>, std::tuple_element_t<I, decltype(kRecord)>::required}...};
}
constexpr std::array<Column, kFieldCount> kColumns = columns(std::make_index_sequence<kFieldCount>());

static_assert(kFieldCount <= 32, "the keys seen are kept in one 32-bit mask");
// Bit i is set when column i is required. The optional text is at position 6, so bit 6 stays clear
// and a record without it passes.
constexpr unsigned kRequired = [] {
    unsigned mask = 0;
    for (std::size_t i = 0; i < kFieldCount; ++i)
        if (kColumns[i].required)
            mask |= 1u << i;
    return mask;
}();

// The position of a known key, or -1.
int columnFor(QByteArrayView name)
{
    // Compared byte for byte, so case matters: "ID" is an unknown key and does not fill id.
    for (std::size_t i = 0; i < kFieldCount; ++i)
        if (name == QByteArrayView(kColumns[i].key.data(), qsizetype(kColumns[i].key.size())))
            return int(i);
    return -1;
}

std::optional<ClipItem> record(JsonReader& r)
{
    if (!r.expect('{'))
        return std::nullopt;
    ClipItem item;
    unsigned seen = 0;
    if (!r.consume('}')) {
        do {
            QByteArrayView name;
            if (!r.rawString(name))
                return std::nullopt;
            // Known key names are plain ASCII; an unknown one must still be well-formed text.
            const int column = columnFor(name);
            if ((column < 0 && !r.validUtf8(name)) || !r.expect(':'))
                return std::nullopt;
            if (column < 0) {
                // The value of an unknown key must still be readable JSON, but is otherwise
                // ignored, so records with additional keys can be decoded.
                if (!r.skipValue())
                    return std::nullopt;
                // In a do-while loop this jumps to the condition, so the comma after the skipped
                // value is still consumed.
                continue;
            }
            if (!kColumns[column].read(r, item))
                return std::nullopt;
            seen |= 1u << column;
        } while (r.consume(','));
        if (!r.expect('}'))
            return std::nullopt;
    }
    // Passes only if every required bit was seen. This checks that the keys were there, not what
    // they hold: an empty string counts as present.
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
    // Only a size hint, since appending grows the buffer when needed: an entry with 1000 code
    // units of text counts as 400 + 1500 = 1900 bytes.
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
    JsonReader r(json);
    QList<ClipItem> items;
    if (!r.expect('['))
        return std::nullopt;
    // An empty array gives an empty list, which the caller can tell from the missing result of
    // unreadable text.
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
    // Text after the closing bracket refuses the list, even when every entry before it was read.
    if (!r.atEnd() || !r.ok())
        return std::nullopt;
    return items;
}
} // namespace HistoryCodec
