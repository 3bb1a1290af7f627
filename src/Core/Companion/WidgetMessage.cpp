/*
 * Converts widget messages to and from JSON text, with one field list per record serving both
 * directions. For writing, a Writer visits the message's fields and builds a JSON object, using a
 * fresh Writer for each nested record. For reading, the line is parsed into a JsonDocument and a
 * Reader visits the same fields, looking each key up in the current object and recursing into
 * lists and nested records. Failures are kept in a flag that travels outwards, so one bad value
 * anywhere in a known field, or one number that is not finite, refuses the whole message.
 */
#include "Core/Companion/WidgetMessage.h"

#include "Core/Companion/JsonDocument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <charconv>
#include <cmath>

namespace {

// Each record's fields, once, for reading and writing alike: v.required/v.optional(key, field).
template <class R> struct Fields;

// The visitor V is a Reader or a Writer. R is a template parameter too, because reading passes a
// record that can be changed and writing passes a const one. Calling required on a std::optional
// field, or optional on a plain one, does not compile, so the lists cannot disagree with the
// structs about which fields may be absent.
template <> struct Fields<WidgetAction> {
    template <class V, class R> static void visit(V& v, R& r)
    {
        v.required("id", r.id);
        v.required("title", r.title);
        v.optional("symbol", r.symbol);
        v.optional("tint", r.tint);
        v.optional("detail", r.detail);
    }
};

template <> struct Fields<WidgetItem> {
    template <class V, class R> static void visit(V& v, R& r)
    {
        v.required("id", r.id);
        v.optional("title", r.title);
        v.optional("path", r.path);
        v.optional("meta", r.meta);
        v.optional("sub", r.sub);
        v.optional("tint", r.tint);
    }
};

template <> struct Fields<WidgetEar> {
    template <class V, class R> static void visit(V& v, R& r)
    {
        v.optional("symbol", r.symbol);
        v.required("text", r.text);
        v.optional("level", r.level);
        v.optional("tint", r.tint);
        v.required("priority", r.priority);
        v.optional("sprite", r.sprite);
        v.optional("meta", r.meta);
    }
};

template <> struct Fields<WidgetTab> {
    template <class V, class R> static void visit(V& v, R& r)
    {
        v.required("title", r.title);
        v.optional("symbol", r.symbol);
        v.optional("icon", r.icon);
        v.required("width", r.width);
        v.required("height", r.height);
    }
};

// Epoch and activity are plain strings here: any text is accepted, and only a missing key, null or
// another JSON type is refused.
template <> struct Fields<WidgetAgentPresentation> {
    template <class V, class R> static void visit(V& v, R& r)
    {
        v.optional("agent", r.agent);
        v.required("activity", r.activity);
        v.optional("sprite", r.sprite);
        v.optional("reason", r.reason);
        v.required("revision", r.revision);
        v.required("sourceEpoch", r.sourceEpoch);
        v.required("observedAt", r.observedAt);
        v.optional("pid", r.pid);
    }
};

template <> struct Fields<WidgetPane> {
    template <class V, class R> static void visit(V& v, R& r)
    {
        v.required("id", r.id);
        v.required("title", r.title);
        v.optional("frame", r.frame);
        v.optional("tty", r.tty);
        v.optional("agentPresentation", r.agentPresentation);
        v.optional("unread", r.unread);
        v.optional("agentSessionId", r.agentSessionId);
    }
};

// Sessions hold panes and a pane can hold an agent presentation, so an error in the innermost
// record climbs through each level and refuses the message.
template <> struct Fields<WidgetSession> {
    template <class V, class R> static void visit(V& v, R& r)
    {
        v.required("id", r.id);
        v.required("title", r.title);
        v.optional("subtitle", r.subtitle);
        v.optional("thumb", r.thumb);
        v.optional("state", r.state);
        v.optional("panes", r.panes);
        v.optional("windowId", r.windowId);
        v.optional("bg", r.bg);
    }
};

template <> struct Fields<WidgetDecl> {
    template <class V, class R> static void visit(V& v, R& r)
    {
        v.required("id", r.id);
        v.required("kind", r.kind);
        v.required("title", r.title);
        v.optional("symbol", r.symbol);
        v.optional("minW", r.minW);
        v.optional("minH", r.minH);
        v.optional("maxW", r.maxW);
        v.optional("maxH", r.maxH);
        v.optional("chart", r.chart);
    }
};

// Every field is optional, so an empty object is valid data. Lists of lists such as breakdown and
// valuesSeries need no code of their own, since the list overloads of Reader and Writer call
// themselves for the inner lists.
template <> struct Fields<WidgetData> {
    template <class V, class R> static void visit(V& v, R& r)
    {
        v.optional("value", r.value);
        v.optional("unit", r.unit);
        v.optional("meta", r.meta);
        v.optional("series", r.series);
        v.optional("series2", r.series2);
        v.optional("gauge", r.gauge);
        v.optional("breakdown", r.breakdown);
        v.optional("seriesCap", r.seriesCap);
        v.optional("values", r.values);
        v.optional("valuesSplit", r.valuesSplit);
        v.optional("pressure", r.pressure);
        v.optional("pressureSeries", r.pressureSeries);
        v.optional("seriesLong", r.seriesLong);
        v.optional("series2Long", r.series2Long);
        v.optional("loadSeries", r.loadSeries);
        v.optional("valuesSeries", r.valuesSeries);
        v.optional("procs", r.procs);
        v.optional("procsTotal", r.procsTotal);
        v.optional("procsSumGB", r.procsSumGB);
        v.optional("partsGB", r.partsGB);
        v.optional("facts", r.facts);
    }
};

template <> struct Fields<WidgetStatus> {
    template <class V, class R> static void visit(V& v, R& r)
    {
        v.optional("sprite", r.sprite);
        v.optional("text", r.text);
    }
};

template <> struct Fields<WidgetSnapLayout> {
    template <class V, class R> static void visit(V& v, R& r)
    {
        v.required("id", r.id);
        v.required("name", r.name);
        v.required("columns", r.columns);
        v.required("rows", r.rows);
        v.required("zones", r.zones);
    }
};

// Only the presence and the JSON type of v, type and app are checked. A line with another version
// number or an unknown type still decodes, and judging those values is left to the caller.
template <> struct Fields<WidgetMessage> {
    template <class V, class R> static void visit(V& v, R& r)
    {
        v.required("v", r.v);
        v.required("type", r.type);
        v.required("app", r.app);
        v.optional("name", r.name);
        v.optional("ear", r.ear);
        v.optional("actions", r.actions);
        v.optional("items", r.items);
        v.optional("itemsTitle", r.itemsTitle);
        v.optional("tab", r.tab);
        v.optional("sessions", r.sessions);
        v.optional("actionId", r.actionId);
        v.optional("itemId", r.itemId);
        v.optional("rect", r.rect);
        v.optional("widgets", r.widgets);
        v.optional("widgetId", r.widgetId);
        v.optional("data", r.data);
        v.optional("placedIds", r.placedIds);
        v.optional("text", r.text);
        v.optional("lang", r.lang);
        v.optional("status", r.status);
        v.optional("locked", r.locked);
        v.optional("phase", r.phase);
        v.optional("dragApp", r.dragApp);
        v.optional("dragTitle", r.dragTitle);
        v.optional("zone", r.zone);
        v.optional("snapLayouts", r.snapLayouts);
    }
};

// Reads the records from a strictly read JSON document, numbers from their exact text.
class Reader {
public:
    using Index = JsonDocument::Index;
    using Type = JsonDocument::Type;

