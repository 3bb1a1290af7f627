/*
 * Builds a PaletteView straight on the fixture's model, store and settings, without a controller
 * or panel, and checks what it shows and what it reports back. Input comes from three sides: calls
 * on the model, synthetic mouse and key events on the view's widgets, and changes of settings or
 * language made while the view exists. The results are read from the view's accessors, from the
 * model, or from pixels of a grabbed picture. In the tests openWith comes before the view is
 * built, because the view is constructed from *model and *store. Delayed work waits in a manual
 * scheduler until a test advances it.
 */
#include "UI/Palette/PaletteView.h"

#include "Core/AppSettings.h"
#include "Support/DateFormatting.h"
#include "UI/Palette/PaletteChip.h"
#include "UI/Palette/PaletteEmptyState.h"
#include "UI/Palette/PaletteRow.h"
#include "UI/Palette/PreviewPane.h"
#include "support/ManualScheduler.h"
#include "support/PaletteFixture.h"
#include "support/PaletteScope.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Filter = PaletteModel::Filter;

// Holds one view at a time. The scheduler is declared before the view, so it is destroyed after
// it, and a view that cancels pending work on its way out still finds its scheduler.
class PaletteViewTest : public PaletteFixture {
protected:
    // A second call builds the new view first and only then destroys the old one, as the
    // assignment does; a reference returned earlier dangles from then on.
    PaletteView& makeView()
    {
        view = std::make_unique<PaletteView>(*model, l10n, settings(), *store, scheduler, icons, dates);
        return *view;
    }
    // The view goes first because it was built on the model and the store of the base fixture,
    // whose own teardown follows.
    void TearDown() override
    {
        view.reset();
        PaletteFixture::TearDown();
    }
    // A history of every kind, with a pin and a known application.
    QList<ClipItem> mixedHistory() const
    {
        ClipItem red = colourEntry(QStringLiteral("#FF3B30"));
        red.sourceAppBundleID = editorID;
        red.sourceAppName = QStringLiteral("Editor");
        ClipItem text = entryOf(ClipKind::text, QStringLiteral("The quick brown fox jumps over the lazy dog"), 30);
        text.sourceAppBundleID = editorID;
        text.sourceAppName = QStringLiteral("Editor");
        // Six entries, of which the link alone is pinned. It counts under both Link and Pinned, so
        // the chips after All add up to seven: 2 + 1 + 1 + 1 + 1 + 1.
        return {text,
                entryOf(ClipKind::link, QStringLiteral("https://example.org/a/long/path"), 300, true),
                imageEntry(QColor(40, 120, 200)),
                red,
                fileEntry({QStringLiteral("/home/user/report.pdf"), QStringLiteral("/home/user/notes.txt")}),
                entryOf(ClipKind::text, QStringLiteral("second text"), 4000)};
    }
    // The counts are compared as texts, not numbers, because a chip of an empty history shows an
    // empty text and not "0".
    QStringList chipCounts() const
    {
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
    // The rectangle is in viewport coordinates and moves with scrolling, so it has to be asked for
    // again after each change of the selection. It can lie wholly outside the viewport. The row
    // number is also the index into model->visible().
    QRect rowRect(int row) const { return view->list()->visualRect(view->list()->model()->index(row, 0)); }

    ManualScheduler scheduler;
    std::unique_ptr<PaletteView> view;
};

TEST_F(PaletteViewTest, ShowsChipsListPreviewAndHints)
{
    openWith(mixedHistory());
    PaletteView& v = makeView();
    // The view has this size without being shown or resized. Pixel positions in later tests, such
    // as (600, 430), count on it.
    EXPECT_EQ(v.size(), QSize(680, 440));
    EXPECT_FALSE(v.showsEmptyState());
    EXPECT_EQ(chipLabels(), (QStringList{QStringLiteral("All"), QStringLiteral("Text"), QStringLiteral("Image"),
                                         QStringLiteral("Link"), QStringLiteral("File"), QStringLiteral("Color"),
                                         QStringLiteral("Pinned")}));
    EXPECT_EQ(chipCounts(),
              (QStringList{QStringLiteral("6"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1"),
                           QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));
    EXPECT_TRUE(v.chips().first()->isSelected());
    EXPECT_EQ(v.searchField()->placeholderText(), QStringLiteral("Search clipboard history…"));
    EXPECT_EQ(v.list()->model()->rowCount(), 6);
    // The pinned link comes first and is selected; the preview shows it.
    ASSERT_TRUE(v.preview()->item());
    EXPECT_EQ(v.preview()->item()->inlineText(), QStringLiteral("https://example.org/a/long/path"));
    EXPECT_EQ(v.grab().save(screenshotPath(QStringLiteral("palette"))), true);
    // The move is relative: from the selected row 0 it leads to row 3, the colour. The preview is
    // read right after it with no event processing between, so it must follow the selection
    // synchronously.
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
              QStringLiteral("Copy something and it will appear here.\nOpen this window anytime with Ctrl+Shift+V."));
    // Seven empty texts, one for each chip.
    EXPECT_EQ(chipCounts(), QStringList(7, QString()));
    EXPECT_EQ(v.hints().size(), 6);
    v.grab().save(screenshotPath(QStringLiteral("palette-empty")));

    // The first copy replaces the empty state, also while the palette is open.
    store->ingest({.kind = ClipKind::text, .text = QStringLiteral("first")});
    // The store's change reaches the model through the event loop; without this call the view
    // would still be showing the empty state.
    QCoreApplication::processEvents();
    EXPECT_FALSE(v.showsEmptyState());
    EXPECT_EQ(chipCounts().first(), QStringLiteral("1"));
}

TEST_F(PaletteViewTest, NoMatchesShowsTheSearchEmptyStateAndKeepsTheCounts)
{
    openWith(mixedHistory());
    PaletteView& v = makeView();
    model->setQuery(QStringLiteral("nothing like this"));
    ASSERT_TRUE(v.showsEmptyState());
    EXPECT_EQ(v.emptyState()->symbol(), QStringLiteral("magnifyingglass"));
    EXPECT_EQ(v.emptyState()->title(), QStringLiteral("No matches"));
    EXPECT_EQ(v.emptyState()->body(), QStringLiteral("Try a different search or filter."));
    // The counts belong to the whole history and not to the search: All stays at 6 although no row
    // is left.
    EXPECT_EQ(chipCounts().first(), QStringLiteral("6"));
    // The query was set on the model, so this checks the way back from the model into the field.
    // TypingSetsTheQuery covers the other direction.
    EXPECT_EQ(v.searchField()->text(), QStringLiteral("nothing like this"));
    model->setQuery(QString());
    EXPECT_FALSE(v.showsEmptyState());
}

// The body is laid out whole: wide and high enough for its wrapped lines, inside the empty state.
TEST_F(PaletteViewTest, TheNoMatchesBodyIsNeverClipped)
{
    // No colour among the entries, so the Color filter used below leads to the empty state without
    // any search.
    openWith(
        {entryOf(ClipKind::text, QStringLiteral("some text")), entryOf(ClipKind::link, QStringLiteral("https://a.b"))});
    PaletteView& v = makeView();
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    // Finds the label by its current text, so it has to be looked up again after each change of
    // language or cause. It gives null when no label carries the whole body.
    const auto bodyLabel = [&]() -> const QLabel* {
        for (const QLabel* label : v.emptyState()->findChildren<QLabel*>())
            if (label->text() == v.emptyState()->body())
                return label;
        return nullptr;
    };
    for (const char* code : {"en", "de"}) {
        l10n.apply(QString::fromUtf8(code));
        for (const bool bySearch : {true, false}) {
            SCOPED_TRACE(std::string(code) + (bySearch ? " after a search" : " after an empty chip"));
            // Both the filter and the query are cleared first, so that each round has a single
            // cause for its empty state and nothing carries over from the round before.
            model->setFilter(Filter::all());
            model->setQuery(QString());
            if (bySearch)
                model->setQuery(QStringLiteral("zzz"));
            else
                model->setFilter(Filter::kind(ClipKind::color));
            // Lets the layout requests posted by the new text run; the geometry read below would
            // otherwise be that of the previous text.
            QCoreApplication::processEvents();
            ASSERT_TRUE(v.showsEmptyState());
            const QLabel* label = bodyLabel();
            ASSERT_NE(label, nullptr);
            const QRect space = label->contentsRect();
            // Measures the wrapped text at the label's real width but with 1000 pixels of extra
            // height, so the height it needs comes out uncut. In a space of 200 x 30, a text of
            // three 15-pixel lines measures 45 high and fails the height check. The width check
            // catches a single word that is wider than the line and cannot be wrapped.
            const QRect needed = label->fontMetrics().boundingRect(space.adjusted(0, 0, 0, 1000),
                                                                   Qt::AlignHCenter | Qt::TextWordWrap, label->text());
            EXPECT_LE(needed.width(), space.width());
            EXPECT_LE(needed.height(), space.height());
            EXPECT_LE(label->heightForWidth(label->width()), label->height());
            // geometry() is in the coordinates of the label's parent, so the comparison holds for
            // a label lying directly in the empty state.
            EXPECT_TRUE(v.emptyState()->rect().contains(label->geometry()));
            v.grab().save(screenshotPath(QStringLiteral("palette-no-matches-") + QString::fromUtf8(code) +
                                         (bySearch ? QStringLiteral("-search") : QStringLiteral("-chip"))));
        }
    }
}

// The file list, like every preview, has no background of its own: the palette's backdrop shows through.
TEST_F(PaletteViewTest, TheFileListLiesOnThePalettesBackdrop)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        PaletteScope scope(dark);
        openWith({fileEntry({QStringLiteral("/home/user/report.pdf")})});
        PaletteView& v = makeView();
        v.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
        const QImage image = v.grab().toImage();
        // The pane's top left corner in the view's coordinates. Using it as a pixel position in
        // the grabbed picture assumes a device pixel ratio of 1.
        const QPoint pane = v.preview()->mapTo(&v, QPoint(0, 0));
        // The pane's padding, and a spot of the list below its only line.
        const QColor backdrop = image.pixelColor(pane + QPoint(4, 4));
        const QColor list = image.pixelColor(pane + QPoint(v.preview()->width() / 2, v.preview()->height() / 2));
        // A list that filled its own background with a colour other than the backdrop's would
        // differ here. name() compares red, green and blue and leaves out alpha.
        EXPECT_EQ(list.name(), backdrop.name());
    }
}

