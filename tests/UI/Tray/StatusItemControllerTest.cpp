/*
 * Drives the tray controller through its public calls, with a fake palette behind its hooks and a
 * real history store and settings from the fixture. A test writes entries, builds the controller
 * with make(), then either reads menuItems() or sends a click and works on the QMenu that results.
 * Choosing an item only queues its action, and a closed menu is only marked for deletion, so
 * pick() and closeMenu() deliver those posted events by hand; no test returns to an event loop.
 * Results are read from the fake's records, the store, the settings and the pixels of the icon.
 */
#include "UI/Tray/StatusItemController.h"

#include "Support/L10n.h"
#include "UI/Tray/AboutPanel.h"
#include "support/HistoryFixture.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {
using MenuItem = StatusItemController::MenuItem;

// Stands in for the palette window and records what the tray asked of it.
struct FakePalette {
    // One confirmed entry, kept by id alone; the defaulted comparison lets a whole list of them be
    // checked at once.
    struct Confirm {
        QUuid id;
        bool copyOverride;
        bool plainOverride;
        bool operator==(const Confirm&) const = default;
    };

    // The four hooks are positional: is it visible, show, close, confirm. Each captures this, so
    // the fake must stay in place for as long as the controller may call them.
    StatusItemController::Palette hooks()
    {
        return {[this] { return visible; },
                [this](const QString& trigger) {
                    shows.append(trigger);
                    // Kept in step with the calls, because the controller asks for visibility to
                    // decide whether a click shows or closes.
                    visible = true;
                },
                [this] {
                    ++closes;
                    visible = false;
                },
                [this](const ClipItem& item, bool copy, bool plain) {
                    confirms.append({item.id, copy, plain});
                }};
    }

    bool visible = false;
    QStringList shows;
    int closes = 0;
    QList<Confirm> confirms;
};

// The highest alpha among the icon's pixels tells the two states apart: 255 while monitoring runs,
// about 115 while it is paused.
int maxAlpha(const QIcon& icon)
{
    const QImage image = icon.pixmap(16, 16).toImage();
    int best = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            best = qMax(best, qAlpha(image.pixel(x, y)));
    return best;
}

class StatusItemControllerTest : public HistoryFixture {
protected:
    // The controller was built from the store, l10n and the palette's hooks, so it goes before all
    // of them, including what the base class owns.
    ~StatusItemControllerTest() override { controller.reset(); }

    // The entries are written before open() so that the store starts with them. The fixture keeps
    // ownership of the controller; a second call would destroy the first one and leave its
    // reference dangling.
    StatusItemController& make(const QList<ClipItem>& items = {})
    {
        writeHistory(items);
        open();
        controller = std::make_unique<StatusItemController>(settings(), *store, l10n, palette.hooks());
        return *controller;
    }

    // Entry 0 comes first and counts as the newest, so the menu is expected to list "entry 0",
    // "entry 1" and so on.
    QList<ClipItem> entries(int n)
    {
        QList<ClipItem> out;
        for (int i = 0; i < n; ++i)
            out.append(entry(QStringLiteral("entry %1").arg(i)));
        return out;
    }

    // The menu's rows in short: "-" for a separator, "recent" for an entry, else the title, checked with "✓".
    static QStringList shape(const QList<MenuItem>& rows)
    {
        QStringList out;
        for (const MenuItem& row : rows) {
            if (row.separator)
                out.append(QStringLiteral("-"));
            else if (row.action == StatusItemController::MenuAction::pasteRecent)
                out.append(QStringLiteral("recent"));
            else
                out.append(row.title + (row.checked ? QStringLiteral(" ✓") : QString()));
        }
        return out;
    }

    static QList<QUuid> recentIDs(const QList<MenuItem>& rows)
    {
        QList<QUuid> out;
        for (const MenuItem& row : rows)
            if (row.entryID)
                out.append(*row.entryID);
        return out;
    }

    // Opens the menu as a right click does.
    QMenu* openMenu()
    {
        // The modifier plays no part in a right click here; menu() hands back the menu just
        // opened, and callers assert that it is not null.
        controller->clicked(QSystemTrayIcon::Context, Qt::NoModifier);
        return controller->menu();
    }

