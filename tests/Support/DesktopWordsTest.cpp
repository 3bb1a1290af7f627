#include "Support/DesktopWords.h"

#include "Platform/UserDefaults.h"
#include "Support/FrameworkLanguage.h"
#include "Support/KeyNames.h"
#include "Support/L10n.h"
#include "Support/LocalizationTables.h"
#include "support/TempHome.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// What each language's table says that is not so here, and the word it has for a computer.
struct Language {
    AppLanguage language;
    const char* computer;
    const char* settingsApp;  // the other desktop's settings application
    const char* sendsNothing; // claims nothing at all is sent
    const char* neverUploads; // claims nothing at all is uploaded
};

const Language languages[] = {
    {AppLanguage::en, "computer", "System Settings", "Tovanelle sends nothing anywhere", "Nothing is ever uploaded"},
    {AppLanguage::ja, "コンピューター", "システム設定", "どこにも何も送信しません", "すべてこの Mac に保存され"},
    {AppLanguage::ko, "컴퓨터", "시스템 설정", "아무것도 외부로 보내지 않습니다", "어떤 것도 업로드되지"},
    {AppLanguage::zhHans, "电脑", "系统设置", "不会向任何地方发送任何内容", "绝不会上传任何内容"},
    {AppLanguage::zhHant, "電腦", "系統設定", "不會將任何內容傳送到任何地方", "絕不會上傳任何內容"},
    {AppLanguage::de, "Computer", "Systemeinstellungen", "sendet keine Daten nach außen", "Nichts wird je hochgeladen"},
    {AppLanguage::fr, "ordinateur", "Réglages Système", "n’envoie rien nulle part", "Rien n’est jamais envoyé"},
    {AppLanguage::es, "ordenador", "Ajustes del Sistema", "no envía nada a ningún sitio", "Nunca se sube nada"},
    {AppLanguage::ptBR, "computador", "Ajustes do Sistema", "não envia nada para lugar nenhum", "Nada é enviado"},
    {AppLanguage::ru, "компьютер", "Системные настройки", "ничего никуда не отправляет",
     "Ничего никуда не загружается"},
    {AppLanguage::it, "computer", "Impostazioni di Sistema", "non invia nulla da nessuna parte",
     "Nulla viene mai caricato"},
    {AppLanguage::nl, "computer", "Systeeminstellingen", "verstuurt nergens iets heen", "Er wordt nooit iets geüpload"},
    {AppLanguage::pl, "komput", "Ustawienia systemowe", "niczego nigdzie nie wysyła", "Nic nigdy nie jest wysyłane"},
    {AppLanguage::tr, "bilgisayar", "Sistem Ayarları", "hiçbir yere hiçbir şey göndermez", "Hiçbir şey asla yüklenmez"},
};

// The texts that name the other desktop's things in every language.
const QStringList mappedKeys = {
    QStringLiteral("acct.signedOutBody"), QStringLiteral("acct.syncBody"),     QStringLiteral("gen.footer"),
    QStringLiteral("hist.footer"),        QStringLiteral("priv.concealedSub"), QStringLiteral("onb.welcomeBody"),
    QStringLiteral("onb.openSettings"),
};

const QRegularExpression theOtherMachine(QStringLiteral("(?<![A-Za-z])Mac"));
// Chinese and Japanese set no space between two of their own characters: one there was left beside a word
// that was put in.
const QRegularExpression
    spaceBetweenCjk(QStringLiteral("[\\p{Han}\\p{Hiragana}\\p{Katakana}] [\\p{Han}\\p{Hiragana}\\p{Katakana}]"));
bool writtenWithoutSpaces(AppLanguage language)
{
    return language == AppLanguage::ja || language == AppLanguage::zhHans || language == AppLanguage::zhHant;
}

class DesktopWordsTest : public ::testing::Test {
protected:
    ~DesktopWordsTest() override
    {
        FrameworkLanguage::setCode(std::nullopt);
        QLocale::setDefault(QLocale::system());
    }

    TempHome home;
    UserDefaults defaults{home.configHome() + QStringLiteral("/defaults.json")};
    L10n l10n{defaults, [] { return QStringList{QStringLiteral("en")}; }};
};

} // namespace

