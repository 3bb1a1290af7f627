#include "Core/ClipItem.h"

#include "Core/Graphemes.h"

#include <QCryptographicHash>
#include <QJsonArray>

#include <climits>
#include <cmath>

namespace {
constexpr qsizetype kTitleLength = 200;

// Every key of the record, as its field is named.
const QString kId = QStringLiteral("id");
const QString kKind = QStringLiteral("kind");
const QString kCreatedAt = QStringLiteral("createdAt");
const QString kSourceAppBundleID = QStringLiteral("sourceAppBundleID");
const QString kSourceAppName = QStringLiteral("sourceAppName");
const QString kPinned = QStringLiteral("pinned");
const QString kText = QStringLiteral("text");
const QString kHasTextBlob = QStringLiteral("hasTextBlob");
const QString kHasRTF = QStringLiteral("hasRTF");
const QString kHasHTML = QStringLiteral("hasHTML");
const QString kHasImage = QStringLiteral("hasImage");
const QString kFileURLs = QStringLiteral("fileURLs");
const QString kColorHex = QStringLiteral("colorHex");
const QString kByteSize = QStringLiteral("byteSize");
const QString kCharCount = QStringLiteral("charCount");
const QString kPixelWidth = QStringLiteral("pixelWidth");
const QString kPixelHeight = QStringLiteral("pixelHeight");
const QString kContentHash = QStringLiteral("contentHash");

// Reading: a missing required key, or any key holding a value of another type, fails the record.
// An optional key holding null reads as absent.
struct Reader {
    const QJsonObject& object;
    bool ok = true;

    QJsonValue required(const QString& key)
    {
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull())
            ok = false;
        return value;
    }
    std::optional<QJsonValue> optional(const QString& key) const
    {
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        return value;
    }

    bool boolean(const QJsonValue& value)
    {
        if (!value.isBool())
            ok = false;
        return value.toBool();
    }
    QString string(const QJsonValue& value)
    {
        if (!value.isString())
            ok = false;
        return value.toString();
    }
    // A JSON number without a fraction that fits the range.
    qint64 integer(const QJsonValue& value, qint64 lowest, qint64 highest)
    {
        // The range comes first: converting a double outside it to an integer is undefined.
        const double d = value.toDouble();
        if (!value.isDouble() || !(d >= double(lowest) && d <= double(highest)) || d != std::trunc(d)) {
            ok = false;
            return 0;
        }
        return qint64(d);
    }
    QStringList stringList(const QJsonValue& value)
    {
        QStringList out;
        if (!value.isArray()) {
            ok = false;
            return out;
        }
        const QJsonArray array = value.toArray();
        out.reserve(array.size());
        for (const QJsonValue& element : array) {
            if (!element.isString()) {
                ok = false;
                return {};
            }
            out.append(element.toString());
        }
        return out;
    }

    bool requiredBool(const QString& key) { return boolean(required(key)); }
    std::optional<QString> optionalString(const QString& key)
    {
        if (auto value = optional(key))
            return string(*value);
        return std::nullopt;
    }
    template <typename T> std::optional<T> optionalInteger(const QString& key, qint64 lowest, qint64 highest)
    {
        if (auto value = optional(key))
            return T(integer(*value, lowest, highest));
        return std::nullopt;
    }
};

void putOptional(QJsonObject& object, const QString& key, const std::optional<QString>& value)
{
    if (value)
        object.insert(key, *value);
}
} // namespace

QString ClipItem::displayTitle() const
{
    switch (kind) {
    case ClipKind::image:
        if (pixelWidth && pixelHeight)
            return QString::number(*pixelWidth) + QStringLiteral(" \u00D7 ") + QString::number(*pixelHeight);
        return QStringLiteral("Image");
    case ClipKind::file: {
        const QStringList paths = fileURLs.value_or(QStringList());
        if (paths.isEmpty())
            return QStringLiteral("File");
        const QString first = lastPathComponent(paths.first());
        if (paths.size() == 1)
            return first;
        return first + QStringLiteral(" +") + QString::number(paths.size() - 1);
    }
    case ClipKind::text:
    case ClipKind::link:
    case ClipKind::color:
        break;
    }
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("\u2026");
    return Graphemes::left(trimmed, kTitleLength);
}

QString ClipItem::searchText() const
{
    QStringList parts;
    if (text)
        parts.append(*text);
    if (colorHex)
        parts.append(*colorHex);
    if (fileURLs) {
        QStringList names;
        names.reserve(fileURLs->size());
        for (const QString& path : *fileURLs)
            names.append(lastPathComponent(path));
        parts.append(names.join(QLatin1Char(' ')));
    }
    if (sourceAppName)
        parts.append(*sourceAppName);
    return parts.join(QLatin1Char(' '));
}

