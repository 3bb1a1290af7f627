/*
 * Checks how two onboarding settings are read from the environment: a flag that forces the
 * onboarding and a number that pins its page. Both functions look at their own variable first and
 * then at the legacy names passed in. Each case sets up its variables through Env, calls the
 * function once and compares the result.
 */
#include "UI/Onboarding/Kit/OnboardingKitEnv.h"

#include <gtest/gtest.h>

#include <optional>

namespace {
// Sets or removes the variables for one case and removes them afterwards.
class Env {
public:
    // An absent value unsets the variable, while an empty one leaves it set to nothing. The cases
    // need both, as does a shell that already had the variable set.
    Env(std::initializer_list<std::pair<const char*, std::optional<QByteArray>>> values)
    {
        for (const auto& [name, value] : values) {
            // The pointer is stored without copying the text, so names must be string literals or
            // live as long as this object.
            m_names.push_back(name);
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    ~Env()
    {
        for (const char* name : m_names)
            qunsetenv(name);
    }

private:
    std::vector<const char*> m_names;
};
} // namespace

TEST(OnboardingKitEnvTest, OnlyExactlyOneForces)
{
    // The value is compared as exact text, so "01" and "1 " do not count. A primary "0" does not
    // veto either: the legacy "1" still forces.
    const struct {
        std::optional<QByteArray> primary, legacy;
        bool expected;
    } cases[] = {
        {"1", std::nullopt, true},
        {"true", std::nullopt, false},
        {"yes", std::nullopt, false},
        {"", std::nullopt, false},
        {"1 ", std::nullopt, false},
        {" 1", std::nullopt, false},
        {"01", std::nullopt, false},
        {std::nullopt, std::nullopt, false},
        {std::nullopt, "1", true}, // a legacy name is consulted after the primary one
        {"0", "1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.primary ? c.primary->constData() : "<unset>") << " / "
                                        << (c.legacy ? c.legacy->constData() : "<unset>"));
        Env env{{"VARNOTH_ONBOARDING", c.primary}, {"OK_TEST_LEGACY_FORCE", c.legacy}};
        EXPECT_EQ(OnboardingKitEnv::forced({QStringLiteral("OK_TEST_LEGACY_FORCE")}), c.expected);
    }
}

TEST(OnboardingKitEnvTest, PageParsesAsASignedIntegerWithoutSpaces)
{
    // One sign is allowed, but it needs digits after it and no spaces around. The largest accepted
    // value is the qint64 maximum, and one more gives nothing instead of wrapping. When both names
    // hold valid numbers, the primary wins, as in the last case.
    const struct {
        std::optional<QByteArray> primary, legacy;
        std::optional<qint64> expected;
    } cases[] = {
        {"2", std::nullopt, 2},
        {"9", std::nullopt, 9},
        {"-3", std::nullopt, -3},
        {"+1", std::nullopt, 1},
        {"two", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {" 2", std::nullopt, std::nullopt},
        {"2 ", std::nullopt, std::nullopt},
        {"+-2", std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"9223372036854775807", std::nullopt, std::numeric_limits<qint64>::max()},
        {"9223372036854775808", std::nullopt, std::nullopt}, // overflows
        {"x", "3", 3},                                       // passed over: the legacy name is tried
        {"", "-1", -1},
        {"1", "3", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.primary ? c.primary->constData() : "<unset>") << " / "
                                        << (c.legacy ? c.legacy->constData() : "<unset>"));
        // Must stay alive until the call below, because its destructor removes the variables
        // again.
        Env env{{"VARNOTH_ONBOARDING_PAGE", c.primary}, {"OK_TEST_LEGACY_PAGE", c.legacy}};
        EXPECT_EQ(OnboardingKitEnv::pinnedPage({QStringLiteral("OK_TEST_LEGACY_PAGE")}), c.expected);
    }
}
