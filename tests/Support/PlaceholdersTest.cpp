/*
 * Checks how "%d", "%@" and numbered placeholders such as "%2$@" are replaced by arguments. The
 * listed cases pass several strings at once and also fix what must stay as written. The last test
 * covers calls that pass a single number or a single string.
 */
#include "Support/Placeholders.h"

#include <gtest/gtest.h>

namespace {

struct FillCase {
    const char* text;
    QStringList arguments;
    const char* expected;
};

class PlaceholdersFill : public ::testing::TestWithParam<FillCase> {};

} // namespace

TEST_P(PlaceholdersFill, SubstitutesWithoutInterpretingTheText)
{
    const FillCase& c = GetParam();
    EXPECT_EQ(Placeholders::fill(QString::fromUtf8(c.text), c.arguments), QString::fromUtf8(c.expected)) << c.text;
}

// Plain placeholders take the arguments in turn, whatever their letter: "%@ and %d" with a and 3
// gives "a and 3". Numbered ones count from 1, so "%2$@ before %1$@" with a and b gives "b before
// a", while "%0$@" names no argument and is kept. Only "%%" shrinks to one sign; the lone "%" in
// "50%" stays.
INSTANTIATE_TEST_SUITE_P(
    Texts, PlaceholdersFill,
    ::testing::Values(FillCase{"%d items", {QStringLiteral("500")}, "500 items"},
                      FillCase{"%d 件", {QStringLiteral("500")}, "500 件"},
                      FillCase{"Version %@", {QStringLiteral("2.1")}, "Version 2.1"},
                      FillCase{"%@ and %d", {QStringLiteral("a"), QStringLiteral("3")}, "a and 3"},
                      FillCase{"%2$@ before %1$@", {QStringLiteral("a"), QStringLiteral("b")}, "b before a"},
                      FillCase{"100%% of %d", {QStringLiteral("5")}, "100% of 5"},
                      // Arguments are data: a placeholder inside one is not expanded again.
                      FillCase{"%@ / %@", {QStringLiteral("%@"), QStringLiteral("x")}, "%@ / x"},
                      FillCase{"%@", {QStringLiteral("%s%n%x")}, "%s%n%x"},
                      // What has no argument or is no placeholder stays as written.
                      FillCase{"%d left", {}, "%d left"}, FillCase{"%3$@", {QStringLiteral("a")}, "%3$@"},
                      FillCase{"%0$@", {QStringLiteral("a")}, "%0$@"},
                      FillCase{"%s and %x", {QStringLiteral("a")}, "%s and %x"},
                      FillCase{"50%", {QStringLiteral("a")}, "50%"}, FillCase{"", {QStringLiteral("a")}, ""}));

TEST(Placeholders, NumbersAreWrittenWithoutGrouping)
{
    // 10000 must not become "10,000" or any other grouped form, and a negative number keeps its
    // plain minus sign.
    EXPECT_EQ(Placeholders::fill(QStringLiteral("%d items"), 10000), QStringLiteral("10000 items"));
    EXPECT_EQ(Placeholders::fill(QStringLiteral("%d days"), -3), QStringLiteral("-3 days"));
    EXPECT_EQ(Placeholders::fill(QStringLiteral("Version %@"), QStringLiteral("2.1")), QStringLiteral("Version 2.1"));
}
