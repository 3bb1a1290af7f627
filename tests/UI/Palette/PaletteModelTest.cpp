/*
 * Checks a PaletteModel against a real history store and a test clock. The main fixture writes six
 * known entries, opens the store and builds the model on it; the tests then drive the model
 * through its setters and compare the visible list, the selection, the counts and the signals.
 * Changes made directly in the store reach the model's list on a later event loop turn, so tests
 * that expect the new list first run pending events. Tables of cases cover filtering, chip cycling
 * and selection moves, while the long sequence test compares the model with a fresh store search
 * after its steps. Entries are addressed by their position in the fixture's list, so its order
 * matters to many tests.
 */
#include "UI/Palette/PaletteModel.h"

#include "support/HistoryFixture.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>

using Filter = PaletteModel::Filter;

// GoogleTest finds this overload by argument-dependent lookup when it prints a Filter in a failure
// message. That is why it stands outside the unnamed namespace below, where the lookup would not
// reach it.
void PrintTo(const Filter& filter, std::ostream* os)
{
    switch (filter.which()) {
    case Filter::Case::all:
        *os << "all";
        return;
    case Filter::Case::pinned:
        *os << "pinned";
        return;
    // clipKind() is dereferenced in this case alone, since the other two filters name no kind.
    case Filter::Case::kind:
        *os << "kind(" << toString(*filter.clipKind()).toStdString() << ")";
        return;
    }
}

namespace {

// Shared base of the plain tests and of the parameterized suites below. GoogleTest builds a new
// fixture for each test, so pins and deletions in one test do not show up in another.
class PaletteModelTest : public HistoryFixture {
protected:
    // Newest first: texts and links, a pinned image, a pinned colour and a file.
    void SetUp() override
    {
        // The third argument is the age in seconds and rises with the index, so list order is also
        // newest first. Tests rely on the positions: 0 is "alpha beta", 2 the link, 3 "gamma" and
        // 5 the file. Inserting an entry in the middle would shift them.
        items = {
            entryOf(ClipKind::text, QStringLiteral("alpha beta"), 1),
            entryOf(ClipKind::image, QStringLiteral("holiday photo"), 2, true),
            entryOf(ClipKind::link, QStringLiteral("https://alpha.example"), 3),
            entryOf(ClipKind::text, QStringLiteral("gamma"), 4),
            entryOf(ClipKind::color, QStringLiteral("#FF0000 alpha"), 5, true),
            entryOf(ClipKind::file, QStringLiteral("/tmp/alpha.txt"), 6),
        };
        // The order of these three steps matters: the entries must be written before the store is
        // opened, and the model needs the open store.
        writeHistory(items);
        open();
        model = std::make_unique<PaletteModel>(*store, clock);
    }
    // The model was built on the store and clock of the base fixture, so it is destroyed before
    // them.
    void TearDown() override { model.reset(); }

    // Builds a text entry with the base helper and then turns it into the wanted kind. Subtracting
    // the age from the test clock keeps the timestamps independent of real time.
    ClipItem entryOf(ClipKind kind, const QString& text, int age, bool pinned = false) const
    {
        ClipItem item = entry(text, pinned, clock.now().addSecs(-age));
        item.kind = kind;
        // The hash takes the kind as input, so it is computed again after the kind has been
        // replaced.
        item.contentHash = ClipItem::hash(kind, text, std::nullopt, std::nullopt);
        return item;
    }

    // Keeps the order of the visible list, so comparisons check the sorting as well as the
    // content.
    QStringList visibleTexts() const
    {
        QStringList out;
        for (const ClipItem& item : model->visible())
            out.append(item.inlineText());
        return out;
    }
    // Returns nullopt when nothing is selected, which stays distinct from a selected entry whose
    // text is empty.
    std::optional<QString> selectedText() const
    {
        const std::optional<ClipItem> item = model->selectedItem();
        if (!item)
            return std::nullopt;
        return item->inlineText();
    }
    // History changes reach the model on a later turn of the main loop.
    static void deliver() { QCoreApplication::processEvents(); }

