#pragma once

#include "App/LaunchStep.h"

#include <functional>

class GlobalHotKey;
class PaletteController;

// Registers the fixed hot key, Ctrl+Shift+V, to toggle the palette: close it when it is on screen, else
// open it with the trigger "hotkey".
class HotKeyStep final : public LaunchStep {
public:
    // palette: the run's palette, made on first use.
    HotKeyStep(GlobalHotKey& hotKey, std::function<PaletteController&()> palette);
    void launch() override;

private:
    void toggle();

    GlobalHotKey& m_hotKey;
    std::function<PaletteController&()> m_palette;
};