TEST_F(PaletteViewTest, HintsFollowTheCopyChoiceAtOnce)
{
    openWith(mixedHistory());
    PaletteView& v = makeView();
    const QList<std::pair<QString, QString>> pasting{{QStringLiteral("Enter"), QStringLiteral("Paste")},
                                                     {QStringLiteral("Alt+Enter"), QStringLiteral("Plain")},
                                                     {QStringLiteral("Ctrl+Enter"), QStringLiteral("Copy")},
                                                     {QStringLiteral("Ctrl+P"), QStringLiteral("Pin")},
                                                     {QStringLiteral("Ctrl+Backspace"), QStringLiteral("Delete")},
                                                     {QStringLiteral("Tab"), QStringLiteral("Filter")}};
    EXPECT_EQ(v.hints(), pasting);
    settings().setCopyInsteadOfPaste(true);
    QList<std::pair<QString, QString>> copying = pasting;
    // Only the labels trade places, the keys stay: Enter becomes Copy, Ctrl+Enter becomes Paste,
    // and Alt+Enter remains Plain. The hints are read without processing events, so the view has
    // to react to the setting directly.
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
        // Moves off the first row before the click; otherwise a chip that failed to reset the
        // selection could go unnoticed.
        model->moveSelection(1);
        // Chips and Filter::cycle() share one order, so the same index names a chip and the filter
        // it must set.
        QTest::mouseClick(v.chips().at(i), Qt::LeftButton);
        EXPECT_EQ(model->filter(), cycle.at(i)) << i;
        for (qsizetype j = 0; j < cycle.size(); ++j)
            EXPECT_EQ(v.chips().at(j)->isSelected(), i == j) << i << " " << j;
        if (!model->visible().isEmpty()) {
            EXPECT_EQ(model->selectedID(), model->visible().first().id) << i;
        }
    }
    // The chip that is already selected: the same filter again, and the first entry again.
    QTest::mouseClick(v.chips().at(1), Qt::LeftButton);
    // Chip 1 is Text, which has two entries here, so there is a second row to move to and the
    // following click has something to reset.
    model->moveSelection(1);
    QTest::mouseClick(v.chips().at(1), Qt::LeftButton);
    EXPECT_EQ(model->selectedID(), model->visible().first().id);
}

