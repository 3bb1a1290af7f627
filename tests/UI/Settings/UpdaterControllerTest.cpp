/*
 * Checks the search for updates from the feed's text up to the dialogs. feed() builds a document,
 * a local HTTP server hands it out, and the controller compares its releases with a running
 * version of 1.2.0. The answer goes to presenter callbacks, or to real message boxes where none
 * are given, and an accepted offer ends at a recording URL opener. A controller made while
 * automatic checks are on may send a request by itself, so tests of user-started checks switch
 * them off in the defaults first. Time for the daily schedule comes from a manual clock, but
 * requests are real and need the event loop.
 */
#include "UI/Settings/UpdaterController.h"
#include "Core/Online/UpdateChecker.h"
#include "Core/Online/UpdateFeed.h"
#include "Platform/UserDefaults.h"
#include "Support/L10n.h"
#include "UI/Controls/WholeTitle.h"
#include "support/EventLoop.h"
#include "support/LocalHttpServer.h"
#include "support/ManualClock.h"
#include "support/RecordingUrlOpener.h"

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Versions and links are pasted in unescaped, so they must hold no XML special characters. An
// empty list still gives a well-formed feed, just one without items.
QByteArray feed(const QList<QPair<QByteArray, QByteArray>>& items)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<rss version=\"2.0\" "
                     "xmlns:tov=\"https://tovanelle.app/ns/update\"><channel><title>Tovanelle</title>";
    for (const auto& [version, link] : items)
        xml += "<item><title>Tovanelle " + version + "</title><link>" + link + "</link><tov:version>" + version +
               "</tov:version></item>";
    return xml + "</channel></rss>";
}

const QByteArray page = "https://tovanelle.app/download";

} // namespace

TEST(UpdateFeedTest, OffersOnlyANewerWellFormedReleaseAndTellsAFeedItCannotReadFromNothingNewer)
{
    using Kind = UpdateOffer::Kind;
    // kind and offered are kept apart because two different outcomes, nothing newer and an
    // unreadable feed, both come without a release.
    struct Case {
        const char* name;
        QByteArray document;
        std::optional<QString> offered;
        Kind kind;
    };
    // Parts compare as numbers, so 1.10.0 beats 1.9.0, and a missing part counts as zero, so 1.2
    // equals 1.2.0. An unusable item is only skipped, which leaves "up to date" if no other is
    // newer. A document that is no well-formed RSS fails as a whole: 150 bytes end inside the
    // first item, before its tags are closed.
    const Case cases[] = {
        {"newer", feed({{"1.3.0", page}}), QStringLiteral("1.3.0"), Kind::newer},
        {"same", feed({{"1.2.0", page}}), std::nullopt, Kind::upToDate},
        {"older", feed({{"1.1.9", page}}), std::nullopt, Kind::upToDate},
        {"same with fewer parts", feed({{"1.2", page}}), std::nullopt, Kind::upToDate},
        {"newest of several, in any order", feed({{"1.2.1", page}, {"1.10.0", page}, {"1.9.0", page}}),
         QStringLiteral("1.10.0"), Kind::newer},
        {"a suffix is no plain version", feed({{"1.3.0-beta", page}}), std::nullopt, Kind::upToDate},
        {"a page over http", feed({{"1.3.0", "http://tovanelle.app/download"}}), std::nullopt, Kind::upToDate},
        {"a page of another scheme", feed({{"1.3.0", "javascript:alert(1)"}}), std::nullopt, Kind::upToDate},
        {"a bad item skipped, a good one kept", feed({{"9.0.0", "ftp://x/"}, {"1.4.0", page}}), QStringLiteral("1.4.0"),
         Kind::newer},
        {"no version", "<rss><channel><item><link>" + page + "</link></item></channel></rss>", std::nullopt,
         Kind::upToDate},
        {"no releases", feed({}), std::nullopt, Kind::upToDate},
        {"cut short", feed({{"1.3.0", page}}).left(150), std::nullopt, Kind::failed},
        {"not rss", "<html><body>1.3.0</body></html>", std::nullopt, Kind::failed},
        {"empty", "", std::nullopt, Kind::failed},
        {"not xml", "{\"version\": \"9.9.9\"}", std::nullopt, Kind::failed},
    };
    for (const Case& c : cases) {
        const UpdateOffer offer = UpdateFeed::offer(c.document, QStringLiteral("1.2.0"));
        EXPECT_EQ(offer.kind, c.kind) << c.name;
        // Turns "no release" and "this version" into one comparable value, so an unexpected offer
        // and a missing one both fail here.
        EXPECT_EQ(offer.release ? std::optional<QString>(offer.release->versionText) : std::nullopt, c.offered)
            << c.name;
        if (offer.release) {
            EXPECT_EQ(offer.release->page, QUrl(QString::fromLatin1(page))) << c.name;
        }
    }
    // A running version that is not numeric cannot be ranked against 1.3.0. That counts as a
    // failed check, neither as an offer nor as "up to date".
    const UpdateOffer uncomparable = UpdateFeed::offer(feed({{"1.3.0", page}}), QStringLiteral("dev"));
    EXPECT_EQ(uncomparable.kind, Kind::failed);
    EXPECT_EQ(uncomparable.release, std::nullopt);
}

