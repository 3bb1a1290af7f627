/*
 * Checks the pill-shaped controls and the dropdown built on one of them: their text, geometry,
 * colours, clicks and signals. Expected colours are computed by blending the theme's colours over
 * a black or white window and are compared with pixels grabbed from the widget. Click tests send
 * mouse events to the native window, so stacking and transparency decide the receiver. Tests that
 * depend on real geometry show their window and wait for it to be exposed first. The last test
 * covers the object that reports palette switches.
 */
#include "Support/Theme.h"
#include "UI/Controls/Appearance.h"
#include "UI/Controls/ElidedLabel.h"
#include "UI/Controls/KVDropdown.h"
#include "UI/Controls/KVPillButton.h"
#include "UI/Controls/PillButton.h"
#include "UI/Controls/PillTheme.h"
#include "UI/Controls/PulldownPill.h"
#include "UI/Controls/Style.h"
#include "support/PaletteScope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

void expectColour(const QColor& actual, const QColor& expected, const char* what)
{
    // A difference of 1 per channel is allowed for rounding in blending and painting. Alpha is not
    // compared.
    EXPECT_NEAR(actual.red(), expected.red(), 1) << what;
    EXPECT_NEAR(actual.green(), expected.green(), 1) << what;
    EXPECT_NEAR(actual.blue(), expected.blue(), 1) << what;
}

QList<bool> checkMarks(const QMenu* menu)
{
    // The result has the order of the menu's actions, so it can be compared position by position
    // with the options.
    QList<bool> out;
    for (const QAction* action : menu->actions())
        out << action->isChecked();
    return out;
}

QMenu* openMenu(KVDropdown& dropdown)
{
    // Opens the menu by calling the handler directly, without a mouse event. The menu is found
    // among the dropdown's children, and the last one is taken in case an earlier menu is still
    // there. The result is null if no menu was created, so callers assert on it before use.
    dropdown.pressed();
    const QList<QMenu*> menus = dropdown.findChildren<QMenu*>();
    return menus.isEmpty() ? nullptr : menus.last();
}

// The value "en" occurs at positions 0 and 2 with different labels, which separates lookup by
// value from lookup by position.
const QList<KVDropdown::Option> duplicateOptions = {
    {QStringLiteral("en"), QStringLiteral("English")},
    {QStringLiteral("de"), QStringLiteral("Deutsch")},
    {QStringLiteral("en"), QStringLiteral("English (again)")},
};

} // namespace

// checks holds one expected mark per entry of duplicateOptions, in the same order.
struct DropdownCase {
    const char* selection;
    const char* label;
    QList<bool> checks;
};

class DropdownLabelTest : public ::testing::TestWithParam<DropdownCase> {};

// For "en" the pill shows "English", the label at position 0, but positions 0 and 2 are both
// checked. "fr" matches no option, which leaves the label empty and the menu unchecked.
TEST_P(DropdownLabelTest, ShowsFirstMatchAndChecksEveryMatch)
{
    const DropdownCase& c = GetParam();
    KVDropdown dropdown(duplicateOptions, QString::fromUtf8(c.selection));
    EXPECT_EQ(dropdown.pill()->label()->text(), QString::fromUtf8(c.label));
    QMenu* menu = openMenu(dropdown);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(checkMarks(menu), c.checks);
    menu->close();
}

INSTANTIATE_TEST_SUITE_P(Cases, DropdownLabelTest,
                         ::testing::Values(DropdownCase{"en", "English", {true, false, true}},
                                           DropdownCase{"de", "Deutsch", {false, true, false}},
                                           DropdownCase{"fr", "", {false, false, false}}));

TEST(KVDropdownTest, MenuListsLabelsInOrderBelowThePillAtLeastAsWide)
{
    // The window is declared before the dropdown that it parents. The dropdown is then destroyed
    // first and removes itself from the window, which would otherwise try to delete an object on
    // the stack.
    QWidget window;
    window.resize(400, 200);
    KVDropdown dropdown(
        {{QStringLiteral("a"), QStringLiteral("Fish & Chips")}, {QStringLiteral("b"), QStringLiteral("Beta")}},
        QStringLiteral("b"), &window);
    dropdown.setGeometry(20, 30, 180, 28);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMenu* menu = openMenu(dropdown);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    // In an action's text a single ampersand marks a mnemonic, so it must be doubled to appear as
    // a literal character.
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Fish && Chips"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Beta"));
    EXPECT_GE(menu->width(), 180);
    // The menu opens 4 pixels below the pill, whose height is 28 here, and lines up with its left
    // edge.
    EXPECT_EQ(menu->pos(), dropdown.pill()->mapToGlobal(QPoint(0, 28 + 4)));
    menu->close();
}