TEST_F(PaletteViewTest, TypingSetsTheQuery)
{
    openWith(mixedHistory());
    PaletteView& v = makeView();
    v.show();
    QTest::keyClicks(v.searchField(), QStringLiteral("fox"));
    EXPECT_EQ(model->query(), QStringLiteral("fox"));
    // Of the six entries only the sentence about the quick brown fox contains the word. The model
    // and the list are read straight after typing, so the search may not be delayed.
    ASSERT_EQ(model->visible().size(), 1);
    EXPECT_EQ(v.list()->model()->rowCount(), 1);
}

TEST_F(PaletteViewTest, ClicksSelectAndADoubleClickAsksToConfirm)
{
    openWith(mixedHistory());
    PaletteView& v = makeView();
    v.show();
    QSignalSpy confirmed(&v, &PaletteView::confirmRequested);
    QTest::mouseDClick(v.list()->viewport(), Qt::LeftButton, {}, rowRect(4).center());
    EXPECT_EQ(model->selectedID(), model->visible().at(4).id);
    // A double click includes an ordinary first click; exactly one signal shows that this click
    // did not ask for confirmation too.
    ASSERT_EQ(confirmed.count(), 1);
    // The signal carries the entry itself, so the receiver need not look up the selection. The
    // spy's first().first() is the first argument of the first emission.
    EXPECT_EQ(confirmed.first().first().value<ClipItem>().id, model->visible().at(4).id);

    // Well after the double click, so the next press starts afresh.
    QTest::mouseClick(v.list()->viewport(), Qt::LeftButton, {}, rowRect(2).center(), 1000);
    EXPECT_EQ(model->selectedID(), model->visible().at(2).id);
    EXPECT_EQ(confirmed.count(), 1);
}

