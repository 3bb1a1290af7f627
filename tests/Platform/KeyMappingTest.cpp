/*
 * Checks the translation of virtual key codes to X11 keysyms and of Carbon modifier masks to Qt
 * modifiers. Each table row is one test case that calls one function and compares the result, so a
 * new mapping needs just a new row.
 */
#include "Platform/KeyMapping.h"

#include <gtest/gtest.h>

namespace {
// An empty keysym means that the code has no counterpart. Code 0 is a real key, a, so zero cannot
// serve as the mark for that.
struct KeyCase {
    quint32 keyCode;
    std::optional<quint32> keysym;
};

class KeyMappingKeysym : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyMappingKeysym, MapsVirtualKeyCodesToKeysyms)
{
    EXPECT_EQ(KeyMapping::keysym(GetParam().keyCode), GetParam().keysym);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyMappingKeysym,
                         ::testing::Values(KeyCase{9, quint32('v')}, KeyCase{0, quint32('a')}, KeyCase{8, quint32('c')},
                                           KeyCase{11, quint32('b')}, KeyCase{31, quint32('o')},
                                           KeyCase{46, quint32('m')}, KeyCase{18, quint32('1')},
                                           KeyCase{23, quint32('5')}, KeyCase{29, quint32('0')},
                                           KeyCase{55, 0xffe3u}, // Command: Control_L
                                           KeyCase{56, 0xffe1u}, // Shift_L
                                           KeyCase{58, 0xffe9u}, // Option: Alt_L
                                           KeyCase{59, 0xffebu}, // Control: Super_L
                                           KeyCase{10, std::nullopt}, KeyCase{36, std::nullopt},
                                           KeyCase{24, std::nullopt}, KeyCase{500, std::nullopt}));

struct ModifierCase {
    quint32 carbon;
    Qt::KeyboardModifiers qt;
};

class KeyMappingModifiers : public ::testing::TestWithParam<ModifierCase> {};

// Command becomes Qt's Control and Control becomes Qt's Meta, in line with the keysym rows above.
TEST_P(KeyMappingModifiers, FollowsQtsCrossPlatformRule)
{
    EXPECT_EQ(KeyMapping::modifiers(GetParam().carbon), GetParam().qt);
}

// Bits translate one by one and add up: 0x1900 is 0x1000 + 0x800 + 0x100, so Meta, Alt and
// Control.
INSTANTIATE_TEST_SUITE_P(
    Masks, KeyMappingModifiers,
    ::testing::Values(ModifierCase{0x300, Qt::ControlModifier | Qt::ShiftModifier}, // the hot key
                      ModifierCase{0x100, Qt::ControlModifier}, ModifierCase{0x200, Qt::ShiftModifier},
                      ModifierCase{0x800, Qt::AltModifier}, ModifierCase{0x1000, Qt::MetaModifier},
                      ModifierCase{0x1900, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier},
                      ModifierCase{0x400, Qt::NoModifier}, // Caps Lock has no counterpart
                      ModifierCase{0, Qt::NoModifier}));
} // namespace
