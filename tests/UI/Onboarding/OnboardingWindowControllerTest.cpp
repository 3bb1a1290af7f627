/*
 * Opens the onboarding window with its real widgets and drives it by clicks, key presses and
 * focus, then checks pages, texts and stored settings. The fixture supplies an access trust whose
 * answer a test sets itself and an opener that records the URLs it is given. The tests walk four
 * pages: 0 welcome, 1 permission, 2 tutorial, 3 consent. Every way out drops the kit, so whatever
 * is reached through kit() is usable only between a show() and the end of that opening. Trust has
 * to be set before page 1 opens, because it decides which controls the page has.
 */
#include "UI/Onboarding/OnboardingWindowController.h"
#include "Core/AppSettings.h"
#include "Core/Online/SyncPayload.h"
#include "Core/Permissions.h"
#include "Platform/UserDefaults.h"
#include "Support/FrameworkLanguage.h"
#include "Support/KeyNames.h"
#include "Support/L10n.h"
#include "UI/Onboarding/Kit/OKConsentRow.h"
#include "UI/Onboarding/Kit/OKFocusRing.h"
#include "UI/Onboarding/Kit/OKKeycap.h"
#include "UI/Onboarding/Kit/OKLinkButton.h"
#include "UI/Onboarding/Kit/OKPermissionRow.h"
#include "UI/Onboarding/Kit/OKRootView.h"
#include "UI/Onboarding/Kit/OKSwitch.h"
#include "UI/Onboarding/Kit/OnboardingKitController.h"
#include "UI/Settings/AboutTab.h"
#include "UI/Settings/SettingsSwitch.h"
#include "support/EventLoop.h"
#include "support/FakeAccessTrust.h"
#include "support/RecordingUrlOpener.h"
#include "support/SettingsFixture.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {
// Members are built from top to bottom and destroyed in reverse. The onboarding controller is
// declared last, so it goes before the settings, the translations and the permissions it was
// given.
class OnboardingWindowControllerTest : public ::testing::Test {
public:
    ~OnboardingWindowControllerTest() override
    {
        // The framework language and the default locale belong to the whole process. Without this
        // reset the language test would leave its last language to the tests that run after it.
        FrameworkLanguage::setCode(std::nullopt);
        QLocale::setDefault(QLocale::system());
    }

    // Dereferences without a check, so it needs an open window. Tests that expect the kit to be
    // gone ask onboarding.kit() for null instead.
    OnboardingKitController& kit() { return *onboarding.kit(); }
    OKRootView& root() { return *kit().rootView(); }
    QWidget& window() { return *kit().window(); }
    // Looked up on each call, as a pointer kept from one opening would not outlive its window.
    OKFocusRing& ring() { return *window().findChild<OKFocusRing*>(); }
    // Lets the dropped kit and window go.
    void settle() { EventLoop::spin(10); }

    // The window open and active on the given page, the keyboard where the page puts it.
    void openAt(int page)
    {
        // From a closed state show(false) starts at page 0, so the number of advance() calls
        // equals the page wanted. A failed ASSERT in this helper returns from the helper alone;
        // the calling test carries on.
        onboarding.show(false);
        for (int i = 0; i < page; ++i)
            root().advance();
        ASSERT_EQ(root().index(), page);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The focus is asked for at every press, so a run of Tabs follows the keyboard from
        // control to control. With no focused widget the key goes to the window itself.
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : &window(), key, modifiers);
    }
    // grab() renders the widget tree rather than reading the screen, so a window lying on top does
    // not get into the picture.
    QImage picture() { return window().grab().toImage(); }

    SettingsFixture settings;
    TempHome home;
    // The file lies in the temporary home, apart from the store behind settings.
    UserDefaults defaults{home.configHome() + QStringLiteral("/l10n.json")};
    // The preferred languages are fixed to English, which lets the tests compare literal texts
    // such as "Get Started" whatever the machine's language.
    L10n l10n{defaults, [] { return QStringList{QStringLiteral("en")}; }};
    // Starts without trust: a test that leaves this alone gets the page with the "Allow" button.
    FakeAccessTrust trust{false};
    RecordingUrlOpener opener;
    Permissions permissions{trust, opener};
    OnboardingWindowController onboarding{settings.settings(), l10n, permissions};
};
} // namespace

