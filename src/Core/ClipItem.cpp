#include "Core/ClipItem.h"

#include "Core/Graphemes.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace {
constexpr qsizetype kTitleLength = 200;

// The first 200 characters of the text trimmed at both ends. Only as much of the text is decoded as it takes:
// the title is known once something other than white space follows it.
QString titleOf(QByteArrayView utf8)
{
    for (qsizetype take = 2048;; take *= 4) {
        if (take >= utf8.size()) {
            const QString trimmed = QString::fromUtf8(utf8).trimmed();
            return trimmed.isEmpty() ? QStringLiteral("\u2026") : Graphemes::left(trimmed, kTitleLength);
        }
        qsizetype cut = take;
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        const QString part = QString::fromUtf8(utf8.first(cut));
        qsizetype start = 0;
        while (start < part.size() && part.at(start).isSpace())
            ++start;
        const QString title = Graphemes::left(part.mid(start), kTitleLength);
        for (qsizetype i = start + title.size(); i < part.size(); ++i)
            if (!part.at(i).isSpace())
                return title;
    }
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
    return titleOf(text.value_or(QByteArray()));
}

QString ClipItem::inlineText() const
{
    return text ? QString::fromUtf8(*text) : QString();
}

QString ClipItem::searchText() const
{
    QStringList parts;
    if (text)
        parts.append(QString::fromUtf8(*text));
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

ContentHash ClipItem::hash(ClipKind kind, const std::optional<QString>& text,
                           const std::optional<QByteArray>& imageData, const std::optional<QStringList>& fileURLs)
{
    QCryptographicHash sha(QCryptographicHash::Sha256);
    sha.addData(toString(kind).toUtf8());
    if (text)
        sha.addData(text->toUtf8());
    if (imageData)
        sha.addData(*imageData);
    if (fileURLs)
        sha.addData(fileURLs->join(QLatin1Char('\n')).toUtf8());
    return ContentHash::fromDigest(sha.result());
}

namespace {
char16_t unit(QChar c)
{
    return c.unicode();
}
char16_t unit(char c)
{
    return static_cast<unsigned char>(c);
}
bool isHex(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
int digits(QByteArrayView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

template <class View> bool isIdForm(View text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < 36; ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? unit(text[i]) != u'-' : !isHex(unit(text[i])))
            return false;
    }
    return true;
}
} // namespace

std::optional<QUuid> ClipItem::idFromString(QStringView text)
{
    if (!isIdForm(QStringView(text)))
        return std::nullopt;
    return QUuid::fromString(text);
}

std::optional<QUuid> ClipItem::idFromUtf8(QByteArrayView text)
{
    if (!isIdForm(text))
        return std::nullopt;
    return QUuid::fromString(QLatin1StringView(text.data(), text.size()));
}

std::optional<QDateTime> ClipItem::dateFromUtf8(QByteArrayView text)
{
    // YYYY-MM-DDThh:mm:ssZ exactly.
    static constexpr char form[] = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != 20)
        return std::nullopt;
    for (qsizetype i = 0; i < 20; ++i) {
        if (form[i] == 'd' ? !isDigit(unit(text[i])) : text[i] != form[i])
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
    // Converted to UTC first, or the appended Z would mislabel a local time.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

QDateTime ClipItem::wholeSeconds(const QDateTime& date)
{
    // The stored form has no fraction, so a date kept with one would compare unequal once read
    // back.
    return QDateTime::fromSecsSinceEpoch(date.toSecsSinceEpoch(), Qt::UTC);
}

QString ClipItem::lastPathComponent(const QString& path)
{
    qsizetype end = path.size();
    // Stops at one character so that "/" survives. For "/a/b/" the end moves from 5 to 4, the last
    // slash before it is at 2, and one character from 3 gives "b".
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
