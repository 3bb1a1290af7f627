/*
 * Paints single palette rows into an image and checks the colours of chosen pixels, and checks the
 * badge, age and swatch values directly through the row's functions. Rendering goes through one
 * helper that draws on a white background at a fixed width, so the sample points and expected
 * blends rest on that background and on the row's layout. Comparisons allow a tolerance per
 * channel, and text or symbols are found by searching an area for a matching pixel instead of
 * relying on exact glyph shapes.
 */
#include "UI/Palette/PaletteRow.h"

#include "Support/Theme.h"
#include "UI/Palette/ClipKindStyle.h"
#include "support/PaletteFixture.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 323; // the list's width less its padding
// The thumbnail is a square of 30 pixels that starts at (9, 6), so its centre is (24, 21). A
// change to the row's margins or thumbnail size has to be repeated in these points.
const QPoint kThumbCentre(9 + 15, 6 + 15);
const QPoint kThumbCorner(9 + 3, 6 + 3); // inside the thumbnail's rounded corner
// The centre of a 16 pixel icon that ends at the right margin: 323 - 9 - 8 = 315 - 9 = 306. It
// holds for rows without a badge.
const QPoint kIconCentre(kWidth - 9 - 8, 21);
// Must stay white, because over() mixes with 255 in each channel.
const QColor kBackground(255, 255, 255);

// Compares each channel on its own, with the tolerance included, and ignores alpha.
bool near(const QColor& a, const QColor& b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The colour of tint at opacity over the white background.
QColor over(const QColor& tint, qreal opacity)
{
    // Ordinary alpha blending for one channel: at opacity 0.16 a tint value of 0 gives 255 * 0.84
    // = 214.2, rounded to 214.
    auto mix = [&](int c, int b) { return int(std::lround(c * opacity + b * (1 - opacity))); };
    return QColor(mix(tint.red(), 255), mix(tint.green(), 255), mix(tint.blue(), 255));
}

// The bounds are inclusive because QRect's bottom() and right() name the last row and column
// inside it. The area must lie within the image, since pixelColor() has no valid colour to give
// outside.
bool anyPixel(const QImage& image, const QRect& area, const std::function<bool(const QColor&)>& test)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixelColor(x, y)))
                return true;
    return false;
}

class PaletteRowTest : public PaletteFixture {
protected:
    // The rows are built from entries made in each test, so the history itself can stay empty.
    void SetUp() override { openWith({}); }

    QImage render(const ClipItem& item, int index = 1, bool selected = false)
    {
        QImage image(kWidth, PaletteRow::height, QImage::Format_ARGB32_Premultiplied);
        image.fill(kBackground);
        QPainter painter(&image);
        PaletteRow(item, index, selected, clock.now()).paint(painter, image.rect(), sources(), false);
        // Painting has to end before the image is returned, as an image must not be moved or
        // destroyed while a painter is still active on it.
        painter.end();
        return image;
    }
    // Title and age: right of the thumbnail, left of the trailing elements.
    static QRect textArea() { return QRect(9 + 30 + 9, 6, 150, 30); }
};

TEST_F(PaletteRowTest, ThumbnailFollowsTheKind)
{
    struct Case {
        const char* what;
        ClipItem item;
        QPoint at;
        QColor expected;
    };
    // A swatch or picture fills the thumbnail and is sampled at its centre. The chips carry a
    // symbol there, so their pale background is sampled in the corner instead.
    const QList<Case> cases{
        {"a colour swatch", colourEntry(QStringLiteral("#FF0000")), kThumbCentre, QColor(255, 0, 0)},
        {"an image's thumbnail", imageEntry(QColor(40, 120, 200)), kThumbCentre, QColor(40, 120, 200)},
        {"an image without thumbnail: the orange chip", imageEntry(std::nullopt), kThumbCorner,
         over(ClipKindStyle::tint(ClipKind::image), 0.16)},
        {"text", entryOf(ClipKind::text, QStringLiteral("t")), kThumbCorner,
         over(ClipKindStyle::tint(ClipKind::text), 0.16)},
        {"link", entryOf(ClipKind::link, QStringLiteral("https://a.example")), kThumbCorner,
         over(ClipKindStyle::tint(ClipKind::link), 0.16)},
        {"file", fileEntry({QStringLiteral("/a/b")}), kThumbCorner, over(ClipKindStyle::tint(ClipKind::file), 0.16)},
    };
    for (const Case& c : cases) {
        const QImage image = render(c.item);
        EXPECT_TRUE(near(image.pixelColor(c.at), c.expected))
            << c.what << ": " << image.pixelColor(c.at).name().toStdString();
    }
}