TEST_F(OnboardingWindowControllerTest, EveryWayOutMarksTheOnboardingCompleted)
{
    // The steps take the fixture as an argument because the kit they act on is created only later,
    // in the loop.
    const struct {
        const char* name;
        std::function<void(OnboardingWindowControllerTest&)> leave;
    } ways[] = {
        {"close on the welcome page", [](auto& t) { t.kit().window()->close(); }},
        {"close on the waiting permission page",
         [](auto& t) {
             t.root().advance();
             t.kit().window()->close();
         }},
        {"Get Started",
         [](auto& t) {
             for (int i = 0; i < 3; ++i)
                 t.root().advance();
             // This ASSERT leaves only the lambda. The click is then skipped, and the checks after
             // way.leave() fail too.
             ASSERT_EQ(t.root().primaryButton()->text(), QStringLiteral("Get Started"));
             t.root().primaryButton()->click();
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // The way before has set the flag. Unless it is taken back, the check below would pass
        // without this way having done anything.
        settings.settings().setOnboardingCompleted(false);
        onboarding.show(false);
        ASSERT_TRUE(onboarding.kit());
        way.leave(*this);
        EXPECT_TRUE(settings.settings().onboardingCompleted());
        EXPECT_FALSE(onboarding.kit());
        // Reads the key from the store itself, so the flag has to be written through and not just
        // be held by the settings object.
        EXPECT_TRUE(settings.defaults->boolValue(QStringLiteral("onboardingCompleted")));
        settle();
    }
}

TEST_F(OnboardingWindowControllerTest, PermissionPageWaitsThenMovesOnWhenTrustArrives)
{
    // The argument true opens directly at the permission page, index 1, without the welcome page.
    onboarding.show(true);
    ASSERT_EQ(root().index(), 1);
    ASSERT_TRUE(root().backButton());
    ASSERT_TRUE(root().skipButton());
    EXPECT_EQ(root().skipButton()->text(), QStringLiteral("Skip for now"));
    auto* row = root().findChild<OKPermissionRow*>();
    // The row has a grant button only while the permission is missing, so both pointers are
    // checked before use.
    ASSERT_TRUE(row && row->grantButton());
    EXPECT_EQ(row->grantButton()->text(), QStringLiteral("Allow"));
    // No prompt exists here: the first press already opens the help page.
    row->grantButton()->click();
    // The whole list is compared: one press opens exactly one page.
    EXPECT_EQ(opener.opened, QList<QUrl>{Permissions::accessibilitySettingsURL()});

    // Nothing is signalled here, the page has to ask again by itself. Three seconds leave room for
    // more than one turn of its timer.
    trust.trusted = true;
    // The real one-second timer moves the page on.
    EXPECT_TRUE(EventLoop::waitUntil([&] { return root().index() == 2; }, 3000));
}

TEST_F(OnboardingWindowControllerTest, GrantedOnArrivalShowsAllowedAndWaitsForContinue)
{
    trust.trusted = true;
    onboarding.show(true);
    EXPECT_EQ(root().primaryButton()->text(), QStringLiteral("Continue"));
    auto* row = root().findChild<OKPermissionRow*>();
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->grantButton());
    // Longer than one turn of the one-second timer, so a page that moved on by itself would have
    // left index 1 by now.
    EventLoop::spin(1200);
    EXPECT_EQ(root().index(), 1);
}

TEST_F(OnboardingWindowControllerTest, ConsentSwitchesWriteAtOnce)
{
    onboarding.show(false);
    for (int i = 0; i < 3; ++i)
        root().advance();
    // Row 0 is the data sharing switch and row 1 the crash reports one; the clicks below rely on
    // this order. Both start out checked.
    const auto rows = root().findChildren<OKConsentRow*>();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0]->toggle()->isChecked());
    EXPECT_TRUE(rows[1]->toggle()->isChecked());
    rows[0]->toggle()->click();
    EXPECT_FALSE(settings.defaults->boolValue(QStringLiteral("improveDataSharing")));
    // The other switch's setting must not move along with the first.
    EXPECT_TRUE(settings.settings().crashReportingEnabled());
    rows[1]->toggle()->click();
    EXPECT_FALSE(settings.defaults->boolValue(QStringLiteral("crashReportingEnabled")));
    EXPECT_FALSE(settings.settings().improveDataSharing());
    // Stored whether or not the user then finishes.
    kit().window()->close();
    EXPECT_FALSE(settings.settings().crashReportingEnabled());
}

