/*
 * Pins down how WidgetMessage::decode reads one line of JSON and what WidgetMessage::encode
 * writes. A parameterised table settles which lines decode at all, and two further tests check the
 * decoded values, above all integers beyond 2^53 and doubles near the limits of their range. The
 * encode tests check the text itself with Qt's own JSON parser, so that a mistake shared by encode
 * and decode can't hide there. The last test sends a message with all kinds of nested records
 * through both directions and compares records, text and key count.
 */
#include "Core/Companion/WidgetMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// One row of the decode table: a line and whether it must yield a message. The row says nothing
// about the values read; those are checked in the tests further down.
struct DecodeCase {
    // Becomes the suffix of the test's name through the lambda at the end of the table, so it must
    // be unique among the rows and made of letters and digits only.
    const char* name;
    // Owns its bytes and knows its length, which lets rows be put together with withBase and hold
    // a NUL byte, as nulOutsideStrings does. A plain C string would end at that byte and the row
    // would test a valid line.
    QByteArray line;
    // True also where the line has odd but tolerated content, such as unknown keys or a null
    // optional field.
    bool decodes;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DecodeCase. With it a parameter is shown by its name instead of as a dump of the struct's bytes.
void PrintTo(const DecodeCase& c, std::ostream* out)
{
    *out << c.name;
}

// Every line carries what every message needs unless a case is about it.
QByteArray withBase(const QByteArray& fields)
{
    // The base is left open at its end so that fields can follow after a comma: "lang":null gives
    // {"v":1,"type":"widget.command","app":"x","lang":null}. Empty fields add no comma, since a
    // trailing one would make the line invalid. The fields go in unchecked, which is what lets a
    // row put broken JSON inside an otherwise good line.
    return R"({"v":1,"type":"widget.command","app":"x")" + (fields.isEmpty() ? QByteArray() : "," + fields) + "}";
}

// Adds nothing to the base class; it gives the suite its name and parameter type for TEST_P and
// the instantiation below.
class DecodeTable : public ::testing::TestWithParam<DecodeCase> {};

// Runs once for each row. Several rows work in pairs that fix a rule from both sides:
// 9223372036854775807 is accepted for v and 9223372036854775808 is not; of two "v" keys the last
// one counts, so "one" followed by 1 decodes and 1 followed by "one" doesn't. For nesting under an
// unknown key the rows only fix that 100 levels pass and 5000 fail, not where between them the
// limit lies.
TEST_P(DecodeTable, FollowsTheReadingRules)
{
    // A reference into the parameter that GoogleTest keeps for the length of the test, so the line
    // isn't copied.
    const DecodeCase& c = GetParam();
    // Compares only whether there is a message. The failure text prints the line up to its first
    // NUL byte, so for nulOutsideStrings it looks like the plain base line.
    EXPECT_EQ(WidgetMessage::decode(c.line).has_value(), c.decodes) << c.line.constData();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(WidgetMessage, DecodeTable, ::testing::Values(
    // Required fields: present, not null, of their type.
    DecodeCase{"base", withBase({}), true},
    DecodeCase{"noApp", R"({"v":1,"type":"widget.command","itemId":"A"})", false},
    DecodeCase{"noV", R"({"type":"widget.command","app":"x"})", false},
    DecodeCase{"noType", R"({"v":1,"app":"x"})", false},
    DecodeCase{"nullApp", R"({"v":1,"type":"t","app":null})", false},
    DecodeCase{"typeNumber", R"({"v":1,"type":1,"app":"x"})", false},
    DecodeCase{"appTaggedLikeANumber", R"({"v":1,"type":"t","app":"n5"})", true},
    // Integers: whole numbers within 64 bits, written without fraction or exponent.
    DecodeCase{"v2", R"({"v":2,"type":"t","app":"x"})", true},
    DecodeCase{"vString", R"({"v":"1","type":"t","app":"x"})", false},
    DecodeCase{"vStringLikeATaggedNumber", R"({"v":"n1","type":"t","app":"x"})", false},
    DecodeCase{"vFraction", R"({"v":1.5,"type":"t","app":"x"})", false},
    DecodeCase{"vZeroFraction", R"({"v":1.0,"type":"t","app":"x"})", false},
    DecodeCase{"vExponent", R"({"v":1e0,"type":"t","app":"x"})", false},
    DecodeCase{"vMinusZero", R"({"v":-0,"type":"t","app":"x"})", true},
    DecodeCase{"vLargest", R"({"v":9223372036854775807,"type":"t","app":"x"})", true},
    DecodeCase{"vAboveLargest", R"({"v":9223372036854775808,"type":"t","app":"x"})", false},
    DecodeCase{"vSmallest", R"({"v":-9223372036854775808,"type":"t","app":"x"})", true},
    DecodeCase{"vBelowSmallest", R"({"v":-9223372036854775809,"type":"t","app":"x"})", false},
    DecodeCase{"vLeadingZero", R"({"v":01,"type":"t","app":"x"})", false},
    DecodeCase{"vLoneMinus", R"({"v":-,"type":"t","app":"x"})", false},
    DecodeCase{"vTrue", R"({"v":true,"type":"t","app":"x"})", false},
    // Optional fields: missing or null mean absent; otherwise of their type.
    DecodeCase{"langNull", withBase(R"("lang":null)"), true},
    DecodeCase{"langNumber", withBase(R"("lang":5)"), false},
    DecodeCase{"lockedTrue", withBase(R"("locked":true)"), true},
    DecodeCase{"lockedOne", withBase(R"("locked":1)"), false},
    DecodeCase{"lockedString", withBase(R"("locked":"true")"), false},
    // Numbers.
    DecodeCase{"rectNumbers", withBase(R"("rect":[1,2.5,-3e2,0.1E-2])"), true},
    DecodeCase{"rectString", withBase(R"("rect":["1"])"), false},
    DecodeCase{"rectOverflow", withBase(R"("rect":[1e400])"), false},
    DecodeCase{"rectUnderflow", withBase(R"("rect":[1e-400,-2.5e-999,0.0000001e-320])"), true},
    DecodeCase{"observedAtUnderflow", withBase(R"("sessions":[{"id":"s","title":"t","panes":[{"id":"p","title":"p","agentPresentation":{"activity":"a","revision":3,"sourceEpoch":"e","observedAt":1e-400}}]}])"), true},
    DecodeCase{"integerUnderflow", R"({"v":1e-400,"type":"t","app":"x"})", false},
    DecodeCase{"rectDotWithoutDigits", withBase(R"("rect":[1.])"), false},
    // Lists of one type.
    DecodeCase{"placedIdsEmpty", withBase(R"("placedIds":[])"), true},
    DecodeCase{"placedIdsStrings", withBase(R"("placedIds":["a","b"])"), true},
    DecodeCase{"placedIdsMixed", withBase(R"("placedIds":["a",1])"), false},
    DecodeCase{"placedIdsNullElement", withBase(R"("placedIds":[null])"), false},
    DecodeCase{"placedIdsNotAList", withBase(R"("placedIds":"a")"), false},
    // Maps of strings.
    DecodeCase{"factsStrings", withBase(R"("data":{"facts":{"k":"v","n":"1"}})"), true},
    DecodeCase{"factsNumber", withBase(R"("data":{"facts":{"k":1}})"), false},
    DecodeCase{"factsList", withBase(R"("data":{"facts":[]})"), false},
    // Nested records, to any depth, used or not.
    DecodeCase{"session", withBase(R"("sessions":[{"id":"s","title":"t"}])"), true},
    DecodeCase{"sessionWithoutTitle", withBase(R"("sessions":[{"id":"s"}])"), false},
    DecodeCase{"paneWithoutId", withBase(R"("sessions":[{"id":"s","title":"t","panes":[{"title":"p"}]}])"), false},
    DecodeCase{"agentPresentation", withBase(R"("sessions":[{"id":"s","title":"t","panes":[{"id":"p","title":"p","agentPresentation":{"activity":"a","revision":3,"sourceEpoch":"e","observedAt":1.5}}]}])"), true},
    DecodeCase{"agentRevisionFraction", withBase(R"("sessions":[{"id":"s","title":"t","panes":[{"id":"p","title":"p","agentPresentation":{"activity":"a","revision":3.5,"sourceEpoch":"e","observedAt":1}}]}])"), false},
    DecodeCase{"agentWithoutObservedAt", withBase(R"("sessions":[{"id":"s","title":"t","panes":[{"id":"p","title":"p","agentPresentation":{"activity":"a","revision":3,"sourceEpoch":"e"}}]}])"), false},
    DecodeCase{"earWithoutPriority", withBase(R"("ear":{"text":"t"})"), false},
    DecodeCase{"tabWidthString", withBase(R"("tab":{"title":"t","width":"1","height":2})"), false},
    DecodeCase{"snapLayout", withBase(R"("snapLayouts":[{"id":"a","name":"n","columns":2,"rows":1,"zones":[[0,1],[2]]}])"), true},
    DecodeCase{"snapZonesMixed", withBase(R"("snapLayouts":[{"id":"a","name":"n","columns":2,"rows":1,"zones":[[0,"1"]]}])"), false},
    DecodeCase{"snapWithoutZones", withBase(R"("snapLayouts":[{"id":"a","name":"n","columns":2,"rows":1}])"), false},
    DecodeCase{"breakdown", withBase(R"("data":{"breakdown":[["a"],["b","c"]],"valuesSeries":[[1.5],[]]})"), true},
    DecodeCase{"breakdownMixed", withBase(R"("data":{"breakdown":[["a",1]]})"), false},
    DecodeCase{"declMinWFraction", withBase(R"("widgets":[{"id":"w","kind":"k","title":"t","minW":1.5}])"), false},
    DecodeCase{"itemWithoutId", withBase(R"("items":[{"title":"t"}])"), false},
    DecodeCase{"actionTintString", withBase(R"("actions":[{"id":"a","title":"t","tint":"1"}])"), false},
    // Unknown keys are ignored, at the top and inside records.
    DecodeCase{"unknownKeys", withBase(R"("extra":{"x":[1,null]},"ear":{"text":"t","priority":1,"more":null},"status":{"odd":1})"), true},
    // Framing: one JSON object, optionally surrounded by white space.
    DecodeCase{"surroundedByWhiteSpace", " \t" + withBase({}) + " \r", true},
    DecodeCase{"twoObjects", withBase({}) + withBase({}), false},
    DecodeCase{"array", "[" + withBase({}) + "]", false},
    DecodeCase{"string", R"("widget.command")", false},
    DecodeCase{"empty", "", false},
    DecodeCase{"trailingComma", R"({"v":1,"type":"t","app":"x",})", false},
    DecodeCase{"cutShort", R"({"v":1,"type":"t","app":"x")", false},
    DecodeCase{"unterminatedString", R"({"v":1,"type":"t","app":"x)", false},
    DecodeCase{"invalidUtf8", withBase("\"lang\":\"\xff\xfe\""), false},
    DecodeCase{"utf8FourBytes", withBase("\"lang\":\"\xF0\x9F\x98\x80\xC3\xA9\""), true},
    DecodeCase{"utf8Overlong", withBase("\"lang\":\"\xC0\xAF\""), false},
    DecodeCase{"utf8Surrogate", withBase("\"lang\":\"\xED\xA0\x80\""), false},
    DecodeCase{"utf8AboveUnicode", withBase("\"lang\":\"\xF4\x90\x80\x80\""), false},
    DecodeCase{"utf8CutShort", withBase("\"lang\":\"\xE2\x82\""), false},
    DecodeCase{"escapedPair", withBase(R"("lang":"\ud83d\ude00")"), true},
    DecodeCase{"escapedLoneHigh", withBase(R"("lang":"\ud83dx")"), false},
    DecodeCase{"escapedLoneLow", withBase(R"("lang":"\ude00")"), false},
    DecodeCase{"unknownEscape", withBase(R"("lang":"\x41")"), false},
    DecodeCase{"rawTabInString", withBase("\"lang\":\"a\tb\""), false},
    DecodeCase{"nulOutsideStrings", withBase({}) + QByteArray(1, '\0'), false},
    DecodeCase{"escapedKey", R"({"\u0076":1,"type":"t","app":"x"})", true},
    DecodeCase{"repeatedKeyLastWins", R"({"v":"one","v":1,"type":"t","app":"x"})", true},
    DecodeCase{"repeatedKeyLastBreaks", R"({"v":1,"v":"one","type":"t","app":"x"})", false},
    DecodeCase{"deepUnknownWithinLimit", withBase("\"x\":" + QByteArray(100, '[') + QByteArray(100, ']')), true},
    DecodeCase{"deepUnknownBeyondLimit", withBase("\"x\":" + QByteArray(5000, '[') + QByteArray(5000, ']')), false},
    DecodeCase{"literalCutShort", withBase(R"("locked":tru)"), false},
    DecodeCase{"literalCapitalised", withBase(R"("locked":True)"), false}
), [](const ::testing::TestParamInfo<DecodeCase>& param) { return std::string(param.param.name); });
// clang-format on

TEST(WidgetMessageDecode, ReadsTheValuesExactly)
{
    const auto m = WidgetMessage::decode(
        R"({"v":-9223372036854775808,"type":"widget.command","app":"a\"b\\c\u00e9","\u0061ctionId":"n1",)"
        R"("itemId":"s","lang":null,"rect":[0.1,-2e3],"locked":false,"data":{"facts":{"k":"v"},"seriesCap":9007199254740993}})");
    // Stops the test here if the line didn't decode, because the checks below dereference m.
    ASSERT_TRUE(m);
    // The smallest 64-bit value has no positive counterpart, so a reader that collects the digits
    // as a positive qint64 and negates at the end would overflow on it.
    EXPECT_EQ(m->v, std::numeric_limits<qint64>::min());
    EXPECT_EQ(m->app, QStringLiteral("a\"b\\c\u00e9"));
    EXPECT_EQ(m->actionId, QStringLiteral("n1"));
    EXPECT_EQ(m->itemId, QStringLiteral("s"));
    // An explicit null in the line leaves the optional field empty, just as a missing key would.
    EXPECT_FALSE(m->lang);
    // -2e3 arrives as -2000: exponents are fine for doubles, while the table refuses them for
    // integers such as v.
    EXPECT_EQ(m->rect, (QList<double>{0.1, -2000.0}));
    // Compares the optional with false, which an empty optional doesn't equal. EXPECT_FALSE would
    // test for absence instead and fail on the false that was read.
    EXPECT_EQ(m->locked, false);
    ASSERT_TRUE(m->data);
    EXPECT_EQ(m->data->facts, (WidgetStringMap{{QStringLiteral("k"), QStringLiteral("v")}}));
    // Above 2^53: a double would have made it ...992.
    EXPECT_EQ(m->data->seriesCap, 9007199254740993LL);
}

// The two ends of the range are treated differently: underflow gives a usable zero, overflow makes
// the whole line undecodable.
TEST(WidgetMessageDecode, ReadsANumberTooSmallForADoubleAsZeroAndBreaksOnOneTooLarge)
{
    // The texts reach zero or overflow in different ways. 0.000001e-320 is 1e-326, far below the
    // smallest denormal of about 4.9e-324, though its exponent alone would still be in range. The
    // exponents 9999999999 and 99999999999 don't fit in 32 bits, so they also check that reading
    // the exponent doesn't wrap round.
    const struct {
        const char* text;
        std::optional<double> value; // none: the line is undecodable
        // Kept apart from value because -0.0 == 0.0 is true, so comparing the values can't show a
        // lost sign.
        bool negative = false;
    } cases[] = {
        {"1e-400", 0.0},
        {"-1e-400", 0.0, true},
        {"0.000001e-320", 0.0},
        {"123456789e-9999999999", 0.0},
        {"1e-320", 1e-320}, // a denormal: the nearest value
        {"2.2250738585072014e-308", 2.2250738585072014e-308},
        {"1e308", 1e308},
        {"1e309", std::nullopt},
        {"-1e400", std::nullopt},
        {"1234567890e99999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        // Puts the number in a nested record, so an overflow there has to fail the outer message
        // too.
        const auto m = WidgetMessage::decode(withBase(R"("data":{"gauge":)" + QByteArray(c.text) + "}"));
        ASSERT_EQ(m.has_value(), c.value.has_value()) << c.text;
        // For the overflow rows the missing message was the expected result, and there is no value
        // left to look at.
        if (!m)
            continue;
        // Both levels are optional: a zero from underflow must be present as a value, not turned
        // into an absent gauge.
        ASSERT_TRUE(m->data && m->data->gauge) << c.text;
        // Exact equality is meant: the decoder has to find the same double as the compiler does
        // for the literal, with no tolerance for a last-digit error.
        EXPECT_EQ(*m->data->gauge, *c.value) << c.text;
        EXPECT_EQ(std::signbit(*m->data->gauge), c.negative) << c.text;
    }
}

// Encodes and then parses with QJsonDocument rather than decode, so the result shows what was
// really written. It returns a value, which rules out the ASSERT macros; a failed encode is
// reported by EXPECT_TRUE and continues with an empty object.
QJsonObject encoded(const WidgetMessage& m)
{
    const std::optional<QByteArray> text = m.encode();
    EXPECT_TRUE(text);
    return text ? QJsonDocument::fromJson(*text).object() : QJsonObject();
}

TEST(WidgetMessageEncode, WritesEmptyListsAndFalseAndLeavesAbsentFieldsOut)
{
    WidgetMessage m;
    m.type = QStringLiteral("widget.state");
    m.app = QStringLiteral("app.tovanelle.Tovanelle");
    // A list that is present but empty, unlike the many list fields left unset in this message.
    // The two must stay distinguishable in the text: [] against no key.
    m.items = QList<WidgetItem>{};
    // The third member is left absent, so the record's keys below must be id, tint and title only.
    m.actions = QList<WidgetAction>{{QStringLiteral("openPalette"), QStringLiteral("Open"), std::nullopt, 689407}};
    m.locked = false;
    const std::optional<QByteArray> text = m.encode();
    ASSERT_TRUE(text);
    // Absent fields must be omitted, not written as null. The check covers the whole text, so no
    // string in this message may contain the word.
    EXPECT_FALSE(text->contains("null"));
    EXPECT_FALSE(text->contains('\n'));
    const QJsonObject o = QJsonDocument::fromJson(*text).object();
    // QJsonObject returns its keys sorted, so this checks the set of keys and not the order in
    // which encode writes them.
    EXPECT_EQ(o.keys(), (QStringList{u"actions"_s, u"app"_s, u"items"_s, u"locked"_s, u"type"_s, u"v"_s}));
    // Needed besides the next check, because toArray() gives an empty array for a missing value
    // too.
    EXPECT_TRUE(o.value(u"items").isArray());
    EXPECT_TRUE(o.value(u"items").toArray().isEmpty());
    EXPECT_EQ(o.value(u"locked"), QJsonValue(false));
    EXPECT_EQ(o.value(u"actions").toArray().first().toObject().keys(), (QStringList{u"id"_s, u"tint"_s, u"title"_s}));
}

// With one message per line, a raw line break inside a string would cut the message in two for the
// reader.
TEST(WidgetMessageEncode, KeepsLineBreaksInsideStringsOffTheLine)
{
    WidgetMessage m;
    m.type = QStringLiteral("widget.state");
    m.app = QStringLiteral("a\nb\r\u2028");
    const std::optional<QByteArray> text = m.encode();
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->contains('\n'));
    EXPECT_FALSE(text->contains('\r'));
    // The round trip shows that the breaks were escaped rather than dropped or replaced.
    EXPECT_EQ(WidgetMessage::decode(*text)->app, m.app);
}

// JSON has no notation for infinity or NaN, so encode yields no text at all instead of a message
// with an altered or missing number.
TEST(WidgetMessageEncode, RefusesNumbersThatAreNotFinite)
{
    WidgetMessage top;
    top.rect = QList<double>{1, std::numeric_limits<double>::infinity()};
    EXPECT_FALSE(top.encode());

    // The same rule three records down: session, pane, agentPresentation. The refusal has to
    // travel up through each level to the outer encode.
    WidgetMessage nested;
    nested.sessions = QList<WidgetSession>{{QStringLiteral("s"), QStringLiteral("t")}};
    WidgetPane pane{QStringLiteral("p"), QStringLiteral("p")};
    pane.agentPresentation = WidgetAgentPresentation{};
    pane.agentPresentation->observedAt = std::numeric_limits<double>::quiet_NaN();
    nested.sessions->first().panes = QList<WidgetPane>{pane};
    EXPECT_FALSE(nested.encode());
}

// Optional members are filled with values that would expose a swap, a loss or a rounding, and
// empty inner lists and a false are among them.
TEST(WidgetMessageEncode, EveryRecordReadsBackAsWritten)
{
    WidgetMessage m;
    // Together with the smallest qint64 in ear this covers both ends of the integer range. Going
    // through a double would round this one up to 2^63, which no longer fits.
    m.v = std::numeric_limits<qint64>::max();
    m.type = QStringLiteral("t");
    m.app = QStringLiteral("a");
    m.name = QStringLiteral("n");
    m.ear = WidgetEar{QStringLiteral("sym"), QStringLiteral("text"), 0.25, -1, std::numeric_limits<qint64>::min(),
                      QStringLiteral("sp"),  QStringLiteral("m")};
    m.actions =
        QList<WidgetAction>{{QStringLiteral("a"), QStringLiteral("t"), QStringLiteral("s"), 1, QStringLiteral("d")}};
    m.items = QList<WidgetItem>{{QStringLiteral("i"), QStringLiteral("t"), QStringLiteral("/p.png"),
                                 QStringLiteral("m"), QStringLiteral("s"), 2}};
    m.itemsTitle = QStringLiteral("it");
    m.tab = WidgetTab{QStringLiteral("t"), QStringLiteral("s"), QStringLiteral("i"), 320.5, 1e-3};
    // Built separately because the pane goes by value into the session's list below; its remaining
    // members must be set before that.
    WidgetPane pane{QStringLiteral("p"), QStringLiteral("pt"), QList<double>{0, 1, 2, 3}, QStringLiteral("tty")};
    pane.agentPresentation = WidgetAgentPresentation{QStringLiteral("ag"),
                                                     QStringLiteral("act"),
                                                     QStringLiteral("sp"),
                                                     QStringLiteral("r"),
                                                     9007199254740993LL,
                                                     QStringLiteral("e"),
                                                     1.5e9,
                                                     42};
    pane.unread = true;
    pane.agentSessionId = QStringLiteral("as");
    m.sessions =
        QList<WidgetSession>{{QStringLiteral("s"), QStringLiteral("st"), QStringLiteral("sub"), QStringLiteral("th"),
                              QStringLiteral("state"), QList<WidgetPane>{pane}, QStringLiteral("w"), 7}};
    m.actionId = QStringLiteral("ai");
    m.itemId = QStringLiteral("ii");
    m.rect = QList<double>{-1.5, 2};
    m.widgets = QList<WidgetDecl>{{QStringLiteral("w"), QStringLiteral("k"), QStringLiteral("t"), QStringLiteral("s"),
                                   1, 2, 3, 4, QStringLiteral("c")}};
    m.widgetId = QStringLiteral("wi");
    WidgetData data;
    data.value = QStringLiteral("v");
    data.series = QList<double>{1, 2};
    // The second row is empty and must come back as an empty row, since dropping it would change
    // the number of rows. valuesSeries and the zones of snapLayouts hold the same case.
    data.breakdown = QList<QStringList>{{QStringLiteral("a")}, {}};
    data.valuesSeries = QList<QList<double>>{{0.5}, {}};
    data.procsTotal = 12;
    data.facts = WidgetStringMap{{QStringLiteral("k"), QStringLiteral("v")}};
    m.data = data;
    m.placedIds = QStringList{QStringLiteral("x")};
    m.text = QStringLiteral("tx");
    m.lang = QStringLiteral("de");
    // One member set and one absent, so a record that is only partly filled has to compare equal
    // after the round trip as well.
    m.status = WidgetStatus{QStringLiteral("sp"), std::nullopt};
    m.locked = false;
    m.phase = QStringLiteral("ph");
    m.dragApp = QStringLiteral("da");
    m.dragTitle = QStringLiteral("dt");
    m.zone = QStringLiteral("z");
    m.snapLayouts = QList<WidgetSnapLayout>{{QStringLiteral("l"), QStringLiteral("n"), 2, 1, {{0, 1}, {}}}};

    const std::optional<QByteArray> text = m.encode();
    ASSERT_TRUE(text);
    const std::optional<WidgetMessage> back = WidgetMessage::decode(*text);
    ASSERT_TRUE(back);
    // These comparisons repeat part of what the text comparison below covers, but a failure here
    // names the record that differs.
    EXPECT_EQ(back->v, m.v);
    EXPECT_EQ(back->ear, m.ear);
    EXPECT_EQ(back->actions, m.actions);
    EXPECT_EQ(back->items, m.items);
    EXPECT_EQ(back->tab, m.tab);
    EXPECT_EQ(back->sessions, m.sessions);
    EXPECT_EQ(back->rect, m.rect);
    EXPECT_EQ(back->widgets, m.widgets);
    EXPECT_EQ(back->data, m.data);
    EXPECT_EQ(back->placedIds, m.placedIds);
    EXPECT_EQ(back->status, m.status);
    EXPECT_EQ(back->snapLayouts, m.snapLayouts);
    // Covers the fields not compared one by one, such as name, zone and dragTitle: one that decode
    // lost would be missing from the second text. It also requires encode to write equal messages
    // as identical bytes.
    EXPECT_EQ(back->encode(), text);
    // Catches what the round trip can't: a field that encode never writes is missing from both
    // texts alike. The message sets 26 top-level fields, counting v, type and app, and each must
    // appear as a key. Setting another top-level field above raises the number by one; members
    // inside records don't count.
    EXPECT_EQ(encoded(m).size(), 26);
}

} // namespace