TEST_F(PaletteRowTest, KindChipShowsTheKindsSymbolInItsTint)
{
    for (const ClipKind kind : {ClipKind::text, ClipKind::link, ClipKind::file}) {
        const QImage image = render(entryOf(kind, QStringLiteral("x")));
        const QColor tint = ClipKindStyle::tint(kind);
        // Searches the 14 by 14 pixels around the centre for nearly the full tint. The chip's own
        // background is the same tint at 16 percent and too pale to match, so a hit comes from the
        // symbol.
        EXPECT_TRUE(anyPixel(image, QRect(kThumbCentre - QPoint(7, 7), QSize(14, 14)), [&](const QColor& c) {
            return near(c, tint, 20);
        })) << toString(kind).toStdString();
    }
}

TEST_F(PaletteRowTest, SelectedRowIsWhiteOnTheAccent)
{
    const ClipItem item = entryOf(ClipKind::text, QStringLiteral("MMMMMMMM"), 0, true);
    const QImage selected = render(item, 0, true);
    const QImage plain = render(item, 0, false);
    // Lies left of the thumbnail, which starts at x = 9, so it shows the row's background and
    // nothing drawn on top.
    const QPoint padding(4, 21);
    EXPECT_TRUE(near(selected.pixelColor(padding), Theme::accent()));
    EXPECT_TRUE(near(plain.pixelColor(padding), kBackground));
    auto whiteish = [](const QColor& c) { return c.red() > 230 && c.green() > 230 && c.blue() > 230; };
    auto darkish = [](const QColor& c) { return c.red() < 60 && c.green() < 60 && c.blue() < 60; };
    EXPECT_TRUE(anyPixel(selected, textArea(), whiteish));
    EXPECT_FALSE(anyPixel(selected, textArea(), darkish));
    EXPECT_TRUE(anyPixel(plain, textArea(), darkish));
    // The pin mark: accent on a plain row, white on the selected one; it sits left of the badge.
    const QRect trailing(kWidth - 70, 6, 61, 30);
    // The background of a plain row is white, so the accent found here must have been painted by
    // the row's trailing elements.
    EXPECT_TRUE(anyPixel(plain, trailing, [](const QColor& c) { return near(c, Theme::accent(), 30); }));
}

TEST_F(PaletteRowTest, ApplicationIconOnlyForAnInstalledApplication)
{
    struct Case {
        std::optional<QString> bundleID;
        bool shown;
    };
    for (const Case& c :
         QList<Case>{{editorID, true}, {QStringLiteral("org.example.Gone"), false}, {std::nullopt, false}}) {
        ClipItem item = entryOf(ClipKind::text, QStringLiteral("x"));
        item.sourceAppBundleID = c.bundleID;
        // Index 20 is beyond the nine rows with a badge, so the icon takes the place at the right
        // edge where kIconCentre looks.
        const QImage image = render(item, 20);
        EXPECT_EQ(near(image.pixelColor(kIconCentre), editorGreen()), c.shown)
            << c.bundleID.value_or(QString()).toStdString();
    }
}

