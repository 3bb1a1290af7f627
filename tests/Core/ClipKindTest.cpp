#include "Core/ClipKind.h"

#include <gtest/gtest.h>

TEST(ClipKind, NamesRoundTripAndNothingElseParses)
{
    const struct {
        ClipKind kind;
        const char* name;
    } cases[] = {{ClipKind::text, "text"},
                 {ClipKind::image, "image"},
                 {ClipKind::link, "link"},
                 {ClipKind::file, "file"},
                 {ClipKind::color, "color"}};
    for (const auto& c : cases) {
        EXPECT_EQ(toString(c.kind), QLatin1String(c.name));
        EXPECT_EQ(clipKindFromString(QLatin1String(c.name)), c.kind);
    }
    for (const char* bad : {"Text", "colour", "", " text", "url"})
        EXPECT_FALSE(clipKindFromString(QLatin1String(bad)).has_value()) << bad;
}
