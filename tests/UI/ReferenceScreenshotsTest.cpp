/*
 * Puts real widgets on screen with fixed inputs and checks how they come out, in two parameterised
 * suites. One runs in light and dark: it assembles a mock settings window and a sheet of symbols,
 * saves what it grabs, and fails if the picture has too few colours to be a real drawing. The
 * other runs once for each interface language over a 500-entry history and compares the geometry
 * of the chips and key hints with their size hints. A view is shown, relabelled and given a turn
 * of the event loop before its sizes are read, because the layout settles only then.
 */
#include "Core/TesterModeSwitch.h"
#include "Platform/UserDefaults.h"
#include "Support/AppLanguage.h"
#include "Support/FrameworkLanguage.h"
#include "Support/KeyNames.h"
#include "Support/L10n.h"
#include "Support/Theme.h"
#include "UI/Controls/AppIconView.h"
#include "UI/Controls/FooterNote.h"
#include "UI/Controls/KVDropdown.h"
#include "UI/Controls/KVPillButton.h"
#include "UI/Controls/KeyComboChips.h"
#include "UI/Controls/PermissionStatusBadge.h"
#include "UI/Controls/RowDivider.h"
#include "UI/Controls/SettingsCard.h"
#include "UI/Controls/SettingsRow.h"
#include "UI/Controls/Style.h"
#include "UI/Controls/Symbols.h"
#include "UI/Controls/TesterModeIcon.h"
#include "UI/Controls/VisualEffectView.h"
#include "UI/Palette/PaletteChip.h"
#include "UI/Palette/PaletteView.h"
#include "support/ManualClock.h"
#include "support/PaletteFixture.h"
#include "support/PaletteScope.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// Renders the shared controls as a settings window would show them and keeps the pictures in the build
// folder (screenshots/), for a person to look at after a change to the look.
namespace {

// Pins the mode to on, so the icon looks the same in every run, and makes toggle() do nothing so
// that no event can change it.
class OnTesterMode final : public TesterModeSwitch {
public:
    bool enabled() const override { return true; }
    void toggle() override {}
};

QString screenshotPath(const QString& name)
{
    // The folder is created on each call, which does nothing if it already exists. The result of
    // mkpath is not looked at, so a folder that can't be made shows up as a failed save in the
    // caller.
    const QString dir = QStringLiteral(TOVANELLE_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

// Looks at every third pixel of every third row, about a ninth of the picture: 720 by 560 gives
// 240 × 187 = 44,880 samples. A picture of one flat colour returns 1 and a null image 0, so any
// threshold above 1 catches both.
int distinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

class SymbolSheet : public QWidget {
public:
    // Adding 5 before dividing by 6 rounds the number of rows up: 13 names give 18 / 6 = 3 rows,
    // so the sheet is 260 by 140, including a margin of 10 on each side.
    SymbolSheet() { setFixedSize(40 * 6 + 20, 40 * int((Symbols::names().size() + 5) / 6) + 20); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QStringList names = Symbols::names();
        // Light or dark comes from the widget's own palette, so the symbols take the label colour
        // that matches the background they are painted on.
        const bool dark = isDark(palette());
        for (int i = 0; i < names.size(); ++i) {
            // Cells fill row by row. Number 8, for example, has column 2 and row 1, so its cell
            // starts at (90, 50); the inset of 8 on each side leaves a square of 24 for the
            // symbol.
            const QRectF cell(10 + 40 * (i % 6), 10 + 40 * (i / 6), 40, 40);
            Symbols::paint(painter, cell.adjusted(8, 8, -8, -8), names[i], QFont::Normal, Style::label(dark));
        }
    }

private:
    static bool isDark(const QPalette& palette) { return palette.color(QPalette::Window).lightnessF() < 0.5; }
};

} // namespace

class ReferenceScreenshotsTest : public ::testing::TestWithParam<bool> {
protected:
    // The framework language is set through a static call, so it outlives the fixture. Clearing it
    // here keeps one test's language from reaching the next test in the same process.
    void TearDown() override { FrameworkLanguage::setCode(std::nullopt); }

    // The order of these three fields matters: the defaults file lies in the temporary home and
    // the translations are built on the defaults, so each is constructed after what it needs and
    // destroyed before it.
    TempHome home;
    UserDefaults defaults{home.configHome() + QStringLiteral("/defaults.json")};
    // The system's language list is fixed to English, so the texts in the pictures do not depend
    // on the machine that runs the test.
    L10n l10n{defaults, [] { return QStringList{QStringLiteral("en")}; }};
};

TEST_P(ReferenceScreenshotsTest, SettingsPaneAndSidebar)
{
    const bool dark = GetParam();
    // The scope, clock and tester switch are declared before the window, so they are destroyed
    // after it and after the child widgets that were built from them.
    PaletteScope scope(dark);
    ManualClock clock;
    OnTesterMode tester;

    QWidget window;
    window.resize(720, 560);
    // Widgets below are created without a parent. Adding them to a layout hands them to the widget
    // that owns the layout, so the window on the stack deletes the whole tree.
    auto* columns = new QHBoxLayout(&window);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);

    auto* sidebar =
        new VisualEffectView(VisualEffectView::Material::sidebar, VisualEffectView::BlendingMode::behindWindow);
    sidebar->setFixedWidth(220);
    auto* sidebarColumn = new QVBoxLayout(sidebar);
    // The stretch comes before the icon and pushes it down to the bottom margin of 22.
    sidebarColumn->addStretch();
    sidebarColumn->addWidget(new TesterModeIcon(52, tester, clock), 0, Qt::AlignHCenter);
    sidebarColumn->setContentsMargins(0, 0, 0, 22);
    columns->addWidget(sidebar);

    auto* pane = new QWidget;
    auto* stack = new QVBoxLayout(pane);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(14);

    auto* hotkey = new SettingsCard;
    hotkey->addWidget(new SettingsRow(
        QStringLiteral("Open Tovanelle"), QStringLiteral("Global hotkey — works in any app"), QFont::Normal,
        new KeyComboChips({QStringLiteral("⌘"), QStringLiteral("⇧"), QStringLiteral("V")}, l10n)));
    stack->addWidget(hotkey);

    auto* pickers = new SettingsCard;
    auto* language =
        new KVDropdown({{QString(), QStringLiteral("System")}, {QStringLiteral("de"), QStringLiteral("Deutsch")}},
                       QStringLiteral("de"));
    language->setFixedSize(180, 28);
    pickers->addWidget(
        new SettingsRow(QStringLiteral("Language"), QStringLiteral("App interface language"), QFont::Normal, language));
    pickers->addWidget(new RowDivider);
    pickers->addWidget(new SettingsRow(
        QStringLiteral("Accessibility"),
        KeyNames::native(QStringLiteral("Presses ⌘V for you to paste directly. Never reads your screen or keystrokes"),
                         l10n.language()),
        QFont::Normal, new PermissionStatusBadge(true, l10n)));
    pickers->addWidget(new RowDivider);
    // A row with no subtitle and a badge that is not granted, to show both variants next to the
    // row above.
    pickers->addWidget(new SettingsRow(QStringLiteral("Not yet"), std::nullopt, QFont::Normal,
                                       new PermissionStatusBadge(false, l10n)));
    stack->addWidget(pickers);

    auto* buttons = new SettingsCard;
    auto* clear = new KVPillButton(QStringLiteral("Clear…"), false);
    clear->setFixedHeight(30);
    buttons->addWidget(new SettingsRow(QStringLiteral("Clear history"), QStringLiteral("Delete recorded items now"),
                                       QFont::Normal, clear));
    buttons->addWidget(new RowDivider);
    // The two pills differ in the flag given to the constructor, so one picture shows both looks.
    auto* allow = new KVPillButton(QStringLiteral("Allow"), true);
    allow->setFixedHeight(30);
    buttons->addWidget(new SettingsRow(QStringLiteral("someone@example.com"), std::nullopt, QFont::DemiBold, allow));
    stack->addWidget(buttons);

    stack->addWidget(new FooterNote(
        QStringLiteral("Everything you copy stays on this computer. Tovanelle sends nothing anywhere.")));
    stack->addWidget(new FooterNote(
        QStringLiteral("Warning: with this off, copies from password managers may be recorded."), Theme::warn()));
    auto* about = new QHBoxLayout;
    about->addWidget(new AppIconView(72));
    about->addStretch();
    stack->addLayout(about);
    stack->addStretch();
    // Only the pane has a stretch factor, so it takes what the fixed sidebar leaves: 720 − 220 =
    // 500, or 452 inside its margins.
    columns->addWidget(pane, 1);

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage image = window.grab().toImage();
    const QString path =
        screenshotPath(dark ? QStringLiteral("settings-dark.png") : QStringLiteral("settings-light.png"));
    ASSERT_TRUE(image.save(path)) << path.toStdString();
    // This is a floor against an empty or flat picture, not a comparison with a stored one;
    // judging the look stays with the person who opens the file.
    EXPECT_GT(distinctColours(image), 20);

    // The call has to return while the menu is still open, since the menu is then found as a child
    // of the dropdown, grabbed and closed before the window goes away.
    language->pressed();
    auto* menu = language->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QString menuPath =
        screenshotPath(dark ? QStringLiteral("dropdown-dark.png") : QStringLiteral("dropdown-light.png"));
    ASSERT_TRUE(menu->grab().save(menuPath)) << menuPath.toStdString();
    menu->close();
}

TEST_P(ReferenceScreenshotsTest, SymbolSheet)
{
    const bool dark = GetParam();
    PaletteScope scope(dark);
    SymbolSheet sheet;
    // The sheet is never shown; grab() paints a hidden widget too, at the fixed size set in its
    // constructor.
    const QImage image = sheet.grab().toImage();
    const QString path =
        screenshotPath(dark ? QStringLiteral("symbols-dark.png") : QStringLiteral("symbols-light.png"));
    ASSERT_TRUE(image.save(path)) << path.toStdString();
    // The floor is lower than for the window because all symbols are asked for in one label colour
    // on one background.
    EXPECT_GT(distinctColours(image), 5);
}

INSTANTIATE_TEST_SUITE_P(Appearances, ReferenceScreenshotsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "dark" : "light"; });

