#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

#include <optional>

// One release named by the update feed: its version and the page it is downloaded from.
struct UpdateRelease {
    QVersionNumber version;
    QString versionText;
    QUrl page;
};

// The answer to an update check: a newer release, nothing newer, or no answer (the feed could not be fetched,
// is not such a feed, or the running version cannot be compared).
struct UpdateOffer {
    enum class Kind { newer, upToDate, failed };
    Kind kind = Kind::failed;
    std::optional<UpdateRelease> release; // the newer one
};

// The update feed: an RSS document with one item per release, each with its version (an element named
// "version", in any namespace) and a link to its download page. Nothing in it is ever run or downloaded.
class UpdateFeed {
public:
    UpdateFeed() = delete;

    // Feeds are read over https; plain http only from this machine (a local test server).
    static bool acceptableSource(const QUrl& feed);
    // The highest release whose version is plain dotted numbers and whose page is an https address; none
    // for a document that is not such a feed (then `readable` is set false) or names no such release.
    static std::optional<UpdateRelease> newestRelease(const QByteArray& document, bool* readable = nullptr);
    // The newest release when it is newer than currentVersion.
    static UpdateOffer offer(const QByteArray& document, const QString& currentVersion);
    // A version of plain dotted numbers ("1.2.0"); null for anything else.
    static QVersionNumber parseVersion(const QString& text);
};
