/*
 * Exercises a palette view that takes no scheduler, from chips and list to preview, hints and
 * window outline. Each test sets up a history with openWith, builds the view on the resulting
 * model and store, then changes the model, the settings or the language, or sends input events,
 * and reads the outcome back from the view. Delayed focus is awaited in real time by running the
 * event loop. The key hints are expected as symbols, and a few results are judged by pixels or
 * saved as screenshots.
 */
#include "UI/PaletteView.h"

#include "Core/AppSettings.h"
#include "UI/PaletteChip.h"
#include "UI/PaletteEmptyState.h"
#include "UI/PreviewPane.h"
#include "support/PaletteFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Filter = PaletteModel::Filter;

// Owns the view under test and offers shortcuts for reading its chips and rows; they all
// dereference the view, so makeView has to run before them.
class PaletteViewTest : public PaletteFixture {
protected:
    PaletteView& makeView()
    {
        // The view is given references to the model and the store, which must exist by now and
        // outlive it.
        view = std::make_unique<PaletteView>(*model, l10n, settings(), *store, icons, dates);
        return *view;
    }
    void TearDown() override
    {
        // Drops the view while what it refers to is still there; the fixture's own TearDown
        // follows.
        view.reset();
        PaletteFixture::TearDown();
    }
    // A history of every kind, with a pin and a known application.
    QList<ClipItem> mixedHistory() const
    {
        // The colour and the first text carry the known application, the others no source. The
        // chip counts and row numbers expected below are worked out from these six entries.
        ClipItem red = colourEntry(QStringLiteral("#FF3B30"));
        red.sourceAppBundleID = editorID;
        red.sourceAppName = QStringLiteral("Editor");
        ClipItem text = entryOf(ClipKind::text, QStringLiteral("The quick brown fox jumps over the lazy dog"), 30);
        text.sourceAppBundleID = editorID;
        text.sourceAppName = QStringLiteral("Editor");
        return {text,
                entryOf(ClipKind::link, QStringLiteral("https://example.org/a/long/path"), 300, true),
                imageEntry(QColor(40, 120, 200)),
                red,
                fileEntry({QStringLiteral("/home/user/report.pdf"), QStringLiteral("/home/user/notes.txt")}),
                entryOf(ClipKind::text, QStringLiteral("second text"), 4000)};
    }
    QStringList chipCounts() const
    {
        // Blank texts are kept, so the result has as many items as there are chips.
        QStringList out;
        for (const PaletteChip* chip : view->chips())
            out.append(chip->countText());
        return out;
    }
    QStringList chipLabels() const
    {
        QStringList out;
        for (const PaletteChip* chip : view->chips())
            out.append(chip->label());
        return out;
    }
    // Moves with the scroll position, so it has to be asked again after each selection that may
    // scroll the list.
    QRect rowRect(int row) const { return view->list()->visualRect(view->list()->model()->index(row, 0)); }

    std::unique_ptr<PaletteView> view;
};

TEST_F(PaletteViewTest, ShowsChipsListPreviewAndHints)
{
    openWith(mixedHistory());
    PaletteView& v = makeView();
    EXPECT_EQ(v.size(), QSize(680, 440));
    EXPECT_FALSE(v.showsEmptyState());
    EXPECT_EQ(chipLabels(), (QStringList{QStringLiteral("All"), QStringLiteral("Text"), QStringLiteral("Image"),
                                         QStringLiteral("Link"), QStringLiteral("File"), QStringLiteral("Color"),
                                         QStringLiteral("Pinned")}));
    // Six entries in total, two of them text. The link is also the pinned one and so appears in
    // two counts.
    EXPECT_EQ(chipCounts(), (QStringList{QStringLiteral("6"), QStringLiteral("2"), QStringLiteral("1"),
                                         QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                                         QStringLiteral("1")}));
    EXPECT_TRUE(v.chips().first()->isSelected());
    EXPECT_EQ(v.searchField()->placeholderText(), QStringLiteral("Search clipboard history…"));
    EXPECT_EQ(v.list()->model()->rowCount(), 6);
    // The pinned link comes first and is selected; the preview shows it.
    ASSERT_TRUE(v.preview()->item());
    EXPECT_EQ(v.preview()->item()->text, QStringLiteral("https://example.org/a/long/path"));
    EXPECT_EQ(v.grab().save(screenshotPath(QStringLiteral("palette"))), true);
    // Three rows below the pinned link is the colour entry; the preview has to follow without
    // being told.
    model->moveSelection(3);
    EXPECT_EQ(v.preview()->item()->kind, ClipKind::color);
    v.grab().save(screenshotPath(QStringLiteral("palette-colour-selected")));
}

