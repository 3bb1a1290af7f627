/*
 * Checks how a language code leads to a Qt translation catalogue, and how Qt's own texts react
 * when that code changes. The first three tests are plain lookups: from code to candidate names,
 * from candidates to a file in a folder, and from the app's languages to the installed folder. The
 * fixture tests change state shared by the whole process through setCode, so they install first
 * and clear the code afterwards. The last two cover a dialog that is already open and a second
 * thread that translates during the switches.
 */
#include "Support/FrameworkLanguage.h"

#include "Platform/UserDefaults.h"
#include "Support/L10n.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Uses the context and source text of a string in Qt's own catalogues. With no catalogue in
// effect, translate returns the source text itself, so "Cancel" means either English or nothing
// installed.
QString qtCancel()
{
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

class FrameworkLanguageTest : public ::testing::Test {
protected:
    void SetUp() override { FrameworkLanguage::installOnce(); }
    // The code is static state and outlives the test object. Left set, it would make the next
    // test's first "Cancel" depend on the order of the tests.
    void TearDown() override { FrameworkLanguage::setCode(std::nullopt); }
};

struct CatalogueCase {
    const char* code;
    QStringList present; // catalogues in the folder
    const char* chosen;  // empty: none
};

} // namespace

TEST(FrameworkLanguage, CataloguesTriedForEachCode)
{
    const auto names = [](const char* code) { return FrameworkLanguage::catalogueNames(QString::fromUtf8(code)); };
    EXPECT_EQ(names("en"), QStringList());
    EXPECT_EQ(names("ja"), QStringList{QStringLiteral("qtbase_ja")});
    // Order matters here, as the names are tried from first to last. The script in the code is
    // turned into a region, so zh-Hans asks for zh_CN first and only then for the plain zh.
    EXPECT_EQ(names("zh-Hans"), (QStringList{QStringLiteral("qtbase_zh_CN"), QStringLiteral("qtbase_zh")}));
    EXPECT_EQ(names("zh-Hant"), (QStringList{QStringLiteral("qtbase_zh_TW"), QStringLiteral("qtbase_zh")}));
    EXPECT_EQ(names("pt-BR"), (QStringList{QStringLiteral("qtbase_pt_BR"), QStringLiteral("qtbase_pt")}));
    EXPECT_EQ(names("de"), QStringList{QStringLiteral("qtbase_de")});
}