TEST_F(PaletteViewTest, ASelectionOutOfViewIsScrolledIntoView)
{
    QList<ClipItem> many;
    for (int i = 0; i < 60; ++i)
        many.append(entryOf(ClipKind::text, QStringLiteral("entry %1").arg(i), i * 60));
    openWith(many);
    PaletteView& v = makeView();
    v.show();
    const QRect viewport = v.list()->viewport()->rect();
    // Row 40 must start out of view, or the check after the move would prove nothing.
    EXPECT_FALSE(viewport.contains(rowRect(40)));
    model->moveSelection(40);
    // contains() asks for the whole row, so one cut off at the edge of the viewport fails.
    EXPECT_TRUE(viewport.contains(rowRect(40)));
    model->moveSelection(-40);
    EXPECT_TRUE(viewport.contains(rowRect(0)));
}

TEST_F(PaletteViewTest, EachFocusRequestFocusesTheSearchFieldAShortMomentLater)
{
    openWith(mixedHistory());
    PaletteView& v = makeView();
    v.show();
    // A widget has the focus only while its window is active, so without this step the hasFocus()
    // checks could not succeed.
    QApplication::setActiveWindow(&v);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    v.chips().first()->setFocusPolicy(Qt::StrongFocus);
    // The chip takes the focus away from the search field, so that the field can be seen to get it
    // back.
    v.chips().first()->setFocus();
    // advance() takes seconds while focusDelayMs is in milliseconds. This also uses up the request
    // of the first showing, so that it cannot run in the middle of the rounds below.
    scheduler.advance(PaletteView::focusDelayMs / 1000.0);
    EXPECT_TRUE(v.searchField()->hasFocus()); // the first showing

    // Two rounds, because a view that answered only the first change of the ID would pass a single
    // one.
    for (int round = 0; round < 2; ++round) {
        v.chips().first()->setFocus();
        ASSERT_FALSE(v.searchField()->hasFocus());
        model->setFocusRequestID(model->focusRequestID() + 1);
        // Stops one millisecond short of the delay, and the 0.001 below completes it. A delay of
        // 50 ms would be split into 0.049 and 0.001, pinning the moment to the millisecond.
        scheduler.advance((PaletteView::focusDelayMs - 1) / 1000.0);
        EXPECT_FALSE(v.searchField()->hasFocus()); // not at once
        scheduler.advance(0.001);
        EXPECT_TRUE(v.searchField()->hasFocus());
    }
    // A view that goes leaves no focus work behind.
    model->setFocusRequestID(model->focusRequestID() + 1);
    // Destroyed while a request is still waiting. Work left in the scheduler would later run for a
    // view that no longer exists, so nothing may be pending. The reference v must not be used from
    // here on.
    view.reset();
    EXPECT_EQ(scheduler.pending(), 0);
}

TEST_F(PaletteViewTest, EveryTextFollowsALanguageSwitch)
{
    ClipItem image = imageEntry(std::nullopt);
    openWith({image});
    PaletteView& v = makeView();
    // The switch comes after the view was built, so the texts have to be replaced in place, and
    // without the help of the event loop.
    l10n.apply(QStringLiteral("de"));
    EXPECT_EQ(v.searchField()->placeholderText(), QStringLiteral("Zwischenablageverlauf durchsuchen …"));
    EXPECT_EQ(chipLabels().first(), QStringLiteral("Alle"));
    EXPECT_EQ(chipLabels().at(2), QStringLiteral("Bild"));
    EXPECT_EQ(v.hints().first().second, QStringLiteral("Einfügen"));
    EXPECT_EQ(v.hints().at(2).first, QStringLiteral("Strg+Enter"));
    EXPECT_EQ(v.hints().at(4).first, QStringLiteral("Strg+Rücktaste"));
    bool badge = false;
    // Searches the preview's labels only, so the Image chip, which reads "Bild" too, cannot
    // satisfy the check.
    for (const QLabel* label : v.preview()->findChildren<QLabel*>())
        badge = badge || label->text() == QLatin1String("Bild");
    EXPECT_TRUE(badge);

    model->setQuery(QStringLiteral("zzz"));
    EXPECT_EQ(v.emptyState()->title(), l10n.string(QStringLiteral("palette.noResults")));
    // The comparison above would also hold if both sides were still English; this one rules that
    // out.
    EXPECT_NE(v.emptyState()->title(), QStringLiteral("No matches"));
}