TEST_F(PaletteViewTest, EmptyHistoryShowsTheClipboardEmptyStateWithoutCounts)
{
    openWith({});
    PaletteView& v = makeView();
    ASSERT_TRUE(v.showsEmptyState());
    EXPECT_EQ(v.emptyState()->symbol(), QStringLiteral("doc.on.clipboard"));
    EXPECT_EQ(v.emptyState()->title(), QStringLiteral("Nothing here yet"));
    EXPECT_EQ(v.emptyState()->body(),
              QStringLiteral("Copy something and it will appear here.\nOpen this window anytime with ⌘⇧V."));
    // Seven blanks: with no history the chips show no number at all, not even zero.
    EXPECT_EQ(chipCounts(), QStringList(7, QString()));
    EXPECT_EQ(v.hints().size(), 6);
    v.grab().save(screenshotPath(QStringLiteral("palette-empty")));

    // The first copy replaces the empty state, also while the palette is open.
    store->ingest({.kind = ClipKind::text, .text = QStringLiteral("first")});
    // Runs whatever the new entry has queued, so the view has caught up before the checks.
    QCoreApplication::processEvents();
    EXPECT_FALSE(v.showsEmptyState());
    EXPECT_EQ(chipCounts().first(), QStringLiteral("1"));
}

TEST_F(PaletteViewTest, NoMatchesShowsTheSearchEmptyStateAndKeepsTheCounts)
{
    openWith(mixedHistory());
    PaletteView& v = makeView();
    // Changes the model directly; the field has to take the text over, as checked below.
    model->setQuery(QStringLiteral("nothing like this"));
    ASSERT_TRUE(v.showsEmptyState());
    EXPECT_EQ(v.emptyState()->symbol(), QStringLiteral("magnifyingglass"));
    EXPECT_EQ(v.emptyState()->title(), QStringLiteral("No matches"));
    EXPECT_EQ(v.emptyState()->body(), QStringLiteral("Try a different search or filter."));
    // Counts belong to the history, not to the matches, so a search without a result leaves 6.
    EXPECT_EQ(chipCounts().first(), QStringLiteral("6"));
    EXPECT_EQ(v.searchField()->text(), QStringLiteral("nothing like this"));
    model->setQuery(QString());
    EXPECT_FALSE(v.showsEmptyState());
}

TEST_F(PaletteViewTest, HintsFollowTheCopyChoiceAtOnce)
{
    openWith(mixedHistory());
    PaletteView& v = makeView();
    const QList<std::pair<QString, QString>> pasting{
        {QStringLiteral("↩"), QStringLiteral("Paste")},   {QStringLiteral("⌥↩"), QStringLiteral("Plain")},
        {QStringLiteral("⌘↩"), QStringLiteral("Copy")},   {QStringLiteral("⌘P"), QStringLiteral("Pin")},
        {QStringLiteral("⌘⌫"), QStringLiteral("Delete")}, {QStringLiteral("⇥"), QStringLiteral("Filter")}};
    EXPECT_EQ(v.hints(), pasting);
    // The view already exists, and no events are processed before the next check, so the change
    // must arrive during the call.
    settings().setCopyInsteadOfPaste(true);
    QList<std::pair<QString, QString>> copying = pasting;
    // Positions 0 and 2 exchange their labels: plain ↩ now copies and ⌘↩ pastes, while the keys
    // stay where they are.
    std::swap(copying[0].second, copying[2].second);
    EXPECT_EQ(v.hints(), copying);
}