    // Compares iconText(), which drops mnemonic markers, so a plain title finds its row. Returns
    // null when no row matches.
    static QAction* actionTitled(QMenu* menu, const QString& iconText)
    {
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->iconText() == iconText)
                return action;
        return nullptr;
    }

    // Chooses a menu item and lets it act, which it does once the menu has closed.
    void pick(QAction* action)
    {
        action->trigger();
        // trigger() leaves a queued call on the controller. Delivering only MetaCall events runs
        // that call and leaves a pending deletion of the menu alone, so the menu pointer stays
        // usable until closeMenu().
        QCoreApplication::sendPostedEvents(controller.get(), QEvent::MetaCall);
    }

    // Closes the open menu and lets it go, as a click outside it does.
    void closeMenu()
    {
        if (QMenu* menu = controller->menu())
            menu->hide();
        // Deferred deletions normally wait for the event loop. Forcing them here, for all
        // receivers, is what makes menu() return null afterwards.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    L10n l10n{*m_settings.defaults, [] { return QStringList{QStringLiteral("en")}; }};
    FakePalette palette;
    // Declared last so that it is also destroyed before the members above it.
    std::unique_ptr<StatusItemController> controller;
};

const QString kOpen = QStringLiteral("Open Tovanelle");
const QString kPause = QStringLiteral("Pause Clipboard Monitoring");
// Carries the check mark that shape() appends, so it fits row lists only. To find the action
// itself, the bare title is needed.
const QString kResume = QStringLiteral("Resume Clipboard Monitoring ✓");
const QString kClear = QStringLiteral("Clear History…");
const QString kAbout = QStringLiteral("About Tovanelle");
const QString kQuit = QStringLiteral("Quit Tovanelle");
const QString kSep = QStringLiteral("-");
const QString kRecent = QStringLiteral("recent");

struct ShapeCase {
    const char* name;
    int entries;
    bool paused;
    // When false, no handlers are set and the three matching rows are expected to be absent.
    bool allTargets; // settings window, guide and updater given
    QStringList expected;
};
void PrintTo(const ShapeCase& c, std::ostream* os)
{
    *os << c.name;
}

class StatusItemMenuShape : public StatusItemControllerTest, public ::testing::WithParamInterface<ShapeCase> {};
} // namespace

TEST_P(StatusItemMenuShape, ListsTheRowsForTheHistoryAndThePause)
{
    const ShapeCase& c = GetParam();
    // Set before the controller exists, so this covers the state it starts in; a change made later
    // has its own test.
    settings().setMonitoringPaused(c.paused);
    QList<ClipItem> items = entries(c.entries);
    // A pinned entry further down takes no precedence over newer ones.
    if (c.entries > 6)
        items[6].pinned = true;
    StatusItemController& tray = make(items);
    if (c.allTargets) {
        tray.setShowSettings([] {});
        tray.setOnShowOnboarding([] {});
        tray.setCheckForUpdates([] {});
    }

    const QList<MenuItem> rows = tray.menuItems();
    EXPECT_EQ(shape(rows), c.expected);
    // The expected ids are the first five at most: 20 entries give items 0 to 4, two entries give
    // both, and none gives an empty list. Item 6, though pinned, stays out.
    QList<QUuid> newest;
    for (qsizetype i = 0; i < items.size() && i < 5; ++i)
        newest.append(items[i].id);
    EXPECT_EQ(recentIDs(rows), newest);

    // The menu is built from the same rows.
    QMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    // One action per row, separators included, so a row's index is also its action's index. Other
    // tests rely on this when they fetch actions by number.
    ASSERT_EQ(menu->actions().size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QAction* action = menu->actions().at(i);
        EXPECT_EQ(action->isSeparator(), rows[i].separator) << i;
        EXPECT_TRUE(action->isEnabled()) << i;
        if (!rows[i].separator) {
            EXPECT_EQ(action->iconText(), rows[i].title) << i;
        }
    }
}

