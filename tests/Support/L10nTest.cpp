/*
 * Checks how the app's language is chosen and handed on. The code comes from the stored defaults
 * through bootstrap or straight from a call to apply. A known code is forced, which means it is
 * written to the defaults and given to Qt's texts; otherwise the system's preferred list decides,
 * with English as the last resort. Applying also sets the default locale and emits
 * languageChanged. The forced code and the locale belong to the whole process, so the fixture
 * restores both after each test.
 */
#include "Support/L10n.h"

#include "Platform/UserDefaults.h"
#include "Support/FrameworkLanguage.h"
#include "support/TempHome.h"

#include <QLocale>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString appleLanguages = QStringLiteral("AppleLanguages");
const QString languageCode = QStringLiteral("languageCode");

class L10nTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        FrameworkLanguage::setCode(std::nullopt);
        QLocale::setDefault(QLocale::system());
    }

    // Replaces the current L10n while keeping the same defaults, so a reference from an earlier
    // call is no longer valid. The callback reads m_preferred each time it is called, which lets a
    // test change the list later without a new object.
    L10n& make(QStringList preferred)
    {
        m_preferred = std::move(preferred);
        m_l10n = std::make_unique<L10n>(m_defaults, [this] { return m_preferred; });
        return *m_l10n;
    }

    // The order of these members counts: the home must exist before the defaults' path is built in
    // it, and the L10n is destroyed before the defaults it uses.
    TempHome m_home;
    UserDefaults m_defaults{m_home.configHome() + QStringLiteral("/defaults.json")};
    QStringList m_preferred;
    std::unique_ptr<L10n> m_l10n;
};

struct ApplyCase {
    std::optional<QString> code;
    QStringList preferred;
    AppLanguage expected;
    bool forced; // the code is written to "AppleLanguages" and forced on Qt's texts
};

class L10nApply : public L10nTest, public ::testing::WithParamInterface<ApplyCase> {};

} // namespace

TEST_P(L10nApply, ChoosesTheLanguageAndHandsTheChoiceOn)
{
    const ApplyCase& c = GetParam();
    // A stale override from an earlier choice must not survive a choice that forces nothing.
    m_defaults.setStringList(appleLanguages, {QStringLiteral("ru")});
    FrameworkLanguage::setCode(QStringLiteral("ru"));
    L10n& l10n = make(c.preferred);
    QSignalSpy spy(&l10n, &L10n::languageChanged);

    l10n.apply(c.code);

    EXPECT_EQ(l10n.language(), c.expected);
    EXPECT_EQ(spy.count(), 1);
    // Qt's locale-aware lookups (application names from desktop entries) follow the same language.
    EXPECT_EQ(QLocale().language(), QLocale(AppLanguages::toString(c.expected).replace(u'-', u'_')).language());
    if (c.forced) {
        EXPECT_EQ(m_defaults.stringList(appleLanguages), QStringList{*c.code});
        EXPECT_EQ(FrameworkLanguage::code(), c.code);
    } else {
        // The entry must be gone altogether; an empty list left behind would fail here.
        EXPECT_FALSE(m_defaults.contains(appleLanguages));
        EXPECT_EQ(FrameworkLanguage::code(), std::nullopt);
    }
}

// The code "pt" is not one of the app's codes, so nothing is forced and the system list decides:
// sv-SE matches no language, then pt-PT gives ptBR. With "xx" and an empty list there is nothing
// to match, and English remains.
INSTANTIATE_TEST_SUITE_P(
    Codes, L10nApply,
    ::testing::Values(
        ApplyCase{QStringLiteral("de"), {QStringLiteral("ja-JP")}, AppLanguage::de, true},
        ApplyCase{QStringLiteral("zh-Hant"), {}, AppLanguage::zhHant, true},
        ApplyCase{QStringLiteral("en"), {QStringLiteral("fr-FR")}, AppLanguage::en, true},
        ApplyCase{std::nullopt, {QStringLiteral("ja-JP")}, AppLanguage::ja, false},
        ApplyCase{QString(), {QStringLiteral("ko-KR")}, AppLanguage::ko, false},
        ApplyCase{QStringLiteral("pt"), {QStringLiteral("sv-SE"), QStringLiteral("pt-PT")}, AppLanguage::ptBR, false},
        ApplyCase{QStringLiteral("xx"), {}, AppLanguage::en, false}));