TEST_F(PaletteViewTest, ChipsSetTheFilterAndStartAtTheFirstEntry)
{
    openWith(mixedHistory());
    PaletteView& v = makeView();
    v.show();
    const QList<Filter>& cycle = Filter::cycle();
    for (qsizetype i = 0; i < cycle.size(); ++i) {
        // Moves away from the first entry, so that the click has something to reset.
        model->moveSelection(1);
        QTest::mouseClick(v.chips().at(i), Qt::LeftButton);
        EXPECT_EQ(model->filter(), cycle.at(i)) << i;
        // Runs over all chips to make sure that exactly the clicked one is selected.
        for (qsizetype j = 0; j < cycle.size(); ++j)
            EXPECT_EQ(v.chips().at(j)->isSelected(), i == j) << i << " " << j;
        if (!model->visible().isEmpty()) {
            EXPECT_EQ(model->selectedID(), model->visible().first().id) << i;
        }
    }
    // The chip that is already selected: the same filter again, and the first entry again.
    QTest::mouseClick(v.chips().at(1), Qt::LeftButton);
    // The Text chip lists two entries, so there is a second one to move to before the repeated
    // click.
    model->moveSelection(1);
    QTest::mouseClick(v.chips().at(1), Qt::LeftButton);
    EXPECT_EQ(model->selectedID(), model->visible().first().id);
}

TEST_F(PaletteViewTest, TypingSetsTheQuery)
{
    openWith(mixedHistory());
    PaletteView& v = makeView();
    v.show();
    // Real key events to the field; the query reaches the model from the view this time. Only one
    // entry contains "fox", so one row must remain.
    QTest::keyClicks(v.searchField(), QStringLiteral("fox"));
    EXPECT_EQ(model->query(), QStringLiteral("fox"));
    ASSERT_EQ(model->visible().size(), 1);
    EXPECT_EQ(v.list()->model()->rowCount(), 1);
}

TEST_F(PaletteViewTest, ClicksSelectAndADoubleClickAsksToConfirm)
{
    openWith(mixedHistory());
    PaletteView& v = makeView();
    v.show();
    QSignalSpy confirmed(&v, &PaletteView::confirmRequested);
    // Events go to the viewport, the widget that receives the mouse in an item view and whose
    // coordinates rowRect returns.
    QTest::mouseDClick(v.list()->viewport(), Qt::LeftButton, {}, rowRect(4).center());
    EXPECT_EQ(model->selectedID(), model->visible().at(4).id);
    ASSERT_EQ(confirmed.count(), 1);
    // The emitted argument is unpacked to the entry and compared by id with the row that was
    // clicked.
    EXPECT_EQ(confirmed.first().first().value<ClipItem>().id, model->visible().at(4).id);

    // Well after the double click, so the next press starts afresh.
    QTest::mouseClick(v.list()->viewport(), Qt::LeftButton, {}, rowRect(2).center(), 1000);
    EXPECT_EQ(model->selectedID(), model->visible().at(2).id);
    EXPECT_EQ(confirmed.count(), 1);
}

TEST_F(PaletteViewTest, ASelectionOutOfViewIsScrolledIntoView)
{
    QList<ClipItem> many;
    // Enough rows to push row 40 below the visible part, which is confirmed before the selection
    // moves.
    for (int i = 0; i < 60; ++i)
        many.append(entryOf(ClipKind::text, QStringLiteral("entry %1").arg(i), i * 60));
    openWith(many);
    PaletteView& v = makeView();
    v.show();
    // Stays the same while rows shift beneath it, so one reading serves all three checks; each of
    // them needs the row entirely inside.
    const QRect viewport = v.list()->viewport()->rect();
    EXPECT_FALSE(viewport.contains(rowRect(40)));
    model->moveSelection(40);
    EXPECT_TRUE(viewport.contains(rowRect(40)));
    // Back up to row 0, to cover scrolling in the other direction as well.
    model->moveSelection(-40);
    EXPECT_TRUE(viewport.contains(rowRect(0)));
}