// The palette in each interface language with a three-digit count on every chip, the widest the counts get
// in practice: every chip must get the width it asks for within the row, or it cuts its label or count.
class PaletteChipsScreenshotsTest : public PaletteFixture, public ::testing::WithParamInterface<AppLanguage> {
protected:
    // 100 entries of each kind, 500 in all; the 100 texts are pinned.
    QList<ClipItem> threeDigitHistory() const
    {
        QList<ClipItem> items;
        for (int i = 0; i < 100; ++i) {
            const QString n = QString::number(i);
            items.append(entryOf(ClipKind::text, QStringLiteral("Note ") + n, i, true));
            items.append(imageEntry(std::nullopt));
            items.append(entryOf(ClipKind::link, QStringLiteral("https://example.org/") + n, i));
            items.append(fileEntry({QStringLiteral("/home/user/file-") + n + QStringLiteral(".txt")}));
            // The number is written as six hex digits with leading zeros, so each entry has its
            // own colour: i = 99 gives 198, which is #0000c6.
            items.append(colourEntry(QStringLiteral("#%1").arg(i * 2, 6, 16, QLatin1Char('0'))));
        }
        return items;
    }

    void SetUp() override
    {
        PaletteFixture::SetUp();
        // The base class must be set up first; the history is then loaded before a test builds its
        // view, so the chips have their counts from the start.
        openWith(threeDigitHistory());
    }

