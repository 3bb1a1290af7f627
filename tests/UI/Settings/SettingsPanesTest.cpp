/*
 * Exercises the settings panes and the application picker as separate widgets on top of the
 * fixture's settings, store, catalog and services. A typical test builds a pane, clicks or emits
 * through its accessors, and then compares the settings object, the persisted defaults and what
 * the pane displays. Many panes are never put on screen, so their rows are judged with isHidden(),
 * which reports a widget's own flag and not whether it can be seen. Tests of polling, focus and
 * repainting do show their widget and let the event loop run. Changes from outside are made by
 * setting the fixture's objects directly.
 */
#include "Core/SecurityPolicy.h"
#include "Platform/AppInfo.h"
#include "Platform/Paths.h"
#include "SettingsWindowFixture.h"
#include "Support/AppLanguage.h"
#include "Support/KeyNames.h"
#include "Support/Theme.h"
#include "UI/Controls/FooterNote.h"
#include "UI/Controls/KVPillButton.h"
#include "UI/Controls/PermissionStatusBadge.h"
#include "UI/Controls/PillButton.h"
#include "UI/Controls/RowDivider.h"
#include "UI/Controls/SettingsRow.h"
#include "UI/Settings/AboutTab.h"
#include "UI/Settings/AccountTab.h"
#include "UI/Settings/AppPickerDialog.h"
#include "UI/Settings/ExcludedAppRow.h"
#include "UI/Settings/GeneralTab.h"
#include "UI/Settings/HistoryTab.h"
#include "UI/Settings/PermissionsTab.h"
#include "UI/Settings/PrivacyTab.h"
#include "UI/Settings/SettingsSwitch.h"
#include "UI/Settings/UpdaterController.h"
#include "support/EventLoop.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {
// A null button records a fatal failure but returns from this helper alone; the calling test goes
// on. QAbstractButton::click() does nothing on a disabled button, so a click without effect can
// also mean the control was disabled.
void click(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    button->click();
}
// The pill is a wrapper, so the click goes to the button inside it. The overload lets tests treat
// both kinds alike.
void click(KVPillButton* button)
{
    ASSERT_NE(button, nullptr);
    button->button()->click();
}
} // namespace

// General pane --------------------------------------------------------------------------------------------

using GeneralTabTest = SettingsWindowFixture;

TEST_F(GeneralTabTest, LanguagePickerListsSystemThenEveryLanguageUnderItsOwnName)
{
    // German is applied before the pane is built, so a list that translated the language names,
    // instead of giving each in its own language, would fail below.
    l10n.apply(QStringLiteral("de"));
    GeneralTab pane(settings(), l10n);
    const auto options = pane.languagePicker()->options();
    // One row for the system default plus the 14 languages, which is why language i sits in row i
    // + 1 below.
    ASSERT_EQ(options.size(), 15);
    // The empty string is the value of the system row; it is no language code.
    EXPECT_EQ(options[0].first, QString());
    EXPECT_EQ(options[0].second, l10n.string(QStringLiteral("common.systemDefault")));
    EXPECT_EQ(options[0].second, QStringLiteral("System")); // the German table says so too
    for (int i = 0; i < 14; ++i) {
        const AppLanguage language = AppLanguages::allCases()[i];
        EXPECT_EQ(options[i + 1].first, AppLanguages::toString(language));
        EXPECT_EQ(options[i + 1].second, AppLanguages::displayName(language));
    }
    l10n.apply(QStringLiteral("ja"));
    // The same pane is asked again: its options must follow the language change without a new
    // pane. Only the system row's title depends on the interface language.
    EXPECT_EQ(pane.languagePicker()->options()[0].second, l10n.string(QStringLiteral("common.systemDefault")));
    EXPECT_EQ(pane.languagePicker()->options()[2].second, QStringLiteral("日本語"));
}

TEST_F(GeneralTabTest, PickingALanguageStoresItThenAppliesIt)
{
    GeneralTab pane(settings(), l10n);
    EXPECT_EQ(pane.languagePicker()->selection(), QString());
    // Starts as a text that is never stored, so a signal that did not fire can be told from one
    // that fired while no code was set.
    std::optional<QString> storedWhenApplied = QStringLiteral("unset");
    // Reads the setting at the moment the language changes. Were the language applied before the
    // code was stored, this would catch no value instead of "ja", and listeners reading the
    // setting would see the old choice.
    QObject::connect(&l10n, &L10n::languageChanged, [&] { storedWhenApplied = settings().languageCode(); });

    // A row number, not a language index: row 0 is the system default, so the second language is
    // in row 2.
    const int ja = 2;
    pane.languagePicker()->picked(ja);
    EXPECT_EQ(settings().languageCode(), QStringLiteral("ja"));
    EXPECT_EQ(storedWhenApplied, QStringLiteral("ja"));
    EXPECT_EQ(l10n.language(), AppLanguage::ja);
    EXPECT_EQ(m_settings.defaults->string(QStringLiteral("languageCode")), QStringLiteral("ja"));
    EXPECT_EQ(pane.languagePicker()->selection(), QStringLiteral("ja"));
    // The row pointer is kept across both language changes, so its title must be updated in place;
    // a pane that rebuilt its rows would leave this pointer dangling.
    const SettingsRow* hotkey = pane.hotkeyRow();
    EXPECT_EQ(hotkey->titleLabel()->text(), l10n.string(QStringLiteral("gen.hotkey")));
    EXPECT_NE(hotkey->titleLabel()->text(), QStringLiteral("Open Tovanelle"));

    pane.languagePicker()->picked(0); // System
    EXPECT_EQ(settings().languageCode(), std::nullopt);
    // Going back to the system default removes the key rather than storing an empty code, so an
    // absent key is what stands for following the system.
    EXPECT_FALSE(m_settings.defaults->contains(QStringLiteral("languageCode")));
    EXPECT_EQ(l10n.language(), AppLanguage::en);
    EXPECT_EQ(hotkey->titleLabel()->text(), QStringLiteral("Open Tovanelle"));
}

TEST_F(GeneralTabTest, AStoredCodeOfNoListedLanguageSelectsNoRow)
{
    settings().setLanguageCode(QStringLiteral("xx"));
    GeneralTab pane(settings(), l10n);
    // The unknown code is kept as the selection and not replaced by the system row. With no option
    // to match, its title is empty, so the picker does not claim a language that is not in use.
    EXPECT_EQ(pane.languagePicker()->selection(), QStringLiteral("xx"));
    EXPECT_EQ(pane.languagePicker()->title(QStringLiteral("xx")), QString());
}