QString ClipItem::hash(ClipKind kind, const std::optional<QString>& text, const std::optional<QByteArray>& imageData,
                       const std::optional<QStringList>& fileURLs)
{
    QCryptographicHash sha(QCryptographicHash::Sha256);
    sha.addData(toString(kind).toUtf8());
    if (text)
        sha.addData(text->toUtf8());
    if (imageData)
        sha.addData(*imageData);
    if (fileURLs)
        sha.addData(fileURLs->join(QLatin1Char('\n')).toUtf8());
    return QString::fromLatin1(sha.result().toHex());
}

QJsonObject ClipItem::toJson() const
{
    QJsonObject o;
    o.insert(kId, idString(id));
    o.insert(kKind, toString(kind));
    o.insert(kCreatedAt, dateString(createdAt));
    putOptional(o, kSourceAppBundleID, sourceAppBundleID);
    putOptional(o, kSourceAppName, sourceAppName);
    o.insert(kPinned, pinned);
    putOptional(o, kText, text);
    o.insert(kHasTextBlob, hasTextBlob);
    o.insert(kHasRTF, hasRTF);
    o.insert(kHasHTML, hasHTML);
    o.insert(kHasImage, hasImage);
    if (fileURLs)
        o.insert(kFileURLs, QJsonArray::fromStringList(*fileURLs));
    putOptional(o, kColorHex, colorHex);
    o.insert(kByteSize, byteSize);
    if (charCount)
        o.insert(kCharCount, *charCount);
    if (pixelWidth)
        o.insert(kPixelWidth, *pixelWidth);
    if (pixelHeight)
        o.insert(kPixelHeight, *pixelHeight);
    o.insert(kContentHash, contentHash);
    return o;
}

std::optional<ClipItem> ClipItem::fromJson(const QJsonObject& object)
{
    // Doubles carry integers exactly up to 2^53; larger numbers cannot have been written by us.
    constexpr qint64 kLargest = qint64(1) << 53;
    Reader r{object};
    ClipItem item;

    const auto id = idFromString(r.string(r.required(kId)));
    const auto kind = clipKindFromString(r.string(r.required(kKind)));
    const auto createdAt = dateFromString(r.string(r.required(kCreatedAt)));
    if (!r.ok || !id || !kind || !createdAt)
        return std::nullopt;
    item.id = *id;
    item.kind = *kind;
    item.createdAt = *createdAt;

    item.sourceAppBundleID = r.optionalString(kSourceAppBundleID);
    item.sourceAppName = r.optionalString(kSourceAppName);
    item.pinned = r.requiredBool(kPinned);
    item.text = r.optionalString(kText);
    item.hasTextBlob = r.requiredBool(kHasTextBlob);
    item.hasRTF = r.requiredBool(kHasRTF);
    item.hasHTML = r.requiredBool(kHasHTML);
    item.hasImage = r.requiredBool(kHasImage);
    if (auto value = r.optional(kFileURLs))
        item.fileURLs = r.stringList(*value);
    item.colorHex = r.optionalString(kColorHex);
    item.byteSize = r.integer(r.required(kByteSize), -kLargest, kLargest);
    item.charCount = r.optionalInteger<qint64>(kCharCount, -kLargest, kLargest);
    item.pixelWidth = r.optionalInteger<int>(kPixelWidth, INT_MIN, INT_MAX);
    item.pixelHeight = r.optionalInteger<int>(kPixelHeight, INT_MIN, INT_MAX);
    item.contentHash = r.string(r.required(kContentHash));
    if (!r.ok)
        return std::nullopt;
    return item;
}

namespace {
bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
int digits(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i)
        value = value * 10 + (text.at(i).unicode() - u'0');
    return value;
}
} // namespace

std::optional<QUuid> ClipItem::idFromString(QStringView text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < 36; ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text.at(i) != u'-' : !isHex(text.at(i)))
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

std::optional<QDateTime> ClipItem::dateFromString(QStringView text)
{
    // YYYY-MM-DDThh:mm:ssZ exactly.
    static constexpr char16_t form[] = u"dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != 20)
        return std::nullopt;
    for (qsizetype i = 0; i < 20; ++i) {
        if (form[i] == u'd' ? !isDigit(text.at(i)) : text.at(i) != QChar(form[i]))
            return std::nullopt;
    }
    const QDate date(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2));
    const QTime time(digits(text, 11, 2), digits(text, 14, 2), digits(text, 17, 2));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

QString ClipItem::idString(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString ClipItem::dateString(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

QDateTime ClipItem::wholeSeconds(const QDateTime& date)
{
    return QDateTime::fromSecsSinceEpoch(date.toSecsSinceEpoch(), Qt::UTC);
}

QString ClipItem::lastPathComponent(const QString& path)
{
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    if (end == 1 && path.at(0) == QLatin1Char('/'))
        return QStringLiteral("/");
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), end - 1);
    return path.mid(slash + 1, end - slash - 1);
}
