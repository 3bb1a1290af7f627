/*
 * Renders the preview pane for one clipboard entry at a time and reads the result back from its
 * labels, child widgets and pixels. show() replaces the shared pane and image, and the query
 * helpers then look at whichever pane came last, so a reference or widget pointer from an earlier
 * show() is dead after the next one. Changing a pane directly, as the language test does, leaves
 * the image as it was. The text-cutting test needs no pane and calls the static function on bare
 * entries.
 */
#include "UI/Palette/PreviewPane.h"

#include "support/PaletteFixture.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

class PreviewPaneTest : public PaletteFixture {
protected:
    void SetUp() override { openWith({}); }

    PreviewPane& show(const std::optional<ClipItem>& item)
    {
        pane = std::make_unique<PreviewPane>(sources());
        // The pixel probes depend on this size: they look at the middle column and at fixed
        // distances from the top or bottom edge. A grab has device pixels, so those distances
        // match the layout at a scale of 1.
        pane->resize(344, 310);
        pane->setItem(item);
        pane->show();
        image = pane->grab().toImage();
        return *pane;
    }
    // The labels of the meta line, by what they say.
    QStringList labelTexts() const
    {
        QStringList out;
        // Visibility is asked relative to the pane, so labels on the stack's pages that are not
        // current drop out, whatever the state of the window itself.
        for (const QLabel* label : pane->findChildren<QLabel*>())
            if (label->isVisibleTo(pane.get()) && !label->text().isEmpty())
                out.append(label->text());
        return out;
    }
    QPlainTextEdit* textView() const { return pane->findChild<QPlainTextEdit*>(); }
    QWidget* currentContent() const { return pane->findChild<QStackedWidget*>()->currentWidget(); }
    QStringList fileLines() const
    {
        QStringList out;
        // A file row is recognised by an accessible name that starts with a slash, so the test
        // paths must be absolute. Comparing the list with the paths checks their order too.
        for (const QWidget* w : pane->findChildren<QWidget*>())
            if (w->accessibleName().startsWith(QLatin1Char('/')))
                out.append(w->accessibleName());
        return out;
    }

    std::unique_ptr<PreviewPane> pane;
    QImage image;
};

