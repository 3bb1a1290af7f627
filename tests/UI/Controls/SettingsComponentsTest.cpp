/*
 * Checks the building blocks of a settings page: badges, rows, notes, key chips, icons, backdrops,
 * cards and dividers. Text tests use a translator backed by a temporary home, switch its language
 * and expect existing widgets to relabel themselves. Colour tests set a light or dark palette,
 * then read either the label's palette or pixels from a grabbed image. Expected pixels are worked
 * out by blending translucent colours over the window's black or white. Layout tests need a shown
 * host, as positions and visibility are not settled before that.
 */
#include "Platform/UserDefaults.h"
#include "Support/FrameworkLanguage.h"
#include "Support/L10n.h"
#include "Support/Theme.h"
#include "UI/Controls/AppIconView.h"
#include "UI/Controls/FooterNote.h"
#include "UI/Controls/KeyComboChips.h"
#include "UI/Controls/PermissionStatusBadge.h"
#include "UI/Controls/RowDivider.h"
#include "UI/Controls/SettingsCard.h"
#include "UI/Controls/SettingsRow.h"
#include "UI/Controls/Style.h"
#include "UI/Controls/VisualEffectView.h"
#include "support/PaletteScope.h"
#include "support/TempHome.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

void expectColour(const QColor& actual, const QColor& expected, const std::string& what)
{
    // One step per channel is allowed for rounding in blending and painting.
    EXPECT_NEAR(actual.red(), expected.red(), 1) << what;
    EXPECT_NEAR(actual.green(), expected.green(), 1) << what;
    EXPECT_NEAR(actual.blue(), expected.blue(), 1) << what;
}

// The backdrop that translucent colours are blended over when an expected pixel is computed.
QColor window(bool dark)
{
    return dark ? Qt::black : Qt::white;
}

} // namespace

class PermissionStatusBadgeTest : public ::testing::Test {
protected:
    // The language code is static and outlives the fixture, so it is cleared to keep one test's
    // language out of the next.
    void TearDown() override { FrameworkLanguage::setCode(std::nullopt); }

    // The order of these members matters: defaults takes its path from home, and l10n refers to
    // defaults. They are built from top to bottom and destroyed in reverse.
    TempHome home;
    UserDefaults defaults{home.configHome() + QStringLiteral("/defaults.json")};
    L10n l10n{defaults, [] { return QStringList{QStringLiteral("en")}; }};
};

struct BadgeCase {
    bool granted;
    const char* language;
    const char* text;
};

// The fixture already derives from ::testing::Test, so the parameter comes from
// WithParamInterface. TestWithParam would bring in a second Test base.
class PermissionStatusBadgeTextTest : public PermissionStatusBadgeTest,
                                      public ::testing::WithParamInterface<BadgeCase> {};

