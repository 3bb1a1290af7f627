/*
 * Runs the palette controller against a history of a few entries, with time, chance, screen and
 * front application all set by the test. make() writes the history and builds the controller,
 * openPalette() shows it and waits for the focus, and press() sends keys to its search field.
 * Pasting and copying are callbacks that note what was picked, so the tests compare those lists,
 * the events in the sink, the toast and the model. make() has to come first, as there is no
 * controller before it, and keys need an opening, since the search field is built with the panel.
 */
#include "UI/Palette/PaletteController.h"

#include "Support/L10n.h"
#include "UI/Palette/HUDToast.h"
#include "UI/Palette/PaletteModel.h"
#include "UI/Palette/PalettePanel.h"
#include "UI/Palette/ToastView.h"

#include "support/FakeWorkspace.h"
#include "support/HistoryFixture.h"
#include "support/ManualScheduler.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
constexpr quint32 kCapsLock = 0x2; // X11 LockMask in the native state
// X key codes of the main-row keys 1 to 9, as the X server reports them for any layout.
constexpr quint32 digitRow(int digit)
{
    // The key for 1 has code 10 and the one for 9 code 18, so digitRow(3) is 12. The keypad's
    // digits have other codes, such as 87 for its 1.
    return quint32(9 + digit);
}
constexpr quint32 kTargetWindow = 0x4200007;

// What a paste or copy callback was given. The defaulted comparison lets whole lists be checked,
// so a second pick or one in the wrong form fails as well.
struct Pick {
    QString text;
    bool plain = false;
    bool operator==(const Pick&) const = default;
};

// Whatever key reaches the search field; the palette's own keys never do.
class KeySpy : public QObject {
public:
    bool reached = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Key releases and shortcut queries do not count, just presses.
        if (event->type() == QEvent::KeyPress)
            reached = true;
        // Lets the key through: the cases that type or erase a letter need the field to act on it.
        return false;
    }
};

RunningApp app(const QString& bundleID)
{
    RunningApp out;
    out.bundleIdentifier = bundleID;
    return out;
}

QString toastText(HUDToast& toast)
{
    // No panel, or a panel without a toast view, yields an empty string, so a test can compare
    // with QString() to say that nothing is shown.
    const auto* view = toast.panel() ? toast.panel()->findChild<ToastView*>() : nullptr;
    return view ? view->text() : QString();
}
} // namespace

// Adds the palette and its surroundings to the history fixture, which provides the store, the
// clock, the settings and the event sink.
class PaletteControllerTest : public HistoryFixture {
protected:
    // Takes the controller down while the toast, scheduler and workspace it was given still exist.
    ~PaletteControllerTest() override { controller.reset(); }

    // Opens the history on three entries, newest first: "apple one", "banana two", "cherry three".
    PaletteController& make(QList<ClipItem> items = {})
    {
        // The old controller was built on the store as it was, so it goes before the history is
        // written and opened anew.
        controller.reset();
        // Empties the picks only. Sink events, draws, the paste outcome and a visible toast
        // survive a second make(); tests that need them fresh see to it themselves.
        pastes.clear();
        copies.clear();
        // An empty list means the three default entries, so make({}) does not give an empty
        // history.
        if (items.isEmpty())
            items = {entry(QStringLiteral("apple one")), entry(QStringLiteral("banana two")),
                     entry(QStringLiteral("cherry three"))};
        writeHistory(items);
        open();
        PaletteController::Dependencies deps{
            .history = *store,
            .settings = settings(),
            .l10n = l10n,
            .workspace = workspace,
            .clock = clock,
            .scheduler = scheduler,
            .toast = toast,
            .sink = sink,
            .paste =
                [this](const ClipItem& item, bool plain, std::function<void(bool)> done) {
                    // Notes the pick, runs the test's own work, then calls done before returning.
                    // What pasteWork changes, such as the clock or the front application, is
                    // therefore in place when the result arrives, and a test can read the event
                    // right after confirm().
                    pastes.append({item.inlineText(), plain});
                    if (pasteWork)
                        pasteWork(item);
                    done(pasteOutcome);
                },
            .copy =
                [this](const ClipItem& item, bool plain) {
                    copies.append({item.inlineText(), plain});
                },
            .drawSample = [this] { return draws.isEmpty() ? 5 : draws.takeFirst(); },
            .visibleFrame = [this] { return frame; },
            .makeContent =
                [this](PaletteModel& model) {
                    // A search field bound to the query, as the palette view has.
                    field = new QLineEdit;
                    // textEdited fires for typing but not for setText(), so the update in the
                    // other direction does not come back to the model.
                    QObject::connect(field, &QLineEdit::textEdited, &model, &PaletteModel::setQuery);
                    // Without the comparison every typed letter would set the same text again, and
                    // setText() moves the cursor to the end.
                    QObject::connect(&model, &PaletteModel::queryChanged, field, [this, &model] {
                        if (field->text() != model.query())
                            field->setText(model.query());
                    });
                    // Qt calls an object's event filters newest first. A filter added after the
                    // content is built gets the key before the spy, which then sees only what was
                    // let through.
                    field->installEventFilter(&spy);
                    // Runs inside the building of the content, so time it adds to the clock counts
                    // towards the opening.
                    if (buildWork)
                        buildWork();
                    return field;
                },
        };
        controller = std::make_unique<PaletteController>(std::move(deps));
        return *controller;
    }