TEST(UpdateFeedTest, FeedsAreReadOverHttpsOrFromThisMachineOnly)
{
    struct Case {
        const char* url;
        bool accepted;
    };
    const Case cases[] = {
        {"https://tovanelle.app/appcast.xml", true},
        {"http://tovanelle.app/appcast.xml", false},
        {"http://127.0.0.1:8080/feed", true},
        {"http://localhost/feed", true},
        {"http://[::1]:9/feed", true},
        {"http://10.0.0.1/feed", false},
        {"file:///etc/passwd", false},
        {"ftp://tovanelle.app/feed", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateFeed::acceptableSource(QUrl(QString::fromLatin1(c.url))), c.accepted) << c.url;
}

// Replaces the dialogs with counters: each answer lands in offers, upToDate or failed, and
// openPage plays the user's reply to an offer.
class UpdaterControllerTest : public ::testing::Test {
protected:
    // The callbacks capture this fixture, so the controller must not outlive the test. With
    // automatic checks on and none recorded yet, making the controller already sets off a request.
    std::unique_ptr<UpdaterController> make(const QUrl& url, const QString& version = QStringLiteral("1.2.0"))
    {
        UpdaterController::Presenter presenter;
        presenter.offer = [this](const UpdateRelease& release) {
            offers.append(release.versionText);
            // True stands for the user accepting, upon which the controller opens the release's
            // page.
            return openPage;
        };
        presenter.upToDate = [this] { ++upToDate; };
        presenter.failed = [this] { ++failed; };
        return std::make_unique<UpdaterController>(url, version, defaults, l10n, opener, clock, presenter);
    }
    // Runs one user-initiated check to its end.
    bool check(UpdaterController& updater)
    {
        bool done = false;
        // Connected before the check starts, so that even a check refused without any request
        // cannot finish unnoticed. The result is false if nothing finished within ten seconds.
        QObject::connect(&updater, &UpdaterController::checkFinished, [&] { done = true; });
        updater.checkForUpdates();
        return EventLoop::waitUntil([&] { return done; }, 10000);
    }

    // Members are built in this order and destroyed in reverse: defaults needs the directory, and
    // l10n needs defaults.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    // The system's languages are fixed to English, so texts do not depend on the machine running
    // the tests.
    L10n l10n{defaults, [] { return QStringList{QStringLiteral("en")}; }};
    RecordingUrlOpener opener;
    ManualClock clock;
    LocalHttpServer server;
    QStringList offers;
    int upToDate = 0;
    int failed = 0;
    bool openPage = true;
};

TEST_F(UpdaterControllerTest, AgainstALocalFeed)
{
    // Otherwise the controller's own first check would mix with the one the test starts and upset
    // the request count.
    defaults.setBool(UpdaterController::automaticChecksKey, false);
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QStringList offered;
        int upToDateAnswers;
        int failedAnswers;
    };
    // Each row expects exactly one answer of the three. The 404 and 503 rows carry a feed with a
    // newer release, so only the status can make them fail. The oversized row puts 2 << 20, or
    // 2,097,152, spaces where XML ignores them, so only its size can.
    const Case cases[] = {
        {"newer", 200, feed({{"1.3.0", page}}), {QStringLiteral("1.3.0")}, 0, 0},
        {"same", 200, feed({{"1.2.0", page}}), {}, 1, 0},
        {"older", 200, feed({{"1.0.0", page}}), {}, 1, 0},
        // No answer is no "up to date": the user is told the check failed.
        {"malformed", 200, "<rss><channel><item><tov:version>", {}, 0, 1},
        {"not found", 404, feed({{"1.3.0", page}}), {}, 0, 1},
        {"server error", 503, feed({{"1.3.0", page}}), {}, 0, 1},
        // Past 1 MiB the read is given up, whatever the feed would have said.
        {"too large",
         200,
         feed({{"1.3.0", page}}).replace("<channel>", "<channel>" + QByteArray(2 << 20, ' ')),
         {},
         0,
         1},
    };
    for (const Case& c : cases) {
        server.status = c.status;
        server.body = c.body;
        // The rows share one fixture, so what the previous row recorded must be cleared first.
        offers.clear();
        upToDate = 0;
        failed = 0;
        opener.opened.clear();
        auto updater = make(server.url());
        // The server's counter runs on across rows; the difference shows that a check sends one
        // request and does not retry.
        const int before = server.requests;
        ASSERT_TRUE(check(*updater)) << c.name;
        EXPECT_EQ(server.requests, before + 1) << c.name;
        EXPECT_EQ(offers, c.offered) << c.name;
        EXPECT_EQ(upToDate, c.upToDateAnswers) << c.name;
        EXPECT_EQ(failed, c.failedAnswers) << c.name;
        // openPage is true here, so the page is opened exactly when something was offered.
        EXPECT_EQ(opener.opened, c.offered.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(QString::fromLatin1(page))})
            << c.name;
    }
}