TEST_P(PermissionStatusBadgeTextTest, ShowsTheStateInTheCurrentLanguage)
{
    const BadgeCase& c = GetParam();
    // The language is set before the badge is built, so this covers the initial text. A switch
    // while the badge exists is tested separately.
    l10n.apply(QString::fromLatin1(c.language));
    PermissionStatusBadge badge(c.granted, l10n);
    EXPECT_EQ(badge.textLabel()->text(), QString::fromUtf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(Cases, PermissionStatusBadgeTextTest,
                         ::testing::Values(BadgeCase{true, "en", "Granted"}, BadgeCase{false, "en", "Not granted"},
                                           BadgeCase{true, "de", "Erteilt"}, BadgeCase{false, "de", "Nicht erteilt"},
                                           BadgeCase{true, "ja", "許可済み"}));

TEST_F(PermissionStatusBadgeTest, FollowsALanguageSwitchAndAStateChange)
{
    PermissionStatusBadge badge(false, l10n);
    EXPECT_EQ(badge.textLabel()->text(), QStringLiteral("Not granted"));
    l10n.apply(QStringLiteral("de"));
    EXPECT_EQ(badge.textLabel()->text(), QStringLiteral("Nicht erteilt"));
    // The new state must be shown in the language switched to above, not in the one the badge was
    // built with.
    badge.setGranted(true);
    EXPECT_EQ(badge.textLabel()->text(), QStringLiteral("Erteilt"));
}

struct BadgeColourCase {
    bool granted;
    bool dark;
};

class PermissionStatusBadgeColourTest : public PermissionStatusBadgeTest,
                                        public ::testing::WithParamInterface<BadgeColourCase> {};

TEST_P(PermissionStatusBadgeColourTest, DotAndTextColours)
{
    const BadgeColourCase c = GetParam();
    PaletteScope scope(c.dark);
    QWidget host;
    auto* badge = new PermissionStatusBadge(c.granted, l10n, &host);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // No layout manages the badge inside the host, so it is given its preferred size before the
    // picture is taken.
    badge->adjustSize();
    const QImage image = badge->grab().toImage();
    // The dot is 7 pixels wide, so x 3 is its middle column, clear of the antialiased rim.
    const QColor dot = image.pixelColor(3, badge->height() / 2);
    expectColour(dot, c.granted ? QColor(52, 199, 89) : Theme::warn(), "dot");
    EXPECT_EQ(badge->textLabel()->font().pixelSize(), 11);
    EXPECT_EQ(badge->textLabel()->palette().color(badge->textLabel()->foregroundRole()), Style::secondaryLabel(c.dark));
    // The text starts at x 12: 7 pixels of dot and a gap of 5.
    EXPECT_EQ(badge->textLabel()->x() - 7, 5);
}

INSTANTIATE_TEST_SUITE_P(Cases, PermissionStatusBadgeColourTest,
                         ::testing::Values(BadgeColourCase{true, false}, BadgeColourCase{false, false},
                                           BadgeColourCase{true, true}, BadgeColourCase{false, true}));

TEST(SettingsRowTest, WithoutSubtitleShowsOnlyTheTitleAndKeepsItsTextColumnWide)
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* control = new QLabel(QStringLiteral("ctl"));
    auto* row = new SettingsRow(QStringLiteral("Hi"), std::nullopt, QFont::Normal, control);
    layout->addWidget(row);
    host.resize(260, 80);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // isVisible() is true only when the ancestors are shown as well, so this check means something
    // only after the host has been exposed.
    EXPECT_FALSE(row->subtitleLabel()->isVisible());
    EXPECT_GE(row->textColumn()->width(), SettingsRow::minimumTextWidth);
    EXPECT_EQ(row->textColumn()->x(), 16);
    // The control ends 16 pixels before the row's right edge, matching the text's margin at the
    // left. The extra 1 is there because QRect::right() is the last pixel inside.
    EXPECT_EQ(row->control()->geometry().right(), row->width() - 16 - 1);

    // A subtitle given to a row already on screen must appear without the row being rebuilt.
    row->setSubtitle(QStringLiteral("More about it"));
    EXPECT_TRUE(row->subtitleLabel()->isVisible());
    EXPECT_EQ(row->subtitleLabel()->font().pixelSize(), 11);
}

TEST(SettingsRowTest, TitleWeightAndColours)
{
    for (const bool dark : {false, true}) {
        PaletteScope scope(dark);
        // The row is built without a control here, so a null control is a valid argument.
        SettingsRow row(QStringLiteral("a@b.c"), QStringLiteral("sub"), QFont::DemiBold, nullptr);
        EXPECT_EQ(row.titleLabel()->font().weight(), QFont::DemiBold);
        // Plain text keeps a title that happens to contain markup from being rendered as rich
        // text.
        EXPECT_EQ(row.titleLabel()->textFormat(), Qt::PlainText);
        EXPECT_EQ(row.subtitleLabel()->palette().color(row.subtitleLabel()->foregroundRole()),
                  Style::tertiaryLabel(dark));
    }
}

TEST(FooterNoteTest, TintOrTertiary)
{
    for (const bool dark : {false, true}) {
        PaletteScope scope(dark);
        FooterNote plain(QStringLiteral("note"));
        EXPECT_EQ(plain.palette().color(plain.foregroundRole()), Style::tertiaryLabel(dark));
        FooterNote tinted(QStringLiteral("warning"), Theme::warn());
        EXPECT_EQ(tinted.palette().color(tinted.foregroundRole()), Theme::warn());
        // Taking the tint away returns the note to the colour of the current appearance, as if it
        // had never been tinted.
        tinted.setTint(std::nullopt);
        EXPECT_EQ(tinted.palette().color(tinted.foregroundRole()), Style::tertiaryLabel(dark));
        EXPECT_EQ(plain.font().pixelSize(), 11);
    }
}

TEST(FooterNoteTest, PlainFollowsAnAppearanceSwitch)
{
    PaletteScope scope(false);
    FooterNote note(QStringLiteral("note"));
    // The note exists before the switch, so it has to update its own colour. The test above builds
    // its notes after the palette is set.
    PaletteScope::apply(true);
    EXPECT_EQ(note.palette().color(note.foregroundRole()), Style::tertiaryLabel(true));
}

struct ChipsCase {
    QStringList parts;
    int chips;
    QStringList shown; // the chips' texts
};

class KeyComboChipsTest : public ::testing::TestWithParam<ChipsCase> {
protected:
    void TearDown() override { FrameworkLanguage::setCode(std::nullopt); }

    TempHome home;
    UserDefaults defaults{home.configHome() + QStringLiteral("/defaults.json")};
    L10n l10n{defaults, [] { return QStringList{QStringLiteral("en")}; }};
};

// Checks each chip's text and size and the space between neighbours. A chip is 22 high, at least
// 20 wide and at least 10 wider than its text, and 3 free pixels separate it from the one before.
// An empty list must give a hint of zero width, so that it takes no room in a row.
TEST_P(KeyComboChipsTest, OneChipPerPartInOrder)
{
    const ChipsCase& c = GetParam();
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* chips = new KeyComboChips(c.parts, l10n);
    layout->addWidget(chips, 0, Qt::AlignLeft);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    ASSERT_EQ(chips->chips().size(), c.chips);
    for (int i = 0; i < c.chips; ++i) {
        const QLabel* chip = chips->chips()[i];
        EXPECT_EQ(chip->text(), c.shown[i]);
        EXPECT_EQ(chip->height(), 22);
        EXPECT_GE(chip->width(), 20);
        EXPECT_GE(chip->width(), chip->fontMetrics().horizontalAdvance(c.shown[i]) + 10);
        if (i > 0) {
            EXPECT_EQ(chip->x() - chips->chips()[i - 1]->geometry().right() - 1, 3);
        }
    }
    if (c.chips == 0) {
        EXPECT_EQ(chips->sizeHint().width(), 0);
    }
}

// Modifier symbols are shown by name, while other parts are shown unchanged. Repeated parts are
// not merged: two equal symbols give two chips. A part with spaces in it stays one chip.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyComboChipsTest,
    ::testing::Values(
        ChipsCase{{}, 0, {}},
        ChipsCase{{QStringLiteral("⌘"), QStringLiteral("⇧"), QStringLiteral("V")},
                  3,
                  {QStringLiteral("Ctrl"), QStringLiteral("Shift"), QStringLiteral("V")}},
        ChipsCase{{QStringLiteral("⌘"), QStringLiteral("⌘")}, 2, {QStringLiteral("Ctrl"), QStringLiteral("Ctrl")}},
        ChipsCase{{QStringLiteral("Control Option Space")}, 1, {QStringLiteral("Control Option Space")}}));