    void openPalette(const QString& trigger = QStringLiteral("hotkey"))
    {
        // Waits until the panel is active, because a palette without the keyboard closes itself.
        // The ASSERT ends only this helper, not the test.
        controller->show(trigger);
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->panel()));
    }
    PaletteModel& model() { return controller->model(); }
    // The selected row in the visible list. It is -1 both when nothing is selected and when the
    // selected entry is filtered out.
    int selection()
    {
        const auto& visible = model().visible();
        for (qsizetype i = 0; i < visible.size(); ++i)
            if (model().selectedID() == visible[i].id)
                return int(i);
        return -1;
    }
    // The position in the cycle of filter chips: an opening starts at 0, and one step back from
    // there wraps to the pinned chip at 6.
    int filterPosition() { return int(PaletteModel::Filter::cycle().indexOf(model().filter())); }
    // Delivers a key press as the window system would: to the focused search field.
    bool press(int key, Qt::KeyboardModifiers modifiers, quint32 nativeState = 0, const QString& text = {},
               quint32 scanCode = 0, bool autoRepeat = false)
    {
        // The spy lives as long as the fixture, so its mark from the press before has to go first.
        spy.reached = false;
        // Qt's constructor takes the scan code before the native state, the reverse of this
        // helper's parameters, with the virtual key left 0 in between.
        QKeyEvent event(QEvent::KeyPress, key, modifiers, scanCode, 0, nativeState, text, autoRepeat);
        QApplication::sendEvent(field, &event);
        // True when the palette kept the key for itself.
        return !spy.reached;
    }
    // The properties of the latest event of that name, or an empty map if there was none; value()
    // on that gives an invalid QVariant.
    QVariantMap lastEvent(const QString& name)
    {
        const auto events = sink.named(name);
        return events.isEmpty() ? QVariantMap() : events.last().second;
    }

    // Shares the fixture's clock, so advancing the scheduler moves the time the palette reads as
    // well.
    ManualScheduler scheduler{&clock};
    FakeWorkspace workspace;
    L10n l10n{*m_settings.defaults, [] { return QStringList{QStringLiteral("en")}; }};
    HUDToast toast{scheduler};
    KeySpy spy;
    // Set when the panel's content is built, so it is null before the first opening and refers to
    // the latest controller's field afterwards.
    QLineEdit* field = nullptr;
    QList<Pick> pastes, copies;
    bool pasteOutcome = true;
    std::function<void(const ClipItem&)> pasteWork;
    std::function<void()> buildWork;
    // Taken from the front, one for each opening. Once the list is empty the draw is 5, which is
    // not sampled, so tests that ignore sampling get no palette.open event.
    QList<int> draws;
    // Read again through a callback at each placement; no value means there is no screen.
    std::optional<QRect> frame = QRect(0, 0, 1600, 1000);
    std::unique_ptr<PaletteController> controller;
};

namespace {
// Both marks lie below -1, which already means that no row is selected.
constexpr int kSame = -100; // the selection the case started with
constexpr int kAnyRow = -200;

// The cases fill this by position, so the order of the members is part of the table.
struct Press {
    int key;
    Qt::KeyboardModifiers modifiers;
    quint32 nativeState = 0;
    QString text{};
    quint32 scanCode = 0;
    bool autoRepeat = false;
};
// A selection of -1 goes with a query that matches nothing, such as "zzz".
struct Start {
    QString query;
    int selection;
};
// The defaults describe a key that changes nothing, so a case names only what differs. The history
// is compared after sorting and has to be written here in alphabetical order.
struct After {
    int selectionAfter = kSame;
    int filterAfter = 0;
    std::optional<QString> queryAfter{}; // none: the query the case started with
    bool open = true;
    QList<Pick> pastes{};
    QList<Pick> copies{};
    QStringList pinned{};
    QStringList history{u"apple one"_s, u"banana two"_s, u"cherry three"_s};
};
struct KeyCase {
    const char* name;
    Press press;
    Start start;
    bool consumed;
    After after;
};
} // namespace

