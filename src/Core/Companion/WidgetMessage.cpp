#include "Core/Companion/WidgetMessage.h"

#include "Core/Companion/TaggedJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace {

// Each record's fields, once, for reading and writing alike: v.required/v.optional(key, field).
template <class R> struct Fields;

template <> struct Fields<WidgetAction> {
    template <class V, class R> static void visit(V& v, R& r)
    {
        v.required(u"id", r.id);
        v.required(u"title", r.title);
        v.optional(u"symbol", r.symbol);
        v.optional(u"tint", r.tint);
        v.optional(u"detail", r.detail);
    }
};

template <> struct Fields<WidgetItem> {
    template <class V, class R> static void visit(V& v, R& r)
    {
        v.required(u"id", r.id);
        v.optional(u"title", r.title);
        v.optional(u"path", r.path);
        v.optional(u"meta", r.meta);
        v.optional(u"sub", r.sub);
        v.optional(u"tint", r.tint);
    }
};

template <> struct Fields<WidgetEar> {
    template <class V, class R> static void visit(V& v, R& r)
    {
        v.optional(u"symbol", r.symbol);
        v.required(u"text", r.text);
        v.optional(u"level", r.level);
        v.optional(u"tint", r.tint);
        v.required(u"priority", r.priority);
        v.optional(u"sprite", r.sprite);
        v.optional(u"meta", r.meta);
    }
};

template <> struct Fields<WidgetTab> {
    template <class V, class R> static void visit(V& v, R& r)
    {
        v.required(u"title", r.title);
        v.optional(u"symbol", r.symbol);
        v.optional(u"icon", r.icon);
        v.required(u"width", r.width);
        v.required(u"height", r.height);
    }
};

template <> struct Fields<WidgetAgentPresentation> {
    template <class V, class R> static void visit(V& v, R& r)
    {
        v.optional(u"agent", r.agent);
        v.required(u"activity", r.activity);
        v.optional(u"sprite", r.sprite);
        v.optional(u"reason", r.reason);
        v.required(u"revision", r.revision);
        v.required(u"sourceEpoch", r.sourceEpoch);
        v.required(u"observedAt", r.observedAt);
        v.optional(u"pid", r.pid);
    }
};

template <> struct Fields<WidgetPane> {
    template <class V, class R> static void visit(V& v, R& r)
    {
        v.required(u"id", r.id);
        v.required(u"title", r.title);
        v.optional(u"frame", r.frame);
        v.optional(u"tty", r.tty);
        v.optional(u"agentPresentation", r.agentPresentation);
        v.optional(u"unread", r.unread);
        v.optional(u"agentSessionId", r.agentSessionId);
    }
};

template <> struct Fields<WidgetSession> {
    template <class V, class R> static void visit(V& v, R& r)
    {
        v.required(u"id", r.id);
        v.required(u"title", r.title);
        v.optional(u"subtitle", r.subtitle);
        v.optional(u"thumb", r.thumb);
        v.optional(u"state", r.state);
        v.optional(u"panes", r.panes);
        v.optional(u"windowId", r.windowId);
        v.optional(u"bg", r.bg);
    }
};

template <> struct Fields<WidgetDecl> {
    template <class V, class R> static void visit(V& v, R& r)
    {
        v.required(u"id", r.id);
        v.required(u"kind", r.kind);
        v.required(u"title", r.title);
        v.optional(u"symbol", r.symbol);
        v.optional(u"minW", r.minW);
        v.optional(u"minH", r.minH);
        v.optional(u"maxW", r.maxW);
        v.optional(u"maxH", r.maxH);
        v.optional(u"chart", r.chart);
    }
};

template <> struct Fields<WidgetData> {
    template <class V, class R> static void visit(V& v, R& r)
    {
        v.optional(u"value", r.value);
        v.optional(u"unit", r.unit);
        v.optional(u"meta", r.meta);
        v.optional(u"series", r.series);
        v.optional(u"series2", r.series2);
        v.optional(u"gauge", r.gauge);
        v.optional(u"breakdown", r.breakdown);
        v.optional(u"seriesCap", r.seriesCap);
        v.optional(u"values", r.values);
        v.optional(u"valuesSplit", r.valuesSplit);
        v.optional(u"pressure", r.pressure);
        v.optional(u"pressureSeries", r.pressureSeries);
        v.optional(u"seriesLong", r.seriesLong);
        v.optional(u"series2Long", r.series2Long);
        v.optional(u"loadSeries", r.loadSeries);
        v.optional(u"valuesSeries", r.valuesSeries);
        v.optional(u"procs", r.procs);
        v.optional(u"procsTotal", r.procsTotal);
        v.optional(u"procsSumGB", r.procsSumGB);
        v.optional(u"partsGB", r.partsGB);
        v.optional(u"facts", r.facts);
    }
};

template <> struct Fields<WidgetStatus> {
    template <class V, class R> static void visit(V& v, R& r)
    {
        v.optional(u"sprite", r.sprite);
        v.optional(u"text", r.text);
    }
};

template <> struct Fields<WidgetSnapLayout> {
    template <class V, class R> static void visit(V& v, R& r)
    {
        v.required(u"id", r.id);
        v.required(u"name", r.name);
        v.required(u"columns", r.columns);
        v.required(u"rows", r.rows);
        v.required(u"zones", r.zones);
    }
};