TEST_F(OnboardingWindowControllerTest, GuideWhileOpenKeepsThePageAndAfterCompletionStartsAgain)
{
    onboarding.show(false);
    root().advance();
    root().advance();
    // A second show() while the window is open keeps page 2, although the same call starts at page
    // 0 once the window has been closed.
    onboarding.show(false);
    EXPECT_EQ(root().index(), 2);
    kit().window()->close();
    settle();
    onboarding.show(false);
    EXPECT_EQ(root().index(), 0);
}

// The pages name this desktop's keys, as the palette and the settings do: no key glyph of another platform.
TEST_F(OnboardingWindowControllerTest, PagesNameTheKeysOfThisDesktop)
{
    // Keycaps are asked separately from labels. A text that turned up in both searches would do no
    // harm, since the checks only ask whether it is present.
    const auto shownTexts = [this] {
        QStringList texts;
        for (const QLabel* label : root().findChildren<QLabel*>())
            texts.append(label->text());
        for (const OKKeycap* cap : root().findChildren<OKKeycap*>())
            texts.append(cap->text());
        return texts;
    };
    // Returns the offending texts, not a yes or no, so a failed comparison with the empty list
    // prints them. The characters are ⌘, ⇧, ⌥ and ↩; a text holding two of them is listed twice.
    const auto glyphs = [](const QStringList& texts) {
        QStringList found;
        for (const QString& text : texts)
            for (const QChar c : {QChar(0x2318), QChar(0x21E7), QChar(0x2325), QChar(0x21A9)})
                if (text.contains(c))
                    found.append(text);
        return found;
    };
    // With the permission granted the primary button is "Continue", which the click below needs to
    // reach the tutorial.
    trust.trusted = true;
    onboarding.show(true);
    ASSERT_EQ(root().index(), 1);
    const QStringList permissionPage = shownTexts();
    EXPECT_EQ(glyphs(permissionPage), QStringList());
    EXPECT_TRUE(permissionPage.join(u'\n').contains(QStringLiteral("Ctrl+V"))) << qPrintable(permissionPage.join(u'|'));

    root().primaryButton()->click();
    ASSERT_TRUE(EventLoop::waitUntil([&] { return root().index() == 2; }, 3000));
    EventLoop::spin(10);
    const QStringList tutorialPage = shownTexts();
    EXPECT_EQ(glyphs(tutorialPage), QStringList());
    // contains() on a list compares whole entries, so each key name must stand alone on a cap or
    // label. The check for Ctrl+V above searches inside the joined text instead.
    for (const char* key : {"Ctrl", "Shift", "Alt", "Enter"})
        EXPECT_TRUE(tutorialPage.contains(QString::fromLatin1(key))) << key;
}