// An empty history gives 8 rows. Entries add themselves plus one separator: two make 11, and
// twenty are capped at five, making 14. With one entry and all three handlers the count is 8 + 2 +
// 3 = 13.
INSTANTIATE_TEST_SUITE_P(
    Histories, StatusItemMenuShape,
    ::testing::Values(
        ShapeCase{"EmptyRunning", 0, false, false, {kOpen, kSep, kPause, kClear, kSep, kAbout, kSep, kQuit}},
        ShapeCase{"EmptyPaused", 0, true, false, {kOpen, kSep, kResume, kClear, kSep, kAbout, kSep, kQuit}},
        ShapeCase{"TwoRunning",
                  2,
                  false,
                  false,
                  {kOpen, kSep, kRecent, kRecent, kSep, kPause, kClear, kSep, kAbout, kSep, kQuit}},
        ShapeCase{"TwentyPaused",
                  20,
                  true,
                  false,
                  {kOpen, kSep, kRecent, kRecent, kRecent, kRecent, kRecent, kSep, kResume, kClear, kSep, kAbout, kSep,
                   kQuit}},
        ShapeCase{"EveryTargetGiven",
                  1,
                  false,
                  true,
                  {kOpen, kSep, kRecent, kSep, kPause, kClear, kSep, QStringLiteral("Settings…"),
                   QStringLiteral("Getting Started Guide"), QStringLiteral("Check for Updates…"), kAbout, kSep,
                   kQuit}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(StatusItemControllerTest, KeyEquivalentsAreCtrlBased)
{
    StatusItemController& tray = make();
    // Without a handler there would be no settings row to look up.
    tray.setShowSettings([] {});
    QMap<QString, QKeySequence> keys;
    // Separators are left out because the map is keyed by title.
    for (const MenuItem& row : tray.menuItems())
        if (!row.separator)
            keys.insert(row.title, row.shortcut);
    EXPECT_EQ(keys.value(kOpen), QKeySequence(QStringLiteral("Ctrl+Shift+V")));
    EXPECT_EQ(keys.value(QStringLiteral("Settings…")), QKeySequence(QStringLiteral("Ctrl+,")));
    EXPECT_EQ(keys.value(kQuit), QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_TRUE(keys.value(kPause).isEmpty());
}

namespace {
struct TitleCase {
    const char* name;
    QString text;
    QString title;
};
void PrintTo(const TitleCase& c, std::ostream* os)
{
    *os << c.name;
}

class StatusItemRecentTitle : public StatusItemControllerTest, public ::testing::WithParamInterface<TitleCase> {};
} // namespace

TEST_P(StatusItemRecentTitle, ShowsOnePlainLineOfAtMostFortyCharacters)
{
    const TitleCase& c = GetParam();
    make({entry(c.text)});
    const QList<MenuItem> rows = controller->menuItems();
    // Row 0 opens the palette and row 1 is a separator, so the first entry is row 2.
    ASSERT_EQ(rows.at(2).action, StatusItemController::MenuAction::pasteRecent);
    EXPECT_EQ(rows.at(2).title, c.title);

    QMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    const QAction* action = menu->actions().at(2);
    // "&" is a character, never a mnemonic.
    EXPECT_TRUE(QKeySequence::mnemonic(action->text()).isEmpty());
    // A literal ampersand is doubled in the action's text: "Tom&Jerry & co" becomes "Tom&&Jerry &&
    // co". Halving the pairs gives back the title to compare.
    QString shown = action->text();
    shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
    EXPECT_EQ(shown, c.title);
}

// The limit counts visible characters after whitespace is flattened. An e with a combining accent
// is two UTF-16 units but one character, so 45 of them are cut to 40, which is 80 units. 30 p, a
// line break and 30 q flatten to 61 characters; the cut at 40 keeps 30 p, the space and 9 q.
INSTANTIATE_TEST_SUITE_P(
    Titles, StatusItemRecentTitle,
    ::testing::Values(
        TitleCase{"FortyOneCut", QString(41, QLatin1Char('x')), QString(40, QLatin1Char('x'))},
        TitleCase{"FortyKept", QString(40, QLatin1Char('y')), QString(40, QLatin1Char('y'))},
        TitleCase{"ClustersCountAsOne", QStringLiteral("e\u0301").repeated(45), QStringLiteral("e\u0301").repeated(40)},
        TitleCase{"Ampersand", QStringLiteral("Tom&Jerry & co"), QStringLiteral("Tom&Jerry & co")},
        TitleCase{"NewlinesAndTabs", QStringLiteral("first\nsecond\tthird"), QStringLiteral("first second third")},
        TitleCase{"BlankLinesFlattenToOneSpace", QStringLiteral("a\r\n\r\n\tb"), QStringLiteral("a b")},
        TitleCase{"CutAfterFlattening",
                  QStringLiteral("%1\n%2").arg(QString(30, QLatin1Char('p')), QString(30, QLatin1Char('q'))),
                  QString(30, QLatin1Char('p')) + QLatin1Char(' ') + QString(9, QLatin1Char('q'))}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(StatusItemControllerTest, AnImageEntryShowsItsThumbnailAndATextEntryNone)
{
    ClipItem image = entry(QString());
    image.kind = ClipKind::image;
    // With no text, the title has to come from the pixel size.
    image.text.reset();
    image.hasImage = true;
    image.pixelWidth = 300;
    image.pixelHeight = 150;
    ClipItem missing = image;
    // A thumbnail is stored under its entry's id, so the copy needs its own id to be left without
    // one.
    missing.id = QUuid::createUuid();
    make({image, missing, entry(QStringLiteral("text"))});
    QImage picture(300, 150, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // Comes after make(), which opens the store, and before menuItems(), which looks for the
    // thumbnail.
    ASSERT_TRUE(store->writeThumbnail(picture, image.id));

    const QList<MenuItem> rows = controller->menuItems();
    EXPECT_EQ(rows.at(2).title, QStringLiteral("300 × 150"));
    // 300 × 150 is scaled to 16 wide with its proportions kept, so the height is 150 * 16 / 300 =
    // 8. The pixel checked next is in the middle, away from the edges.
    EXPECT_EQ(rows.at(2).image.size(), QSize(16, 8));
    EXPECT_EQ(rows.at(2).image.pixelColor(8, 4), QColor(Qt::red));
    EXPECT_TRUE(rows.at(3).image.isNull()); // no thumbnail file
    EXPECT_TRUE(rows.at(4).image.isNull());

    QMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->actions().at(2)->icon().isNull());
    EXPECT_TRUE(menu->actions().at(4)->icon().isNull());
}

TEST_F(StatusItemControllerTest, ChoosingARecentEntryConfirmsItWithTheStoredChoices)
{
    const QList<ClipItem> items = entries(3);
    make(items);
    QMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    // The entries start at action 2, so action 3 is items[1] and action 4 is items[2].
    QAction* second = menu->actions().at(3);
    EXPECT_EQ(second->iconText(), items[1].displayTitle());
    pick(second);
    // Both overrides are false: the tray asks for neither a copy nor plain text of its own accord.
    EXPECT_EQ(palette.confirms, (QList<FakePalette::Confirm>{{items[1].id, false, false}}));

    // Deleted after the menu was built: nothing happens.
    store->deleteItem(items[2].id);
    // The earlier menu is still alive here, since pick() does not deliver deletions, and it still
    // offers the row of the deleted entry. The count must stay at 1.
    pick(menu->actions().at(4));
    EXPECT_EQ(palette.confirms.size(), 1);
    // Something that is no identifier: nothing happens.
    controller->pasteRecent(QStringLiteral("not an identifier"));
    controller->pasteRecent(QVariant());
    EXPECT_EQ(palette.confirms.size(), 1);
    EXPECT_TRUE(palette.shows.isEmpty());
}

TEST_F(StatusItemControllerTest, LeftClicksToggleThePaletteAndCtrlOrRightClicksOpenTheMenu)
{
    StatusItemController& tray = make(entries(1));

    tray.clicked(QSystemTrayIcon::Trigger, Qt::NoModifier);
    // The palette is told what opened it: "icon" for a click on the tray icon, "menu" for the
    // menu's first item.
    EXPECT_EQ(palette.shows, QStringList{QStringLiteral("icon")});
    tray.clicked(QSystemTrayIcon::Trigger, Qt::NoModifier);
    // The fake became visible with the first click, so the second one closes it instead of
    // recording another show.
    EXPECT_EQ(palette.closes, 1);
    EXPECT_EQ(tray.menu(), nullptr);

    tray.clicked(QSystemTrayIcon::Trigger, Qt::ControlModifier);
    ASSERT_NE(tray.menu(), nullptr);
    EXPECT_TRUE(tray.menu()->isVisible());
    // Opening the menu leaves the palette alone, so both counts are as before.
    EXPECT_EQ(palette.shows.size(), 1);
    EXPECT_EQ(palette.closes, 1);
    closeMenu();
    EXPECT_EQ(tray.menu(), nullptr);

    // After the menu closed, a plain click reaches the palette again.
    tray.clicked(QSystemTrayIcon::Trigger, Qt::NoModifier);
    EXPECT_EQ(palette.shows, (QStringList{QStringLiteral("icon"), QStringLiteral("icon")}));

    tray.clicked(QSystemTrayIcon::Context, Qt::NoModifier);
    ASSERT_NE(tray.menu(), nullptr);
    EXPECT_TRUE(tray.menu()->isVisible());
    // The palette is showing at this point, and the right click still does not close it.
    EXPECT_EQ(palette.closes, 1);
}

TEST_F(StatusItemControllerTest, EachMenuItemReachesItsTarget)
{
    // Only the pinned entry can survive the presenter's answer 0, which clears but keeps pins; the
    // last check relies on that.
    StatusItemController& tray = make({entry(QStringLiteral("kept"), true), entry(QStringLiteral("gone"))});
    QStringList called;
    tray.setShowSettings([&] { called.append(QStringLiteral("settings")); });
    tray.setOnShowOnboarding([&] { called.append(QStringLiteral("guide")); });
    tray.setCheckForUpdates([&] { called.append(QStringLiteral("updates")); });
    tray.setClearHistoryPresenter([&](const ClearHistoryDialog::Alert&) {
        called.append(QStringLiteral("clear"));
        return 0;
    });

    // Each choice opens a fresh menu and gets rid of it afterwards, so no action is taken from a
    // menu that is already gone. A failed assertion leaves only this lambda.
    const auto choose = [&](const QString& title) {
        QMenu* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        QAction* action = actionTitled(menu, title);
        ASSERT_NE(action, nullptr) << title.toStdString();
        pick(action);
        closeMenu();
    };
    choose(kOpen);
    choose(QStringLiteral("Settings…"));
    choose(QStringLiteral("Getting Started Guide"));
    choose(QStringLiteral("Check for Updates…"));
    choose(kClear);

    EXPECT_EQ(palette.shows, QStringList{QStringLiteral("menu")});
    EXPECT_EQ(called, (QStringList{QStringLiteral("settings"), QStringLiteral("guide"), QStringLiteral("updates"),
                                   QStringLiteral("clear")}));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("kept")});
}

TEST_F(StatusItemControllerTest, AChosenItemActsOnlyOnceTheMenuHasClosed)
{
    StatusItemController& tray = make({entry(QStringLiteral("kept"))});
    // Empty means the presenter was never asked, which is different from being asked while the
    // menu was closed.
    std::optional<bool> menuOpenWhenAsked;
    tray.setClearHistoryPresenter([&](const ClearHistoryDialog::Alert&) {
        menuOpenWhenAsked = tray.menu() && tray.menu()->isVisible();
        // Cancel, so the history is untouched.
        return 2;
    });
    QMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    QAction* clear = actionTitled(menu, kClear);
    ASSERT_NE(clear, nullptr);
    // Not from inside the menu's own handling of the choice, where a dialog's modal loop would run.
    clear->trigger();
    // After trigger() the menu is already hidden but the action is still waiting in the queue; the
    // next call delivers it, and only then is the presenter asked.
    EXPECT_FALSE(menuOpenWhenAsked.has_value());
    EXPECT_FALSE(menu->isVisible());
    QCoreApplication::sendPostedEvents(controller.get(), QEvent::MetaCall);
    EXPECT_EQ(menuOpenWhenAsked, std::optional(false));
}

TEST_F(StatusItemControllerTest, ThePauseItemSwitchesMonitoringAndTheGlyph)
{
    StatusItemController& tray = make();
    EXPECT_EQ(maxAlpha(tray.statusItem()->icon()), 255);
    EXPECT_EQ(tray.statusItem()->toolTip(), QStringLiteral("Tovanelle"));

    QMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    QAction* pause = actionTitled(menu, kPause);
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->icon().isNull());
    pick(pause);
    // The title and check mark are set when a menu is built, so the old menu has to go before the
    // switched item can be looked up.
    closeMenu();
    EXPECT_TRUE(settings().monitoringPaused());
    EXPECT_NEAR(maxAlpha(tray.statusItem()->icon()), 115, 1);

    menu = openMenu();
    ASSERT_NE(menu, nullptr);
    // The bare title, because kResume includes the check mark, which in the real menu is an icon.
    QAction* resume = actionTitled(menu, QStringLiteral("Resume Clipboard Monitoring"));
    ASSERT_NE(resume, nullptr);
    // The check mark.
    EXPECT_FALSE(resume->icon().isNull());
    pick(resume);
    EXPECT_FALSE(settings().monitoringPaused());
    EXPECT_EQ(maxAlpha(tray.statusItem()->icon()), 255);
}

TEST_F(StatusItemControllerTest, TheGlyphFollowsAPauseMadeElsewhereAtOnce)
{
    StatusItemController& tray = make();
    // Goes from running to paused, back, and to paused again, with no events processed in between:
    // the icon has to change within the setter's call.
    for (const bool paused : {true, false, true}) {
        settings().setMonitoringPaused(paused);
        EXPECT_NEAR(maxAlpha(tray.statusItem()->icon()), paused ? 115 : 255, 1) << paused;
    }
}

TEST_F(StatusItemControllerTest, TheGlyphTakesTheDesktopsToneWhenItChanges)
{
    StatusItemController& tray = make();
    // The palette belongs to the whole application, so it is put back at the end for the tests
    // that follow.
    const QPalette original = QGuiApplication::palette();
    // Takes the colour from fully opaque pixels only, since the blended edges of a stroke are
    // weaker. If there were none, the colour would stay invalid and equal neither white nor black.
    const auto inkOf = [&] {
        const QImage image = tray.statusItem()->icon().pixmap(64, 64).toImage();
        QColor ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() == 255)
                    ink = image.pixelColor(x, y);
        return ink;
    };
    QPalette dark = original;
    // A dark window colour calls for white ink, a light one for black.
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    QGuiApplication::setPalette(dark);
    EXPECT_EQ(inkOf(), QColor(Qt::white));
    QPalette light = original;
    light.setColor(QPalette::Window, QColor(240, 240, 240));
    QGuiApplication::setPalette(light);
    EXPECT_EQ(inkOf(), QColor(Qt::black));
    QGuiApplication::setPalette(original);
}

TEST_F(StatusItemControllerTest, AboutShowsTheNameAndVersion)
{
    StatusItemController& tray = make();
    tray.showAbout();
    AboutPanel* about = nullptr;
    // The panel is looked for among the application's top-level windows; hidden ones do not count.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* panel = qobject_cast<AboutPanel*>(w); panel && panel->isVisible())
            about = panel;
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), kAbout);
    QStringList texts;
    for (const QLabel* label : about->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Tovanelle")));
    // Falls back to "1.0.0" when the application has no version set. Only the start of the label
    // is compared, since more text may follow the version.
    const QString version = QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral("1.0.0")
                                                                             : QCoreApplication::applicationVersion();
    EXPECT_TRUE(std::any_of(texts.cbegin(), texts.cend(), [&](const QString& t) {
        return t.startsWith(QStringLiteral("Version ") + version);
    })) << texts.join(QLatin1Char('|')).toStdString();
    // One About window, however often it is asked for.
    tray.showAbout();
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        shown += qobject_cast<AboutPanel*>(w) && w->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 1);
    // Leaves no visible About window behind for later tests to find.
    about->close();
}
