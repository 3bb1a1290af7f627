/*
 * Builds the history pane from two pickers, five switches described by a table, and a button that
 * clears the history. Controls write to the settings, whose change signal runs sync() to show the
 * stored values again; picking a limit or a retention also prunes the history at once. A change of
 * language runs relabel(), which renews texts and options and then calls sync(). Rows and switches
 * are reached by number, so the table, the constructor and the header's accessors have to agree on
 * the order.
 */
#include "UI/Settings/HistoryTab.h"

#include "Core/AppSettings.h"
#include "Core/HistoryStore.h"
#include "Platform/Paths.h"
#include "Support/KeyNames.h"
#include "Support/L10n.h"
#include "Support/Placeholders.h"
#include "UI/Controls/FooterNote.h"
#include "UI/Controls/KVPillButton.h"
#include "UI/Controls/RowDivider.h"
#include "UI/Controls/SettingsCard.h"
#include "UI/Controls/SettingsRow.h"
#include "UI/Settings/SettingsSwitch.h"

#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

#include <array>

namespace {
constexpr std::array limits{100, 500, 1000, 5000};
// Days; 0 is the entry labelled as forever.
constexpr std::array retentions{0, 1, 7, 30, 90};
// The fallbacks apply when a picked value cannot be parsed. Both are among the values offered
// above.
constexpr int limitFallback = 500;
constexpr int retentionFallback = 0;
constexpr qreal disabledOpacity = 0.45;

// Where the language tables say the history is kept: the other system's folder.
const QString& foreignHistoryDir()
{
    static const QString dir = QStringLiteral("~/Library/Application Support/Tovanelle");
    return dir;
}

// One switch row as data: the keys of its two texts, and the getter and setter it is bound to. The
// constructor connects the setter, sync() calls the getter and relabel() looks up the keys.
struct SwitchRow {
    const char* title;
    const char* subtitle;
    bool (AppSettings::*read)() const;
    void (AppSettings::*write)(bool);
};
// The order counts: entry i becomes m_switches[i] and m_rows[2 + i], which the header's accessors
// pick by fixed numbers. Entry 3, for instance, is restoreSwitch() and lies in m_rows[5], the row
// that restoreRow() returns.
constexpr std::array<SwitchRow, 5> switchRows{{
    {"hist.copyOnly", "hist.copyOnlySub", &AppSettings::copyInsteadOfPaste, &AppSettings::setCopyInsteadOfPaste},
    {"hist.moveTop", "hist.moveTopSub", &AppSettings::moveToTopOnPaste, &AppSettings::setMoveToTopOnPaste},
    {"hist.plain", "hist.plainSub", &AppSettings::alwaysPlainText, &AppSettings::setAlwaysPlainText},
    {"hist.restore", "hist.restoreSub", &AppSettings::restoreClipboardAfterPaste,
     &AppSettings::setRestoreClipboardAfterPaste},
    {"hist.clearQuit", "hist.clearQuitSub", &AppSettings::clearOnQuit, &AppSettings::setClearOnQuit},
}};
// Has to stay the position of hist.restore in the table; sync() takes that row's normal subtitle
// from it.
constexpr int restoreIndex = 3;
} // namespace

HistoryTab::HistoryTab(AppSettings& settings, L10n& l10n, HistoryStore& history,
                       ClearHistoryDialog::Presenter presenter, QWidget* parent)
    : SettingsPane(parent), m_settings(settings), m_l10n(l10n), m_history(history), m_presenter(std::move(presenter)),
      m_limit(new KVDropdown({}, {})), m_retention(new KVDropdown({}, {})), m_clear(new KVPillButton({}, false)),
      m_footer(new FooterNote({}))
{
    auto* capacity = addCard();
    m_limit->setFixedSize(140, 28);
    m_retention->setFixedSize(140, 28);
    m_rows[0] = new SettingsRow({}, QString(), QFont::Normal, m_limit);
    m_rows[1] = new SettingsRow({}, QString(), QFont::Normal, m_retention);
    capacity->addWidget(m_rows[0]);
    capacity->addWidget(new RowDivider);
    capacity->addWidget(m_rows[1]);

    auto* behaviour = addCard();
    for (int i = 0; i < int(switchRows.size()); ++i) {
        m_switches[i] = new SettingsSwitch;
        m_rows[2 + i] = new SettingsRow({}, QString(), QFont::Normal, m_switches[i]);
        if (i > 0)
            behaviour->addWidget(new RowDivider);
        behaviour->addWidget(m_rows[2 + i]);
        // The lambda keeps its own copy of the member pointer, as i no longer exists when a switch
        // is toggled.
        const auto write = switchRows[i].write;
        connect(m_switches[i], &QAbstractButton::toggled, this, [this, write](bool on) { (m_settings.*write)(on); });
    }
    // sync() casts this row's effect without checking it, so the effect has to be in place before
    // relabel() runs below. The row takes ownership of it.
    auto* fade = new QGraphicsOpacityEffect(restoreRow());
    fade->setOpacity(1.0);
    restoreRow()->setGraphicsEffect(fade);

    m_clear->setFixedHeight(30);
    m_rows[7] = new SettingsRow({}, QString(), QFont::Normal, m_clear);
    addCard()->addWidget(m_rows[7]);
    stack()->addWidget(m_footer);

    connect(m_limit, &KVDropdown::selectionPicked, this, &HistoryTab::pickLimit);
    connect(m_retention, &KVDropdown::selectionPicked, this, &HistoryTab::pickRetention);
    connect(m_clear, &KVPillButton::clicked, this, [this] {
        ClearHistoryDialog::present(m_history, m_l10n,
                                    m_presenter ? m_presenter
                                                : ClearHistoryDialog::Presenter(&ClearHistoryDialog::runMessageBox));
    });
    connect(&m_settings, &AppSettings::changed, this, &HistoryTab::sync);
    connect(&m_l10n, &L10n::languageChanged, this, &HistoryTab::relabel);
    relabel();
}