TEST_F(L10nTest, AnswersInEnglishBeforeAnythingIsApplied)
{
    // The system prefers German, yet English is answered. Creating the object neither acts on the
    // list nor writes to the defaults; that takes apply or bootstrap.
    L10n& l10n = make({QStringLiteral("de-DE")});
    EXPECT_EQ(l10n.language(), AppLanguage::en);
    EXPECT_EQ(l10n.string(QStringLiteral("menu.open")), QStringLiteral("Open Tovanelle"));
    EXPECT_FALSE(m_defaults.contains(appleLanguages));
}

TEST_F(L10nTest, BootstrapAppliesTheStoredCodeOrFollowsTheSystem)
{
    struct Case {
        std::optional<QString> stored;
        AppLanguage expected;
        bool forced;
    };
    // A missing, an empty and an unknown stored code must all end the same way: nl-NL from the
    // system list gives Dutch, and nothing is forced.
    const Case cases[] = {
        {QStringLiteral("fr"), AppLanguage::fr, true},
        {std::nullopt, AppLanguage::nl, false},
        {QString(), AppLanguage::nl, false},
        {QStringLiteral("Klingon"), AppLanguage::nl, false},
    };
    for (const Case& c : cases) {
        if (c.stored)
            m_defaults.setString(languageCode, *c.stored);
        else
            m_defaults.remove(languageCode);
        L10n& l10n = make({QStringLiteral("nl-NL")});
        l10n.bootstrap();
        EXPECT_EQ(l10n.language(), c.expected) << c.stored.value_or(QStringLiteral("<none>")).toStdString();
        // The defaults are shared by all rows, so the rows after "fr" also show that bootstrap
        // removes the override which the first row left behind.
        EXPECT_EQ(m_defaults.contains(appleLanguages), c.forced);
    }
}

TEST_F(L10nTest, ApplyingTheCurrentLanguageStillTellsObservers)
{
    L10n& l10n = make({});
    QSignalSpy spy(&l10n, &L10n::languageChanged);
    l10n.apply(QStringLiteral("en"));
    l10n.apply(QStringLiteral("en"));
    l10n.apply(std::nullopt);
    // Three calls give three signals although the language is English throughout. An observer
    // therefore cannot take the signal as proof of a change.
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(l10n.language(), AppLanguage::en);
}

TEST_F(L10nTest, TheSystemDefaultIsReadAnewOnEveryApply)
{
    L10n& l10n = make({QStringLiteral("ja-JP")});
    l10n.apply(std::nullopt);
    EXPECT_EQ(l10n.language(), AppLanguage::ja);
    // Alters what the callback returns without making a new L10n. A list remembered from the first
    // apply would still give Japanese.
    m_preferred = {QStringLiteral("pl-PL")};
    l10n.apply(std::nullopt);
    EXPECT_EQ(l10n.language(), AppLanguage::pl);
}

TEST_F(L10nTest, AnUnknownKeyComesBackUnchangedInEveryLanguage)
{
    L10n& l10n = make({});
    const QString key = QStringLiteral("no.suchKey");
    for (const AppLanguage language : AppLanguages::allCases()) {
        l10n.apply(AppLanguages::toString(language));
        EXPECT_EQ(l10n.string(key), key) << AppLanguages::toString(language).toStdString();
        // The empty key follows the same rule: no table holds it, so it comes back as it is.
        EXPECT_EQ(l10n.string(QString()), QString());
    }
}

TEST_F(L10nTest, LooksTextsUpInTheCurrentLanguage)
{
    L10n& l10n = make({});
    l10n.apply(QStringLiteral("de"));
    EXPECT_EQ(l10n.string(QStringLiteral("menu.open")), QStringLiteral("Tovanelle öffnen"));
    // A second and a third switch show that lookups move with each apply and do not stay with the
    // first table used.
    l10n.apply(QStringLiteral("zh-Hant"));
    EXPECT_EQ(l10n.string(QStringLiteral("menu.open")), QStringLiteral("打開 Tovanelle"));
    l10n.apply(QStringLiteral("en"));
    EXPECT_EQ(l10n.string(QStringLiteral("menu.open")), QStringLiteral("Open Tovanelle"));
}
