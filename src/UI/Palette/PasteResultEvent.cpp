/*
 * Turns the facts of one paste into the property map of its usage event, with size and age reduced
 * to coarse buckets instead of exact values.
 */
#include "UI/Palette/PasteResultEvent.h"

#include "Core/ClipKind.h"

QVariantMap PasteResultEvent::properties() const
{
    return {
        {QStringLiteral("ok"), ok},
        {QStringLiteral("method"), QStringLiteral("synthCmdV")},
        {QStringLiteral("targetApp"), targetApp},
        {QStringLiteral("itemType"), itemType(kind)},
        {QStringLiteral("sizeBucket"), sizeBucket(byteSize)},
        {QStringLiteral("ageBucket"), ageBucket(ageSeconds)},
        {QStringLiteral("index"), index},
        {QStringLiteral("viaSearch"), viaSearch},
    };
}

QString PasteResultEvent::sizeBucket(qint64 bytes)
{
    // The limits rise from test to test, so each one may rely on those before it: 1023 bytes give
    // "xs", 1024 give "s" and 1048576 give "xl". A negative size also ends in "xs".
    if (bytes < 1024)
        return QStringLiteral("xs");
    if (bytes < 10240)
        return QStringLiteral("s");
    if (bytes < 102400)
        return QStringLiteral("m");
    if (bytes < 1048576)
        return QStringLiteral("l");
    return QStringLiteral("xl");
}

QString PasteResultEvent::ageBucket(double seconds)
{
    // Same scheme in seconds: 59.9 gives "justNow", exactly 300 gives "5-60m", and a negative age
    // counts as "justNow".
    if (seconds < 60)
        return QStringLiteral("justNow");
    if (seconds < 300)
        return QStringLiteral("1-5m");
    if (seconds < 3600)
        return QStringLiteral("5-60m");
    if (seconds < 86400)
        return QStringLiteral("1-24h");
    return QStringLiteral("24h+");
}

QString PasteResultEvent::itemType(ClipKind kind)
{
    // The event names links "url"; every other kind by its stored name.
    return kind == ClipKind::link ? QStringLiteral("url") : toString(kind);
}