    // Keeps a reference to the document, which must outlive the reader. The index must be that of
    // an object; the record overload of read checks this before it builds a nested reader.
    Reader(const JsonDocument& document, Index object) : m_doc(document), m_object(object) {}
    bool ok() const { return m_ok; }

    // Null counts as a failure here, because each overload of read checks for its own JSON type
    // first. After the first failure the remaining visits return at once.
    template <class T> void required(QByteArrayView key, T& out)
    {
        if (!m_ok)
            return;
        const Index value = m_doc.find(m_object, key);
        if (value == JsonDocument::kNone || !read(m_doc, value, out))
            m_ok = false;
    }
    template <class T> void optional(QByteArrayView key, std::optional<T>& out)
    {
        if (!m_ok)
            return;
        const Index value = m_doc.find(m_object, key);
        // Null and a missing key both leave the field without a value. A present value of the
        // wrong type is not treated as missing: it fails the record.
        if (value == JsonDocument::kNone || m_doc.type(value) == Type::null)
            return;
        // Read into a temporary, so that the field is set only once the whole value has been
        // accepted.
        T read_{};
        if (!read(m_doc, value, read_)) {
            m_ok = false;
            return;
        }
        out = std::move(read_);
    }

    // The root goes through the record overload of read, so a line holding a list or a bare number
    // is refused there. A record that failed halfway is dropped, not returned partly filled.
    template <class R> static std::optional<R> record(const JsonDocument& doc)
    {
        R out{};
        if (!read(doc, doc.root(), out))
            return std::nullopt;
        return out;
    }

private:
    static bool read(const JsonDocument& doc, Index value, QString& out)
    {
        if (doc.type(value) != Type::string)
            return false;
        out = doc.string(value);
        return true;
    }
    // A whole number within 64 bits, written without fraction or exponent.
    static bool read(const JsonDocument& doc, Index value, qint64& out)
    {
        if (doc.type(value) != Type::number)
            return false;
        const QByteArrayView text = doc.numberText(value);
        // Parsing must use up the whole text: 12 passes, while 1.0 and 1e3 stop at the dot or the
        // e and are refused. 9223372036854775808, one above the largest qint64, gives a range
        // error.
        const auto [end, error] = std::from_chars(text.begin(), text.end(), out);
        return error == std::errc() && end == text.end();
    }
    static bool read(const JsonDocument& doc, Index value, double& out)
    {
        if (doc.type(value) != Type::number)
            return false;
        const QByteArrayView text = doc.numberText(value);
        // Whole numbers are accepted for a double, so 3 reads as 3.0. from_chars ignores the
        // locale, so the decimal point is a dot on every system, and 1e999 is refused as out of
        // range.
        const auto [end, error] = std::from_chars(text.begin(), text.end(), out);
        return error == std::errc() && end == text.end() && std::isfinite(out);
    }
    static bool read(const JsonDocument& doc, Index value, bool& out)
    {
        if (doc.type(value) != Type::boolean)
            return false;
        out = doc.boolean(value);
        return true;
    }
    static bool read(const JsonDocument& doc, Index value, WidgetStringMap& out)
    {
        if (doc.type(value) != Type::object)
            return false;
        // Every member must be a string; a single number or null among them refuses the map and
        // with it the message.
        for (Index i = doc.first(value); i != JsonDocument::kNone; i = doc.next(i)) {
            QString text;
            if (!read(doc, i, text))
                return false;
            out.insert(doc.key(i), text);
        }
        return true;
    }
    template <class T> static bool read(const JsonDocument& doc, Index value, QList<T>& out)
    {
        if (doc.type(value) != Type::array)
            return false;
        out.reserve(doc.count(value));
        for (Index i = doc.first(value); i != JsonDocument::kNone; i = doc.next(i)) {
            // The overload is chosen by T, so the elements may be plain values, records or further
            // lists. A null element is refused, since no element type accepts null.
            T item{};
            if (!read(doc, i, item))
                return false;
            out.append(std::move(item));
        }
        return true;
    }
    // The fallback for records. The plain overloads and the QList template are better matches for
    // their own types, so what arrives here needs a Fields entry or the call does not compile.
    template <class R> static bool read(const JsonDocument& doc, Index value, R& out)
    {
        if (doc.type(value) != Type::object)
            return false;
        // A new reader looks keys up in the nested object instead of the outer one; its result
        // goes back as the return value, from which the outer reader sets its own flag.
        Reader reader(doc, value);
        Fields<R>::visit(reader, out);
        return reader.ok();
    }

