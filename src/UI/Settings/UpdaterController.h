#pragma once

#include "Core/Online/UpdateFeed.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

class Clock;
class L10n;
class QTimer;
class UpdateChecker;
class UrlOpener;
class UserDefaults;

// The application's updater: checks the feed when asked and, while automatic checking is on, once a day;
// a newer release is offered with its download page, opened in the browser. Made only for builds with a
// feed.
class UpdaterController : public QObject {
    Q_OBJECT
public:
    // How the user is told. offer: a newer release; true opens its page. upToDate: after a check the user
    // asked for that found nothing newer. failed: after a check the user asked for that got no answer.
    struct Presenter {
        std::function<bool(const UpdateRelease& release)> offer;
        std::function<void()> upToDate;
        std::function<void()> failed;
    };

    static constexpr qint64 checkIntervalSeconds = 24 * 3600;
    static const QString automaticChecksKey; // "automaticallyChecksForUpdates", on unless stored off
    static const QString lastCheckKey;       // "lastUpdateCheck", the wall time of the last check started

    UpdaterController(const QUrl& feed, const QString& currentVersion, UserDefaults& defaults, const L10n& l10n,
                      UrlOpener& opener, const Clock& clock, Presenter presenter = {}, QObject* parent = nullptr);
    ~UpdaterController() override;
    // Whether the build names a feed (AppInfo); without one the application makes no updater.
    static bool hasFeed();

    // The check the user asks for (menu item, about pane): it always answers, once the check that may be
    // running has ended. Automatic checks say something only when there is a newer release.
    void checkForUpdates();
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);

    // Milliseconds until the next automatic check; none while automatic checking is off.
    std::optional<qint64> nextCheckInMs() const;

signals:
    // After each check, with what it found.
    void checkFinished(const UpdateOffer& offer);

private:
    void scheduleAutomaticCheck();
    void start(bool userInitiated);
    void finish(const UpdateOffer& offer);
    Presenter messageBoxes() const;

    UserDefaults& m_defaults;
    const L10n& m_l10n;
    UrlOpener& m_opener;
    const Clock& m_clock;
    Presenter m_presenter;
    UpdateChecker* m_checker;
    QTimer* m_timer;
    bool m_userInitiated = false;
};
