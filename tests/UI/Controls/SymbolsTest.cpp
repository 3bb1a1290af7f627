/*
 * Asks the symbol loader for pixmaps and measures what was drawn. A name must resolve to a
 * resource before its pixmap is looked at, and an unknown or empty name must give nothing.
 * inkPixels turns a pixmap into a number, so drawings are compared by their amount of ink and no
 * reference images are needed.
 */
#include "UI/Controls/Symbols.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Counts the pixels that are more than half opaque (alpha 129 to 255). Faint antialiased edges
// drop out, and the colour plays no part.
int inkPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    return count;
}

} // namespace

// Every symbol name that some view of the application asks for.
class SymbolNameTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SymbolNameTest, ResolvesToADrawableResource)
{
    const QString name = QString::fromLatin1(GetParam());
    // Fatal, because a missing name would go on to a null pixmap and hide the real cause behind a
    // count of 0.
    ASSERT_TRUE(Symbols::exists(name)) << GetParam();
    const QPixmap pixmap = Symbols::pixmap(name, 20, QFont::Normal, Qt::black);
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_GT(inkPixels(pixmap.toImage()), 10) << GetParam() << " draws (almost) nothing";
}

INSTANTIATE_TEST_SUITE_P(Referenced, SymbolNameTest,
                         ::testing::Values("checkmark", "chevron.down", "clock.arrow.circlepath", "doc",
                                           "doc.on.clipboard", "doc.text", "gearshape.fill", "hand.raised.fill",
                                           "info.circle.fill", "keyboard", "link", "lock.shield.fill",
                                           "magnifyingglass", "paintpalette", "person.crop.circle.fill", "photo",
                                           "pin.fill", "xmark.circle.fill"));

TEST(SymbolsTest, UnknownNameGivesNothing)
{
    EXPECT_FALSE(Symbols::exists(QStringLiteral("no.such.symbol")));
    EXPECT_FALSE(Symbols::exists(QString()));
    EXPECT_TRUE(Symbols::pixmap(QStringLiteral("no.such.symbol"), 12, QFont::Normal, Qt::black).isNull());
}

TEST(SymbolsTest, NamesListsEveryResource)
{
    const QStringList names = Symbols::names();
    EXPECT_TRUE(names.contains(QStringLiteral("pin.fill")));
    for (const QString& name : names)
        EXPECT_TRUE(Symbols::exists(name)) << name.toStdString();
}

TEST(SymbolsTest, InkTakesTheTintAndCutOutsStayClear)
{
    // The tint is translucent, so its alpha has to reach the pixels as well as its colour.
    const QColor tint(10, 132, 255, 200);
    const QImage image = Symbols::pixmap(QStringLiteral("xmark.circle.fill"), 40, QFont::Normal, tint).toImage();
    ASSERT_EQ(image.width(), Symbols::side(40));
    // The disc, away from the cross: fully inked in the tint.
    const QColor disc = image.pixelColor(image.width() / 2, int(image.height() * 0.12));
    // The tolerance absorbs rounding in premultiplied pixels: 132 at alpha 200 is stored as 104
    // and reads back as 133.
    EXPECT_NEAR(disc.red(), 10, 1);
    EXPECT_NEAR(disc.green(), 132, 1);
    EXPECT_NEAR(disc.blue(), 255, 1);
    EXPECT_NEAR(disc.alpha(), 200, 2);
    // The crossing of the two strokes is cut out of the disc.
    EXPECT_LT(image.pixelColor(image.width() / 2, image.height() / 2).alpha(), 10);
    // Outside the disc nothing is drawn.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

TEST(SymbolsTest, HeavierWeightDrawsThickerStrokes)
{
    // Symbol and size stay fixed, so a difference in ink comes from the weight alone.
    const auto ink = [](QFont::Weight weight) {
        return inkPixels(Symbols::pixmap(QStringLiteral("magnifyingglass"), 30, weight, Qt::black).toImage());
    };
    EXPECT_LT(ink(QFont::Light), ink(QFont::Normal));
    EXPECT_LT(ink(QFont::Normal), ink(QFont::Bold));
}

TEST(SymbolsTest, DevicePixelRatioScalesThePixels)
{
    // Size 10 is in logical units. The pixmap must hold twice the pixels and also carry the ratio,
    // or it would be painted at double size.
    const QPixmap pixmap = Symbols::pixmap(QStringLiteral("pin.fill"), 10, QFont::Normal, Qt::black, 2.0);
    EXPECT_EQ(pixmap.width(), 2 * Symbols::side(10));
    EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), 2.0);
}
