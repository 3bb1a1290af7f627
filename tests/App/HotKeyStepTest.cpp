/*
 * Follows a key press from the grabber to the palette. Launching the step grabs the key through
 * GlobalHotKey, and a press then asks the callback for a palette and toggles it, but only on a
 * later turn of the event loop. That is why each press() is followed by processEvents() before
 * visibility is checked.
 */
#include "App/HotKeyStep.h"

#include "Support/GlobalHotKey.h"
#include "Support/L10n.h"
#include "UI/Palette/HUDToast.h"
#include "UI/Palette/PaletteController.h"
#include "support/FakeKeyGrabber.h"
#include "support/FakeWorkspace.h"
#include "support/HistoryFixture.h"
#include "support/ManualScheduler.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

// The hot key over a grabber that records the grab, toggling a real palette over a real history.
class HotKeyStepTest : public HistoryFixture {
protected:
    HotKeyStepTest()
    {
        // Written before open(), so that the store has an entry to read when it starts.
        writeHistory({entry(QStringLiteral("apple one"))});
        open();
    }
    // The palette is built on the store, the toast and the scheduler, so it goes before any of
    // them.
    ~HotKeyStepTest() override { palette.reset(); }

    // Counts every palette it makes, which lets the test tell one reused palette from a new one
    // for each press. The paste callback reports success at once.
    PaletteController& makePalette()
    {
        ++paletteMade;
        palette = std::make_unique<PaletteController>(PaletteController::Dependencies{
            .history = *store,
            .settings = settings(),
            .l10n = l10n,
            .workspace = workspace,
            .clock = clock,
            .scheduler = manual,
            .toast = toast,
            .sink = sink,
            .paste = [](const ClipItem&, bool, std::function<void(bool)> done) { done(true); },
            .copy = [](const ClipItem&, bool) {},
            .drawSample = [] { return 5; },
            .visibleFrame = [] { return std::optional<QRect>(QRect(0, 0, 1280, 800)); },
            .makeContent = {},
        });
        return *palette;
    }

    ManualScheduler manual{&clock};
    FakeWorkspace workspace;
    // The language list is fixed to English, so the machine's own languages have no influence.
    L10n l10n{*m_settings.defaults, [] { return QStringList{QStringLiteral("en")}; }};
    HUDToast toast{manual};
    FakeKeyGrabber grabber;
    GlobalHotKey hotKey{grabber};
    std::unique_ptr<PaletteController> palette;
    int paletteMade = 0;
};

TEST_F(HotKeyStepTest, GrabsCtrlShiftVAndTogglesThePaletteOnALaterTurnOfTheLoop)
{
    // Makes the palette on the first call and returns the same one afterwards. The step only gets
    // a reference, and the fixture keeps ownership.
    HotKeyStep step(hotKey, [this]() -> PaletteController& { return palette ? *palette : makePalette(); });
    step.launch();
    ASSERT_EQ(grabber.grabs.size(), 1);
    EXPECT_EQ(grabber.grabs.first().keyCode, 9u); // V
    EXPECT_EQ(grabber.grabs.first().modifiers, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(paletteMade, 0); // the palette waits for its first use

    grabber.press();
    EXPECT_EQ(paletteMade, 0); // not inside the key's own handling
    QCoreApplication::processEvents();
    ASSERT_EQ(paletteMade, 1);
    EXPECT_TRUE(palette->isVisible());

    grabber.press();
    QCoreApplication::processEvents();
    EXPECT_FALSE(palette->isVisible());

    grabber.press();
    QCoreApplication::processEvents();
    EXPECT_TRUE(palette->isVisible());
    // Three presses showed, hid and showed the palette, yet it was made once: hiding it does not
    // discard it.
    EXPECT_EQ(paletteMade, 1);
}