    // Shows the view, then switches to the language, as a user would with the palette open.
    void showIn(PaletteView& view, const QString& code)
    {
        view.show();
        // A fatal failure here only leaves this helper, which is why the callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        l10n.apply(code);
    }
};

TEST_P(PaletteChipsScreenshotsTest, ChipsFitTheirRowWithThreeDigitCounts)
{
    const QString code = AppLanguages::toString(GetParam());
    PaletteView view(*model, l10n, settings(), *store, Scheduler::main(), icons, dates);
    ASSERT_NO_FATAL_FAILURE(showIn(view, code));
    QApplication::processEvents(); // the relayout after the new labels

    const QList<PaletteChip*>& chips = view.chips();
    for (const PaletteChip* chip : chips) {
        const std::string where = code.toStdString() + " " + chip->label().toStdString();
        EXPECT_EQ(chip->countText().size(), 3) << where;
        // Equality rules out both a chip squeezed below its hint and one stretched beyond it.
        EXPECT_EQ(chip->width(), chip->sizeHint().width()) << where;
    }
    const QWidget* row = chips.last()->parentWidget();
    const int rowEnd = row->width() - row->layout()->contentsMargins().right();
    // QRect::right() is the last column inside the rectangle, hence the + 1: a chip at x = 10 with
    // width 50 has right() = 59 and ends at 60.
    EXPECT_LE(chips.last()->geometry().right() + 1, rowEnd) << code.toStdString();

    const QString path = screenshotPath(QStringLiteral("palette-chips-") + code);
    ASSERT_TRUE(view.grab().save(path)) << path.toStdString();
}