TEST_F(PreviewPaneTest, TextIsCutAtTenThousandCharactersAndACutTextEndsWithAnEllipsis)
{
    const QString accented = QStringLiteral("e\u0301"); // one character, two code units
    struct Case {
        const char* what;
        std::optional<QString> text;
        bool hasTextBlob;
        QString expected;
    };
    // The limit counts whole characters: 10'000 accented letters are 20'000 code units and 30'000
    // UTF-8 bytes, yet stay uncut. One more letter brings the ellipsis, and no accent is parted
    // from its letter. Text with its own file follows the same limit, so 4'096 inline characters
    // get no ellipsis although more text exists elsewhere.
    const QList<Case> cases{
        {"short", QStringLiteral("hello"), false, QStringLiteral("hello")},
        {"exactly the limit", QString(10'000, u'a'), false, QString(10'000, u'a')},
        {"one more", QString(10'000, u'a') + u'b', false, QString(10'000, u'a') + QStringLiteral(" …")},
        {"characters, not code units", accented.repeated(10'000), false, accented.repeated(10'000)},
        {"characters cut whole", accented.repeated(10'001), false, accented.repeated(10'000) + QStringLiteral(" …")},
        {"the rest in its own file", QString(4'096, u'x'), true, QString(4'096, u'x')},
        {"in its own file and over the limit", QString(10'001, u'x'), true,
         QString(10'000, u'x') + QStringLiteral(" …")},
        {"no text", std::nullopt, false, QString()},
    };
    for (const Case& c : cases) {
        ClipItem item = entryOf(ClipKind::text, QString());
        item.text = c.text ? std::optional<QByteArray>(c.text->toUtf8()) : std::nullopt;
        item.hasTextBlob = c.hasTextBlob;
        EXPECT_EQ(PreviewPane::previewText(item), c.expected) << c.what;
    }
}

TEST_F(PreviewPaneTest, TextAndLinksShowAsPlainSelectableText)
{
    for (const ClipKind kind : {ClipKind::text, ClipKind::link}) {
        // A rich-text view would swallow the tags and turn the entity into a bare ampersand, so an
        // unchanged string proves plain display. All of it is ASCII, so size() equals the number
        // of characters.
        const QString markup = QStringLiteral("<b>bold</b> <img src=\"https://example.org/x.png\"> &amp;");
        ClipItem item = entryOf(kind, markup);
        show(item);
        ASSERT_EQ(currentContent(), textView());
        EXPECT_EQ(textView()->toPlainText(), markup);
        EXPECT_TRUE(textView()->isReadOnly());
        EXPECT_EQ(textView()->textInteractionFlags(), Qt::TextSelectableByMouse);
        EXPECT_TRUE(labelTexts().contains(QString::number(markup.size()) + QStringLiteral(" characters")));
    }
    // A long text, which the store keeps in its own file: the inline part as it is, the whole count in the
    // size text.
    store->ingest({.kind = ClipKind::text, .text = QString(20'000, u'y')});
    ASSERT_EQ(store->items().size(), 1);
    const ClipItem blob = store->items().first();
    // Without its own file the entry would hold the full text inline, and the 4'096 characters
    // expected below would not apply.
    ASSERT_TRUE(blob.hasTextBlob);
    show(blob);
    EXPECT_EQ(textView()->toPlainText(), QString(4'096, u'y'));
    EXPECT_TRUE(labelTexts().contains(QStringLiteral("20000 characters")));
}

TEST_F(PreviewPaneTest, ImageShowsItsThumbnailOrOnlyItsMeta)
{
    show(imageEntry(QColor(200, 40, 90), 1920, 1080));
    EXPECT_EQ(image.pixelColor(image.width() / 2, 60), QColor(200, 40, 90));
    EXPECT_TRUE(labelTexts().contains(QStringLiteral("1920 × 1080 px")));

    show(imageEntry(std::nullopt, 640, 480));
    // The same spot is probed as above, so without a thumbnail the colour of the earlier image
    // must not appear there.
    EXPECT_NE(image.pixelColor(image.width() / 2, 60), QColor(200, 40, 90));
    EXPECT_TRUE(labelTexts().contains(QStringLiteral("640 × 480 px")));
    EXPECT_TRUE(labelTexts().contains(QStringLiteral("Image")));

    ClipItem unsized = imageEntry(std::nullopt);
    // One absent dimension is enough to drop the whole size text; the width that is left is not
    // shown alone.
    unsized.pixelHeight.reset();
    show(unsized);
    EXPECT_FALSE(labelTexts().join(u'|').contains(QStringLiteral(" px")));
}

TEST_F(PreviewPaneTest, FilesShowOneLinePerPath)
{
    const QStringList paths{QStringLiteral("/home/user/a.txt"), QStringLiteral("/home/user/b.pdf"),
                            QStringLiteral("/nowhere/c")};
    show(fileEntry(paths));
    EXPECT_EQ(fileLines(), paths);
    EXPECT_TRUE(labelTexts().contains(QStringLiteral("3 files")));

    ClipItem none = fileEntry({});
    // An absent path list differs from an empty one, and must still count as 0 files.
    none.fileURLs.reset();
    show(none);
    EXPECT_TRUE(fileLines().isEmpty());
    EXPECT_TRUE(labelTexts().contains(QStringLiteral("0 files")));
}

TEST_F(PreviewPaneTest, ColourShowsItsSwatchAndHexInMonospace)
{
    show(colourEntry(QStringLiteral("#FF8800")));
    EXPECT_TRUE(labelTexts().contains(QStringLiteral("#FF8800")));
    // The 96-point swatch is centred 16 points below the top of the content.
    EXPECT_EQ(image.pixelColor(image.width() / 2, 12 + 16 + 48), QColor(255, 0x88, 0));
    for (const QLabel* label : pane->findChildren<QLabel*>()) {
        if (label->text() == QLatin1String("#FF8800")) {
            // The narrowest and widest letters have equal advances in a fixed-pitch font, which
            // checks the font without naming a family.
            const QFontMetrics metrics(label->font());
            EXPECT_EQ(metrics.horizontalAdvance(u'i'), metrics.horizontalAdvance(u'W'));
        }
    }

    show(colourEntry(std::nullopt));
    // An entry without a colour still draws a swatch, in neutral grey.
    EXPECT_EQ(image.pixelColor(image.width() / 2, 12 + 16 + 48), QColor(0x88, 0x88, 0x88));
}

TEST_F(PreviewPaneTest, MetaLineNamesTheSourceAndTheDate)
{
    ClipItem known = entryOf(ClipKind::text, QStringLiteral("x"));
    known.sourceAppBundleID = editorID;
    known.sourceAppName = QStringLiteral("Editor");
    show(known);
    EXPECT_TRUE(labelTexts().contains(QStringLiteral("Editor")));
    EXPECT_TRUE(labelTexts().contains(dates.mediumDateTime(known.createdAt)));
    EXPECT_TRUE(labelTexts().contains(QStringLiteral("Text")));
    // The application's icon leads the meta line, near the bottom left.
    bool iconShown = false;
    // One pixel of the exact icon colour in the bottom left corner suffices, so small shifts of
    // the layout do not break the check.
    for (int y = image.height() - 60; y < image.height(); ++y)
        for (int x = 0; x < 40; ++x)
            iconShown = iconShown || image.pixelColor(x, y) == editorGreen();
    EXPECT_TRUE(iconShown);

    ClipItem unknown = entryOf(ClipKind::text, QStringLiteral("x"));
    // Without a stored count the label is left out, rather than showing a zero or counting the
    // text anew.
    unknown.charCount.reset();
    show(unknown);
    EXPECT_TRUE(labelTexts().contains(QStringLiteral("—")));
    EXPECT_FALSE(labelTexts().join(u'|').contains(QStringLiteral("characters")));
}

TEST_F(PreviewPaneTest, WithoutAnEntryThePaneIsBlank)
{
    show(std::nullopt);
    EXPECT_TRUE(labelTexts().isEmpty());
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            ASSERT_EQ(qAlpha(image.pixel(x, y)), qAlpha(pane->grab().toImage().pixel(0, 0)));
}

TEST_F(PreviewPaneTest, TextsFollowTheInterfaceLanguage)
{
    ClipItem item = imageEntry(std::nullopt);
    PreviewPane& p = show(entryOf(ClipKind::text, QStringLiteral("abc")));
    EXPECT_TRUE(labelTexts().contains(QStringLiteral("3 characters")));
    l10n.apply(QStringLiteral("de"));
    // The pane is told to retranslate after the language has changed. The later setItem() needs no
    // second call, as it builds its texts in the current language.
    p.retranslate();
    EXPECT_TRUE(labelTexts().contains(QStringLiteral("Zeichen: 3")));
    p.setItem(item);
    EXPECT_TRUE(labelTexts().contains(QStringLiteral("Bild")));
}

} // namespace