    // A copy of what was written. Tests take ids from it to act on the store, but it does not
    // follow later pins or deletions.
    QList<ClipItem> items;
    std::unique_ptr<PaletteModel> model;
};

TEST_F(PaletteModelTest, StartsWithTheWholeHistoryAndTheFirstEntrySelected)
{
    EXPECT_EQ(model->query(), QString());
    EXPECT_EQ(model->filter(), Filter::all());
    EXPECT_EQ(model->focusRequestID(), 0);
    EXPECT_EQ(model->now(), clock.now());
    EXPECT_FALSE(model->searchUsedThisSession());
    // Pinned entries come first, each group in history order.
    EXPECT_EQ(visibleTexts(), (QStringList{QStringLiteral("holiday photo"), QStringLiteral("#FF0000 alpha"),
                                           QStringLiteral("alpha beta"), QStringLiteral("https://alpha.example"),
                                           QStringLiteral("gamma"), QStringLiteral("/tmp/alpha.txt")}));
    // The first visible entry is selected, not the newest one: "alpha beta" is a second newer than
    // the photo, but the photo is pinned.
    EXPECT_EQ(selectedText(), QStringLiteral("holiday photo"));
}

TEST_F(PaletteModelTest, CycleHoldsTheChipsInTheirOrder)
{
    EXPECT_EQ(Filter::cycle(),
              (QList<Filter>{Filter::all(), Filter::kind(ClipKind::text), Filter::kind(ClipKind::image),
                             Filter::kind(ClipKind::link), Filter::kind(ClipKind::file), Filter::kind(ClipKind::color),
                             Filter::pinned()}));
    // Two kind filters must differ by their kind, not just by their case.
    EXPECT_FALSE(Filter::kind(ClipKind::text) == Filter::kind(ClipKind::link));
    EXPECT_FALSE(Filter::all() == Filter::pinned());
}

struct FilterCase {
    Filter filter;
    QString query;
    // The visible texts in display order. An empty list also means that nothing may be selected.
    QStringList expected;
};

class PaletteModelFilterTest : public PaletteModelTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(PaletteModelFilterTest, ShowsTheEntriesOfFilterAndQuery)
{
    const FilterCase& c = GetParam();
    model->setFilter(c.filter);
    model->setQuery(c.query);
    EXPECT_EQ(visibleTexts(), c.expected);
    // first() must not be called on an empty list, so the cases without a match check for a
    // missing selection instead.
    if (c.expected.isEmpty()) {
        EXPECT_FALSE(model->selectedID());
        EXPECT_FALSE(model->selectedItem());
    } else {
        EXPECT_EQ(selectedText(), c.expected.first());
    }
}

// The order of the expected texts counts. For "alpha" over all entries the colour leads although
// it is four seconds older than "alpha beta", because it is pinned.
INSTANTIATE_TEST_SUITE_P(
    Filters, PaletteModelFilterTest,
    ::testing::Values(
        FilterCase{Filter::kind(ClipKind::text), {}, {QStringLiteral("alpha beta"), QStringLiteral("gamma")}},
        FilterCase{Filter::kind(ClipKind::image), {}, {QStringLiteral("holiday photo")}},
        FilterCase{Filter::kind(ClipKind::link), {}, {QStringLiteral("https://alpha.example")}},
        FilterCase{Filter::kind(ClipKind::file), {}, {QStringLiteral("/tmp/alpha.txt")}},
        FilterCase{Filter::kind(ClipKind::color), {}, {QStringLiteral("#FF0000 alpha")}},
        FilterCase{Filter::pinned(), {}, {QStringLiteral("holiday photo"), QStringLiteral("#FF0000 alpha")}},
        // Every token must occur, in any case and order.
        FilterCase{Filter::all(), QStringLiteral("BETA alpha"), {QStringLiteral("alpha beta")}},
        FilterCase{Filter::all(),
                   QStringLiteral("alpha"),
                   {QStringLiteral("#FF0000 alpha"), QStringLiteral("alpha beta"),
                    QStringLiteral("https://alpha.example"), QStringLiteral("/tmp/alpha.txt")}},
        FilterCase{Filter::kind(ClipKind::text), QStringLiteral("alpha"), {QStringLiteral("alpha beta")}},
        // Pinned and a query: only the pinned entries that hold every token.
        FilterCase{Filter::pinned(), QStringLiteral("alpha"), {QStringLiteral("#FF0000 alpha")}},
        FilterCase{Filter::pinned(), QStringLiteral("gamma"), {}},
        FilterCase{Filter::all(), QStringLiteral("nowhere"), {}}));

struct CycleCase {
    Filter from;
    bool forward;
    Filter to;
};

class PaletteModelCycleTest : public PaletteModelTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(PaletteModelCycleTest, StepsThroughTheChipsWithWrapAround)
{
    model->setFilter(GetParam().from);
    // Moves away from the first entry so that the check below can notice a missing reset. With the
    // text chip, for example, the step of 2 stops at "gamma", the second of two entries. Chips
    // with a single entry cannot move at all.
    model->moveSelection(2);
    model->cycleFilter(GetParam().forward);
    EXPECT_EQ(model->filter(), GetParam().to);
    // A new filter always starts at its first entry.
    if (!model->visible().isEmpty()) {
        EXPECT_EQ(model->selectedID(), model->visible().first().id);
    }
}

// Both ends are covered in both directions: forward from pinned leads to all, and backward from
// all leads to pinned.
INSTANTIATE_TEST_SUITE_P(Cycle, PaletteModelCycleTest,
                         ::testing::Values(CycleCase{Filter::all(), true, Filter::kind(ClipKind::text)},
                                           CycleCase{Filter::kind(ClipKind::text), true, Filter::kind(ClipKind::image)},
                                           CycleCase{Filter::kind(ClipKind::color), true, Filter::pinned()},
                                           CycleCase{Filter::pinned(), true, Filter::all()},
                                           CycleCase{Filter::all(), false, Filter::pinned()},
                                           CycleCase{Filter::pinned(), false, Filter::kind(ClipKind::color)},
                                           CycleCase{Filter::kind(ClipKind::text), false, Filter::all()}));

struct MoveCase {
    std::optional<int> start; // index selected first; none: nothing selected
    int step;
    // Index into the visible list after the move, from 0 to 5 for the six entries.
    int expected;
};

class PaletteModelMoveTest : public PaletteModelTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PaletteModelMoveTest, MovesClampedWithoutWrapping)
{
    const MoveCase& c = GetParam();
    // Passing nullopt clears the selection that the model made by itself when it was built.
    model->setSelectedID(c.start ? std::optional<QUuid>(model->visible().at(*c.start).id) : std::nullopt);
    model->moveSelection(c.step);
    EXPECT_EQ(model->selectedID(), model->visible().at(c.expected).id);
}

