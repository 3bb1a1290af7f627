/*
 * Runs update checks from two triggers, a timer and the user, through one checker. Both enter
 * start(), and the result arrives in finish(), which arms the timer again, emits checkFinished and
 * then decides what the user sees. The time of the last check is kept in the stored defaults, so
 * the daily rhythm carries over a restart. A flag remembers whether the user is waiting for an
 * answer.
 */
#include "UI/Settings/UpdaterController.h"

#include "Core/Online/UpdateChecker.h"
#include "Platform/AppInfo.h"
#include "Platform/Clock.h"
#include "Platform/UrlOpener.h"
#include "Platform/UserDefaults.h"
#include "Support/L10n.h"
#include "Support/Placeholders.h"
#include "UI/Controls/WholeTitle.h"

#include <QMessageBox>

#include <QPushButton>
#include <QTimer>
#include <limits>
#include <utility>

// These name stored values; with another text, values saved before would no longer be found.
const QString UpdaterController::automaticChecksKey = QStringLiteral("automaticallyChecksForUpdates");
const QString UpdaterController::lastCheckKey = QStringLiteral("lastUpdateCheck");

// The presenter is taken as a whole: without an offer function the message boxes replace all
// three, even if the other two were given.
UpdaterController::UpdaterController(const QUrl& feed, const QString& currentVersion, UserDefaults& defaults,
                                     const L10n& l10n, UrlOpener& opener, const Clock& clock, Presenter presenter,
                                     QObject* parent)
    : QObject(parent), m_defaults(defaults), m_l10n(l10n), m_opener(opener), m_clock(clock),
      m_presenter(presenter.offer ? std::move(presenter) : messageBoxes()),
      m_checker(new UpdateChecker(feed, currentVersion, this)), m_timer(new QTimer(this))
{
    // Fires once per arming; finish() sets the next wait.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { start(false); });
    connect(m_checker, &UpdateChecker::finished, this, &UpdaterController::finish);
    scheduleAutomaticCheck();
}

UpdaterController::~UpdaterController() = default;

bool UpdaterController::hasFeed()
{
    return !AppInfo::updateFeed().isEmpty();
}

void UpdaterController::checkForUpdates()
{
    start(true);
}

bool UpdaterController::automaticallyChecksForUpdates() const
{
    return m_defaults.boolean(automaticChecksKey).value_or(true);
}

void UpdaterController::setAutomaticallyChecksForUpdates(bool on)
{
    m_defaults.setBool(automaticChecksKey, on);
    // Applies the choice at once: off stops the timer, on arms it from the last check.
    scheduleAutomaticCheck();
}

// A last check 20 hours ago leaves 86400 - 72000 = 14400 seconds, so 14400000 ms. After 30 hours
// the difference is negative and becomes 0, meaning at once, as when no check is recorded.
std::optional<qint64> UpdaterController::nextCheckInMs() const
{
    if (!automaticallyChecksForUpdates())
        return std::nullopt;
    const std::optional<QDateTime> last = m_defaults.date(lastCheckKey);
    if (!last)
        return 0;
    const qint64 since = last->secsTo(m_clock.now());
    // A last check in the future (the clock was set back) counts as just now.
    const qint64 wait = since < 0 ? checkIntervalSeconds : checkIntervalSeconds - since;
    return std::max<qint64>(0, wait) * 1000;
}

void UpdaterController::scheduleAutomaticCheck()
{
    const std::optional<qint64> wait = nextCheckInMs();
    if (!wait) {
        m_timer->stop();
        return;
    }
    // QTimer takes an int, so the wait is capped before the conversion.
    m_timer->start(int(std::min<qint64>(*wait, std::numeric_limits<int>::max())));
}

void UpdaterController::start(bool userInitiated)
{
    // Set before the test for a running check: a request made during an automatic check turns that
    // check into one that answers the user, without starting a second. An automatic start never
    // clears the flag.
    m_userInitiated = m_userInitiated || userInitiated;
    if (m_checker->isChecking())
        return;
    // Stored before the check starts, so failed and refused checks count too. A refused one calls
    // finish() directly, and without the new date that could arm the timer with 0 and repeat
    // without pause.
    m_defaults.setDate(lastCheckKey, m_clock.now());
    // Refused: a feed address that may not be read.
    if (!m_checker->check())
        finish(UpdateOffer{});
}

void UpdaterController::finish(const UpdateOffer& offer)
{
    // Taken and cleared before any dialog, because a message box runs its own event loop, in which
    // another check may start and end.
    const bool userInitiated = std::exchange(m_userInitiated, false);
    // Arming the timer and emitting come before the dialogs, so an open box holds up neither.
    scheduleAutomaticCheck();
    emit checkFinished(offer);
    switch (offer.kind) {
    case UpdateOffer::Kind::newer:
        // A newer release is offered whoever started the check; the offer must carry its release,
        // which is dereferenced here.
        if (m_presenter.offer(*offer.release))
            m_opener.open(offer.release->page);
        break;
    case UpdateOffer::Kind::upToDate:
        if (userInitiated && m_presenter.upToDate)
            m_presenter.upToDate();
        break;
    case UpdateOffer::Kind::failed:
        if (userInitiated && m_presenter.failed)
            m_presenter.failed();
        break;
    }
}

// The functions hold this object's address and look the texts up when a box opens, so they follow
// the language but must not outlive the controller. While the constructor runs, this only builds
// them and shows nothing.
UpdaterController::Presenter UpdaterController::messageBoxes() const
{
    const auto title = [this] {
        QString text = m_l10n.string(QStringLiteral("menu.check_updates"));
        // Drops the "…" of the menu text, which does not belong in a title.
        if (text.endsWith(QChar(0x2026)))
            text.chop(1);
        return text.trimmed();
    };
    const auto version = [this](const QString& number) {
        return AppInfo::productName() + QLatin1Char(' ') +
               Placeholders::fill(m_l10n.string(QStringLiteral("about.version")), number);
    };
    Presenter presenter;
    presenter.offer = [title, version](const UpdateRelease& release) {
        QMessageBox box(QMessageBox::Information, title(), version(release.versionText));
        // Encoded, so no direction override or look-alike letter in the feed's link can disguise the page.
        box.setInformativeText(release.page.toString(QUrl::FullyEncoded));
        QPushButton* open = box.addButton(QMessageBox::Open);
        QPushButton* cancel = box.addButton(QMessageBox::Cancel);
        // Text only, as the other dialogs here.
        open->setIcon(QIcon());
        cancel->setIcon(QIcon());
        // Return opens the page, while Escape counts as Cancel and gives false.
        box.setDefaultButton(open);
        // Called once the texts and buttons are in place, just before the box is shown.
        WholeTitle::fit(box);
        box.exec();
        return box.clickedButton() == open;
    };
    presenter.upToDate = [title, version] {
        // Names the running version, where the offer names the new one.
        QMessageBox box(QMessageBox::Information, title(), version(AppInfo::shortVersion()));
        box.addButton(QMessageBox::Ok)->setIcon(QIcon());
        WholeTitle::fit(box);
        box.exec();
    };
    presenter.failed = [this, title] {
        QMessageBox box(QMessageBox::Warning, title(), m_l10n.string(QStringLiteral("gen.updateFailed")));
        box.addButton(QMessageBox::Ok)->setIcon(QIcon());
        WholeTitle::fit(box);
        box.exec();
    };
    return presenter;
}