// Every text of every language is drawn without the other desktop's machine, settings application and
// markers, and without the two promises that usage statistics break; the tables keep their words.
TEST_F(DesktopWordsTest, EveryLanguageIsDrawnInThisDesktopsWords)
{
    for (const Language& c : languages) {
        const QString code = AppLanguages::toString(c.language);
        SCOPED_TRACE(code.toStdString());
        l10n.apply(code);
        const LocalizationTables::Table& table = LocalizationTables::table(c.language);
        QStringList changed;
        for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
            const QString drawn = KeyNames::string(l10n, it.key());
            const std::string where = it.key().toStdString() + ": " + drawn.toStdString();
            EXPECT_FALSE(drawn.contains(theOtherMachine)) << where;
            EXPECT_FALSE(drawn.contains(QStringLiteral("org.nspasteboard"))) << where;
            EXPECT_FALSE(writtenWithoutSpaces(c.language) &&
                         DesktopWords::native(it.value(), c.language).contains(spaceBetweenCjk))
                << where;
            for (const char* untrue : {c.settingsApp, c.sendsNothing, c.neverUploads})
                EXPECT_FALSE(drawn.contains(QString::fromUtf8(untrue))) << where;
            EXPECT_TRUE(drawn.contains(QStringLiteral("Tovanelle")) ||
                        !it.value().contains(QStringLiteral("Tovanelle")))
                << where;
            if (DesktopWords::native(it.value(), c.language) != it.value())
                changed.append(it.key());
        }
        // Only the texts that need it change, each of them in every language; the tables stay as written.
        EXPECT_EQ(QSet<QString>(changed.cbegin(), changed.cend()),
                  QSet<QString>(mappedKeys.cbegin(), mappedKeys.cend()));
        EXPECT_TRUE(l10n.string(QStringLiteral("gen.footer")).contains(theOtherMachine));
        EXPECT_TRUE(l10n.string(QStringLiteral("onb.openSettings")).contains(QString::fromUtf8(c.settingsApp)));
        const QString claims =
            l10n.string(QStringLiteral("gen.footer")) + l10n.string(QStringLiteral("onb.welcomeBody"));
        EXPECT_TRUE(claims.contains(QString::fromUtf8(c.sendsNothing)));
        EXPECT_TRUE(claims.contains(QString::fromUtf8(c.neverUploads)));
        // What holds instead: what you copy stays on this computer, which the account syncs with others.
        for (const char* key : {"acct.signedOutBody", "acct.syncBody", "gen.footer", "hist.footer", "onb.welcomeBody"})
            EXPECT_TRUE(KeyNames::string(l10n, QString::fromLatin1(key))
                            .contains(QString::fromUtf8(c.computer), Qt::CaseInsensitive))
                << key << ": " << KeyNames::string(l10n, QString::fromLatin1(key)).toStdString();
        // The marker honoured here and the history folder, which the history pane puts in when it draws.
        EXPECT_TRUE(KeyNames::string(l10n, QStringLiteral("priv.concealedSub"))
                        .contains(QStringLiteral("x-kde-passwordManagerHint")));
        EXPECT_TRUE(KeyNames::string(l10n, QStringLiteral("hist.footer"))
                        .contains(QStringLiteral("~/Library/Application Support/Tovanelle")));
    }
}

TEST_F(DesktopWordsTest, EnglishAsDrawn)
{
    const struct {
        const char* key;
        const char* drawn;
    } cases[] = {
        {"acct.signedOutBody", "Sign in to sync your settings across your computers."},
        {"acct.syncBody", "Keep settings in sync across your computers. Clipboard history never syncs."},
        {"gen.footer", "Everything you copy stays on this computer. Tovanelle never sends it anywhere."},
        {"onb.welcomeBody", "Tovanelle remembers what you copy — text, images, links, files and colors — and brings it "
                            "back with one keystroke. What you copy stays on this computer and is never uploaded."},
        {"onb.openSettings", "No prompt? Open the help page for this desktop"},
        {"priv.concealedSub",
         "Copies marked confidential (passwords etc., x-kde-passwordManagerHint) are never recorded"},
        {"palette.emptyBody", "Copy something and it will appear here.\nOpen this window anytime with Ctrl+Shift+V."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyNames::string(l10n, QString::fromLatin1(c.key)), QString::fromUtf8(c.drawn)) << c.key;
    // Text that is not a table's stays as it is.
    EXPECT_EQ(DesktopWords::native(QStringLiteral("Macintosh, Mac mini"), AppLanguage::en),
              QStringLiteral("Macintosh, Mac mini"));
    EXPECT_EQ(DesktopWords::native(QString(), AppLanguage::de), QString());
}