// Steps past an end stop there: from 1 a step of 100 would give 101 and ends at 5, the last index.
// Without a selection both directions land on 0.
INSTANTIATE_TEST_SUITE_P(Moves, PaletteModelMoveTest,
                         ::testing::Values(MoveCase{std::nullopt, 1, 0}, MoveCase{std::nullopt, -1, 0},
                                           MoveCase{0, 1, 1}, MoveCase{0, -1, 0}, MoveCase{2, -1, 1}, MoveCase{4, 1, 5},
                                           MoveCase{5, 1, 5}, MoveCase{1, 100, 5}, MoveCase{3, -100, 0}));

TEST_F(PaletteModelTest, MovingWithASelectionThatIsNotVisibleStartsBeforeTheFirst)
{
    // A fresh id belongs to no entry, so the selection is set but cannot be found in the visible
    // list.
    model->setSelectedID(QUuid::createUuid());
    model->moveSelection(3);
    // The unknown selection counts as index -1, so a step of 3 ends at index 2.
    EXPECT_EQ(model->selectedID(), model->visible().at(2).id);
}

TEST_F(PaletteModelTest, QueryAndFilterAlwaysSelectTheFirstEntry)
{
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    // The steps run in this order on one model, each starting from the state the previous one
    // left. Setting the same query or chip again must reset the selection too, although the value
    // does not change.
    const QList<Step> steps{
        {"typing", [&] { model->setQuery(QStringLiteral("a")); }},
        {"typing more", [&] { model->setQuery(QStringLiteral("al")); }},
        {"deleting a character", [&] { model->setQuery(QStringLiteral("a")); }},
        {"clearing", [&] { model->setQuery(QString()); }},
        {"the same query again", [&] { model->setQuery(QString()); }},
        {"a chip", [&] { model->setFilter(Filter::kind(ClipKind::text)); }},
        {"the selected chip again", [&] { model->setFilter(Filter::kind(ClipKind::text)); }},
    };
    for (const Step& step : steps) {
        // The second entry stays visible throughout but is never kept.
        model->moveSelection(1);
        // Guards the check after the step: if the move had not left the first entry, that check
        // would pass without proving a reset. It needs at least two visible entries before each
        // step.
        ASSERT_NE(model->selectedID(), model->visible().first().id) << step.what;
        step.act();
        EXPECT_EQ(model->selectedID(), model->visible().first().id) << step.what;
    }
}