    const JsonDocument& m_doc;
    Index m_object;
    bool m_ok = true;
};

// Collects one JSON object. Unlike the reader it does not stop at a bad value but notes it in
// m_finite, so finite() must be asked before the object is used.
class Writer {
public:
    bool finite() const { return m_finite; }
    QJsonObject& object() { return m_object; }

    // The key is written even when the string or list is empty, because the reader refuses a
    // record that lacks it.
    template <class T> void required(QByteArrayView key, const T& value) { m_object.insert(latin1(key), write(value)); }
    template <class T> void optional(QByteArrayView key, const std::optional<T>& value)
    {
        if (value)
            m_object.insert(latin1(key), write(*value));
    }

private:
    static QLatin1StringView latin1(QByteArrayView key) { return QLatin1StringView(key.data(), key.size()); }
    QJsonValue write(const QString& value) { return value; }
    QJsonValue write(qint64 value) { return value; }
    QJsonValue write(bool value) { return value; }
    QJsonValue write(double value)
    {
        // Qt writes a number that is not finite as null, which the reader would take as absent or
        // refuse. The flag lets encode return nothing instead.
        if (!std::isfinite(value))
            m_finite = false;
        return value;
    }
    QJsonValue write(const WidgetStringMap& value)
    {
        QJsonObject object;
        for (auto it = value.begin(); it != value.end(); ++it)
            object.insert(it.key(), it.value());
        return object;
    }
    template <class T> QJsonValue write(const QList<T>& value)
    {
        QJsonArray array;
        // Elements are written through this same writer, so a number that is not finite inside a
        // list marks it directly.
        for (const T& element : value)
            array.append(write(element));
        return array;
    }
    template <class R> QJsonValue write(const R& record)
    {
        Writer nested;
        Fields<R>::visit(nested, record);
        // The nested writer has its own flag, which must be merged here; otherwise a NaN in an
        // inner record would go unnoticed by encode.
        m_finite = m_finite && nested.m_finite;
        return nested.m_object;
    }

    QJsonObject m_object;
    bool m_finite = true;
};

} // namespace

std::optional<QByteArray> WidgetMessage::encode() const
{
    Writer writer;
    Fields<WidgetMessage>::visit(writer, *this);
    if (!writer.finite())
        return std::nullopt;
    // Compact output has no line breaks, and a line feed inside a string is escaped, so the result
    // fits on one protocol line. QJsonObject sorts its keys, so their order in the text is not
    // that of the field list.
    return QJsonDocument(writer.object()).toJson(QJsonDocument::Compact);
}

// For example, {"v":1,"type":"x","app":"y"} gives a message whose optional fields are all unset,
// while the same line with "v":1.0 gives none.
std::optional<WidgetMessage> WidgetMessage::decode(QByteArrayView line)
{
    const std::optional<JsonDocument> document = JsonDocument::parse(line);
    if (!document)
        return std::nullopt;
    return Reader::record<WidgetMessage>(*document);
}