// Tab walks every control of every page, the window's picture changes at each stop, and the ring is drawn
// around the control that has the keyboard; no stop is invisible.
TEST_F(OnboardingWindowControllerTest, TabReachesEveryControlAndEachStopShowsItsFocus)
{
    // Most stops are button texts; "improve" and "crash" mean the two consent switches, which are
    // matched by their row. The permission page is listed twice because trust changes both where
    // the keyboard starts and the order: "Continue", "Back", link when granted, but "Allow", link,
    // "Skip for now", "Back" while waiting.
    const struct {
        const char* name;
        int page;
        bool trusted;
        std::vector<const char*> stops; // from where the page puts the keyboard, one Tab each
    } pages[] = {
        {"welcome", 0, true, {"Continue"}},
        {"permission, granted", 1, true, {"Continue", "Back", "No prompt? Open the help page for this desktop"}},
        {"permission, waiting",
         1,
         false,
         {"Allow", "No prompt? Open the help page for this desktop", "Skip for now", "Back"}},
        {"tutorial", 2, true, {"Continue", "Back"}},
        {"consent", 3, true, {"Get Started", "Back", "improve", "crash"}},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        trust.trusted = page.trusted;
        openAt(page.page);
        // A picture taken during the fade would differ for that reason alone, and the last stop
        // could not equal the first.
        EventLoop::spin(250); // the page's fade-in
        const auto consent = root().findChildren<OKConsentRow*>();
        QList<QImage> seen;
        const int count = int(page.stops.size());
        // One round more than there are stops, to see Tab come back. With three stops i runs from
        // 0 to 3, and 3 % 3 expects the first again; on the welcome page Tab has to return to its
        // single button.
        for (int i = 0; i < count + 1; ++i) {
            QWidget* focused = QApplication::focusWidget();
            ASSERT_TRUE(focused && root().isAncestorOf(focused));
            const QString expected = QString::fromUtf8(page.stops[i % count]);
            if (expected == QLatin1String("improve") || expected == QLatin1String("crash"))
                EXPECT_EQ(focused, consent.value(expected == QLatin1String("improve") ? 0 : 1)->toggle());
            else
                EXPECT_EQ(qobject_cast<QAbstractButton*>(focused)->text(), expected)
                    << qPrintable(qobject_cast<QAbstractButton*>(focused)->text());
            EXPECT_EQ(ring().target(), focused);
            // The control's rectangle is mapped to window coordinates, the ones the ring's
            // rectangle is compared in.
            const QRect control(focused->mapTo(&window(), QPoint()), focused->size());
            EXPECT_TRUE(ring().ringRect().contains(control)) << i;
            // The ring encloses the control but not the control grown by 8 pixels on every side.
            // For a 100 by 30 control, a ring that covered the grown 116 by 46 would be too loose.
            EXPECT_FALSE(ring().ringRect().contains(control.adjusted(-8, -8, 8, 8))) << i;
            const QImage now = picture();
            if (i < count) {
                // Compared with all earlier stops, not just the previous one, so no two stops of a
                // page may look alike.
                for (const QImage& before : seen)
                    EXPECT_NE(now, before) << "stop " << i << " looks like an earlier one";
                seen.append(now);
            } else {
                EXPECT_EQ(now, seen.first()) << "Tab comes round to the first stop";
            }
            press(Qt::Key_Tab);
        }
        kit().window()->close();
        settle();
    }
}

// Return does what the page's primary button does, wherever the keyboard is on the page, and after a click on
// the permission page's link too; a page that waits for the permission has no default action.
TEST_F(OnboardingWindowControllerTest, ReturnDoesThePagesDefaultActionWhereverTheKeyboardIs)
{
    // Sixteen openings, four pages with zero to three Tabs each. Trust is granted throughout, as
    // the permission page has no default action without it.
    for (const int page : {0, 1, 2, 3}) {
        for (int tabs = 0; tabs < 4; ++tabs) {
            SCOPED_TRACE(testing::Message() << "page " << page << ", " << tabs << " Tabs");
            trust.trusted = true;
            settings.settings().setOnboardingCompleted(false);
            openAt(page);
            for (int i = 0; i < tabs; ++i)
                press(Qt::Key_Tab);
            // Alternates the two keys: Return after 0 and 2 Tabs, the keypad's Enter after 1 and
            // 3.
            press(tabs % 2 ? Qt::Key_Enter : Qt::Key_Return);
            if (page < 3) {
                EXPECT_EQ(root().index(), page + 1);
                kit().window()->close();
            } else {
                EXPECT_FALSE(onboarding.kit()); // "Get Started"
                EXPECT_TRUE(settings.settings().onboardingCompleted());
            }
            settle();
        }
    }

    openAt(1);
    OKLinkButton* link = nullptr;
    // Found by its translated text, since the page may hold other link buttons.
    for (OKLinkButton* each : root().findChildren<OKLinkButton*>())
        if (each->text() == KeyNames::string(l10n, QStringLiteral("onb.openSettings")))
            link = each;
    ASSERT_TRUE(link);
    QTest::mouseClick(link, Qt::LeftButton);
    // One URL in all also covers the loop above. On page 1 two Tabs put the keyboard on this very
    // link, and Return there had to continue rather than open the help page.
    EXPECT_EQ(opener.opened, QList<QUrl>{Permissions::accessibilitySettingsURL()});
    EXPECT_EQ(QApplication::focusWidget(), root().primaryButton()); // the click leaves the keyboard where it was
    press(Qt::Key_Return);
    EXPECT_EQ(root().index(), 2);
    kit().window()->close();
    settle();

    trust.trusted = false;
    openAt(1);
    ASSERT_TRUE(root().waitingForGrant());
    // Moves from "Allow" to the help link; Return there must not turn the page either.
    press(Qt::Key_Tab);
    press(Qt::Key_Return);
    EXPECT_EQ(root().index(), 1);
}