TEST_F(PaletteModelTest, HistoryChangesKeepTheSelectionWhileItIsVisible)
{
    const QUuid gamma = items.at(3).id;
    model->setSelectedID(gamma);
    // Created after the selection is set, so that it counts signals from the history changes
    // below.
    QSignalSpy visibleChanged(model.get(), &PaletteModel::visibleChanged);

    struct Step {
        const char* what;
        std::function<void()> act;
        // Whether the selection must still be "gamma" afterwards; if not, it must fall back to the
        // first visible entry.
        bool kept;
    };
    // The deletion of "gamma" has to stay last, because the other steps expect it to exist.
    // Pinning it moves it to the pinned group, which shows that the selection follows the id and
    // not the row.
    const QList<Step> steps{
        {"a new copy", [&] { store->ingest({.kind = ClipKind::text, .text = QStringLiteral("fresh")}); }, true},
        {"a pin of another entry", [&] { store->togglePin(items.at(0).id); }, true},
        {"a pin of the selected entry", [&] { store->togglePin(gamma); }, true},
        {"a deletion of another entry", [&] { store->deleteItem(items.at(5).id); }, true},
        {"the deletion of the selected entry", [&] { store->deleteItem(gamma); }, false},
    };
    for (const Step& step : steps) {
        const int before = int(visibleChanged.count());
        step.act();
        // Runs after each step, so that changes are not gathered into one and the count below
        // belongs to this step.
        deliver();
        // Exactly one signal is expected for each change, neither none nor a repeated one.
        EXPECT_EQ(visibleChanged.count(), before + 1) << step.what;
        const QUuid expected = step.kept ? gamma : model->visible().first().id;
        EXPECT_EQ(model->selectedID(), expected) << step.what;
    }
}

TEST_F(PaletteModelTest, AHistoryChangeHiddenByTheFilterStillRefreshes)
{
    // With this filter "alpha beta" is not visible before the pin. The list must therefore be
    // rebuilt even when the changed entry was not part of it.
    model->setFilter(Filter::pinned());
    model->setQuery(QStringLiteral("alpha"));
    store->togglePin(items.at(0).id); // "alpha beta" becomes pinned
    deliver();
    EXPECT_EQ(visibleTexts(), (QStringList{QStringLiteral("alpha beta"), QStringLiteral("#FF0000 alpha")}));
}

TEST_F(PaletteModelTest, CountsFollowTheHistoryNeverTheQuery)
{
    // No link contains "gamma", so the visible list is empty while the counts below must still
    // cover all six entries.
    model->setQuery(QStringLiteral("gamma"));
    model->setFilter(Filter::kind(ClipKind::link));
    // A pinned entry counts under its kind as well: the five kinds add up to 6, and the 2 pinned
    // entries are among them.
    const QList<std::pair<Filter, int>> expected{{Filter::all(), 6},
                                                 {Filter::kind(ClipKind::text), 2},
                                                 {Filter::kind(ClipKind::image), 1},
                                                 {Filter::kind(ClipKind::link), 1},
                                                 {Filter::kind(ClipKind::file), 1},
                                                 {Filter::kind(ClipKind::color), 1},
                                                 {Filter::pinned(), 2}};
    for (const auto& [filter, count] : expected)
        EXPECT_EQ(model->count(filter), count) << ::testing::PrintToString(filter);

    // No events are processed before the check, so count() has to reflect the store at once: 2
    // pinned entries become 3.
    store->togglePin(items.at(3).id);
    EXPECT_EQ(model->count(Filter::pinned()), 3);
}

