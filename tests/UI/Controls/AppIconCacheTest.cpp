/*
 * Runs an icon cache against a lookup function written in the test, which records the identifiers
 * it is asked for. An icon that was found is served again without a second lookup, while an empty
 * optional is looked up afresh on the next call. A null icon is a third case: the caller gets
 * nothing, yet the answer is remembered.
 */
#include "UI/Controls/AppIconCache.h"

#include <QPixmap>

#include <gtest/gtest.h>

namespace {

QIcon solidIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

TEST(AppIconCacheTest, CachesFoundIconsAndAsksAgainForMisses)
{
    QStringList asked;
    // "org.example.Bare" is installed but has no icon of its own.
    AppIconCache cache([&](const QString& id) -> std::optional<QIcon> {
        asked.append(id);
        if (id == QLatin1String("org.example.Editor"))
            return solidIcon();
        if (id == QLatin1String("org.example.Bare"))
            return QIcon();
        return std::nullopt;
    });

    // found is what the caller sees, not whether the lookup is repeated: the Bare case is a miss
    // that is still cached.
    struct Case {
        std::optional<QString> id;
        bool found;
    };
    const QList<Case> cases{{QStringLiteral("org.example.Editor"), true},
                            {QStringLiteral("org.example.Gone"), false},
                            {QStringLiteral("org.example.Bare"), false},
                            {std::nullopt, false}};
    // The first round asks for three identifiers and the second only for Gone, which makes the
    // four entries compared below.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            const std::optional<QIcon> icon = cache.icon(c.id);
            EXPECT_EQ(icon.has_value(), c.found) << c.id.value_or(QStringLiteral("(none)")).toStdString();
            if (icon) {
                EXPECT_FALSE(icon->isNull());
            }
        }
    }
    // Found applications are asked once per run; an uninstalled one on every call; no identifier never.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("org.example.Editor"), QStringLiteral("org.example.Gone"),
                                  QStringLiteral("org.example.Bare"), QStringLiteral("org.example.Gone")}));
}

TEST(AppIconCacheTest, AnApplicationInstalledLaterIsFoundOnTheNextCall)
{
    // Captured by reference, so changing it alters the lookup's next answer.
    bool installed = false;
    AppIconCache cache([&](const QString&) -> std::optional<QIcon> {
        if (!installed)
            return std::nullopt;
        return solidIcon();
    });
    EXPECT_FALSE(cache.icon(QStringLiteral("org.example.New")));
    installed = true;
    EXPECT_TRUE(cache.icon(QStringLiteral("org.example.New")));
}

} // namespace