TEST_F(GeneralTabTest, LaunchAtLoginSwitchRegistersAndUnregisters)
{
    GeneralTab pane(settings(), l10n);
    ASSERT_TRUE(pane.launchAtLoginSwitch()->isChecked());
    // Taken as a baseline, so registrations made while the settings were set up do not count. The
    // two clicks must add exactly one call each.
    const int calls = m_settings.loginItem.calls;
    click(pane.launchAtLoginSwitch());
    EXPECT_FALSE(settings().launchAtLogin());
    EXPECT_EQ(m_settings.defaults->boolean(QStringLiteral("launchAtLogin")), false);
    click(pane.launchAtLoginSwitch());
    EXPECT_TRUE(settings().launchAtLogin());
    EXPECT_EQ(m_settings.loginItem.calls, calls + 2);
    EXPECT_TRUE(m_settings.loginItem.registered);
}

// History pane --------------------------------------------------------------------------------------------

using HistoryTabTest = SettingsWindowFixture;

TEST_F(HistoryTabTest, OptionsUseTheFormatKeysWithTheSingularForOneDay)
{
    // Each option pairs the text that is stored with the title that is shown. The stored texts are
    // plain decimal numbers, which the pane later parses back into integers.
    const auto limits = HistoryTab::limitOptions(l10n);
    const QList<KVDropdown::Option> expectedLimits{{QStringLiteral("100"), QStringLiteral("100 items")},
                                                   {QStringLiteral("500"), QStringLiteral("500 items")},
                                                   {QStringLiteral("1000"), QStringLiteral("1000 items")},
                                                   {QStringLiteral("5000"), QStringLiteral("5000 items")}};
    EXPECT_EQ(limits, expectedLimits);
    // Zero days means no age limit and has a title of its own. One day takes the singular text,
    // while the others fill their number into the plural one.
    const QList<KVDropdown::Option> expectedRetention{{QStringLiteral("0"), QStringLiteral("Forever")},
                                                      {QStringLiteral("1"), QStringLiteral("1 day")},
                                                      {QStringLiteral("7"), QStringLiteral("7 days")},
                                                      {QStringLiteral("30"), QStringLiteral("30 days")},
                                                      {QStringLiteral("90"), QStringLiteral("90 days")}};
    EXPECT_EQ(HistoryTab::retentionOptions(l10n), expectedRetention);
}

TEST_F(HistoryTabTest, PickedTextsBecomeIntegersWithTheirFallbacks)
{
    HistoryTab pane(settings(), l10n, *store);
    struct Case {
        const char* text;
        int limit;     // stored after the size picker sends text
        int retention; // stored after the retention picker sends text
    };
    // Text counts as a number only if all of it is a whole decimal, with a sign allowed: "+7"
    // gives 7, but "7 ", "1e3" and a lone "+" are refused. So is 99999999999, which is beyond a
    // 32-bit int. Refused text stores 500 as the size and 0, which is Forever, as the retention. A
    // plain "0" ends the same way, because a size of zero is not kept.
    const Case cases[] = {
        {"100", 100, 100},
        {"5000", 5000, 5000},
        {"+7", 7, 7},
        {"0", 500, 0}, // the store keeps a size of at least
                       // one
        {"", 500, 0},
        {"abc", 500, 0},
        {"7 ", 500, 0},
        {"1e3", 500, 0},
        {"99999999999", 500, 0},
        {"+", 500, 0},
    };
    for (const Case& c : cases) {
        // Both settings start each case at 1, a value no case expects, so a pick that stored
        // nothing cannot pass on the result of the case before.
        settings().setHistoryLimit(1);
        settings().setHistoryRetentionDays(1);
        // The signal is emitted directly, because the picker's own rows offer only well-formed
        // numbers and would never send most of these texts.
        emit pane.limitPicker()->selectionPicked(QString::fromUtf8(c.text));
        emit pane.retentionPicker()->selectionPicked(QString::fromUtf8(c.text));
        EXPECT_EQ(settings().historyLimit(), c.limit) << c.text;
        EXPECT_EQ(settings().historyRetentionDays(), c.retention) << c.text;
    }
    // A minus sign parses as well, so parseValue() alone does not keep negative numbers out; its
    // callers must not count on that.
    EXPECT_EQ(HistoryTab::parseValue(QStringLiteral("-5")), -5);
}

TEST_F(HistoryTabTest, EveryPickPrunesTheHistoryEvenOfTheStoredValue)
{
    QList<ClipItem> items;
    for (int i = 0; i < 300; ++i)
        items.append(entry(QStringLiteral("t%1").arg(i)));
    for (int i = 0; i < 20; ++i)
        items.append(entry(QStringLiteral("p%1").arg(i), true));
    // The history is written before the store opens, so the entries arrive by loading and not
    // through ingestion.
    writeHistory(items);
    open();
    // All 300 plain and 20 pinned entries survive the opening, so whatever disappears later was
    // removed by a pick.
    ASSERT_EQ(store->items().size(), 320);

    HistoryTab pane(settings(), l10n, *store);
    pane.limitPicker()->picked(0); // 100 items
    EXPECT_EQ(settings().historyLimit(), 100);
    // The limit counts unpinned entries alone: 100 of the 300 stay, and the 20 pins come on top,
    // which makes 120.
    ASSERT_EQ(store->items().size(), 120);
    EXPECT_EQ(texts().first(), QStringLiteral("t0"));
    EXPECT_TRUE(texts().contains(QStringLiteral("t99")));
    // The cut falls between t99 and t100, so entries go from the far end of the list and the first
    // ones are kept.
    EXPECT_FALSE(texts().contains(QStringLiteral("t100")));

    // Seven days stored; entries age past them without a prune; picking 7 again removes them.
    pane.retentionPicker()->picked(2);
    ASSERT_EQ(settings().historyRetentionDays(), 7);
    // Eight days in seconds, one day past the stored retention of seven. The clock by itself
    // removes nothing, as the unchanged count on the next line shows.
    clock.advance(8 * 86400.0);
    ASSERT_EQ(store->items().size(), 120);
    // The setting already holds 7, so a prune tied to a change of the value would not run here.
    // The pick itself has to trigger it.
    pane.retentionPicker()->picked(2);
    EXPECT_EQ(store->items().size(), 20); // the pins stay
}

