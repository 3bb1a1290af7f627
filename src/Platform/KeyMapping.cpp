#include "Platform/KeyMapping.h"

#include <QHash>

namespace {
// X key symbols are Latin-1 code points for the printable keys.
constexpr quint32 XK_Shift_L = 0xffe1, XK_Shift_R = 0xffe2, XK_Control_L = 0xffe3, XK_Control_R = 0xffe4,
                  XK_Alt_L = 0xffe9, XK_Alt_R = 0xffea, XK_Super_L = 0xffeb;

const QHash<quint32, quint32>& table()
{
    static const QHash<quint32, quint32> map = [] {
        QHash<quint32, quint32> m;
        // ANSI letters and digits by their position on the keyboard.
        const char* letters = "asdfhgzxcv?bqweryt123465=97-80]ou[ip?lj'k;\\,/nm.";
        for (quint32 code = 0; letters[code] != '\0'; ++code) {
            const char ch = letters[code];
            if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'))
                m.insert(code, quint32(ch));
        }
        m.insert(55, XK_Control_L); // Command
        m.insert(54, XK_Control_R); // right Command
        m.insert(56, XK_Shift_L);
        m.insert(60, XK_Shift_R);
        m.insert(58, XK_Alt_L);   // Option
        m.insert(61, XK_Alt_R);   // right Option
        m.insert(59, XK_Super_L); // Control
        return m;
    }();
    return map;
}
} // namespace

std::optional<quint32> KeyMapping::keysym(quint32 virtualKeyCode)
{
    const auto it = table().constFind(virtualKeyCode);
    return it == table().constEnd() ? std::nullopt : std::optional(it.value());
}

std::optional<quint32> KeyMapping::digitRowKeyCode(quint32 xKeyCode)
{
    // X key codes 10 … 18 are the keys 1 … 9 of the main row.
    static constexpr quint32 ansi[] = {18, 19, 20, 21, 23, 22, 26, 28, 25};
    if (xKeyCode < 10 || xKeyCode > 18)
        return std::nullopt;
    return ansi[xKeyCode - 10];
}

bool KeyMapping::capsLockOn(quint32 nativeModifiers)
{
    // X reports Caps Lock as LockMask in the event's state.
    constexpr quint32 lockMask = 0x2;
    return nativeModifiers & lockMask;
}

Qt::KeyboardModifiers KeyMapping::modifiers(quint32 carbonMask)
{
    Qt::KeyboardModifiers out;
    if (carbonMask & commandKey)
        out |= Qt::ControlModifier;
    if (carbonMask & shiftKey)
        out |= Qt::ShiftModifier;
    if (carbonMask & optionKey)
        out |= Qt::AltModifier;
    if (carbonMask & controlKey)
        out |= Qt::MetaModifier;
    return out;
}