TEST_F(UpdaterControllerTest, ADeclinedOfferOpensNothing)
{
    defaults.setBool(UpdaterController::automaticChecksKey, false);
    server.body = feed({{"2.0.0", page}});
    openPage = false;
    auto updater = make(server.url());
    ASSERT_TRUE(check(*updater));
    EXPECT_EQ(offers, QStringList{QStringLiteral("2.0.0")});
    EXPECT_TRUE(opener.opened.isEmpty());
}

// Plain http from an address that is not the loopback one is never read. 0.0.0.0 is such an address, yet a
// connection to it reaches this machine, so a request that should not have been made shows at the local server.
TEST_F(UpdaterControllerTest, APlainHttpFeedElsewhereIsNeverAsked)
{
    defaults.setBool(UpdaterController::automaticChecksKey, false);
    server.body = feed({{"2.0.0", page}});
    // Only the host changes. The port stays that of the local server, so a wrongly sent request
    // would be counted there.
    QUrl elsewhere = server.url();
    elsewhere.setHost(QStringLiteral("0.0.0.0"));
    auto updater = make(elsewhere);
    ASSERT_TRUE(check(*updater));
    // Gives a request that went out late the time to arrive before the count is read.
    EventLoop::spin(200);
    EXPECT_EQ(server.requests, 0);
    EXPECT_TRUE(offers.isEmpty());
    // A feed that may not be read is no answer either.
    EXPECT_EQ(upToDate, 0);
    EXPECT_EQ(failed, 1);
}