TEST_F(HistoryTabTest, SwitchesWriteTheirSettingsAndFollowThem)
{
    HistoryTab pane(settings(), l10n, *store);
    struct Case {
        SettingsSwitch* control;
        const char* key;
        // A pointer to the getter lets one loop read five different settings; the key beside it
        // names the same setting in the persisted defaults.
        bool (AppSettings::*read)() const;
    };
    const Case cases[] = {
        {pane.copyOnlySwitch(), "copyInsteadOfPaste", &AppSettings::copyInsteadOfPaste},
        {pane.moveTopSwitch(), "moveToTopOnPaste", &AppSettings::moveToTopOnPaste},
        {pane.plainSwitch(), "alwaysPlainText", &AppSettings::alwaysPlainText},
        {pane.restoreSwitch(), "restoreClipboardAfterPaste", &AppSettings::restoreClipboardAfterPaste},
        {pane.clearOnQuitSwitch(), "clearOnQuit", &AppSettings::clearOnQuit},
    };
    for (const Case& c : cases) {
        // The loop starts from whatever the default is and expects its opposite, so the table
        // needs no list of defaults. The second click restores the value, so one case does not
        // influence the next.
        const bool before = (settings().*c.read)();
        EXPECT_EQ(c.control->isChecked(), before) << c.key;
        click(c.control);
        EXPECT_EQ((settings().*c.read)(), !before) << c.key;
        EXPECT_EQ(m_settings.defaults->boolean(QString::fromLatin1(c.key)), !before) << c.key;
        click(c.control);
        EXPECT_EQ((settings().*c.read)(), before) << c.key;
    }
    // The opposite direction: a setting changed outside the pane must move the switch without a
    // click.
    settings().setClearOnQuit(true);
    EXPECT_TRUE(pane.clearOnQuitSwitch()->isChecked());
}

TEST_F(HistoryTabTest, RestoreRowIsDimmedAndDisabledWhileCopyingInsteadOfPasting)
{
    // The setting is on from the start, so the checks further down can tell a switch that is
    // merely disabled from one that was also turned off.
    settings().setRestoreClipboardAfterPaste(true);
    HistoryTab pane(settings(), l10n, *store);
    const auto opacity = [&] {
        // The cast is unchecked and relies on the row having an opacity effect installed at all
        // times, even at full strength, where it reads 1.0. Taking the effect off the enabled row
        // would make this a null access.
        return static_cast<QGraphicsOpacityEffect*>(pane.restoreRow()->graphicsEffect())->opacity();
    };
    EXPECT_TRUE(pane.restoreRow()->isEnabled());
    EXPECT_DOUBLE_EQ(opacity(), 1.0);
    EXPECT_EQ(pane.restoreRow()->subtitleLabel()->text(), l10n.string(QStringLiteral("hist.restoreSub")));

    click(pane.copyOnlySwitch());
    EXPECT_FALSE(pane.restoreRow()->isEnabled());
    // Only the row is dimmed as a whole, and the switch inside it is disabled along with its
    // parent, as Qt does for child widgets.
    EXPECT_FALSE(pane.restoreSwitch()->isEnabled());
    EXPECT_DOUBLE_EQ(opacity(), 0.45);
    EXPECT_EQ(pane.restoreRow()->subtitleLabel()->text(), l10n.string(QStringLiteral("hist.restoreDisabledSub")));
    // Copy-only mode suspends the restore choice but does not overwrite it: switch and setting
    // both stay on, so leaving the mode brings the earlier behaviour back.
    EXPECT_TRUE(pane.restoreSwitch()->isChecked());
    EXPECT_TRUE(settings().restoreClipboardAfterPaste());

    click(pane.copyOnlySwitch());
    EXPECT_TRUE(pane.restoreSwitch()->isEnabled());
    EXPECT_DOUBLE_EQ(opacity(), 1.0);
    EXPECT_TRUE(settings().restoreClipboardAfterPaste());
}

TEST_F(HistoryTabTest, ClearButtonAsksTheQuestion)
{
    HistoryTab pane(settings(), l10n, *store, services().clearPresenter);
    // The pane itself does not delete anything on this click. It hands over to the presenter it
    // was given, and the fixture counts one question.
    click(pane.clearButton());
    EXPECT_EQ(clearQuestions, 1);
}

TEST_F(HistoryTabTest, FooterNamesTheRealHistoryFolder)
{
    struct Case {
        const char* dir;
        const char* home;
        const char* shown;
    };
    // The home folder is shortened to a tilde only where it ends at a path separator, so
    // /home/annex is not taken for a folder in /home/ann. A trailing slash is dropped, which turns
    // /home/ann/ into a bare tilde. With / as the home nothing is shortened, since otherwise every
    // absolute path would begin with a tilde.
    const Case cases[] = {
        {"/home/ann/.local/share/Tovanelle", "/home/ann", "~/.local/share/Tovanelle"},
        {"/home/ann/", "/home/ann", "~"},
        {"/home/annex/data/Tovanelle", "/home/ann", "/home/annex/data/Tovanelle"},
        {"/srv/data/Tovanelle", "/home/ann", "/srv/data/Tovanelle"},
        {"/data/Tovanelle", "/", "/data/Tovanelle"},
    };
    for (const Case& c : cases) {
        // Folder and home are passed in as arguments, so the cases do not depend on the account
        // that runs the tests.
        const QString text = HistoryTab::footerText(l10n, QString::fromUtf8(c.dir), QString::fromUtf8(c.home));
        EXPECT_EQ(text, QStringLiteral("History is stored locally in %1 and never leaves this computer.")
                            .arg(QString::fromUtf8(c.shown)))
            << c.dir;
    }
    // Every language's table names the other system's folder and machine; the pane shows neither.
    HistoryTab pane(settings(), l10n, *store);
    for (AppLanguage language : AppLanguages::allCases()) {
        l10n.apply(AppLanguages::toString(language));
        const QString shown = pane.footer()->text();
        EXPECT_FALSE(shown.contains(QStringLiteral("Library"))) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("Mac"))) << shown.toStdString();
        // Compares just the last folder name with its leading slash, because the part before it
        // may appear shortened to a tilde.
        EXPECT_TRUE(shown.contains(Paths::historyDir().mid(Paths::historyDir().lastIndexOf(QLatin1Char('/')))))
            << shown.toStdString();
    }
}

// Privacy pane --------------------------------------------------------------------------------------------