TEST_F(PaletteModelTest, SearchFlagIsRaisedByANonEmptyQueryOnly)
{
    model->setQuery(QString());
    EXPECT_FALSE(model->searchUsedThisSession());
    // Clearing the query afterwards must not lower the flag again; it stays up until it is reset
    // explicitly.
    model->setQuery(QStringLiteral("x"));
    model->setQuery(QString());
    EXPECT_TRUE(model->searchUsedThisSession());
    model->setSearchUsedThisSession(false);
    EXPECT_FALSE(model->searchUsedThisSession());
}

TEST_F(PaletteModelTest, PublishesEachChange)
{
    QSignalSpy query(model.get(), &PaletteModel::queryChanged);
    QSignalSpy filter(model.get(), &PaletteModel::filterChanged);
    QSignalSpy selection(model.get(), &PaletteModel::selectedIDChanged);
    QSignalSpy focus(model.get(), &PaletteModel::focusRequestIDChanged);
    QSignalSpy now(model.get(), &PaletteModel::nowChanged);

    // The query moves the selection from the photo to "gamma", which gives the single selection
    // signal counted below.
    model->setQuery(QStringLiteral("gamma"));
    model->setFilter(Filter::kind(ClipKind::text));
    model->setFocusRequestID(model->focusRequestID() + 1);
    model->setNow(clock.now().addSecs(15));

    EXPECT_EQ(query.count(), 1);
    EXPECT_EQ(filter.count(), 1);
    EXPECT_EQ(selection.count(), 1); // the text chip starts with the same entry as the query did
    EXPECT_EQ(focus.count(), 1);
    EXPECT_EQ(model->focusRequestID(), 1);
    EXPECT_EQ(now.count(), 1);
}