// The fixture is shared with the parameterised tests, but a TEST_F has no parameter, so GetParam()
// must not be called here or in the fixture's set-up.
TEST_F(KeyComboChipsTest, NamesFollowALanguageSwitch)
{
    KeyComboChips chips({QStringLiteral("⌘"), QStringLiteral("⇧"), QStringLiteral("V")}, l10n);
    l10n.apply(QStringLiteral("de"));
    QStringList shown;
    for (const QLabel* chip : chips.chips())
        shown.append(chip->text());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Strg"), QStringLiteral("Umschalt"), QStringLiteral("V")}));
    // The translation affects only what is shown. The stored parts keep their symbols, which is
    // what allows the names to be looked up again after a switch.
    EXPECT_EQ(chips.parts().first(), QStringLiteral("⌘"));
}

TEST_F(KeyComboChipsTest, LongTextWidensItsChip)
{
    KeyComboChips chips({QStringLiteral("V"), QStringLiteral("Control Option Space")}, l10n);
    chips.adjustSize();
    // A single letter falls back to the minimum width of 20, while the long text has to grow its
    // chip well beyond that.
    EXPECT_EQ(chips.chips()[0]->sizeHint().width(), 20);
    EXPECT_GT(chips.chips()[1]->sizeHint().width(), 60);
}

