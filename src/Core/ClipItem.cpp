#include "Core/ClipItem.h"

#include "Core/Graphemes.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace {
constexpr qsizetype kTitleLength = 200;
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
        const QString first = pathLine(lastPathComponent(paths.first()));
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

QString ClipItem::pathLine(const QString& path)
{
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\v\\f\\x{0085}\\x{2028}\\x{2029}]+"));
    QString line = path;
    return line.replace(breaks, QStringLiteral(" "));
}