TEST_F(UpdaterControllerTest, AutomaticChecksRunOnceADayAndSilently)
{
    server.body = feed({{"1.2.0", page}});
    // Never checked: at once, and nothing said when nothing is newer.
    auto updater = make(server.url());
    // Nothing has been stored under the key here, so this also pins that automatic checks are on
    // by default.
    EXPECT_TRUE(updater->automaticallyChecksForUpdates());
    EXPECT_EQ(updater->nextCheckInMs(), 0);
    ASSERT_TRUE(EventLoop::waitUntil([&] { return server.requests == 1; }, 10000));
    // The server counts a request before its answer has been handled. The extra turns let a wrong
    // message show up before silence is checked.
    EventLoop::spin(100);
    EXPECT_EQ(upToDate, 0);
    EXPECT_EQ(defaults.date(UpdaterController::lastCheckKey), clock.now());
    EXPECT_EQ(updater->nextCheckInMs(), 24 * 3600 * 1000LL);

    clock.advance(3600);
    // An hour of the day has passed: 86,400,000 ms less 3,600,000 leaves 82,800,000.
    EXPECT_EQ(updater->nextCheckInMs(), 23 * 3600 * 1000LL);
    // A new run within the day waits for the rest of it.
    auto again = make(server.url());
    EventLoop::spin(200);
    EXPECT_EQ(server.requests, 1);
    // A clock set back before the last check waits a whole day.
    clock.setNow(clock.now().addDays(-3));
    // The last check now lies 71 hours ahead. Adding a day to it would mean waiting 95 hours, so
    // the wait is held to 24.
    EXPECT_EQ(again->nextCheckInMs(), 24 * 3600 * 1000LL);
    again->setAutomaticallyChecksForUpdates(false);
    // No value means that no check is planned, which differs from 0, a check that is due now.
    EXPECT_EQ(again->nextCheckInMs(), std::nullopt);
    EXPECT_EQ(defaults.boolean(UpdaterController::automaticChecksKey), false);
}

// The offer names the page as the browser will be asked for it: a direction override or other invisible
// character in the feed's link cannot make "…/\u202Egpj.exe" read as "…/exe.jpg".
TEST_F(UpdaterControllerTest, TheOfferShowsThePageAddressEncoded)
{
    defaults.setBool(UpdaterController::automaticChecksKey, false);
    // The three bytes are U+202E in UTF-8, the character that makes the text after it read from
    // right to left.
    server.body = feed({{"2.0.0", "https://tovanelle.app/\xE2\x80\xAEgpj.exe"}});
    // An empty presenter makes the controller show its real message box, which make() would have
    // replaced.
    auto updater = std::make_unique<UpdaterController>(server.url(), QStringLiteral("1.2.0"), defaults, l10n, opener,
                                                       clock, UpdaterController::Presenter{});
    QString shown;
    QTimer closer;
    // The message box holds up the check in an event loop of its own. The timer keeps firing in
    // that loop, reads the box and dismisses it; without it the test would hang.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                shown = box->informativeText();
                // Rejecting counts as declining, so the page must not be opened afterwards.
                box->reject();
            }
        }
    });
    closer.start(20);
    ASSERT_TRUE(check(*updater));
    // The override appears as its percent-encoded bytes and so cannot reorder the text around it.
    EXPECT_EQ(shown, QStringLiteral("https://tovanelle.app/%E2%80%AEgpj.exe"));
    EXPECT_TRUE(opener.opened.isEmpty());
}

// A feed that sends its body a byte at a time never pauses long enough for a transfer time-out: the check
// still ends at its one deadline, as a check that got no answer.
TEST(UpdateCheckerTest, AFeedThatTricklesEndsAtTheDeadlineAsAFailure)
{
    LocalHttpServer server;
    // Blanks after the closing tag leave the feed well-formed, so the same body can still yield an
    // offer in the second half of the test.
    server.body = feed({{"1.3.0", page}}) + QByteArray(600, ' ');
    server.trickleMs = 100; // a whole minute for the body
    // The last argument is the deadline in milliseconds: one second, against a body that takes
    // over sixty to send.
    UpdateChecker checker(server.url(), QStringLiteral("1.2.0"), nullptr, 1000);
    std::optional<UpdateOffer> answer;
    QObject::connect(&checker, &UpdateChecker::finished, [&](const UpdateOffer& offer) { answer = offer; });
    ASSERT_TRUE(checker.check());
    // A check asked for while one is running is refused; the request count of 1 below shows that
    // it sent nothing.
    EXPECT_FALSE(checker.check()) << "one check at a time";
    ASSERT_TRUE(EventLoop::waitUntil([&] { return answer.has_value(); }, 20000)) << "the check never ended";
    EXPECT_EQ(answer->kind, UpdateOffer::Kind::failed);
    EXPECT_FALSE(checker.isChecking());
    EXPECT_EQ(server.requests, 1);

    // The next check goes out at once and gets the answer of a feed that answers.
    server.trickleMs = 0;
    // Cleared so that the wait below ends on the new answer and not at once on the old one.
    answer.reset();
    ASSERT_TRUE(checker.check());
    ASSERT_TRUE(EventLoop::waitUntil([&] { return answer.has_value(); }, 10000));
    EXPECT_EQ(answer->kind, UpdateOffer::Kind::newer);
    EXPECT_EQ(server.requests, 2);
}