TEST(KVDropdownTest, PickByTagWritesTheValueAndRelabels)
{
    KVDropdown dropdown(duplicateOptions, QStringLiteral("en"));
    QSignalSpy spy(&dropdown, &KVDropdown::selectionPicked);

    // The tag is a position in the option list: 1 stands for "de". The signal carries the option's
    // value, not its label.
    dropdown.picked(1);
    EXPECT_EQ(dropdown.selection(), QStringLiteral("de"));
    EXPECT_EQ(dropdown.pill()->label()->text(), QStringLiteral("Deutsch"));
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toString(), QStringLiteral("de"));

    // Picking the duplicate writes its value, which then shows the first option's label.
    dropdown.picked(2);
    EXPECT_EQ(dropdown.selection(), QStringLiteral("en"));
    EXPECT_EQ(dropdown.pill()->label()->text(), QStringLiteral("English"));
    EXPECT_EQ(spy.size(), 2);

    // Valid tags run from 0 to 2. One below, one just past the end and one far past it must
    // neither change the selection nor emit the signal.
    for (int tag : {-1, 3, 100}) {
        dropdown.picked(tag);
        EXPECT_EQ(dropdown.selection(), QStringLiteral("en")) << tag;
    }
    EXPECT_EQ(spy.size(), 2);
}

TEST(KVDropdownTest, ChoosingAMenuItemPicksIt)
{
    KVDropdown dropdown(duplicateOptions, QStringLiteral("en"));
    QSignalSpy spy(&dropdown, &KVDropdown::selectionPicked);
    QMenu* menu = openMenu(dropdown);
    ASSERT_NE(menu, nullptr);
    // Triggering the action takes the path from menu to dropdown that the tests calling picked()
    // leave out.
    menu->actions()[1]->trigger();
    EXPECT_EQ(dropdown.selection(), QStringLiteral("de"));
    EXPECT_EQ(spy.size(), 1);
    menu->close();
}

// Only a pick by the user emits selectionPicked. Changes made through the setters update the label
// without a signal, so an owner that reacts to the signal by calling a setter does not start a
// loop.
TEST(KVDropdownTest, OwnerUpdatesRelabelSilently)
{
    KVDropdown dropdown(duplicateOptions, QStringLiteral("en"));
    QSignalSpy spy(&dropdown, &KVDropdown::selectionPicked);
    dropdown.setSelection(QStringLiteral("de"));
    EXPECT_EQ(dropdown.pill()->label()->text(), QStringLiteral("Deutsch"));
    // The selection stays "de" while its label changes, so the text must be looked up again in the
    // new list.
    dropdown.setOptions({{QStringLiteral("de"), QStringLiteral("German")}});
    EXPECT_EQ(dropdown.pill()->label()->text(), QStringLiteral("German"));
    EXPECT_EQ(spy.size(), 0);
}

// Clicks go through the window, so Qt's own hit testing decides which widget gets them.
class PillHitTest : public ::testing::Test {
protected:
    // The button and the pill share one rectangle. The pill is created second and therefore lies
    // on top, so a click reaches the button only when the pill lets it through.
    void SetUp() override
    {
        window.resize(300, 100);
        beneath = new QPushButton(&window);
        beneath->setGeometry(20, 20, 180, 28);
        pill = new PulldownPill(QStringLiteral("A rather long choice that is cut"), &window);
        pill->setGeometry(20, 20, 180, 28);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void click(QWidget* part)
    {
        // The centre is translated into window coordinates because the event is sent to the window
        // and not to the part.
        const QPoint centre = part->mapTo(&window, part->rect().center());
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centre);
    }

    QWidget window;
    QPushButton* beneath = nullptr;
    PulldownPill* pill = nullptr;
};

