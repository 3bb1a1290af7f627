/*
 * Maps the interface languages to their codes and native names, and picks one from a list of
 * preferred identifiers. One table drives the code, name and listing functions, while
 * systemDefault() uses a looser match by prefix. Nothing here changes after it is built.
 */
#include "Support/AppLanguage.h"

#include <QLocale>

namespace AppLanguages {

namespace {

struct Info {
    AppLanguage language;
    const char16_t* code;
    const char16_t* name;
};

// Rows must stand in the order of the enum, because infoOf() uses the enum value as the index:
// zhHans has value 3 and is found in infos[3]. A new language needs its row at the same position,
// and the array sizes have to grow with it.
constexpr std::array<Info, 14> infos{{
    {AppLanguage::en, u"en", u"English"},
    {AppLanguage::ja, u"ja", u"日本語"},
    {AppLanguage::ko, u"ko", u"한국어"},
    {AppLanguage::zhHans, u"zh-Hans", u"简体中文"},
    {AppLanguage::zhHant, u"zh-Hant", u"繁體中文"},
    {AppLanguage::de, u"de", u"Deutsch"},
    {AppLanguage::fr, u"fr", u"Français"},
    {AppLanguage::es, u"es", u"Español"},
    {AppLanguage::ptBR, u"pt-BR", u"Português (Brasil)"},
    {AppLanguage::ru, u"ru", u"Русский"},
    {AppLanguage::it, u"it", u"Italiano"},
    {AppLanguage::nl, u"nl", u"Nederlands"},
    {AppLanguage::pl, u"pl", u"Polski"},
    {AppLanguage::tr, u"tr", u"Türkçe"},
}};

const Info& infoOf(AppLanguage language)
{
    return infos[static_cast<size_t>(language)];
}

// Languages matched by the first two letters of a preferred identifier, in the order they are tested.
// Chinese is decided apart because its script or region picks one of two tables.
constexpr std::array<std::pair<const char16_t*, AppLanguage>, 11> prefixes{{
    {u"ja", AppLanguage::ja},
    {u"ko", AppLanguage::ko},
    {u"de", AppLanguage::de},
    {u"fr", AppLanguage::fr},
    {u"es", AppLanguage::es},
    {u"pt", AppLanguage::ptBR},
    {u"ru", AppLanguage::ru},
    {u"it", AppLanguage::it},
    {u"nl", AppLanguage::nl},
    {u"pl", AppLanguage::pl},
    {u"tr", AppLanguage::tr},
}};

// Compares in lower case and ignores regions except for Chinese: "pt-PT" gives ptBR, "zh-TW" gives
// zhHant through "tw", and "zh-CN" finds no traditional mark and gives zhHans.
std::optional<AppLanguage> match(const QString& identifier)
{
    const QString id = identifier.toLower();
    const auto startsWith = [&id](const char16_t* prefix) { return id.startsWith(QStringView(prefix)); };
    if (startsWith(u"zh")) {
        for (const char16_t* traditional : {u"hant", u"tw", u"hk", u"mo"}) {
            if (id.contains(QStringView(traditional)))
                return AppLanguage::zhHant;
        }
        return AppLanguage::zhHans;
    }
    for (const auto& [prefix, language] : prefixes) {
        if (startsWith(prefix))
            return language;
    }
    // English needs its own match although it is also the final fallback: for "en-GB" followed by
    // "de-DE" the search has to stop at English and not go on to German.
    if (startsWith(u"en"))
        return AppLanguage::en;
    return std::nullopt;
}

} // namespace

const std::array<AppLanguage, 14>& allCases()
{
    // Filled from the table on the first call and kept, so the returned reference stays valid and
    // the order is that of the rows.
    static const std::array<AppLanguage, 14> cases = [] {
        std::array<AppLanguage, 14> result{};
        for (size_t i = 0; i < infos.size(); ++i)
            result[i] = infos[i].language;
        return result;
    }();
    return cases;
}

QString toString(AppLanguage language)
{
    return QString::fromUtf16(infoOf(language).code);
}

// The inverse of toString(): every code in the table leads back to its language. "pt-br" or "pt"
// gives none, unlike in match().
std::optional<AppLanguage> fromString(const QString& code)
{
    for (const Info& info : infos) {
        if (code == QStringView(info.code))
            return info.language;
    }
    return std::nullopt;
}

QString displayName(AppLanguage language)
{
    return QString::fromUtf16(infoOf(language).name);
}

AppLanguage systemDefault(const QStringList& preferredLanguages)
{
    // Identifiers without a match are skipped, so "sv-SE" followed by "ja-JP" gives Japanese. An
    // empty list gives English.
    for (const QString& identifier : preferredLanguages) {
        if (const auto language = match(identifier))
            return *language;
    }
    return AppLanguage::en;
}

AppLanguage systemDefault()
{
    return systemDefault(systemPreferredLanguages());
}

QStringList systemPreferredLanguages()
{
    return QLocale::system().uiLanguages();
}

} // namespace AppLanguages