TEST_F(PaletteViewTest, AgesAndDatesFollowALanguageSwitch)
{
    const ClipItem item = entryOf(ClipKind::text, QStringLiteral("hello"), 300);
    openWith({item});
    PaletteView& v = makeView();
    const auto previewShows = [&](const QString& text) {
        for (const QLabel* label : v.preview()->findChildren<QLabel*>())
            if (label->text() == text)
                return true;
        return false;
    };
    for (const char* code : {"en", "de", "fr"}) {
        l10n.apply(QString::fromUtf8(code));
        // Made afresh for each language as the yardstick; the view and the row use the fixture's
        // own dates, which have to follow l10n.
        const DateFormatting expected(QString::fromUtf8(code), QByteArrayLiteral("UTC"));
        EXPECT_TRUE(previewShows(expected.mediumDateTime(item.createdAt))) << code;
        // The row and the expected text both measure the age against clock.now(), so they differ
        // only if the language does.
        EXPECT_EQ(PaletteRow(item, 0, false, clock.now()).ageText(l10n, dates),
                  expected.relative(item.createdAt, clock.now()))
            << code;
    }
}

TEST_F(PaletteViewTest, TheWindowItFillsIsCutToTheRoundedOutline)
{
    openWith(mixedHistory());
    QWidget window;
    window.resize(680, 440);
    new PaletteView(*model, l10n, settings(), *store, scheduler, icons, dates, &window); // owned by the window
    window.show();
    const QRegion mask = window.mask();
    // An empty region means that no mask was set. It contains no point, so the corner checks below
    // would pass without proving anything.
    ASSERT_FALSE(mask.isEmpty());
    // The pixels run from 0 to 679 and from 0 to 439, so each of these points lies one pixel
    // inside its corner and must be cut away.
    for (const QPoint corner : {QPoint(1, 1), QPoint(678, 1), QPoint(1, 438), QPoint(678, 438)})
        EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
    // Besides the centre, these are points one pixel from an edge but past the curve of the
    // corner. They fail if the rounding reaches too far, for example 14 pixels along the top edge.
    for (const QPoint inside : {QPoint(340, 220), QPoint(14, 1), QPoint(1, 220), QPoint(666, 438)})
        EXPECT_TRUE(mask.contains(inside)) << inside.x() << "," << inside.y();
}

// Reference pictures of the palette in light and dark, English and German: key names, slim scroll
// indicators over the list and the text, the file list on the backdrop.
TEST_F(PaletteViewTest, ReferencePictures)
{
    QList<ClipItem> history = mixedHistory();
    QStringList lines;
    for (int i = 1; i <= 80; ++i)
        lines.append(QStringLiteral("Line %1 of a long text that needs scrolling").arg(i));
    // With the ten older entries below, the history grows to 17, more than the list shows at once,
    // so it has something to scroll.
    history.prepend(entryOf(ClipKind::text, lines.join(QLatin1Char('\n')), 10));
    for (int i = 0; i < 10; ++i)
        history.append(entryOf(ClipKind::text, QStringLiteral("older entry %1").arg(i), 5000 + i * 600));
    for (const bool dark : {false, true}) {
        PaletteScope scope(dark);
        for (const char* code : {"en", "de"}) {
            l10n.apply(QString::fromUtf8(code));
            openWith(history);
            PaletteView& v = makeView();
            v.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
            const QString suffix =
                (dark ? QStringLiteral("dark-") : QStringLiteral("light-")) + QString::fromUtf8(code);
            // The pictures are meant to be looked at; the test itself checks only that each view
            // gets exposed.
            v.grab().save(screenshotPath(QStringLiteral("palette-") + suffix));
            model->setFilter(Filter::kind(ClipKind::file));
            QCoreApplication::processEvents();
            v.grab().save(screenshotPath(QStringLiteral("palette-files-") + suffix));
            view.reset();
        }
    }
}

TEST_F(PaletteViewTest, DarkAppearanceScreenshot)
{
    openWith(mixedHistory());
    PaletteView& v = makeView();
    // Sets the dark colours on the view's own palette and not through PaletteScope, so this shows
    // that the view follows the palette it is given.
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