// The key hints name keys as this desktop does ("Strg+Rücktaste"), far wider than the glyphs: every hint keeps
// the width it asks for and the last one ends inside the row, with either meaning of Return.
TEST_P(PaletteChipsScreenshotsTest, KeyHintsFitTheirRow)
{
    const QString code = AppLanguages::toString(GetParam());
    PaletteView view(*model, l10n, settings(), *store, Scheduler::main(), icons, dates);
    ASSERT_NO_FATAL_FAILURE(showIn(view, code));
    for (const bool copying : {false, true}) {
        settings().setCopyInsteadOfPaste(copying);
        QApplication::processEvents();
        // The hints row is the bottom 28 points of the palette.
        QList<QLabel*> labels;
        // The hints are found by position: each label's top left corner is mapped into the view's
        // coordinates, and hidden labels are passed over.
        for (QLabel* shown : view.findChildren<QLabel*>()) {
            if (shown->isVisible() && shown->mapTo(&view, QPoint(0, 0)).y() >= view.height() - 28)
                labels.append(shown);
        }
        // Without this stop an empty list would let the loop below pass unchecked, and first()
        // needs an element.
        ASSERT_FALSE(labels.isEmpty());
        const QWidget* row = labels.first()->parentWidget();
        int end = 0;
        for (const QLabel* label : std::as_const(labels)) {
            const std::string where = code.toStdString() + " " + label->text().toStdString();
            EXPECT_GE(label->width(), label->sizeHint().width()) << where;
            // The furthest end of all labels is kept, because findChildren() makes no promise to
            // return them from left to right.
            end = std::max(end, label->geometry().right() + 1);
        }
        EXPECT_LE(end, row->width() - row->layout()->contentsMargins().right()) << code.toStdString();
    }
    const QString path = screenshotPath(QStringLiteral("palette-hints-") + code);
    ASSERT_TRUE(view.grab().save(path)) << path.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, PaletteChipsScreenshotsTest, ::testing::ValuesIn(AppLanguages::allCases()),
                         [](const ::testing::TestParamInfo<AppLanguage>& param) {
                             std::string name = AppLanguages::toString(param.param).toStdString();
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter's name, so a code such as pt-BR becomes ptBR.
                             std::erase(name, '-');
                             return name;
                         });