TEST_F(PillHitTest, LabelAndChevronClicksReachThePill)
{
    QSignalSpy pillClicks(pill, &PulldownPill::clicked);
    click(pill->label());
    click(pill->chevron());
    // The pill starts at x 20 and y 20 and is 28 high, so this point is one pixel in from its left
    // edge at mid-height.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(21, 34)); // the left padding
    EXPECT_EQ(pillClicks.size(), 3);
}

TEST_F(PillHitTest, NearlyTransparentPillLetsClicksThrough)
{
    QSignalSpy pillClicks(pill, &PulldownPill::clicked);
    QSignalSpy beneathClicks(beneath, &QPushButton::clicked);
    // The limit is tested from both sides: at 0.005 the click goes to the button beneath, and at
    // 0.01 the pill takes it again. The button's count staying at 1 shows that the second click
    // was not delivered to both.
    pill->setAlpha(0.005);
    click(pill->label());
    EXPECT_EQ(pillClicks.size(), 0);
    EXPECT_EQ(beneathClicks.size(), 1);

    pill->setAlpha(0.01);
    click(pill->label());
    EXPECT_EQ(pillClicks.size(), 1);
    EXPECT_EQ(beneathClicks.size(), 1);
}

TEST_F(PillHitTest, HiddenPillTakesNoClick)
{
    QSignalSpy pillClicks(pill, &PulldownPill::clicked);
    pill->hide();
    // The point is given directly and lies in the rectangle that the pill covered before it was
    // hidden.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(100, 34));
    EXPECT_EQ(pillClicks.size(), 0);
}

TEST(PulldownPillTest, LongLabelIsCutAtItsTailAndChevronKeepsItsPlace)
{
    QWidget window;
    PulldownPill pill(QStringLiteral("An extraordinarily long label that cannot fit"), &window);
    pill.setGeometry(0, 0, 120, 28);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1 in the sums below.
    // The label begins 10 pixels in, the chevron ends 9 pixels before the right edge, and 5 free
    // pixels separate the two however long the text is.
    EXPECT_EQ(pill.label()->geometry().left(), 10);
    EXPECT_EQ(pill.chevron()->geometry().right(), 120 - 9 - 1);
    EXPECT_EQ(pill.chevron()->geometry().left() - pill.label()->geometry().right() - 1, 5);
    EXPECT_FALSE(pill.chevron()->pixmap().isNull());
}

struct FieldCase {
    bool dark;
    bool filled;
};

class PillColourTest : public ::testing::TestWithParam<FieldCase> {};

