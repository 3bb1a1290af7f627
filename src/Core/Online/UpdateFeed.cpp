#include "Core/Online/UpdateFeed.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QXmlStreamReader>

bool UpdateFeed::acceptableSource(const QUrl& feed)
{
    if (!feed.isValid() || feed.host().isEmpty())
        return false;
    if (feed.scheme() == QLatin1String("https"))
        return true;
    if (feed.scheme() != QLatin1String("http"))
        return false;
    const QString host = feed.host();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

QVersionNumber UpdateFeed::parseVersion(const QString& text)
{
    // One to four parts of at most nine digits: 999999999 still fits an int. "1.2.0" passes,
    // "1.2.0-beta" gives null.
    static const QRegularExpression plain(QStringLiteral("^\\d{1,9}(\\.\\d{1,9}){0,3}$"));
    const QString trimmed = text.trimmed();
    if (!plain.match(trimmed).hasMatch())
        return {};
    return QVersionNumber::fromString(trimmed);
}

std::optional<UpdateRelease> UpdateFeed::newestRelease(const QByteArray& document, bool* readable)
{
    if (readable)
        *readable = false;
    QXmlStreamReader xml(document);
    std::optional<UpdateRelease> newest;
    bool sawRss = false;
    bool inItem = false;
    QString version;
    QString link;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (!sawRss) {
                if (name != QLatin1String("rss"))
                    return std::nullopt;
                sawRss = true;
            } else if (name == QLatin1String("item")) {
                inItem = true;
                version.clear();
                link.clear();
            } else if (inItem && name == QLatin1String("version")) {
                version = xml.readElementText();
            } else if (inItem && name == QLatin1String("link") && xml.namespaceUri().isEmpty()) {
                link = xml.readElementText().trimmed();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("item")) {
            inItem = false;
            const QVersionNumber number = parseVersion(version);
            const QUrl page(link, QUrl::StrictMode);
            if (number.isNull() || !page.isValid() || page.scheme() != QLatin1String("https") || page.host().isEmpty())
                continue;
            if (!newest || number > newest->version)
                newest = UpdateRelease{number, version.trimmed(), page};
        }
    }
    // A document cut short or not well-formed offers nothing, whatever it held before the fault.
    if (xml.hasError() || !sawRss)
        return std::nullopt;
    if (readable)
        *readable = true;
    return newest;
}

UpdateOffer UpdateFeed::offer(const QByteArray& document, const QString& currentVersion)
{
    const QVersionNumber current = parseVersion(currentVersion);
    bool readable = false;
    std::optional<UpdateRelease> newest = newestRelease(document, &readable);
    if (current.isNull() || !readable)
        return {};
    if (!newest || newest->version <= current)
        return {UpdateOffer::Kind::upToDate, std::nullopt};
    return {UpdateOffer::Kind::newer, std::move(newest)};
}