TEST_F(PaletteControllerTest, KeyTable)
{
    const auto none = Qt::NoModifier;
    // In the case names ⌘ means ControlModifier and ⌃ means MetaModifier.
    const auto cmd = Qt::ControlModifier;
    const auto ctl = Qt::MetaModifier;
    const auto opt = Qt::AltModifier;
    const auto shift = Qt::ShiftModifier;
    const auto pad = Qt::KeypadModifier;
    const Pick banana{u"banana two"_s, false};
    // The digit cases show that a pick goes by the position of the key, not by what it types: é
    // with code 11 picks row 2, while a 3 with code 0 goes to the field. A digit beyond the list
    // is swallowed, so ⌘4 with three entries neither picks nor types. Caps Lock is passed in the
    // native state, as Qt has no modifier for it. A selection of -1 after going back is the pinned
    // chip with no pinned entries.
    const QList<KeyCase> cases = {
        {"⌘3 picks the third entry",
         {Qt::Key_3, cmd, 0, {}, digitRow(3)},
         {{}, 1},
         true,
         {.open = false, .pastes = {{u"cherry three"_s, false}}}},
        {"⌘ and the digit-row key 2 picks the second entry whatever it types (& on AZERTY)",
         {Qt::Key_Eacute, cmd, 0, u"é"_s, digitRow(2)},
         {{}, 1},
         true,
         {.open = false, .pastes = {banana}}},
        {"⌘ and a 3 typed by another key goes to the field", {Qt::Key_3, cmd, 0, {}, 0}, {{}, 1}, false, {}},
        {"⌘4 with three entries does nothing", {Qt::Key_4, cmd, 0, {}, digitRow(4)}, {{}, 1}, true, {}},
        {"⌘1 with Caps Lock goes to the field", {Qt::Key_1, cmd, kCapsLock, {}, digitRow(1)}, {{}, 1}, false, {}},
        {"⌘⇧1 goes to the field", {Qt::Key_Exclam, cmd | shift, 0, {}, digitRow(1)}, {{}, 1}, false, {}},
        {"⌘ and keypad 1 goes to the field", {Qt::Key_1, cmd | pad, 0, {}, 87}, {{}, 1}, false, {}},
        {"↑ moves up", {Qt::Key_Up, none}, {{}, 1}, true, {.selectionAfter = 0}},
        {"↓ moves down", {Qt::Key_Down, none}, {{}, 1}, true, {.selectionAfter = 2}},
        {"⇧↑ moves up too", {Qt::Key_Up, shift}, {{}, 1}, true, {.selectionAfter = 0}},
        {"⌃P moves up", {Qt::Key_P, ctl}, {{}, 1}, true, {.selectionAfter = 0}},
        {"⌃N moves down", {Qt::Key_N, ctl}, {{}, 1}, true, {.selectionAfter = 2}},
        {"⌃⇧P goes to the field", {Qt::Key_P, ctl | shift}, {{}, 1}, false, {}},
        {"P is typed", {Qt::Key_P, none, 0, u"p"_s}, {{}, 1}, false, {.selectionAfter = kAnyRow, .queryAfter = u"p"_s}},
        {"N is typed", {Qt::Key_N, none, 0, u"n"_s}, {{}, 1}, false, {.selectionAfter = kAnyRow, .queryAfter = u"n"_s}},
        {"⌘P pins the selected entry",
         {Qt::Key_P, cmd},
         {{}, 1},
         true,
         {.selectionAfter = kAnyRow, .pinned = {u"banana two"_s}}},
        {"⌘P with nothing selected", {Qt::Key_P, cmd}, {u"zzz"_s, -1}, true, {}},
        {"⌘⇧P goes to the field", {Qt::Key_P, cmd | shift}, {{}, 1}, false, {}},
        {"↩ pastes", {Qt::Key_Return, none}, {{}, 1}, true, {.open = false, .pastes = {banana}}},
        {"⌘↩ only copies",
         {Qt::Key_Return, cmd},
         {{}, 1},
         true,
         {.selectionAfter = kAnyRow, .open = false, .copies = {banana}}},
        {"⌥↩ pastes plain text",
         {Qt::Key_Return, opt},
         {{}, 1},
         true,
         {.open = false, .pastes = {{u"banana two"_s, true}}}},
        {"⌘⌥↩ is neither override", {Qt::Key_Return, cmd | opt}, {{}, 1}, true, {.open = false, .pastes = {banana}}},
        {"⌘⇧↩ is neither override", {Qt::Key_Return, cmd | shift}, {{}, 1}, true, {.open = false, .pastes = {banana}}},
        {"keypad Enter pastes", {Qt::Key_Enter, pad}, {{}, 1}, true, {.open = false, .pastes = {banana}}},
        {"↩ with nothing selected", {Qt::Key_Return, none}, {u"zzz"_s, -1}, true, {}},
        {"⌘⌫ deletes the selected entry",
         {Qt::Key_Backspace, cmd},
         {{}, 1},
         true,
         {.selectionAfter = 0, .history = {u"apple one"_s, u"cherry three"_s}}},
        {"⌘⌫ with nothing selected", {Qt::Key_Backspace, cmd}, {u"zzz"_s, -1}, true, {}},
        {"⌫ edits the search text", {Qt::Key_Backspace, none}, {u"ban"_s, 0}, false, {.queryAfter = u"ba"_s}},
        {"⇥ goes to the next chip", {Qt::Key_Tab, none}, {{}, 1}, true, {.selectionAfter = 0, .filterAfter = 1}},
        {"⇧⇥ goes back to pinned", {Qt::Key_Backtab, shift}, {{}, 1}, true, {.selectionAfter = -1, .filterAfter = 6}},
        {"⌃⇧⇥ goes back as well",
         {Qt::Key_Backtab, shift | ctl},
         {{}, 1},
         true,
         {.selectionAfter = -1, .filterAfter = 6}},
        {"← with an empty search goes back",
         {Qt::Key_Left, none},
         {{}, 1},
         true,
         {.selectionAfter = -1, .filterAfter = 6}},
        {"→ with an empty search goes on",
         {Qt::Key_Right, none},
         {{}, 1},
         true,
         {.selectionAfter = 0, .filterAfter = 1}},
        {"← with text moves the cursor", {Qt::Key_Left, none}, {u"an"_s, 0}, false, {}},
        {"→ with text moves the cursor", {Qt::Key_Right, none}, {u"an"_s, 0}, false, {}},
        {"esc with text clears it",
         {Qt::Key_Escape, none},
         {u"an"_s, 0},
         true,
         {.selectionAfter = 0, .queryAfter = u""_s}},
        {"esc with an empty search closes", {Qt::Key_Escape, none}, {{}, 1}, true, {.open = false}},
        {"the hot key closes", {Qt::Key_V, cmd | shift}, {{}, 1}, true, {.open = false}},
        {"the hot key's repeats while it is held are swallowed",
         {Qt::Key_V, cmd | shift, 0, u"V"_s, 0, true},
         {{}, 1},
         true,
         {}},
    };

    // Every case gets a new history and controller, since many of them close the palette or change
    // the entries.
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        make();
        openPalette();
        // The query comes before the selection because the row number counts in the filtered list:
        // with "an" only "banana two" is left, at row 0.
        model().setQuery(c.start.query);
        if (c.start.selection >= 0)
            model().setSelectedID(model().visible().at(c.start.selection).id);
        // Makes sure the case really starts where it says, or the result would prove nothing.
        ASSERT_EQ(selection(), c.start.selection);

        EXPECT_EQ(press(c.press.key, c.press.modifiers, c.press.nativeState, c.press.text, c.press.scanCode,
                        c.press.autoRepeat),
                  c.consumed);
        const After& a = c.after;
        QCoreApplication::processEvents(); // the store's change reaches the model

        EXPECT_EQ(controller->isVisible(), a.open);
        EXPECT_EQ(model().query(), a.queryAfter.value_or(c.start.query));
        EXPECT_EQ(filterPosition(), a.filterAfter);
        if (a.selectionAfter != kAnyRow) {
            EXPECT_EQ(selection(), a.selectionAfter == kSame ? c.start.selection : a.selectionAfter);
        }
        EXPECT_EQ(pastes, a.pastes);
        EXPECT_EQ(copies, a.copies);
        QStringList pinned, history;
        for (const ClipItem& item : store->items()) {
            history.append(item.inlineText());
            if (item.pinned)
                pinned.append(item.inlineText());
        }
        // Pinning or copying may change the order of the store; this table asks only which entries
        // are left.
        history.sort();
        EXPECT_EQ(pinned, a.pinned);
        EXPECT_EQ(history, a.history);
    }
}