// The pixel at x 0 samples the border and the one at x 6 the fill, both at mid-height, away from
// the rounded corners. An unfilled button is expected to have its field blended over the window
// and its border blended over that field, so the order of the two blends matters.
TEST_P(PillColourTest, FillAndBorderFollowTheAppearance)
{
    const FieldCase c = GetParam();
    PaletteScope scope(c.dark);
    const QColor window = c.dark ? Qt::black : Qt::white;
    QWidget host;
    // The host owns the button through the parent pointer, so the test does not delete it.
    auto* button = new KVPillButton(QStringLiteral("Go"), c.filled, &host);
    button->setGeometry(0, 0, 80, 30);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    const QImage image = button->grab().toImage();
    const QColor fill = image.pixelColor(6, 15);
    const QColor edge = image.pixelColor(0, 15);
    if (c.filled) {
        expectColour(fill, Theme::accent(), "filled background");
        expectColour(edge, Theme::accent(), "filled buttons have no border");
    } else {
        const QColor field = PaletteScope::blend(window, PillTheme::field(c.dark));
        expectColour(fill, field, "field");
        expectColour(edge, PaletteScope::blend(field, PillTheme::fieldBorder(c.dark)), "border");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PillColourTest,
                         ::testing::Values(FieldCase{false, false}, FieldCase{true, false}, FieldCase{false, true},
                                           FieldCase{true, true}));

TEST(PillColourTest, PulldownPillReappliesWhenTheAppearanceSwitches)
{
    PaletteScope scope(false);
    QWidget host;
    auto* pill = new PulldownPill(QStringLiteral("Choice"), &host);
    pill->setGeometry(0, 0, 140, 28);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    // Going back to light at the end shows that the colours are applied on every switch and not
    // just on the first one.
    for (const bool dark : {false, true, false}) {
        PaletteScope::apply(dark);
        const QColor window = dark ? Qt::black : Qt::white;
        const QImage image = pill->grab().toImage();
        const QColor field = PaletteScope::blend(window, PillTheme::field(dark));
        expectColour(image.pixelColor(4, 14), field, dark ? "dark field" : "light field");
        expectColour(image.pixelColor(0, 14), PaletteScope::blend(field, PillTheme::fieldBorder(dark)), "border");
        EXPECT_EQ(pill->label()->palette().color(pill->label()->foregroundRole()), Style::label(dark));
        // The chevron is redrawn in the tertiary label colour of the new appearance.
        const QImage chevron = pill->chevron()->pixmap().toImage();
        // The glyph's exact pixels are not fixed here, so the scan looks for one visible pixel
        // with the expected red value and stops there.
        bool tinted = false;
        for (int y = 0; y < chevron.height() && !tinted; ++y)
            for (int x = 0; x < chevron.width() && !tinted; ++x)
                tinted = chevron.pixelColor(x, y).alpha() > 0 &&
                         chevron.pixelColor(x, y).red() == Style::tertiaryLabel(dark).red();
        EXPECT_TRUE(tinted);
    }
}

TEST(PillButtonTest, FilledTitleIsWhiteSemibold11)
{
    PaletteScope scope(false);
    KVPillButton button(QStringLiteral("WWWW"), true);
    button.resize(button.sizeHint().width(), 30);
    EXPECT_EQ(button.button()->font().pixelSize(), 11);
    EXPECT_EQ(button.button()->font().weight(), QFont::DemiBold);
    const QImage image = button.grab().toImage();
    int white = 0;
    // Scans the middle row of the 30 pixel high button, leaving out 12 pixels at either side. Wide
    // letters make it likely that the row crosses strokes that are fully white and not just
    // antialiased.
    for (int x = 12; x < image.width() - 12; ++x)
        white += image.pixelColor(x, 15).lightness() > 240 ? 1 : 0;
    EXPECT_GT(white, 0);
}

TEST(PillButtonTest, TitleChangeShowsAtOnceAndResizes)
{
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    auto* button = new KVPillButton(QStringLiteral("Sign in"), false, &host);
    layout->addWidget(button);
    // The stretch takes the spare width, which lets the button's width follow its size hint.
    layout->addStretch();
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    const QFontMetrics metrics(button->button()->font());
    // The hint is the text's advance plus 24 pixels, measured with the button's own font so that
    // the test does not depend on a particular typeface.
    EXPECT_EQ(button->sizeHint().width(), metrics.horizontalAdvance(QStringLiteral("Sign in")) + 24);
    const int before = button->width();

    const QString longer = QStringLiteral("Sign out of this account");
    button->setTitle(longer);
    EXPECT_EQ(button->title(), longer);
    EXPECT_EQ(button->sizeHint().width(), metrics.horizontalAdvance(longer) + 24);
    // The title and the hint change at once, but the layout resizes the button only when the event
    // loop runs, so the width has to be waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return button->width() > before; }));
    EXPECT_EQ(button->width(), metrics.horizontalAdvance(longer) + 24);
}

TEST(PillButtonTest, ClickRunsTheAction)
{
    QWidget host;
    auto* button = new KVPillButton(QStringLiteral("Allow"), true, &host);
    button->setGeometry(10, 10, 80, 30);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QSignalSpy spy(button, &KVPillButton::clicked);
    // The button covers x 10 to 90 and y 10 to 40, so this is its centre.
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, QPoint(50, 25));
    EXPECT_EQ(spy.size(), 1);
}

TEST(AppearanceTest, FollowsTheApplicationPalette)
{
    PaletteScope scope(false);
    Appearance appearance;
    QSignalSpy spy(&appearance, &Appearance::changed);
    EXPECT_FALSE(appearance.isDark());

    PaletteScope::apply(true);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_TRUE(spy[0][0].toBool());
    EXPECT_TRUE(appearance.isDark());

    // Applying the same appearance again must not emit: the signal reports a change of state, not
    // each palette event. Its argument is the new dark state.
    PaletteScope::apply(true);
    EXPECT_EQ(spy.size(), 1);

    PaletteScope::apply(false);
    ASSERT_EQ(spy.size(), 2);
    EXPECT_FALSE(spy[1][0].toBool());
}
