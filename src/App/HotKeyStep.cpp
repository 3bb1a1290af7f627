#include "App/HotKeyStep.h"

#include "Platform/KeyMapping.h"
#include "Support/GlobalHotKey.h"
#include "UI/Palette/PaletteController.h"

namespace {
// The V key among the virtual key codes.
constexpr quint32 vKeyCode = 9;
} // namespace

HotKeyStep::HotKeyStep(GlobalHotKey& hotKey, std::function<PaletteController&()> palette)
    : m_hotKey(hotKey), m_palette(std::move(palette))
{
}

void HotKeyStep::launch()
{
    m_hotKey.onTrigger = [this] {
        // Act on a later turn of the loop, never inside the key event's own handling.
        QMetaObject::invokeMethod(
            &m_hotKey, [this] { toggle(); }, Qt::QueuedConnection);
    };
    m_hotKey.registerHotKey(vKeyCode, KeyMapping::commandKey | KeyMapping::shiftKey);
}

void HotKeyStep::toggle()
{
    PaletteController& palette = m_palette();
    if (palette.isVisible())
        palette.close();
    else
        palette.show(QStringLiteral("hotkey"));
}