TEST_F(PaletteControllerTest, HandsTheKeyboardBackOnlyWhenItStillHasIt)
{
    // The window in front before the opening, which is to get the keyboard back at the close.
    workspace.active = kTargetWindow;
    make();
    openPalette();
    press(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(controller->isVisible());
    EXPECT_EQ(workspace.activated, QList<quint32>{kTargetWindow});

    // A click into another window: that window keeps the keyboard.
    workspace.activated.clear();
    workspace.active = kTargetWindow;
    openPalette();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Losing the focus closes the palette through the event loop and not within a call, so the
    // test has to wait for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller->isVisible(); }));
    EXPECT_TRUE(workspace.activated.isEmpty());
}

TEST_F(PaletteControllerTest, ConfirmChoosesCopyOrPasteAndPlainTextFromSettingsAndOverrides)
{
    struct Case {
        bool copyInsteadOfPaste, alwaysPlainText, copyOverride, plainOverride;
        bool copied, plain;
    };
    // An override flips its setting for this one pick. An entry is copied when copyInsteadOfPaste
    // and the copy override differ, and is plain when alwaysPlainText and the plain override
    // differ. With all four true both cancel out, which gives a formatted paste.
    const QList<Case> cases = {
        {false, false, false, false, false, false}, {false, false, true, false, true, false},
        {false, false, false, true, false, true},   {true, false, false, false, true, false},
        {true, false, true, false, false, false},   {false, true, false, false, false, true},
        {false, true, false, true, false, false},   {true, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "copyInsteadOfPaste " << c.copyInsteadOfPaste << ", alwaysPlainText "
                                        << c.alwaysPlainText << ", overrides " << c.copyOverride << c.plainOverride);
        make();
        settings().setCopyInsteadOfPaste(c.copyInsteadOfPaste);
        settings().setAlwaysPlainText(c.alwaysPlainText);
        // make() leaves old events in the sink, and the count below is meant for this pick alone.
        sink.events.clear();
        const ClipItem item = store->items().at(1);
        // Called with the palette closed: a pick does not need the panel.
        controller->confirm(item, c.copyOverride, c.plainOverride);

        const QList<Pick> expected{{u"banana two"_s, c.plain}};
        EXPECT_EQ(copies, c.copied ? expected : QList<Pick>{});
        EXPECT_EQ(pastes, c.copied ? QList<Pick>{} : expected);
        // Only a paste is reported; only a copy says so on screen.
        EXPECT_EQ(sink.named(u"paste.result"_s).size(), c.copied ? 0 : 1);
        EXPECT_EQ(toastText(toast), c.copied ? u"Copied"_s : QString());
        // Lets the "Copied" toast run out. The toast belongs to the fixture, so a paste in the
        // next case would otherwise find it still showing.
        scheduler.advance(3);
    }
}

TEST_F(PaletteControllerTest, ACopyMovesTheEntryToTheTopOnlyWhenAsked)
{
    for (const bool moveToTop : {true, false}) {
        SCOPED_TRACE(moveToTop);
        make();
        settings().setMoveToTopOnPaste(moveToTop);
        // Takes the oldest entry, which is in last place, so a move to the top cannot be missed.
        controller->confirm(store->items().at(2), true, false);
        EXPECT_EQ(store->items().first().inlineText(), moveToTop ? u"cherry three"_s : u"apple one"_s);
    }
}

TEST_F(PaletteControllerTest, APasteWithoutKeyEventsAsksForAManualPaste)
{
    make();
    // done() will be called with false. The result is still reported, with ok false, and the toast
    // tells the user which keys to press.
    pasteOutcome = false;
    controller->confirm(store->items().first(), false, false);
    EXPECT_EQ(lastEvent(u"paste.result"_s).value(u"ok"_s), QVariant(false));
    EXPECT_EQ(toastText(toast), u"Copied — press Ctrl+V to paste"_s);
}

TEST_F(PaletteControllerTest, PasteResultDescribesTheEntryAndTheApplicationInFrontAfterThePaste)
{
    make();
    // In front before the paste only. The event has to name the application that pasteWork brings
    // forward.
    workspace.front = app(u"org.example.Before"_s);
    // Two minutes old and not part of the stored history, hence the age "1-5m" and the index -1
    // below.
    ClipItem link = entry(u"https://example.org"_s, false, clock.now().addSecs(-120));
    link.kind = ClipKind::link;
    link.byteSize = 19;
    // The engine's move to the top gives the entry a new date; the age still counts from the old one.
    pasteWork = [this](const ClipItem&) {
        clock.advance(0.7);
        workspace.front = app(u"org.example.Editor"_s);
    };
    controller->confirm(link, false, false);
    // The whole map is compared, so an added property, such as the entry's text, would fail here.
    // The kind link is reported as "url".
    EXPECT_EQ(lastEvent(u"paste.result"_s), (QVariantMap{
                                                {u"ok"_s, true},
                                                {u"method"_s, u"synthCmdV"_s},
                                                {u"targetApp"_s, u"org.example.Editor"_s},
                                                {u"itemType"_s, u"url"_s},
                                                {u"sizeBucket"_s, u"xs"_s},
                                                {u"ageBucket"_s, u"1-5m"_s},
                                                {u"index"_s, -1},
                                                {u"viaSearch"_s, false},
                                            }));

    // No application in front, and one without an identifier, are both reported as "?".
    for (const auto& front : {std::optional<RunningApp>(), std::optional<RunningApp>(RunningApp{})}) {
        pasteWork = [this, front](const ClipItem&) { workspace.front = front; };
        controller->confirm(link, false, false);
        EXPECT_EQ(lastEvent(u"paste.result"_s).value(u"targetApp"_s), QVariant(u"?"_s));
    }
}

TEST_F(PaletteControllerTest, PasteResultBuckets)
{
    struct Case {
        ClipKind kind;
        qint64 bytes;
        double age;
        const char* itemType;
        const char* size;
        const char* ageBucket;
    };
    // The rows sit on both sides of each limit, and a limit belongs to the bucket above it. Sizes
    // change at 1024, 10240, 102400 and 1048576 bytes: 1023 is "xs", 1024 is "s". Ages change at
    // 60, 300, 3600 and 86400 seconds: 59.9 is "justNow", 60 is "1-5m".
    const QList<Case> cases = {
        {ClipKind::text, 0, 0, "text", "xs", "justNow"},
        {ClipKind::image, 1023, 59.9, "image", "xs", "justNow"},
        {ClipKind::file, 1024, 60, "file", "s", "1-5m"},
        {ClipKind::color, 10239, 299.9, "color", "s", "1-5m"},
        {ClipKind::link, 10240, 300, "url", "m", "5-60m"},
        {ClipKind::text, 102399, 3599.9, "text", "m", "5-60m"},
        {ClipKind::text, 102400, 3600, "text", "l", "1-24h"},
        {ClipKind::text, 1048575, 86399.9, "text", "l", "1-24h"},
        {ClipKind::text, 1048576, 86400, "text", "xl", "24h+"},
        {ClipKind::text, 50 * 1048576, 90 * 86400, "text", "xl", "24h+"},
    };
    make();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " bytes, " << c.age << " s");
        ClipItem item = entry(u"x"_s);
        item.kind = c.kind;
        item.byteSize = c.bytes;
        // The clock is placed relative to the entry's own date, which gives the exact age: 59.9
        // seconds become 59900 ms.
        clock.setNow(item.createdAt.addMSecs(qint64(c.age * 1000)));
        controller->confirm(item, false, false);
        const QVariantMap props = lastEvent(u"paste.result"_s);
        EXPECT_EQ(props.value(u"itemType"_s).toString(), QString::fromUtf8(c.itemType));
        EXPECT_EQ(props.value(u"sizeBucket"_s).toString(), QString::fromUtf8(c.size));
        EXPECT_EQ(props.value(u"ageBucket"_s).toString(), QString::fromUtf8(c.ageBucket));
    }
}