class PrivacyTabTest : public SettingsWindowFixture {
protected:
    std::unique_ptr<PrivacyTab> makePane()
    {
        // The picker is handed over as a function. Tests can thus decide its answer through
        // pickedApps, and no modal dialog opens to block them.
        return std::make_unique<PrivacyTab>(settings(), l10n, catalog, icons, services().pickApps);
    }
    // Reads the IDs from the rows in the order the pane lists them, so that what is displayed can
    // be compared with the stored list.
    static QStringList rowIDs(const PrivacyTab& pane)
    {
        QStringList ids;
        for (const ExcludedAppRow* row : pane.excludedRows())
            ids.append(row->bundleID());
        return ids;
    }
};

TEST_F(PrivacyTabTest, PauseSwitchAndTheStoreFollowEachOther)
{
    auto pane = makePane();
    click(pane->pauseSwitch());
    EXPECT_TRUE(settings().monitoringPaused());
    settings().setMonitoringPaused(false); // the tray menu's pause item
    // The pane has to listen to the setting as well as write it, or the switch would go on
    // claiming a pause that ended elsewhere.
    EXPECT_FALSE(pane->pauseSwitch()->isChecked());
}

TEST_F(PrivacyTabTest, BuiltInListIsHiddenUntilAskedWithItsSeparator)
{
    auto pane = makePane();
    EXPECT_TRUE(pane->builtInList()->isHidden());
    EXPECT_EQ(pane->builtInList()->text(), SecurityPolicy::builtInExcludedBundlePrefixes().join(u"  \u00B7  "));
    // With fewer than two prefixes no separator would appear in the text, and the index 1 used
    // next would be out of range.
    ASSERT_GE(SecurityPolicy::builtInExcludedBundlePrefixes().size(), 2);
    EXPECT_TRUE(pane->builtInList()->text().contains(SecurityPolicy::builtInExcludedBundlePrefixes()[0] +
                                                     QStringLiteral("  ·  ") +
                                                     SecurityPolicy::builtInExcludedBundlePrefixes()[1]));
    const QString label = pane->showListButton()->text();
    click(pane->showListButton());
    EXPECT_FALSE(pane->builtInList()->isHidden());
    // The button keeps its caption after the list opens, so the caption cannot be used to tell the
    // two states apart.
    EXPECT_EQ(pane->showListButton()->text(), label);
    click(pane->builtInSwitch()); // works in both states
    click(pane->showListButton());
    EXPECT_TRUE(pane->builtInList()->isHidden());
    // A new pane (switching away and back) starts with the list hidden.
    click(pane->showListButton());
    // The new pane is built before the old one is destroyed, and both share the same settings.
    // That the list is hidden again shows its state belongs to the pane and is not stored.
    pane = makePane();
    EXPECT_TRUE(pane->builtInList()->isHidden());
}

TEST_F(PrivacyTabTest, WarningShowsOnlyWhileBuiltInExclusionsAreOff)
{
    auto pane = makePane();
    EXPECT_TRUE(pane->warning()->isHidden());
    // The tint is checked while the warning is still hidden, so it is set up in advance and not
    // when the warning appears.
    EXPECT_EQ(pane->warning()->tint(), Theme::warn());
    click(pane->builtInSwitch());
    EXPECT_FALSE(settings().builtInExclusionsEnabled());
    EXPECT_FALSE(pane->warning()->isHidden());
    // Turning the exclusions back on through the settings must hide the warning and move the
    // switch, just as a click would.
    settings().setBuiltInExclusionsEnabled(true);
    EXPECT_TRUE(pane->warning()->isHidden());
    EXPECT_TRUE(pane->builtInSwitch()->isChecked());
}

TEST_F(PrivacyTabTest, AddingAppendsInOrderWithoutDuplicates)
{
    settings().setExcludedBundleIDs({QStringLiteral("org.example.Editor")});
    auto pane = makePane();
    struct Case {
        std::optional<QStringList> picked;
        QStringList expected;
    };
    // The cases build on each other, each starting from the list the previous one left. Picking
    // Vault, Editor, Vault and Gone on top of Editor gives Editor, Vault, Gone: IDs already listed
    // keep their place, and a repeat within one pick is added once. The last case picks only a
    // known ID and changes nothing.
    const Case cases[] = {
        {std::nullopt, {QStringLiteral("org.example.Editor")}}, // cancelled
        {QStringList{QStringLiteral("org.example.Vault"), QStringLiteral("org.example.Editor"),
                     QStringLiteral("org.example.Vault"), QStringLiteral("org.example.Gone")},
         {QStringLiteral("org.example.Editor"), QStringLiteral("org.example.Vault"),
          QStringLiteral("org.example.Gone")}},
        {QStringList{QStringLiteral("org.example.Gone")},
         {QStringLiteral("org.example.Editor"), QStringLiteral("org.example.Vault"),
          QStringLiteral("org.example.Gone")}},
    };
    for (const Case& c : cases) {
        // Sets what the picker function will answer, so it must come before the click.
        pickedApps = c.picked;
        click(pane->addButton());
        EXPECT_EQ(settings().excludedBundleIDs(), c.expected);
        EXPECT_EQ(m_settings.defaults->stringList(QStringLiteral("excludedBundleIDs")).value_or(QStringList()),
                  c.expected);
        EXPECT_EQ(rowIDs(*pane), c.expected);
    }
    // Fetched after the last pick, because the rows may have been replaced with each change of the
    // list.
    const QList<ExcludedAppRow*> rows = pane->excludedRows();
    EXPECT_EQ(rows[1]->nameLabel()->text(), QStringLiteral("Vault")); // from the desktop entry
    EXPECT_TRUE(rows[1]->hasIcon());
    EXPECT_EQ(rows[2]->nameLabel()->text(), QStringLiteral("org.example.Gone")); // not installed: its ID
    EXPECT_FALSE(rows[2]->hasIcon());
}