// The index counts from 0 and the badge from 1, so index 8 is the last with one, Ctrl+9, and index
// 9 has none. The key's name follows the language, as Strg in German shows.
TEST_F(PaletteRowTest, BadgeFollowsThePositionForTheFirstNineRows)
{
    const ClipItem item = entryOf(ClipKind::text, QStringLiteral("x"));
    const QList<std::pair<int, std::optional<QString>>> cases{{0, QStringLiteral("Ctrl+1")},
                                                              {4, QStringLiteral("Ctrl+5")},
                                                              {8, QStringLiteral("Ctrl+9")},
                                                              {9, std::nullopt},
                                                              {120, std::nullopt}};
    for (const auto& [index, badge] : cases)
        EXPECT_EQ(PaletteRow(item, index, false, clock.now()).badgeText(AppLanguage::en), badge) << index;
    EXPECT_EQ(PaletteRow(item, 2, false, clock.now()).badgeText(AppLanguage::de), QStringLiteral("Strg+3"));
}

TEST_F(PaletteRowTest, AgeIsJustNowUnderTenSecondsThenRelative)
{
    struct Case {
        qint64 ageMs;
        QString expected;
    };
    // The limit is exact: 9,900 ms is still "just now" and 10,000 ms is already "10 sec. ago". A
    // negative age puts the copy a minute after the clock and must not give a negative or future
    // time.
    const QList<Case> cases{
        {0, QStringLiteral("just now")},
        {9'900, QStringLiteral("just now")},
        {-60'000, QStringLiteral("just now")}, // copied after the clock last ticked
        {10'000, QStringLiteral("10 sec. ago")},
        {5 * 60'000, QStringLiteral("5 min. ago")},
        {3 * 3'600'000, QStringLiteral("3 hr. ago")},
    };
    for (const Case& c : cases) {
        ClipItem item = entryOf(ClipKind::text, QStringLiteral("x"));
        item.createdAt = clock.now().addMSecs(-c.ageMs);
        EXPECT_EQ(PaletteRow(item, 0, false, clock.now()).ageText(l10n, dates), c.expected) << c.ageMs;
    }
    // Switches the fixture's language for the rest of the test, so it has to come after the
    // English cases.
    l10n.apply(QStringLiteral("de"));
    EXPECT_EQ(PaletteRow(entryOf(ClipKind::text, QStringLiteral("x")), 0, false, clock.now()).ageText(l10n, dates),
              QStringLiteral("gerade eben"));
}

TEST(PaletteRowSwatchTest, ReadsTheLow24BitsOfTheHexDigits)
{
    const QColor grey(0x88, 0x88, 0x88);
    // The first character is dropped and the rest read as one hexadecimal number, whose low 24
    // bits are the colour. "#ABC" is thus 0x000ABC, red 0, green 0x0A and blue 0xBC. Anything that
    // is not a number as a whole, including no digits or more than 64 bits, gives the grey.
    const QList<std::pair<std::optional<QString>, QColor>> cases{
        {QStringLiteral("#FF0000"), QColor(255, 0, 0)},
        {QStringLiteral("#ff8800"), QColor(255, 0x88, 0)},
        {QStringLiteral("#ABC"), QColor(0, 0x0A, 0xBC)},         // three digits are not expanded
        {QStringLiteral("#11223344"), QColor(0x22, 0x33, 0x44)}, // of eight only the last six count
        {QStringLiteral("#+00FF00"), QColor(0, 255, 0)},
        {QStringLiteral("x0000FF"), QColor(0, 0, 255)}, // whatever the first character is
        {QStringLiteral("#GG0000"), grey},
        {QStringLiteral("#12 345"), grey},
        {QStringLiteral("#"), grey},
        {QStringLiteral("#+"), grey},
        {QString(), grey},
        {std::nullopt, grey},
        {QStringLiteral("#FFFFFFFFFFFFFFFF"), QColor(255, 255, 255)}, // 64 bits still read
        {QStringLiteral("#1FFFFFFFFFFFFFFFF"), grey},                 // beyond 64 bits
    };
    for (const auto& [hex, expected] : cases)
        EXPECT_EQ(PaletteRow::swatchColour(hex), expected) << hex.value_or(QStringLiteral("(none)")).toStdString();
}

} // namespace