TEST_F(PaletteControllerTest, PositionAndSearchComeFromThePalettesLastListAlsoWhileItIsClosed)
{
    make();
    // Position and search flag of the latest paste, taken as a pair because both come from the
    // same list.
    const auto reported = [this] {
        const QVariantMap props = lastEvent(u"paste.result"_s);
        return std::make_pair(props.value(u"index"_s).toInt(), props.value(u"viaSearch"_s).toBool());
    };
    const auto entryNamed = [this](const QString& text) {
        for (const ClipItem& item : store->items())
            if (item.inlineText() == text)
                return item;
        return ClipItem();
    };

    // Before any opening the model lists the whole history.
    controller->confirm(entryNamed(u"banana two"_s), false, false);
    EXPECT_EQ(reported(), std::make_pair(1, false));

    openPalette();
    model().setQuery(u"e"_s); // "apple one", "cherry three"
    // Picks "cherry three". It is third in the history but second among the matches, so the index
    // reported is 1.
    press(Qt::Key_2, Qt::ControlModifier, 0, {}, digitRow(2));
    EXPECT_EQ(reported(), std::make_pair(1, true));

    openPalette();
    // Two rows down from the top. The search of the opening before is gone, so the index counts in
    // the whole history again.
    model().moveSelection(2);
    press(Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(reported(), std::make_pair(2, false));

    // Closed after a search: a pick from the menu or the companion reports that search's list.
    openPalette();
    model().setQuery(u"an"_s); // "banana two"
    // Closing keeps the query, and the picks after it are measured against the list that query
    // gives.
    controller->close();
    controller->confirm(entryNamed(u"banana two"_s), false, false);
    EXPECT_EQ(reported(), std::make_pair(0, true));
    controller->confirm(entryNamed(u"apple one"_s), false, false);
    EXPECT_EQ(reported(), std::make_pair(-1, true)) << "not in that list";

    // The closed palette's list follows the history with the last query.
    store->ingest({.kind = ClipKind::text, .text = u"orange and banana"_s});
    // The store's change reaches the model through the event loop.
    QCoreApplication::processEvents();
    controller->confirm(entryNamed(u"banana two"_s), false, false);
    EXPECT_EQ(reported(), std::make_pair(1, true));
}

TEST_F(PaletteControllerTest, OneOpeningInTenIsReportedAtItsClose)
{
    make();
    // The first opening builds the panel; its cost is part of the measurement, truncated to whole ms.
    buildWork = [this] { clock.advance(0.0129); };
    // A draw of 0 selects this opening for the report. The 0.0129 s added during the build are
    // 12.9 ms and come out as 12.
    draws = {0};
    openPalette(u"icon"_s);
    model().setQuery(u"banana"_s);
    EXPECT_TRUE(sink.named(u"palette.open"_s).isEmpty()) << "reported at the close, not at the opening";
    controller->close();
    ASSERT_EQ(sink.named(u"palette.open"_s).size(), 1);
    // The event counts 3 items although the search has narrowed the list to one, and carries the
    // sampling rate of 10.
    EXPECT_EQ(lastEvent(u"palette.open"_s), (QVariantMap{
                                                {u"trigger"_s, u"icon"_s},
                                                {u"items"_s, 3},
                                                {u"searchUsed"_s, true},
                                                {u"ms"_s, 12},
                                                {u"sample"_s, 10},
                                            }));
    controller->close();
    EXPECT_EQ(sink.named(u"palette.open"_s).size(), 1) << "a later close reports nothing";

    // A draw other than 0 is not reported; a new opening drops the sample of one that was never closed.
    for (const QList<int>& d : {QList<int>{7}, QList<int>{0, 3}}) {
        // Events from the openings before would otherwise be counted here.
        sink.events.clear();
        draws = d;
        // One opening for each draw. With {0, 3} the first is selected but never closed, and the
        // second is not selected, so the close has nothing to report.
        for (qsizetype i = 0; i < d.size(); ++i)
            openPalette();
        controller->close();
        EXPECT_TRUE(sink.named(u"palette.open"_s).isEmpty());
    }

    // Reopening without a close samples anew: the last opening is the one reported, its search fresh.
    sink.events.clear();
    // Both openings are selected, yet one event is expected. It belongs to "notch", and the search
    // made during the "menu" opening must not show in it.
    draws = {0, 0};
    openPalette(u"menu"_s);
    model().setQuery(u"apple"_s);
    openPalette(u"notch"_s);
    controller->close();
    ASSERT_EQ(sink.named(u"palette.open"_s).size(), 1);
    EXPECT_EQ(lastEvent(u"palette.open"_s).value(u"trigger"_s), QVariant(u"notch"_s));
    EXPECT_EQ(lastEvent(u"palette.open"_s).value(u"searchUsed"_s), QVariant(false));
}

TEST_F(PaletteControllerTest, AClickElsewhereClosesAndReportsThePendingSampleOnce)
{
    make();
    draws = {0};
    openPalette();
    QWidget other;
    other.show();
    other.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller->isVisible(); }));
    // The palette has closed by itself and reported by then, so this close must not add a second
    // event.
    controller->close();
    EXPECT_EQ(sink.named(u"palette.open"_s).size(), 1);
}

