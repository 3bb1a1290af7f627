#include "Core/HistoryCodec.h"

#include "Core/JsonReader.h"
#include "Core/StringPool.h"
#include "Core/Utf8.h"

#include <QIODevice>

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
        } else {
            d = Utf8::putFromUnit(d, char16_t(c), p, end);
        }
    }
    *d++ = '"';
    out.resize(d - out.constData());
}

// Writes UTF-8 text as a JSON string: the same bytes appendString writes for the text's UTF-16 form.
void appendUtf8String(QByteArray& out, QByteArrayView text)
{
    static const char hex[] = "0123456789abcdef";
    const auto needsEscape = [](unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; };
    out += '"';
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    while (p < end) {
        const auto* run = p;
        while (p < end && !needsEscape(*p))
            ++p;
        out.append(reinterpret_cast<const char*>(run), p - run);
        if (p == end)
            break;
        const unsigned char c = *p++;
        out += '\\';
        switch (c) {
        case '"':
        case '\\':
            out += char(c);
            break;
        case '\n':
            out += 'n';
            break;
        case '\r':
            out += 'r';
            break;
        case '\t':
            out += 't';
            break;
        case '\b':
            out += 'b';
            break;
        case '\f':
            out += 'f';
            break;
        default:
            out += "u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    out += '"';
}

// ---- values, by the type of their field

// Doubles carry integers exactly up to 2^53; larger numbers cannot have been written by us.
constexpr qint64 kLargest = qint64(1) << 53;

void write(QByteArray& out, const QString& value)
{
    appendString(out, value);
}
void write(QByteArray& out, const QByteArray& value)
{
    appendUtf8String(out, value);
}
void write(QByteArray& out, const ContentHash& value)
{
    if (!value.isDigest()) {
        appendUtf8String(out, value.toUtf8());
        return;
    }
    out += '"';
    value.appendDigest(out);
    out += '"';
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

// The reader and the strings that entries share.
struct Decoder {
    JsonReader& r;
    StringPool& pool;
};

bool read(Decoder& d, QString& value)
{
    return d.r.string(value);
}
bool read(Decoder& d, QByteArray& value)
{
    QByteArrayView bytes;
    if (!d.r.utf8(bytes))
        return false;
    value = bytes.toByteArray();
    return true;
}
bool read(Decoder& d, ContentHash& value)
{
    QByteArrayView bytes;
    if (!d.r.utf8(bytes))
        return false;
    value = ContentHash::fromText(bytes);
    return true;
}
bool read(Decoder& d, QUuid& value)
{
    QByteArrayView bytes;
    const auto id = d.r.utf8(bytes) ? ClipItem::idFromUtf8(bytes) : std::nullopt;
    value = id.value_or(QUuid());
    return id.has_value();
}
bool read(Decoder& d, ClipKind& value)
{
    QByteArrayView bytes;
    if (!d.r.utf8(bytes))
        return false;
    for (const ClipKind kind : {ClipKind::text, ClipKind::image, ClipKind::link, ClipKind::file, ClipKind::color}) {
        if (toString(kind) == QLatin1StringView(bytes.data(), bytes.size())) {
            value = kind;
            return true;
        }
    }
    return false;
}
bool read(Decoder& d, QDateTime& value)
{
    QByteArrayView bytes;
    const auto date = d.r.utf8(bytes) ? ClipItem::dateFromUtf8(bytes) : std::nullopt;
    value = date.value_or(QDateTime());
    return date.has_value();
}
bool read(Decoder& d, bool& value)
{
    return d.r.boolean(value);
}
bool read(Decoder& d, qint64& value)
{
    return d.r.integer(value, -kLargest, kLargest);
}
bool read(Decoder& d, int& value)
{
    qint64 wide = 0;
    if (!d.r.integer(wide, INT_MIN, INT_MAX))
        return false;
    value = int(wide);
    return true;
}
bool read(Decoder& d, QStringList& value)
{
    if (!d.r.expect('['))
        return false;
    if (d.r.consume(']'))
        return true;
    do {
        QString s;
        if (!d.r.string(s))
            return false;
        value.append(std::move(s));
    } while (d.r.consume(','));
    return d.r.expect(']');
}
// An optional field reads null as absent.
template <typename T> bool read(Decoder& d, std::optional<T>& value)
{
    value.reset();
    if (d.r.null())
        return true;
    T present{};
    if (!read(d, present))
        return false;
    value = std::move(present);
    return true;
}
// The source application's identifier and name: one copy for all entries that have it.
bool readShared(Decoder& d, std::optional<QString>& value)
{
    value.reset();
    if (d.r.null())
        return true;
    QByteArrayView bytes;
    if (!d.r.utf8(bytes))
        return false;
    value = d.pool.fromUtf8(bytes);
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
    bool (*read)(Decoder&, ClipItem&);
    bool required;
};

// The source application's fields, which many entries share.
template <auto Member> constexpr bool isSourceField()
{
    if constexpr (std::is_same_v<decltype(Member), std::optional<QString> ClipItem::*>)
        return Member == &ClipItem::sourceAppBundleID || Member == &ClipItem::sourceAppName;
    else
        return false;
}

template <std::size_t I> bool readField(Decoder& d, ClipItem& item)
{
    constexpr auto member = std::tuple_element_t<I, decltype(kRecord)>::member;
    if constexpr (isSourceField<member>())
        return readShared(d, item.*member);
    else
        return read(d, item.*member);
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

std::optional<ClipItem> record(Decoder& d)
{
    JsonReader& r = d.r;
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
                if (!r.skipValue())
                    return std::nullopt;
                continue;
            }
            if (!kColumns[column].read(d, item))
                return std::nullopt;
            seen |= 1u << column;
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
bool write(const QList<ClipItem>& items, QIODevice& out)
{
    // Handed to the device whenever it holds a piece; one long text may take it somewhat past that.
    constexpr qsizetype kPiece = 64 * 1024;
    QByteArray piece;
    piece.reserve(2 * kPiece);
    const auto hand = [&] {
        const bool written = out.write(piece) == piece.size();
        piece.resize(0);
        return written;
    };
    piece += '[';
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            piece += ',';
        appendItem(piece, items.at(i));
        if (piece.size() >= kPiece && !hand())
            return false;
    }
    piece += ']';
    return hand();
}

std::optional<QList<ClipItem>> decode(QByteArrayView json, StringPool* pool)
{
    JsonReader r(json);
    StringPool ownPool;
    Decoder d{r, pool ? *pool : ownPool};
    QList<ClipItem> items;
    if (!r.expect('['))
        return std::nullopt;
    if (!r.consume(']')) {
        do {
            std::optional<ClipItem> item = record(d);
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