TEST_F(PaletteViewTest, EachFocusRequestFocusesTheSearchFieldAShortMomentLater)
{
    openWith(mixedHistory());
    PaletteView& v = makeView();
    v.show();
    QApplication::setActiveWindow(&v);
    // Keyboard focus is only reported in an active window, so nothing below would hold without
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    EXPECT_TRUE(QTest::qWaitFor([&] { return v.searchField()->hasFocus(); }));  // the first showing

    for (int round = 0; round < 2; ++round) {
        v.chips().first()->setFocusPolicy(Qt::StrongFocus);
        // Takes the focus from the field in each round; otherwise the wait below would be over
        // before the request had done anything.
        v.chips().first()->setFocus();
        ASSERT_FALSE(v.searchField()->hasFocus());
        // A different number is what makes a new request; two rounds show that it works
        // repeatedly.
        model->setFocusRequestID(model->focusRequestID() + 1);
        // No events have run since the request, so this fails only if the focus moved within the
        // setter call.
        EXPECT_FALSE(v.searchField()->hasFocus());  // not at once
        // Returns as soon as the field has the focus and gives up after 1000 milliseconds, the
        // upper bound for the delay here.
        EXPECT_TRUE(QTest::qWaitFor([&] { return v.searchField()->hasFocus(); }, 1000));
    }
}

TEST_F(PaletteViewTest, EveryTextFollowsALanguageSwitch)
{
    ClipItem image = imageEntry(std::nullopt);
    openWith({image});
    PaletteView& v = makeView();
    // The view is already built in the earlier language, so its texts have to be replaced in
    // place.
    l10n.apply(QStringLiteral("de"));
    EXPECT_EQ(v.searchField()->placeholderText(), QStringLiteral("Zwischenablageverlauf durchsuchen …"));
    EXPECT_EQ(chipLabels().first(), QStringLiteral("Alle"));
    EXPECT_EQ(chipLabels().at(2), QStringLiteral("Bild"));
    EXPECT_EQ(v.hints().first().second, QStringLiteral("Einfügen"));
    // The kind badge is looked for among all the preview's labels by its German text; one match is
    // enough.
    bool badge = false;
    for (const QLabel* label : v.preview()->findChildren<QLabel*>())
        badge = badge || label->text() == QLatin1String("Bild");
    EXPECT_TRUE(badge);

    model->setQuery(QStringLiteral("zzz"));
    EXPECT_EQ(v.emptyState()->title(), l10n.string(QStringLiteral("palette.noResults")));
    // Makes sure that the string looked up above is a translation and not the English text on both
    // sides.
    EXPECT_NE(v.emptyState()->title(), QStringLiteral("No matches"));
}

TEST_F(PaletteViewTest, TheWindowItFillsIsCutToTheRoundedOutline)
{
    openWith(mixedHistory());
    // Declared after openWith has set up the history and destroyed when the test body ends,
    // together with the palette it owns and ahead of TearDown.
    QWidget window;
    window.resize(680, 440);
    new PaletteView(*model, l10n, settings(), *store, icons, dates, &window);  // owned by the window
    window.show();
    const QRegion mask = window.mask();
    // An empty region would mean that no mask was set at all.
    ASSERT_FALSE(mask.isEmpty());
    for (const QPoint corner : {QPoint(1, 1), QPoint(678, 1), QPoint(1, 438), QPoint(678, 438)})
        EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
    // Besides the centre and the left edge, two points sit 14 pixels from a side and one from the
    // top or bottom: the rounding has to leave them in.
    for (const QPoint inside : {QPoint(340, 220), QPoint(14, 1), QPoint(1, 220), QPoint(666, 438)})
        EXPECT_TRUE(mask.contains(inside)) << inside.x() << "," << inside.y();
}

TEST_F(PaletteViewTest, DarkAppearanceScreenshot)
{
    openWith(mixedHistory());
    PaletteView& v = makeView();
    // A changed copy: roles other than these two keep their colours. It is set on this view alone,
    // not on the application.
    QPalette dark = v.palette();
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(240, 240, 240));
    v.setPalette(dark);
    model->moveSelection(2);
    const QImage image = v.grab().toImage();
    image.save(screenshotPath(QStringLiteral("palette-dark")));
    // The hints row sits on the dark backdrop.
    EXPECT_LT(image.pixelColor(600, 430).lightness(), 128);
}

} // namespace