// Qt reports a focus that goes and comes back (the window manager focusing the panel anew) as two changes;
// a palette that has the keyboard again by the later turn stays open.
TEST_F(PaletteControllerTest, AFocusThatGoesAndComesBackAtOnceLeavesItOpen)
{
    make();
    openPalette();
    // The native window exists only once the panel has been shown, so it is fetched after the
    // opening.
    QWindow* panel = controller->panel()->windowHandle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isActive(); }));
    QWidget other;
    other.show();
    other.activateWindow();
    controller->panel()->activateWindow();
    bool left = false;
    // Remembers that the panel really lost the focus. Without it the wait below could end at once,
    // while the panel is still active from the opening.
    const auto watch = QObject::connect(panel, &QWindow::activeChanged, [&] { left = left || !panel->isActive(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return left && panel->isActive(); }));
    // The lambda refers to a local variable, so the connection must not outlast it.
    QObject::disconnect(watch);
    // Runs whatever the focus changes have posted for later, so a close that was put off would
    // have happened before the check.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(controller->isVisible());
}

TEST_F(PaletteControllerTest, EveryOpeningStartsFresh)
{
    make({entry(u"apple one"_s), entry(u"banana two"_s, true)});
    openPalette();
    model().setFilter(PaletteModel::Filter::pinned());
    model().setQuery(u"banana"_s);
    // A counter and not a flag, so a request made while the palette is already open can be told
    // from the one before.
    const int focusRequests = model().focusRequestID();

    openPalette(); // again, without closing
    EXPECT_TRUE(controller->isVisible());
    EXPECT_EQ(model().query(), QString());
    EXPECT_EQ(model().filter(), PaletteModel::Filter::all());
    EXPECT_FALSE(model().searchUsedThisSession());
    EXPECT_EQ(model().focusRequestID(), focusRequests + 1);
    ASSERT_EQ(model().visible().size(), 2);
    // The pinned "banana two" stands first although it was given second, and the selection starts
    // on it.
    EXPECT_EQ(model().selectedID(), model().visible().first().id) << "pinned entries first";
}