TEST_F(PrivacyTabTest, RemovingDropsEveryEqualEntryAndKeepsTheOrder)
{
    // The duplicate is written straight into the settings, since adding through the pane would
    // drop it. Each stored entry gets a row of its own, hence four rows.
    settings().setExcludedBundleIDs(
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")});
    auto pane = makePane();
    ASSERT_EQ(pane->excludedRows().size(), 4);
    // The placeholder exists only while the list is empty; otherwise the accessor gives a null
    // pointer, so callers have to check it.
    EXPECT_EQ(pane->emptyText(), nullptr);
    click(pane->excludedRows()[0]->removeButton());
    QApplication::processEvents(); // the old rows go on a later turn
    // One click on the first "a" also removed the "a" in third place. Removal goes by ID and not
    // by position, and "b" and "c" keep their order.
    EXPECT_EQ(settings().excludedBundleIDs(), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(rowIDs(*pane), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
    // The rows are asked for again before each click, as pointers from before a removal may refer
    // to rows that are gone. Taking the second row first leaves index 0 valid for the last click.
    click(pane->excludedRows()[1]->removeButton());
    click(pane->excludedRows()[0]->removeButton());
    EXPECT_TRUE(settings().excludedBundleIDs().isEmpty());
    ASSERT_NE(pane->emptyText(), nullptr);
    EXPECT_EQ(pane->emptyText()->text(), QStringLiteral("No excluded apps yet."));
    EXPECT_TRUE(pane->excludedRows().isEmpty());
}

// An application installed or removed while the pane is open: each row shows it as it now is the next time it is
// drawn, and the list is not made anew. A removed application keeps the icon the cache found for it.
TEST_F(PrivacyTabTest, ExcludedRowsShowTheApplicationsAsTheyAreNowWithoutBeingRebuilt)
{
    settings().setExcludedBundleIDs({QStringLiteral("org.example.Late"), QStringLiteral("org.example.Vault")});
    auto pane = makePane();
    pane->show();
    // The rows refresh when they are drawn, so the pane must really be on screen; in a hidden pane
    // the wait below would run out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    const QList<ExcludedAppRow*> rows = pane->excludedRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->nameLabel()->text(), QStringLiteral("org.example.Late"));
    EXPECT_FALSE(rows[0]->hasIcon());
    EXPECT_EQ(rows[1]->nameLabel()->text(), QStringLiteral("Vault"));
    ASSERT_TRUE(rows[1]->hasIcon());

    // One application appears and another disappears in the same step, so both directions are
    // covered by a single wait.
    writeDesktopEntry(QStringLiteral("org.example.Late"), QStringLiteral("Late"),
                      m_apps.filePath(QStringLiteral("vault.png")));
    ASSERT_TRUE(QFile::remove(m_apps.path() + QStringLiteral("/applications/org.example.Vault.desktop")));
    EXPECT_TRUE(EventLoop::waitUntil(
        [&] {
            // The row that gained an entry shows its name and icon, and the one that lost it falls
            // back to the bare ID. All three must hold at once, as the changes need not arrive in
            // the same repaint.
            return rows[0]->nameLabel()->text() == QStringLiteral("Late") && rows[0]->hasIcon() &&
                   rows[1]->nameLabel()->text() == QStringLiteral("org.example.Vault");
        },
        10000))
        << rows[0]->nameLabel()->text().toStdString() << ", " << rows[1]->nameLabel()->text().toStdString();
    // Compares pointers, not contents: equal lists mean the very same row widgets were updated in
    // place.
    EXPECT_EQ(pane->excludedRows(), rows);
    EXPECT_TRUE(rows[1]->hasIcon());
}

// Permissions pane ----------------------------------------------------------------------------------------

using PermissionsTabTest = SettingsWindowFixture;

TEST_F(PermissionsTabTest, BadgeOrAllowButtonFollowTheTrustWhileShown)
{
    PermissionsTab pane(permissions, l10n);
    // Showing the pane starts its polling; without it the changes of trust below would go
    // unnoticed.
    pane.show();
    EXPECT_FALSE(pane.axGranted());
    EXPECT_FALSE(pane.allowButton()->isHidden());
    EXPECT_TRUE(pane.badge()->isHidden());
    EXPECT_FALSE(pane.footer()->isHidden());
    EXPECT_EQ(pane.footer()->text(), KeyNames::string(l10n, QStringLiteral("gen.axNote")));
    EXPECT_EQ(pane.timer()->interval(), 1000);

    trust.trusted = true;
    // The pane asks once a second, so 2500 ms leaves room for two polls and a slow machine does
    // not fail the test at once.
    ASSERT_TRUE(EventLoop::waitUntil([&] { return pane.axGranted(); }, 2500));
    EXPECT_TRUE(pane.allowButton()->isHidden());
    EXPECT_FALSE(pane.badge()->isHidden());
    EXPECT_TRUE(pane.badge()->granted());
    EXPECT_TRUE(pane.footer()->isHidden());

    trust.trusted = false;
    // Permission can also be withdrawn while the pane is open, so polling must continue after it
    // was granted.
    ASSERT_TRUE(EventLoop::waitUntil([&] { return !pane.axGranted(); }, 2500));
    EXPECT_FALSE(pane.allowButton()->isHidden());

    pane.hide(); // polling stops with the pane
    EXPECT_FALSE(pane.timer()->isActive());
    trust.trusted = true;
    // Longer than one polling interval, so a timer still running would have noticed the new trust
    // by now.
    EventLoop::spin(1300);
    EXPECT_FALSE(pane.axGranted());
    pane.show();
    // Checked without waiting: the pane asks as soon as it is shown and does not display the old
    // answer until the first tick.
    EXPECT_TRUE(pane.axGranted());
}

TEST_F(PermissionsTabTest, AllowRequestsThePermission)
{
    PermissionsTab pane(permissions, l10n);
    pane.show();
    // No prompt exists here, so the first press already opens the help page, as every later one does.
    click(pane.allowButton());
    EXPECT_EQ(opener.opened, QList<QUrl>{Permissions::accessibilitySettingsURL()});
    click(pane.allowButton());
    // The expected list holds the same address twice, so the second press must open the page again
    // and not be swallowed as a repeat.
    EXPECT_EQ(opener.opened, QList<QUrl>(2, Permissions::accessibilitySettingsURL()));
}

// Account pane --------------------------------------------------------------------------------------------

using AccountTabTest = SettingsWindowFixture;

TEST_F(AccountTabTest, RowsFollowTheAccount)
{
    AccountTab pane(&account, l10n);
    struct Case {
        AccountService::State state;
        bool signedInRows;
        const char* title;
    };
    // The signed-in flag alone decides which rows show: an address without the flag still counts
    // as signed out. A signed-in account without an address falls back to a general text. The
    // marks around the address keep its direction from affecting the text next to it.
    const Case cases[] = {
        {{false, {}}, false, nullptr},
        // The service's address, isolated from the layout around it.
        {{true, QStringLiteral("ann@example.com")}, true, "\u2068ann@example.com\u2069"},
        {{true, {}}, true, "Signed in"},
        {{false, QStringLiteral("ann@example.com")}, false, nullptr},
    };
    for (const Case& c : cases) {
        // The same pane goes through all the states, so rows shown for one state must be hidden
        // again for the next.
        account.set(c.state);
        EXPECT_EQ(!pane.accountRow()->isHidden(), c.signedInRows);
        EXPECT_EQ(!pane.syncRow()->isHidden(), c.signedInRows);
        EXPECT_EQ(!pane.signedOutRow()->isHidden(), !c.signedInRows);
        if (c.title) {
            EXPECT_EQ(pane.accountRow()->titleLabel()->text(), QString::fromUtf8(c.title));
        }
    }
}

namespace {
// Where the characters of `word` in `text` are drawn in one line (the leading edge of each), in the order the
// word is written: increasing when it reads left to right.
QList<qreal> drawnAt(const QString& text, const QFont& font, const QString& word)
{
    // Lays the text out with Qt's own engine, so that reordering by direction characters shows up
    // in the positions just as it would on screen.
    QTextLayout layout(text, font);
    QTextOption option;
    // The base direction is set explicitly. Left to itself, the layout could derive it from the
    // text, and the positions would then depend on the characters under test.
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough that nothing wraps, since positions from different lines could not be compared.
    line.setLineWidth(100000);
    layout.endLayout();
    QList<qreal> xs;
    const qsizetype at = text.indexOf(word);
    // A word that does not occur in the text gives an empty list, which readsLeftToRight()
    // refuses, so a wrong test word cannot pass.
    for (qsizetype i = 0; at >= 0 && i < word.size(); ++i)
        xs.append(line.cursorToX(int(at + i)));
    return xs;
}

// Equal neighbouring positions are accepted, as characters can share one, but the last must lie to
// the right of the first. A single position proves no direction and is refused.
bool readsLeftToRight(const QList<qreal>& xs)
{
    return xs.size() > 1 && std::is_sorted(xs.begin(), xs.end()) && xs.front() < xs.back();
}
} // namespace

// An address from the service that holds direction overrides or other controls cannot make the pane show
// another one ("evil" drawn as "live"): the controls show as code points, and the address is an isolate.
TEST_F(AccountTabTest, AnAddressFromTheServiceIsDrawnInTheOrderItIsWritten)
{
    AccountTab pane(&account, l10n);
    const struct {
        const char* name;
        // The address as the service delivers it, with its control characters still in place.
        QString email;
        QString shown; // between the isolate's marks
        QString word;  // must read left to right
    } cases[] = {
        {"override", QStringLiteral("\u202Eevil@example.org"), QStringLiteral("\\u{202e}evil@example.org"),
         QStringLiteral("evil@example")},
        {"override inside", QStringLiteral("ann@\u202Eexample.org"), QStringLiteral("ann@\\u{202e}example.org"),
         QStringLiteral("example.org")},
        {"embedding and pop", QStringLiteral("\u202Bevil\u202C@example.org"),
         QStringLiteral("\\u{202b}evil\\u{202c}@example.org"), QStringLiteral("evil")},
        {"isolate", QStringLiteral("\u2067evil\u2069@example.org"),
         QStringLiteral("\\u{2067}evil\\u{2069}@example.org"), QStringLiteral("evil")},
        {"marks", QStringLiteral("ann\u200F@\u200Eexample.org\u061C"),
         QStringLiteral("ann\\u{200f}@\\u{200e}example.org\\u{061c}"), QStringLiteral("example.org")},
        {"a line break", QStringLiteral("ann\n@example.org"), QStringLiteral("ann\\u{000a}@example.org"),
         QStringLiteral("@example.org")},
        // Letters of a right-to-left script are no controls: they stay and read as their script does.
        {"Hebrew", QStringLiteral("\u05E9\u05DC\u05D5\u05DD@example.org"),
         QStringLiteral("\u05E9\u05DC\u05D5\u05DD@example.org"), QStringLiteral("example.org")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        account.set({true, c.email});
        QLabel* title = pane.accountRow()->titleLabel();
        EXPECT_EQ(title->text(), QChar(0x2068) + c.shown + QChar(0x2069));
        // Measured with the label's own text and font, so the check covers what the pane draws and
        // not just the string it holds.
        EXPECT_TRUE(readsLeftToRight(drawnAt(title->text(), title->font(), c.word)));
    }
    // What the pane would have drawn without: the override turns the address round.
    EXPECT_FALSE(readsLeftToRight(drawnAt(cases[0].email, pane.accountRow()->titleLabel()->font(), cases[0].word)));
}

TEST_F(AccountTabTest, ButtonsAndSyncSwitchReachTheAccount)
{
    AccountTab pane(&account, l10n);
    // Signing in can be started again while an earlier attempt is still open, so both clicks must
    // reach the account.
    click(pane.signInButton());
    click(pane.signInButton());
    EXPECT_EQ(account.signIns, 2);
    EXPECT_FALSE(pane.signedOutRow()->isHidden()); // until a callback is accepted

    account.set({true, QStringLiteral("ann@example.com")});
    // The switch is used only after the account is signed in, because its row is hidden before
    // that.
    click(pane.syncSwitch());
    EXPECT_TRUE(account.sync);
    click(pane.signOutButton());
    EXPECT_EQ(account.signOuts, 1);
    // Signing out takes effect in the pane at once, unlike signing in, which waits for the account
    // to report it.
    EXPECT_FALSE(pane.signedOutRow()->isHidden());
    EXPECT_TRUE(pane.syncRow()->isHidden());
    account.set({true, QStringLiteral("ann@example.com")});
    EXPECT_TRUE(pane.syncSwitch()->isChecked()); // kept across signing out and in
}

TEST_F(AccountTabTest, WithoutAnAccountServiceNothingOffersSignIn)
{
    // A null service is a permitted argument. The signed-out row stays as an explanation, but its
    // button is hidden because there is nothing it could start.
    AccountTab pane(nullptr, l10n);
    EXPECT_FALSE(pane.signedOutRow()->isHidden());
    EXPECT_TRUE(pane.signInButton()->isHidden());
    EXPECT_TRUE(pane.accountRow()->isHidden());
}

// About pane ----------------------------------------------------------------------------------------------

class AboutTabTest : public SettingsWindowFixture {
protected:
    // Counts by kind instead of comparing the whole child list, so a card may hold other widgets
    // without upsetting the tests.
    static int count(const QList<QWidget*>& widgets, const std::function<bool(QWidget*)>& is)
    {
        return int(std::count_if(widgets.begin(), widgets.end(), is));
    }
    static bool isRow(QWidget* w) { return dynamic_cast<SettingsRow*>(w) != nullptr; }
    static bool isDivider(QWidget* w) { return dynamic_cast<RowDivider*>(w) != nullptr; }
};

TEST_F(AboutTabTest, WithoutAFeedOnlyTheDiagnosticsRows)
{
    // A null updater stands for a build without an update feed. The row is then not created at
    // all, rather than created and hidden, so updateRow() must be checked before use.
    AboutTab pane(settings(), l10n, nullptr, opener);
    const QList<QWidget*> children = pane.settingsCardChildren();
    EXPECT_EQ(count(children, isRow), 2);
    // Dividers stand only between rows, which makes them one fewer: two rows need one, and the
    // three rows of the next test need two.
    EXPECT_EQ(count(children, isDivider), 1);
    EXPECT_EQ(pane.updateRow(), nullptr);
}

TEST_F(AboutTabTest, WithAFeedTheUpdateRowFollowsTheUpdater)
{
    // The .invalid domain is reserved and never resolves, so no check can reach a real server even
    // if one were started.
    UpdaterController updater(QUrl(QStringLiteral("https://updates.invalid/feed.xml")), QStringLiteral("1.0.0"),
                              defaults, l10n, opener, clock, {[](const UpdateRelease&) { return false; }, {}, {}});
    // Switched off before the pane is built, so that the later change happens behind its back and
    // can only be picked up when it is shown.
    updater.setAutomaticallyChecksForUpdates(false);
    AboutTab pane(settings(), l10n, &updater, opener);
    const QList<QWidget*> children = pane.settingsCardChildren();
    EXPECT_EQ(count(children, isRow), 3);
    EXPECT_EQ(count(children, isDivider), 2);
    ASSERT_NE(pane.updateRow(), nullptr);
    EXPECT_EQ(pane.updateRow()->titleLabel()->text(), QStringLiteral("Check for updates automatically"));
    EXPECT_EQ(pane.checkNowButton()->title(), QStringLiteral("Check now"));

    updater.setAutomaticallyChecksForUpdates(true); // changed elsewhere: shown when the pane comes on screen
    pane.show();
    EXPECT_TRUE(pane.autoUpdateSwitch()->isChecked());
    click(pane.autoUpdateSwitch());
    EXPECT_FALSE(updater.automaticallyChecksForUpdates());
    EXPECT_EQ(defaults.boolean(UpdaterController::automaticChecksKey), false);
    // Turning the checks off must also cancel the one already planned; saving the preference alone
    // would let one more run.
    EXPECT_EQ(updater.nextCheckInMs(), std::nullopt);
}

TEST_F(AboutTabTest, VersionAndWebPage)
{
    // An empty version, as in a build that was given none, falls back to a marked development text
    // instead of leaving the label blank.
    EXPECT_EQ(AboutTab::version(QString()), QStringLiteral("0.1.0 (dev)"));
    EXPECT_EQ(AboutTab::version(QStringLiteral("2.3.1")), QStringLiteral("2.3.1"));
    // The label drops the scheme for reading, while the click further down has to open the full
    // address.
    EXPECT_EQ(AboutTab::pageLabel(QStringLiteral("https://tovanelle.app")), QStringLiteral("tovanelle.app"));
    AboutTab pane(settings(), l10n, nullptr, opener);
    EXPECT_EQ(pane.versionLabel()->text(), QStringLiteral("Version ") + AboutTab::version(AppInfo::shortVersion()));
    EXPECT_EQ(pane.pageButton()->text(), AboutTab::pageLabel(AppInfo::productPage()));
    click(pane.pageButton());
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl(AppInfo::productPage())});
}

TEST_F(AboutTabTest, DiagnosticsSwitchesAreTwoWay)
{
    AboutTab pane(settings(), l10n, nullptr, opener);
    // Both diagnostics settings start switched on, so a first click on either turns it off.
    EXPECT_TRUE(pane.crashReportsSwitch()->isChecked());
    click(pane.crashReportsSwitch());
    EXPECT_FALSE(settings().crashReportingEnabled());
    click(pane.improveSwitch());
    EXPECT_FALSE(settings().improveDataSharing());
    EXPECT_EQ(m_settings.defaults->boolean(QStringLiteral("improveDataSharing")), false);
    settings().setImproveDataSharing(true);
    EXPECT_TRUE(pane.improveSwitch()->isChecked());
}

// The application picker --------------------------------------------------------------------------------

using AppPickerDialogTest = SettingsWindowFixture;

TEST_F(AppPickerDialogTest, ListsTheInstalledApplicationsAndAnswersTheChosenInListOrder)
{
    writeDesktopEntry(QStringLiteral("org.example.Hidden"), QStringLiteral("Hidden"));
    {
        // The inner block closes the file before the dialog is built. Otherwise the appended line
        // could still sit in the write buffer when the catalog reads the entry.
        QFile file(m_apps.path() + QStringLiteral("/applications/org.example.Hidden.desktop"));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("NoDisplay=true\n");
    }
    AppPickerDialog dialog(catalog, l10n);
    ASSERT_EQ(dialog.list()->count(), 2); // by name; entries that ask not to be listed are left out
    EXPECT_TRUE(dialog.list()->item(0)->text().startsWith(QStringLiteral("Editor")));
    EXPECT_TRUE(dialog.list()->item(1)->text().contains(QStringLiteral("org.example.Vault")));
    EXPECT_FALSE(dialog.list()->item(1)->icon().isNull());
    EXPECT_FALSE(dialog.addButton()->isEnabled());
    EXPECT_EQ(dialog.addButton()->text(), QStringLiteral("Add"));

    // Chosen in reverse, Vault before Editor, so the expected answer shows that the order comes
    // from the list and not from the sequence of choices.
    dialog.list()->item(1)->setSelected(true);
    dialog.list()->item(0)->setSelected(true);
    EXPECT_TRUE(dialog.addButton()->isEnabled());
    EXPECT_EQ(dialog.chosenIDs(),
              (QStringList{QStringLiteral("org.example.Editor"), QStringLiteral("org.example.Vault")}));

    const QString dir = QStringLiteral(TOVANELLE_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    dialog.show();
    // Besides keeping a picture of the dialog in the build folder, this fails the test if the
    // image cannot be written.
    ASSERT_TRUE(dialog.grab().save(dir + QStringLiteral("/settings-app-picker.png")));
}

// An entry's name and ID come from whoever wrote the file: the row and its tooltip show them as written.
TEST_F(AppPickerDialogTest, NamesAndIDsWithMarkupShowAsPlainText)
{
    // The ID comes from the file name, so markup in it is possible wherever the file system allows
    // these characters.
    const QString id = QStringLiteral("<b>org.example.Bold<b>");
    writeDesktopEntry(id, QStringLiteral("<i>Slanted</i> &amp;"));
    AppPickerDialog dialog(catalog, l10n);
    QListWidgetItem* row = nullptr;
    // The row is searched for by its first character, so the test does not depend on where the
    // name is sorted.
    for (int i = 0; i < dialog.list()->count(); ++i)
        if (dialog.list()->item(i)->text().startsWith(u'<'))
            row = dialog.list()->item(i);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(), QStringLiteral("<i>Slanted</i> &amp;  \u2014  ") + id);
    // A tooltip is drawn as rich text whenever it looks like some, as QLabel's automatic format decides.
    QLabel tip(row->toolTip());
    // Imitates how the tooltip would be drawn. An ID passed on unescaped would be taken for rich
    // text, lose its tags and come out as org.example.Bold, which the comparison below would
    // catch.
    QTextDocument drawn;
    if (tip.textFormat() == Qt::AutoText && Qt::mightBeRichText(tip.text()))
        drawn.setHtml(tip.text());
    else
        drawn.setPlainText(tip.text());
    EXPECT_EQ(drawn.toPlainText(), id);
}

TEST_F(AppPickerDialogTest, EachOpeningListsTheApplicationsInstalledThen)
{
    // Each call builds a new dialog on the same catalog and destroys it again, so a difference
    // between two calls must come from reading the applications anew.
    const auto listed = [&] {
        AppPickerDialog dialog(catalog, l10n);
        QStringList names;
        // Keeps the part before the separator, so "Editor  —  org.example.Editor" becomes
        // "Editor".
        for (int i = 0; i < dialog.list()->count(); ++i)
            names.append(dialog.list()->item(i)->text().section(QStringLiteral("  \u2014  "), 0, 0));
        return names;
    };
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Editor"), QStringLiteral("Vault")}));
    writeDesktopEntry(QStringLiteral("org.example.Notes"), QStringLiteral("Notes"));
    ASSERT_TRUE(QFile::remove(m_apps.path() + QStringLiteral("/applications/org.example.Editor.desktop")));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Notes"), QStringLiteral("Vault")}));
}

// The list's current row is not drawn as selected unless it is: a row that looks selected is one "Add" would add.
TEST_F(AppPickerDialogTest, OnlyARowThatAddWouldAddLooksSelected)
{
    AppPickerDialog dialog(catalog, l10n);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QListWidget* list = dialog.list();
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list->hasFocus());
    // A list with the focus has a current row even when nothing is selected, which is exactly the
    // state that must not look like a choice.
    ASSERT_EQ(list->currentRow(), 0);
    const QColor base = list->palette().color(QPalette::Base);
    const QColor highlight = list->palette().color(QPalette::Highlight);
    // Grabs the list afresh on each call and samples two points of a row: one near its right end
    // for the background, and one on its left edge, where the focus ring runs.
    const auto drawn = [&](int row) {
        const QImage image = list->viewport()->grab().toImage();
        const QRect rect = list->visualItemRect(list->item(row));
        return std::pair(image.pixelColor(rect.right() - 20, rect.center().y()), // inside, clear of the text
                         image.pixelColor(rect.left(), rect.center().y()));      // its edge
    };
    struct Step {
        const char* what;
        Qt::KeyboardModifiers modifiers; // with Space; none for the first look
        bool pressed;
        QColor inside;
        bool addEnabled;
    };
    // The steps run on one dialog and build on each other: the first only looks, the second
    // selects the row, and the third deselects it while it stays current.
    const Step steps[] = {
        {"focused, nothing chosen", Qt::NoModifier, false, base, false},
        {"Space chooses it", Qt::NoModifier, true, highlight, true},
        {"Ctrl+Space lets it go", Qt::ControlModifier, true, base, false},
    };
    for (const Step& step : steps) {
        if (step.pressed)
            QTest::keyClick(list, Qt::Key_Space, step.modifiers);
        // The background may differ from the expected colour by 9 in total over the three
        // channels, for instance 3 in each, while the edge has to differ from the plain background
        // in all steps.
        const auto [inside, edge] = drawn(0);
        // Within the style's gradients.
        EXPECT_LE(std::abs(inside.red() - step.inside.red()) + std::abs(inside.green() - step.inside.green()) +
                      std::abs(inside.blue() - step.inside.blue()),
                  9)
            << step.what << ": " << inside.name().toStdString() << " for " << step.inside.name().toStdString();
        EXPECT_NE(edge, base) << step.what << ": the current row shows the focus";
        EXPECT_EQ(dialog.addButton()->isEnabled(), step.addEnabled) << step.what;
        // What the row looks like, whether "Add" is enabled and what the dialog would answer must
        // agree after each step.
        EXPECT_EQ(dialog.chosenIDs().size(), step.addEnabled ? 1 : 0) << step.what;
    }
    // The second row was never current or chosen, so it must match the plain background exactly.
    EXPECT_EQ(drawn(1).first, base);
}

TEST_F(AppPickerDialogTest, CancellingAnswersNothingAndAddingTheChosen)
{
    // Queued before pick() is called, because that call blocks. The zero timer fires once the
    // dialog's own event loop runs, when the dialog is the active modal widget.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog)
            dialog->reject();
    });
    // Cancelling answers with no value at all and not with an empty list, which lets the caller
    // tell a withdrawn choice from an answer.
    EXPECT_EQ(AppPickerDialog::pick(catalog, l10n, nullptr), std::nullopt);
    QTimer::singleShot(0, [] {
        if (auto* dialog = dynamic_cast<AppPickerDialog*>(QApplication::activeModalWidget())) {
            // The selection has to come first, since "Add" is disabled until a row is chosen and a
            // click on it would then do nothing, leaving the dialog open.
            dialog->list()->item(1)->setSelected(true);
            dialog->addButton()->click();
        }
    });
    EXPECT_EQ(AppPickerDialog::pick(catalog, l10n, nullptr), QStringList{QStringLiteral("org.example.Vault")});
}
