/*
 * Reads and writes the protocol's JSON lines from a single description of each record, its Fields
 * specialisation. To decode, Reader walks the line once and, for every key it meets, visits the
 * record's fields to find the one that takes the value. To encode, Writer visits the same fields
 * once and gathers them into a JSON object. Nested records and lists recurse through the read and
 * write overloads. A fault in a nested value travels up to the outermost record, so a message is
 * taken or sent whole or not at all.
 */
#include "Core/Companion/WidgetMessage.h"

#include "Core/JsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

// Each record's fields, once, for reading and writing alike: v.required/v.optional(key, field).
template <class R> struct Fields;

// The order of the calls is free for the format, but within one read a field's position is its bit
// in the reader's masks, so visit must make the same calls every time.
template <> struct Fields<WidgetAction> {
    // R is deduced as const when the writer visits, which lets one body serve both directions.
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

// The ear is optional in a message, yet once present it must be complete: one without a priority
// fails, and the message with it, unless a later "ear" key brings a good one.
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

// This record sits deepest, under message, session and pane. A missing revision here fails the
// pane, then the list of panes, the session and the whole line.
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

// With nothing required, an empty object is a valid WidgetData.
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

// These 26 fields take 26 of the 32 bits the reader has for one record. A field beyond the 32nd
// would need wider masks in Dispatch.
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

// The protocol's lines: no byte-order mark, integers as plain digits, no escaped lone surrogates.
constexpr JsonReader::Rules kLineRules{.byteOrderMark = false, .plainIntegers = true, .strictSurrogates = true};

// Reads the records as the JSON reader walks the line. Each key of an object goes to the field of that name,
// and of a repeated key the last occurrence counts; unknown keys are read past (and must still be sound JSON).
// A value of the wrong type is read past too, so that a later occurrence of its key can still put it right.
class Reader {
public:
    explicit Reader(JsonReader& json) : m_json(json) {}

    // False means either broken JSON or a sound object that does not fit the record. In the second
    // case the object has been read to its end, so the caller can go on with what follows;
    // m_json.ok() tells the two apart.
    template <class R> bool record(R& out)
    {
        if (m_json.peek() != '{') {
            m_json.skipValue();
            return false;
        }
        m_json.expect('{');
        Dispatch dispatch(*this);
        // Without a key no visit would run and requiredMask would stay 0, so "{}" would pass as a
        // WidgetItem although its id is required.
        if (m_json.consume('}')) {
            Fields<R>::visit(dispatch, out); // only to learn which fields are required
        } else {
            do {
                if (!m_json.rawString(dispatch.key) || !m_json.expect(':'))
                    return false;
                dispatch.restart();
                Fields<R>::visit(dispatch, out);
                // The key is checked before skipValue because its view does not last beyond the
                // value. A matched key needs no check: it equals one of the ASCII field names.
                if (!dispatch.matched && (!m_json.validUtf8(dispatch.key) || !m_json.skipValue()))
                    return false;
            } while (m_json.consume(','));
            if (!m_json.expect('}'))
                return false;
        }
        // For a WidgetAction, id is bit 0 and title bit 1, so requiredMask is 3. {"id":"a"} gives
        // seen = 1 and is refused; {"id":5,"id":"a","title":"b"} first sets bit 0 of wrong, then
        // clears it, and is accepted.
        return m_json.ok() && (dispatch.seen & dispatch.requiredMask) == dispatch.requiredMask && dispatch.wrong == 0;
    }

private:
    // Visits the fields of one record for one key: the field named so reads the value. Every visit also
    // notes which fields are required, by their position in the visit.
    struct Dispatch {
        explicit Dispatch(Reader& reader) : reader(reader) {}
        // Only the position and the match start afresh for each key. The three masks gather over
        // the whole object and must not be cleared here.
        void restart()
        {
            index = 0;
            matched = false;
        }
        template <class T> void required(QByteArrayView name, T& out)
        {
            requiredMask |= bit();
            if (matches(name))
                note(reader.read(out));
            // Counted whether or not the field matched, so that a field has the same bit in every
            // visit.
            ++index;
        }
        template <class T> void optional(QByteArrayView name, std::optional<T>& out)
        {
            if (matches(name)) {
                // An explicit null counts as an absent value and also clears what an earlier
                // occurrence of the key had set.
                if (reader.m_json.null()) {
                    out.reset();
                    note(reader.m_json.ok());
                } else {
                    // Reading into a fresh value keeps list elements or record fields of an
                    // earlier occurrence from mixing with those of this one.
                    T value{};
                    const bool read = reader.read(value);
                    if (read)
                        out = std::move(value);
                    note(read);
                }
            }
            ++index;
        }

        Reader& reader;
        QByteArrayView key; // valid until the value is read
        int index = 0;
        bool matched = false;
        quint32 requiredMask = 0;
        quint32 seen = 0;
        quint32 wrong = 0;

    private:
        quint32 bit() const
        {
            Q_ASSERT(index < 32); // one bit a field
            return quint32(1) << index;
        }
        bool matches(QByteArrayView name)
        {
            // The test of matched comes first for a reason: after a match the value has been read,
            // and key may no longer be looked at. It also lets one key fill one field at most.
            if (matched || name != key)
                return false;
            matched = true;
            return true;
        }
        // The last occurrence decides: a good value clears the field's wrong bit, and a bad one
        // after it sets the bit again.
        void note(bool read)
        {
            seen |= bit();
            wrong = read ? wrong & ~bit() : wrong | bit();
        }
    };

    bool read(QString& out) { return m_json.string(out); }
    bool read(qint64& out)
    {
        // The limits are the whole range of the type, so no further bound is put on a field such
        // as priority or width here.
        return m_json.integer(out, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    }
    bool read(double& out) { return m_json.number(out); }
    bool read(bool& out) { return m_json.boolean(out); }
    // Here the keys are data rather than field names, so each must be valid UTF-8 before it is
    // converted.
    bool read(WidgetStringMap& out)
    {
        if (m_json.peek() != '{') {
            m_json.skipValue();
            return false;
        }
        m_json.expect('{');
        if (m_json.consume('}'))
            return true;
        // A value that is not a string fails the map, but the loop goes on to the closing brace so
        // that the rest of the line can still be read.
        bool all = true;
        do {
            QByteArrayView name;
            if (!m_json.rawString(name) || !m_json.validUtf8(name) || !m_json.expect(':'))
                return false;
            const QString key = QString::fromUtf8(name);
            QString text;
            if (read(text))
                out.insert(key, text);
            else
                all = false;
        } while (m_json.consume(','));
        return m_json.expect('}') && all;
    }
    // An empty array is a valid list. For a list of whole numbers, [1,"x",2] leaves 1 and 2 in out
    // but returns false, so the caller must not use out without checking the result.
    template <class T> bool read(QList<T>& out)
    {
        if (m_json.peek() != '[') {
            m_json.skipValue();
            return false;
        }
        m_json.expect('[');
        if (m_json.consume(']'))
            return true;
        bool all = true;
        do {
            T element{};
            if (read(element))
                out.append(std::move(element));
            else
                all = false;
        } while (m_json.ok() && m_json.consume(','));
        return m_json.expect(']') && all;
    }
    // Taken for types that none of the overloads above fits, that is, the records. A type without
    // a Fields specialisation fails to compile here.
    template <class R> bool read(R& out) { return record(out); }

    JsonReader& m_json;
};

// Gathers one record into a JSON object. It does not stop at a number JSON cannot hold but
// remembers it, so finite() must be asked before object() is used.
class Writer {
public:
    bool finite() const { return m_finite; }
    QJsonObject& object() { return m_object; }

    template <class T> void required(QByteArrayView key, const T& value) { m_object.insert(latin1(key), write(value)); }
    // An absent value leaves its key out instead of writing null; the reader treats both alike.
    template <class T> void optional(QByteArrayView key, const std::optional<T>& value)
    {
        if (value)
            m_object.insert(latin1(key), write(*value));
    }

private:
    static QLatin1StringView latin1(QByteArrayView key) { return QLatin1StringView(key.data(), key.size()); }
    QJsonValue write(const QString& value) { return value; }
    // Whole numbers have an overload of their own and go out as plain digits: a tint of 0x0A84FF
    // becomes 689407.
    QJsonValue write(qint64 value) { return value; }
    QJsonValue write(bool value) { return value; }
    QJsonValue write(double value)
    {
        // JSON has no NaN or infinity, and Qt would write null in their place. The flag makes
        // encode give up instead of sending a message that has lost a number.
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
        for (const T& element : value)
            array.append(write(element));
        return array;
    }
    template <class R> QJsonValue write(const R& record)
    {
        Writer nested;
        Fields<R>::visit(nested, record);
        // Carries the flag up through every level; otherwise an infinity inside a widget's data
        // would go unnoticed by encode, which asks only the outermost writer.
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
    // The compact form has no line breaks, and those inside strings are escaped, so the result is
    // one line. The line feed that ends it is left to the caller.
    return QJsonDocument(writer.object()).toJson(QJsonDocument::Compact);
}

std::optional<WidgetMessage> WidgetMessage::decode(QByteArrayView line)
{
    JsonReader json(line, kLineRules);
    WidgetMessage message;
    // The record must be read before atEnd is asked. Anything but white space after the object
    // refuses the line, even if the object itself was sound, and the partly filled message is
    // dropped.
    if (!Reader(json).record(message) || !json.atEnd())
        return std::nullopt;
    return message;
}