TEST(AppIconViewTest, ArtworkFillsTheSquare)
{
    AppIconView icon(72);
    EXPECT_EQ(icon.size(), QSize(72, 72));
    // The image is drawn larger than the view: 72 * 1024 / 824 is about 89.5, roughly 8.7 pixels
    // more on each side when centred.
    EXPECT_NEAR(icon.imageSide(), 72 * 1024.0 / 824.0, 1e-9);
    const QImage image = icon.grab().toImage();
    // The artwork's straight top edge meets the square's top edge; the image's transparent margin is outside.
    EXPECT_GT(image.pixelColor(36, 1).alpha(), 200);
    EXPECT_GT(image.pixelColor(36, 36).alpha(), 250);
    EXPECT_GT(image.pixelColor(1, 36).alpha(), 200);
}

struct FillCase {
    bool dark;
    VisualEffectView::Material material;
};

class BackdropTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(BackdropTest, VisualEffectViewFillsWithTheMaterialColour)
{
    const FillCase c = GetParam();
    PaletteScope scope(c.dark);
    // The view has no parent, so the grabbed pixel is the material blended over the palette's
    // window colour.
    VisualEffectView view(c.material, VisualEffectView::BlendingMode::behindWindow);
    view.resize(40, 40);
    const QColor expected = PaletteScope::blend(window(c.dark), VisualEffectView::colour(c.material, c.dark));
    expectColour(view.grab().toImage().pixelColor(20, 20), expected, "fill");

    // A shape limits the fill.
    view.setShape([](const QRectF& bounds) {
        QPainterPath path;
        path.addEllipse(bounds);
        return path;
    });
    // The ellipse fills the 40 by 40 view with a radius of 20 around its centre. The pixel at (1,
    // 1) is about 26 away from that centre and must show the bare window colour.
    expectColour(view.grab().toImage().pixelColor(1, 1), window(c.dark), "outside the shape");
    expectColour(view.grab().toImage().pixelColor(20, 20), expected, "inside the shape");
}

INSTANTIATE_TEST_SUITE_P(Cases, BackdropTest,
                         ::testing::Values(FillCase{false, VisualEffectView::Material::sidebar},
                                           FillCase{true, VisualEffectView::Material::sidebar},
                                           FillCase{false, VisualEffectView::Material::hudWindow},
                                           FillCase{true, VisualEffectView::Material::popover}));

TEST(BackdropTest, MaterialsDifferBetweenAppearances)
{
    for (const auto material : {VisualEffectView::Material::hudWindow, VisualEffectView::Material::popover,
                                VisualEffectView::Material::sidebar}) {
        // Lightness runs from 0 to 255, so these limits only demand clearly dark and clearly light
        // colours. Translucency is checked for the light variants.
        EXPECT_LT(VisualEffectView::colour(material, true).lightness(), 80);
        EXPECT_GT(VisualEffectView::colour(material, false).lightness(), 200);
        EXPECT_LT(VisualEffectView::colour(material, false).alpha(), 255);
    }
}

TEST(SettingsCardTest, CardAndDividerColours)
{
    for (const bool dark : {false, true}) {
        // The scope is created before the widgets, so they are built under the palette being
        // tested and are destroyed before the scope ends.
        PaletteScope scope(dark);
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* card = new SettingsCard;
        card->addWidget(new SettingsRow(QStringLiteral("One"), std::nullopt, QFont::Normal, nullptr));
        auto* divider = new RowDivider;
        card->addWidget(divider);
        card->addWidget(new SettingsRow(QStringLiteral("Two"), std::nullopt, QFont::Normal, nullptr));
        layout->addWidget(card);
        host.resize(400, 200);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

        const QImage image = card->grab().toImage();
        const QColor cardFill = PaletteScope::blend(window(dark), Style::primary(dark, 0.055));
        // Sampled near the right edge, where these short titles do not reach. The fill is the
        // primary colour at 0.055 opacity over the window.
        expectColour(image.pixelColor(card->width() - 4, 12), cardFill, "card fill");
        EXPECT_EQ(divider->height(), 1);
        // y() is relative to the divider's parent. Using it as a row of the card's image relies on
        // the divider being a direct child of the card.
        const int lineY = divider->y();
        // The hairline starts 16 in; before it the card shows through.
        expectColour(image.pixelColor(8, lineY), cardFill, "before the hairline");
        // Half a pixel of primary at 0.08 covers its pixel row by half.
        expectColour(image.pixelColor(100, lineY), PaletteScope::blend(cardFill, Style::primary(dark, 0.04)),
                     "hairline");
    }
}