// Every page speaks the new language as soon as it is applied, in every language, and the keyboard stays
// where it was.
TEST_F(OnboardingWindowControllerTest, AnOpenPageRelabelsWhenTheLanguageChanges)
{
    const char* headings[] = {"onb.welcomeBody", "onb.permTitle", "onb.tutTitle", "onb.readyTitle"};
    // With trust granted one Tab leads from "Continue" to "Back" on page 1 too. While the page
    // waits, the same Tab would land on the help link.
    trust.trusted = true;
    for (const int page : {0, 1, 2, 3}) {
        SCOPED_TRACE(page);
        // The page before ended in the last language of the list, so each opening starts from
        // English again.
        l10n.apply(QStringLiteral("en"));
        openAt(page);
        if (page > 0)
            press(Qt::Key_Tab); // to the back link
        // The window stays open through all languages, so its texts have to change in place.
        for (const AppLanguage language : AppLanguages::allCases()) {
            SCOPED_TRACE(AppLanguages::toString(language).toStdString());
            l10n.apply(AppLanguages::toString(language));
            const auto text = [this](const char* key) { return KeyNames::string(l10n, QString::fromLatin1(key)); };
            EXPECT_EQ(root().primaryButton()->text(), text(page == 3 ? "onb.start" : "onb.continue"));
            QStringList labels;
            for (const QLabel* label : root().findChildren<QLabel*>())
                if (label->isVisibleTo(&root()))
                    labels.append(label->text());
            // Only the first 12 characters of the heading have to appear in a label, which leaves
            // the rest of the text open.
            EXPECT_TRUE(labels.join(u'\n').contains(text(headings[page]).left(12))) << qPrintable(labels.join(u'|'));
            if (page > 0) {
                ASSERT_TRUE(root().backButton());
                EXPECT_EQ(root().backButton()->text(), text("common.back"));
                // The keyboard must still be on the back button after each change, so relabelling
                // may not cost it the focus.
                EXPECT_EQ(QApplication::focusWidget(), root().backButton());
            }
        }
        kit().window()->close();
        settle();
    }
}

// The consent switches follow their settings both ways while the page is open: a change in the about pane
// or one a synchronisation pull brings shows at once, and showing it writes nothing back.
TEST_F(OnboardingWindowControllerTest, ConsentSwitchesFollowChangesMadeElsewhere)
{
    openAt(3);
    // Fetched once and used to the end: the switches have to be updated in place, not replaced.
    const auto rows = root().findChildren<OKConsentRow*>();
    ASSERT_EQ(rows.size(), 2);
    AboutTab about(settings.settings(), l10n, nullptr, opener);
    about.show();

    int writes = 0;
    // The about pane is the connection's context, so the connection ends with it. The settings
    // outlive the test body, while the counter it refers to does not.
    QObject::connect(&settings.settings(), &AppSettings::changed, &about, [&writes] { ++writes; });
    about.crashReportsSwitch()->click();
    EXPECT_FALSE(rows[1]->toggle()->isChecked());
    EXPECT_TRUE(rows[0]->toggle()->isChecked());
    // One click, one change. If the page's switch wrote its new state back, the count would be
    // higher.
    EXPECT_EQ(writes, 1);

    // Changes the settings without going through either view; both then have to show it.
    SyncPayload::fromBlob(QStringLiteral(R"({"improveDataSharing":false})"))->apply(settings.settings());
    EXPECT_FALSE(rows[0]->toggle()->isChecked());
    EXPECT_FALSE(about.improveSwitch()->isChecked());

    // And the other way: the page's switch moves the about pane's.
    const int before = writes;
    // Counted from here on, so whatever the pull announced does not matter. The click turns the
    // value from false back to true.
    rows[0]->toggle()->click();
    EXPECT_TRUE(settings.settings().improveDataSharing());
    EXPECT_TRUE(about.improveSwitch()->isChecked());
    EXPECT_EQ(writes, before + 1);
}