QList<KVDropdown::Option> HistoryTab::limitOptions(const L10n& l10n)
{
    QList<KVDropdown::Option> options;
    // The value is the bare number, such as "500", which parseValue() reads back; only the label
    // depends on the language.
    for (int limit : limits)
        options.append(
            {QString::number(limit), Placeholders::fill(l10n.string(QStringLiteral("hist.limitFmt")), qint64(limit))});
    return options;
}

QList<KVDropdown::Option> HistoryTab::retentionOptions(const L10n& l10n)
{
    QList<KVDropdown::Option> options;
    // Three kinds of label: 0 has a text of its own, 1 uses the singular format, and 7, 30 and 90
    // use the plural one.
    for (int days : retentions) {
        QString label;
        if (days == 0)
            label = l10n.string(QStringLiteral("hist.retentionForever"));
        else
            label = Placeholders::fill(l10n.string(days == 1 ? QStringLiteral("hist.retentionFmtDay")
                                                             : QStringLiteral("hist.retentionFmtDays")),
                                       qint64(days));
        options.append({QString::number(days), label});
    }
    return options;
}

std::optional<int> HistoryTab::parseValue(const QString& text)
{
    qsizetype start = (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) ? 1 : 0;
    // Covers both an empty text and a sign with nothing after it.
    if (start == text.size())
        return std::nullopt;
    // Only the digits 0 to 9 pass, so a second sign, a space or a letter gives none. That leaves
    // overflow as the one way for toInt() to fail, as with "2147483648".
    for (qsizetype i = start; i < text.size(); ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const int value = text.mid(start).toInt(&ok);
    if (!ok)
        return std::nullopt;
    // The sign was cut off before the conversion and is put back here: "-7" is converted as 7 and
    // returned as -7.
    return text.startsWith(QLatin1Char('-')) ? -value : value;
}

QString HistoryTab::footerText(const L10n& l10n, const QString& historyDir, const QString& homeDir)
{
    // Cleaning both paths removes trailing slashes and doubled separators, so that they can be
    // compared as text.
    QString shown = QDir::cleanPath(historyDir);
    const QString home = QDir::cleanPath(homeDir);
    // The slash in the comparison keeps a sibling folder from matching: with the home /home/u, the
    // path /home/u/data becomes ~/data, while /home/u2/data stays whole. An empty home or the root
    // is never shortened.
    if (!home.isEmpty() && home != QStringLiteral("/") && (shown == home || shown.startsWith(home + QLatin1Char('/'))))
        shown = QLatin1Char('~') + shown.mid(home.size());
    return KeyNames::string(l10n, QStringLiteral("hist.footer")).replace(foreignHistoryDir(), shown);
}

void HistoryTab::relabel()
{
    const auto text = [this](const char* key) { return KeyNames::string(m_l10n, QString::fromLatin1(key)); };
    m_rows[0]->setTitle(text("hist.limit"));
    m_rows[0]->setSubtitle(text("hist.limitSub"));
    m_rows[1]->setTitle(text("hist.retention"));
    m_rows[1]->setSubtitle(text("hist.retentionSub"));
    for (int i = 0; i < int(switchRows.size()); ++i) {
        m_rows[2 + i]->setTitle(text(switchRows[i].title));
        m_rows[2 + i]->setSubtitle(text(switchRows[i].subtitle));
    }
    m_rows[7]->setTitle(text("hist.clearNow"));
    m_rows[7]->setSubtitle(text("hist.clearNowSub"));
    m_clear->setTitle(text("hist.clearButton"));
    m_limit->setOptions(limitOptions(m_l10n));
    m_retention->setOptions(retentionOptions(m_l10n));
    m_footer->setText(footerText(m_l10n, Paths::historyDir(), QDir::homePath()));
    // Has to come last: the loop above gave the restore row its normal subtitle, which sync()
    // replaces if entries are only copied, and the new options need their selection set.
    sync();
}

void HistoryTab::sync()
{
    m_limit->setSelection(QString::number(m_settings.historyLimit()));
    m_retention->setSelection(QString::number(m_settings.historyRetentionDays()));
    for (int i = 0; i < int(switchRows.size()); ++i)
        m_switches[i]->setValue((m_settings.*switchRows[i].read)());
    // The restore step never runs while entries are only copied; its own value stays as stored.
    const bool copyOnly = m_settings.copyInsteadOfPaste();
    restoreRow()->setEnabled(!copyOnly);
    // The row is faded through the effect made in the constructor, and the opacity is set in both
    // cases so that the row recovers when copying only is switched off.
    static_cast<QGraphicsOpacityEffect*>(restoreRow()->graphicsEffect())->setOpacity(copyOnly ? disabledOpacity : 1.0);
    restoreRow()->setSubtitle(KeyNames::string(m_l10n, copyOnly
                                                           ? QStringLiteral("hist.restoreDisabledSub")
                                                           : QString::fromLatin1(switchRows[restoreIndex].subtitle)));
}

void HistoryTab::pickLimit(const QString& value)
{
    // The new limit is stored before the prune runs. Text that is no number falls back to 500.
    m_settings.setHistoryLimit(parseValue(value).value_or(limitFallback));
    m_history.prune();
}

void HistoryTab::pickRetention(const QString& value)
{
    // An unreadable value falls back to 0, the choice that is offered as forever.
    m_settings.setHistoryRetentionDays(parseValue(value).value_or(retentionFallback));
    m_history.prune();
}