template <> struct Fields<WidgetMessage> {
    template <class V, class R> static void visit(V& v, R& r)
    {
        v.required(u"v", r.v);
        v.required(u"type", r.type);
        v.required(u"app", r.app);
        v.optional(u"name", r.name);
        v.optional(u"ear", r.ear);
        v.optional(u"actions", r.actions);
        v.optional(u"items", r.items);
        v.optional(u"itemsTitle", r.itemsTitle);
        v.optional(u"tab", r.tab);
        v.optional(u"sessions", r.sessions);
        v.optional(u"actionId", r.actionId);
        v.optional(u"itemId", r.itemId);
        v.optional(u"rect", r.rect);
        v.optional(u"widgets", r.widgets);
        v.optional(u"widgetId", r.widgetId);
        v.optional(u"data", r.data);
        v.optional(u"placedIds", r.placedIds);
        v.optional(u"text", r.text);
        v.optional(u"lang", r.lang);
        v.optional(u"status", r.status);
        v.optional(u"locked", r.locked);
        v.optional(u"phase", r.phase);
        v.optional(u"dragApp", r.dragApp);
        v.optional(u"dragTitle", r.dragTitle);
        v.optional(u"zone", r.zone);
        v.optional(u"snapLayouts", r.snapLayouts);
    }
};

// Reads values of the tagged JSON tree (see TaggedJson): strings carry the string tag, numbers are strings
// with the number tag and their exact text.
class Reader {
public:
    explicit Reader(QJsonObject object) : m_object(std::move(object)) {}
    bool ok() const { return m_ok; }

    template <class T> void required(QStringView key, T& out)
    {
        if (m_ok && !read(find(key), out))
            m_ok = false;
    }
    template <class T> void optional(QStringView key, std::optional<T>& out)
    {
        if (!m_ok)
            return;
        const QJsonValue value = find(key);
        if (value.isUndefined() || value.isNull())
            return;
        T read_{};
        if (!read(value, read_)) {
            m_ok = false;
            return;
        }
        out = std::move(read_);
    }

    template <class R> static std::optional<R> record(const QJsonValue& value)
    {
        R out{};
        if (!read(value, out))
            return std::nullopt;
        return out;
    }

private:
    QJsonValue find(QStringView key) const
    {
        QString tagged;
        tagged.reserve(key.size() + 1);
        tagged.append(QLatin1Char(TaggedJson::kStringTag)).append(key);
        return m_object.value(tagged);
    }

    // The text after the tag, when value is a string with that tag.
    static std::optional<QStringView> tagged(const QJsonValue& value, char tag, QString& holder)
    {
        if (!value.isString())
            return std::nullopt;
        holder = value.toString();
        if (holder.isEmpty() || holder.front() != QLatin1Char(tag))
            return std::nullopt;
        return QStringView(holder).sliced(1);
    }

    static bool read(const QJsonValue& value, QString& out)
    {
        QString holder;
        const auto text = tagged(value, TaggedJson::kStringTag, holder);
        if (!text)
            return false;
        out = text->toString();
        return true;
    }
    static bool read(const QJsonValue& value, qint64& out)
    {
        QString holder;
        const auto text = tagged(value, TaggedJson::kNumberTag, holder);
        if (!text || text->contains(u'.') || text->contains(u'e') || text->contains(u'E'))
            return false;
        bool ok = false;
        out = text->toLongLong(&ok);
        return ok;
    }
    static bool read(const QJsonValue& value, double& out)
    {
        QString holder;
        const auto text = tagged(value, TaggedJson::kNumberTag, holder);
        if (!text)
            return false;
        bool ok = false;
        out = text->toDouble(&ok);
        return ok && std::isfinite(out);
    }
    static bool read(const QJsonValue& value, bool& out)
    {
        if (!value.isBool())
            return false;
        out = value.toBool();
        return true;
    }
    static bool read(const QJsonValue& value, WidgetStringMap& out)
    {
        if (!value.isObject())
            return false;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            QString text;
            if (!read(it.value(), text))
                return false;
            out.insert(it.key().sliced(1), text);
        }
        return true;
    }
    template <class T> static bool read(const QJsonValue& value, QList<T>& out)
    {
        if (!value.isArray())
            return false;
        const QJsonArray array = value.toArray();
        out.reserve(array.size());
        for (const QJsonValue& element : array) {
            T item{};
            if (!read(element, item))
                return false;
            out.append(std::move(item));
        }
        return true;
    }
    template <class R> static bool read(const QJsonValue& value, R& out)
    {
        if (!value.isObject())
            return false;
        Reader reader(value.toObject());
        Fields<R>::visit(reader, out);
        return reader.ok();
    }

    QJsonObject m_object;
    bool m_ok = true;
};

class Writer {
public:
    bool finite() const { return m_finite; }
    QJsonObject& object() { return m_object; }

    template <class T> void required(QStringView key, const T& value) { m_object.insert(key, write(value)); }
    template <class T> void optional(QStringView key, const std::optional<T>& value)
    {
        if (value)
            m_object.insert(key, write(*value));
    }

private:
    QJsonValue write(const QString& value) { return value; }
    QJsonValue write(qint64 value) { return value; }
    QJsonValue write(bool value) { return value; }
    QJsonValue write(double value)
    {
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
    return QJsonDocument(writer.object()).toJson(QJsonDocument::Compact);
}

std::optional<WidgetMessage> WidgetMessage::decode(QByteArrayView line)
{
    const std::optional<QByteArray> tagged = TaggedJson::tag(line);
    if (!tagged)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*tagged, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return Reader::record<WidgetMessage>(document.object());
}