TEST(FrameworkLanguage, ChoosesTheExactCatalogueThenThePrefix)
{
    // The zh-Hant row has only qtbase_zh_CN in its folder. Its candidates are qtbase_zh_TW and
    // qtbase_zh, so nothing is chosen, and Simplified texts do not stand in for Traditional ones.
    const CatalogueCase cases[] = {
        {"pt-BR", {QStringLiteral("qtbase_pt_BR"), QStringLiteral("qtbase_pt")}, "qtbase_pt_BR"},
        {"pt-BR", {QStringLiteral("qtbase_pt")}, "qtbase_pt"},
        {"zh-Hans", {QStringLiteral("qtbase_zh")}, "qtbase_zh"},
        {"zh-Hant", {QStringLiteral("qtbase_zh_CN")}, ""},
        {"de", {QStringLiteral("qtbase_fr")}, ""},
        // English keeps Qt's untranslated texts even where an English catalogue exists.
        {"en", {QStringLiteral("qtbase_en")}, ""},
    };
    for (const CatalogueCase& c : cases) {
        QTemporaryDir dir;
        for (const QString& name : c.present) {
            // The files stay empty, since the cases expect a catalogue to be found by its name
            // alone.
            QFile file(dir.filePath(name + QStringLiteral(".qm")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        const QString chosen = FrameworkLanguage::catalogueFile(QString::fromUtf8(c.code), dir.path());
        // An empty name in the case stands for no match and must become an empty path, not the
        // folder path with ".qm" added.
        const QString expected =
            *c.chosen ? dir.filePath(QString::fromUtf8(c.chosen) + QStringLiteral(".qm")) : QString();
        EXPECT_EQ(chosen, expected) << c.code << " with " << c.present.join(u',').toStdString();
    }
}

TEST(FrameworkLanguage, EveryTranslatedLanguageHasAnInstalledCatalogue)
{
    for (const AppLanguage language : AppLanguages::allCases()) {
        const QString code = AppLanguages::toString(language);
        const QString file = FrameworkLanguage::catalogueFile(code, FrameworkLanguage::translationsDirectory());
        // Comparing the two conditions checks both directions: a translated language without a
        // file fails, and so does English with one.
        EXPECT_EQ(file.isEmpty(), language == AppLanguage::en) << code.toStdString();
    }
}

TEST_F(FrameworkLanguageTest, QtTextsFollowTheForcedCodeAtOnce)
{
    EXPECT_EQ(qtCancel(), QStringLiteral("Cancel"));
    FrameworkLanguage::setCode(QStringLiteral("de"));
    EXPECT_EQ(qtCancel(), QStringLiteral("Abbrechen"));
    FrameworkLanguage::setCode(QStringLiteral("fr"));
    EXPECT_EQ(qtCancel(), QStringLiteral("Annuler"));
    FrameworkLanguage::setCode(QStringLiteral("en"));
    EXPECT_EQ(qtCancel(), QStringLiteral("Cancel"));
    // Going straight from German to no code shows that clearing also takes the loaded catalogue
    // away.
    FrameworkLanguage::setCode(QStringLiteral("de"));
    FrameworkLanguage::setCode(std::nullopt);
    EXPECT_EQ(qtCancel(), QStringLiteral("Cancel"));
    // A second install changes nothing.
    FrameworkLanguage::installOnce();
    FrameworkLanguage::setCode(QStringLiteral("ja"));
    EXPECT_EQ(qtCancel(), QStringLiteral("キャンセル"));
}

TEST_F(FrameworkLanguageTest, OpenDialogButtonsAreRetranslatedWhenTheLanguageSwitches)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    L10n l10n(defaults, [] { return QStringList{QStringLiteral("en-US")}; });
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    box.show();
    QPushButton* cancel = box.button(QDialogButtonBox::Cancel);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));

    l10n.apply(QStringLiteral("de"));
    // The button gets its new text through events, so it may still show the old one when apply
    // returns. qWaitFor runs the event loop while polling, for up to two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return cancel->text() == QStringLiteral("Abbrechen"); }, 2000))
        << cancel->text().toStdString();
    l10n.apply(QStringLiteral("en"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return cancel->text() == QStringLiteral("Cancel"); }, 2000))
        << cancel->text().toStdString();
}

TEST_F(FrameworkLanguageTest, OtherThreadsTranslateWhileTheLanguageSwitches)
{
    // Both values are shared with the worker through references, hence the atomics. They are
    // declared before the thread object so that they outlive it.
    std::atomic<bool> stop = false;
    std::atomic<int> unexpected = 0;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        while (!stop) {
            const QString text = qtCancel();
            // A lookup that falls in the middle of a switch must still give the full text of one
            // of the three states; an empty text would count as unexpected.
            if (text != u"Cancel" && text != u"Abbrechen" && text != u"Annuler")
                ++unexpected;
        }
    }));
    worker->start();
    const std::optional<QString> codes[] = {std::nullopt, QStringLiteral("de"), QStringLiteral("fr")};
    // The remainder walks through none, de and fr in turn. The last pass has i = 199, and 199 % 3
    // = 1 leaves "de" set for TearDown to clear.
    for (int i = 0; i < 200; ++i)
        FrameworkLanguage::setCode(codes[i % 3]);
    stop = true;
    ASSERT_TRUE(worker->wait(5000));
    EXPECT_EQ(unexpected, 0);
}