// Each query builds on the list of the one before when it can; whatever the way there, the list is what a
// full search of the history gives.
TEST_F(PaletteModelTest, EverySequenceOfQueriesShowsWhatAFullSearchFinds)
{
    // These texts overlap with the fixture's words so that the matches change as a query grows:
    // "alpine meadow" fits "alp" but drops out at "alph", while "photo of the alphabet" stays.
    for (const QString& text : {QStringLiteral("alpine meadow"), QStringLiteral("Beta release notes"),
                                QStringLiteral("été à la plage"), QStringLiteral("photo of the alphabet")}) {
        store->ingest({.kind = ClipKind::text, .text = text});
        clock.advance(60);
    }
    deliver();

    // A history change is heard on a later turn of the loop; the list is checked after the model's own steps.
    struct Step {
        std::function<void()> act;
        // False for steps that change the store alone: the search would see the change at once,
        // while the model may still show its old list.
        bool check = true;
    };
    // The pointer is captured by value because the parameter is gone by the time the step runs. It
    // points to a string literal, which stays valid.
    const auto query = [&](const char* text) { return Step{[&, text] { model->setQuery(QString::fromUtf8(text)); }}; };
    const auto filter = [&](Filter f) { return Step{[&, f] { model->setFilter(f); }}; };
    const auto change = [](std::function<void()> act) { return Step{std::move(act), false}; };
    // Checked like a query, since the model must have caught up with the store once the events
    // have run.
    const auto deliverNow = [&] { return Step{[] { deliver(); }}; };
    struct Sequence {
        const char* name;
        QList<Step> steps;
    };
    // All sequences share one store, so their changes add up. The pin is undone within its own
    // sequence, but deletions last, and the clearing therefore comes at the end. Some steps look
    // like further typing yet must widen the list: "alphabet" does not match "alpha beta", but
    // "alpha bet" is two words and does.
    const QList<Sequence> sequences{
        {"typed on",
         {query("a"), query("al"), query("alp"), query("alph"), query("alpha"), query("alpha "), query("alpha b"),
          query("alpha be")}},
        {"shortened", {query("alpha be"), query("alpha b"), query("alpha"), query("alp"), query("a"), query("")}},
        {"replaced",
         {query("alpha"), query("gamma"), query("amm"), query("ph"), query("alpha"), query("photo ph"), query("x"),
          query("xy")}},
        {"words reordered and cut",
         {query("beta"), query("beta alpha"), query("alpha beta"), query("a b"), query("alphabet"),
          query("alpha bet")}},
        {"case and accents",
         {query("AL"), query("al"), query("Alp"), query("É"), query("ét"), query("Été"), query("et")}},
        {"filter changed between characters",
         {query("al"), filter(Filter::kind(ClipKind::link)), query("alp"), filter(Filter::pinned()), query("alph"),
          filter(Filter::all()), query("alpha"), filter(Filter::kind(ClipKind::text)), query("alpha m")}},
        {"a copy before the next character, not yet delivered",
         {query("al"),
          change([&] { store->ingest({.kind = ClipKind::text, .text = QStringLiteral("alps in winter")}); }),
          query("alp"), query("alps"), deliverNow(), query("alps i")}},
        {"a pin before the next character, not yet delivered",
         {filter(Filter::all()), query("a"), change([&] { store->togglePin(items.at(0).id); }), query("al"),
          filter(Filter::pinned()), query("alp"), change([&] { store->togglePin(items.at(0).id); }), query("alph")}},
        {"a deletion before the next character, not yet delivered",
         {query("alp"), change([&] { store->deleteItem(items.at(2).id); }), query("alph"), deliverNow(),
          query("alpha")}},
        {"a deletion refreshed by hand",
         {query("a"), Step{[&] {
              store->deleteItem(items.at(5).id);
              // Refreshes within the same step, so the list is checked without waiting for the
              // store's change to be delivered.
              model->refresh(true);
          }},
          query("al"), query("alp")}},
        {"history cleared", {query("e"), change([&] { store->clear(true); }), query("ex"), deliverNow(), query("exa")}},
    };

    // Comparing ids in sequence covers both which entries are shown and their order.
    const auto ids = [](const auto& list) {
        QList<QUuid> out;
        for (const ClipItem& item : list)
            out.append(item.id);
        return out;
    };
    for (const Sequence& sequence : sequences) {
        // Resets the model but not the history, so each sequence starts from the full list of what
        // the store still holds.
        model->setFilter(Filter::all());
        model->setQuery(QString());
        for (qsizetype i = 0; i < sequence.steps.size(); ++i) {
            sequence.steps.at(i).act();
            if (!sequence.steps.at(i).check)
                continue;
            const Filter f = model->filter();
            // The expected list comes straight from the store, with the model's current query and
            // filter. Pinned is not a kind, so it is passed as a separate flag.
            const QList<ClipItem> expected =
                store->search(model->query(), f.clipKind(), f.which() == Filter::Case::pinned);
            EXPECT_EQ(ids(model->visible()), ids(expected))
                << sequence.name << ", step " << i << ", query '" << model->query().toStdString() << "'";
            if (!expected.isEmpty()) {
                EXPECT_EQ(model->selectedID(), expected.first().id) << sequence.name << ", step " << i;
            }
        }
        // A sequence can end with a change still pending, as the one with the pins does.
        // Delivering it here keeps it from arriving in the middle of the next sequence.
        deliver();
    }
}

// Has no SetUp of its own, so no entries are written before the store is opened.
class PaletteModelEmptyTest : public HistoryFixture {};

TEST_F(PaletteModelEmptyTest, AnEmptyHistoryHasNoSelectionAndMovingDoesNothing)
{
    open();
    PaletteModel model(*store, clock);
    EXPECT_TRUE(model.visible().isEmpty());
    EXPECT_FALSE(model.selectedID());
    EXPECT_FALSE(model.selectedItem());
    // Moves in both directions, because clamping to a first or last index has no valid result in
    // an empty list.
    model.moveSelection(1);
    model.moveSelection(-1);
    EXPECT_FALSE(model.selectedID());
    for (const Filter& filter : Filter::cycle())
        EXPECT_EQ(model.count(filter), 0);

    // The first copy is selected as soon as it arrives.
    store->ingest({.kind = ClipKind::text, .text = QStringLiteral("first")});
    QCoreApplication::processEvents();
    // Stops the test if the entry did not arrive, since first() below needs a list that is not
    // empty.
    ASSERT_EQ(model.visible().size(), 1);
    EXPECT_EQ(model.selectedID(), model.visible().first().id);
}

} // namespace