TEST_F(UpdaterControllerTest, AnAutomaticCheckThatFailsSaysNothing)
{
    server.status = 503;
    server.body = feed({{"1.3.0", page}});
    std::optional<UpdateOffer> answer;
    auto updater = make(server.url());
    // Connected after the controller was made, although its first check is due at once. The test
    // relies on the answer arriving only when the event loop turns.
    QObject::connect(updater.get(), &UpdaterController::checkFinished, [&](const UpdateOffer& o) { answer = o; });
    ASSERT_TRUE(EventLoop::waitUntil([&] { return answer.has_value(); }, 10000));
    // The signal still reports the failure; only the presenter is kept out of it.
    EXPECT_EQ(answer->kind, UpdateOffer::Kind::failed);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(upToDate, 0);
    EXPECT_TRUE(offers.isEmpty());
    // A failed attempt counts as the day's check, so a feed that is down is not asked again until
    // a day later.
    EXPECT_EQ(updater->nextCheckInMs(), 24 * 3600 * 1000LL);
}

// The dialogs as the user sees them, in every interface language: the title keeps room for its whole text
// beside the window manager's buttons, and a check that failed says so instead of naming the version.
TEST_F(UpdaterControllerTest, TheDialogsKeepTheirTitleWholeAndAFailedCheckSaysItCouldNotCheck)
{
    defaults.setBool(UpdaterController::automaticChecksKey, false);
    // Copied out while the dialog is open, because the box is gone by the time check() returns.
    struct Shown {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int width = 0;
        int needed = 0;
    };
    // Stays empty if no dialog appeared, which the test tells apart from a dialog without text.
    std::optional<Shown> shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                // Both widths are taken from the visible box, so they reflect its final layout in
                // the current language.
                shown = Shown{box->windowTitle(), box->text(), box->icon(), box->width(), WholeTitle::width(*box)};
                box->reject();
            }
        }
    });
    closer.start(20);
    const struct {
        const char* name;
        int status;
        QByteArray body;
        QMessageBox::Icon icon;
    } answers[] = {
        {"newer", 200, feed({{"1.3.0", page}}), QMessageBox::Information},
        {"up to date", 200, feed({{"1.2.0", page}}), QMessageBox::Information},
        {"failed", 404, "", QMessageBox::Warning},
    };
    for (const AppLanguage language : AppLanguages::allCases()) {
        l10n.apply(AppLanguages::toString(language));
        const QString menuItem = l10n.string(QStringLiteral("menu.check_updates"));
        for (const auto& answer : answers) {
            SCOPED_TRACE(AppLanguages::toString(language).toStdString() + " " + answer.name);
            server.status = answer.status;
            server.body = answer.body;
            shown.reset();
            // Made anew for each answer and without a presenter, so the real dialogs are shown.
            UpdaterController updater(server.url(), QStringLiteral("1.2.0"), defaults, l10n, opener, clock);
            ASSERT_TRUE(check(updater));
            ASSERT_TRUE(shown.has_value()) << "no dialog";
            // The title is the menu item's text without its trailing ellipsis, and without a space
            // that may stand before it in some languages.
            EXPECT_TRUE(menuItem.startsWith(shown->title)) << shown->title.toStdString();
            EXPECT_FALSE(shown->title.endsWith(QChar(0x2026)) || shown->title.endsWith(u' '));
            EXPECT_GE(shown->width, shown->needed) << shown->title.toStdString();
            EXPECT_EQ(shown->icon, answer.icon);
            // Only the 404 row is a failure. The other two name the version, so their text begins
            // with the product's name in every language.
            if (answer.status == 404) {
                EXPECT_EQ(shown->text, l10n.string(QStringLiteral("gen.updateFailed")));
            } else {
                EXPECT_TRUE(shown->text.startsWith(QStringLiteral("Tovanelle "))) << shown->text.toStdString();
            }
        }
    }
    // The timer rejects every dialog, so even the newer release must not have opened a page.
    EXPECT_TRUE(opener.opened.isEmpty());
}