TEST_F(PaletteControllerTest, RowAgesFollowAFifteenSecondClockWhileOpen)
{
    make();
    // Time passes between building the controller and opening it, so the model has to take the
    // time at the opening.
    clock.advance(100);
    openPalette();
    EXPECT_EQ(model().now(), clock.now());
    const QDateTime opened = clock.now();

    // Just short of the first tick; the next tenth of a second completes the 15 seconds.
    scheduler.advance(14.9);
    EXPECT_EQ(model().now(), opened);
    scheduler.advance(0.1);
    EXPECT_EQ(model().now(), opened.addSecs(15));
    scheduler.advance(15);
    EXPECT_EQ(model().now(), opened.addSecs(30));

    controller->close();
    scheduler.advance(60);
    EXPECT_EQ(model().now(), opened.addSecs(30));
    // Closing has to cancel the repeating timer, not just ignore its ticks.
    EXPECT_EQ(scheduler.pending(), 0);
}

TEST_F(PaletteControllerTest, Placement)
{
    struct Case {
        QRect visibleFrame;
        QRect expected;
    };
    // For the first row the centre is at x 800 and y 380, and half of 680 by 440 taken off gives
    // 460 and 160. In the second, 38 % of 1048 is 398.24, rounded to 398 and counted from the
    // frame's own top at 32. In the last, 320 - 340 gives -20 and 152 - 220 gives -68.
    const QList<Case> cases = {
        // Centred horizontally; the centre 38 % of the height below the top (62 % above the bottom).
        {QRect(0, 0, 1600, 1000), QRect(460, 160, 680, 440)},
        {QRect(0, 32, 1920, 1048), QRect(620, 32 + 398 - 220, 680, 440)},
        {QRect(1600, 0, 1280, 800), QRect(1600 + 300, 84, 680, 440)},
        // A screen smaller than the palette: it still centres, spilling over the edges.
        {QRect(0, 0, 640, 400), QRect(-20, -68, 680, 440)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaletteController::placement(c.visibleFrame), c.expected) << c.visibleFrame.x();

    make();
    frame = QRect(0, 0, 1600, 1000);
    openPalette();
    EXPECT_EQ(controller->panel()->geometry(), QRect(460, 160, 680, 440));
    controller->close();

    // With no screen the panel opens where it was.
    frame.reset();
    // Put by hand to a place the calculation would not give, so staying there shows that no
    // placement took place.
    controller->panel()->setGeometry(QRect(10, 20, 680, 440));
    openPalette();
    EXPECT_TRUE(controller->isVisible());
    EXPECT_EQ(controller->panel()->geometry(), QRect(10, 20, 680, 440));
}
