/*
 * Builds the privacy pane and keeps it in step with the settings. The switches, the picker and the
 * rows' remove buttons write to AppSettings, whose change signal leads back to sync(), which
 * copies the stored state into the widgets. The list of excluded applications is rebuilt only when
 * the stored IDs differ from the ones last shown. A language change goes through relabel(), which
 * sets the texts and then forces that rebuild. Whether the built-in list is unfolded is the pane's
 * own state and is not written to the settings.
 */
#include "UI/Settings/PrivacyTab.h"

#include "Core/AppSettings.h"
#include "Core/SecurityPolicy.h"
#include "Platform/AppCatalog.h"
#include "Support/KeyNames.h"
#include "Support/L10n.h"
#include "Support/Theme.h"
#include "UI/Controls/AppIconCache.h"
#include "UI/Controls/Appearance.h"
#include "UI/Controls/FooterNote.h"
#include "UI/Controls/KVPillButton.h"
#include "UI/Controls/PlainTextButton.h"
#include "UI/Controls/RowDivider.h"
#include "UI/Controls/SettingsCard.h"
#include "UI/Controls/SettingsRow.h"
#include "UI/Controls/Style.h"
#include "UI/Settings/AlwaysOnBadge.h"
#include "UI/Settings/ExcludedAppRow.h"
#include "UI/Settings/SettingsSwitch.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The label has no parent yet; the caller has to put it in a layout or give it one.
QLabel* smallText(const QFont& font, const QMargins& margins)
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setContentsMargins(margins);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    return label;
}

QFont monospaced(int pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

PrivacyTab::PrivacyTab(AppSettings& settings, L10n& l10n, AppCatalog& catalog, AppIconCache& icons, AppPicker picker,
                       QWidget* parent)
    : SettingsPane(parent), m_settings(settings), m_l10n(l10n), m_catalog(catalog), m_icons(icons),
      m_picker(std::move(picker)), m_pause(new SettingsSwitch), m_badge(new AlwaysOnBadge({})),
      m_showList(new PlainTextButton(Theme::accent(), Style::systemFont(11))), m_builtIn(new SettingsSwitch),
      m_builtInListDivider(new RowDivider), m_builtInList(smallText(monospaced(10), QMargins(16, 10, 16, 10))),
      m_warning(new FooterNote({}, Theme::warn())), m_add(new KVPillButton({}, true)), m_excluded(new QWidget),
      m_excludedLayout(new QVBoxLayout(m_excluded)), m_footer(new FooterNote({}))
{
    // Rows start with empty titles; relabel() fills them in at the end of the constructor.
    m_pauseRow = new SettingsRow({}, QString(), QFont::Normal, m_pause);
    addCard()->addWidget(m_pauseRow);

    auto* builtInCard = addCard();
    m_concealedRow = new SettingsRow({}, QString(), QFont::Normal, m_badge);
    builtInCard->addWidget(m_concealedRow);
    builtInCard->addWidget(new RowDivider);
    auto* controls = new QWidget;
    auto* group = new QHBoxLayout(controls);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(8);
    group->addWidget(m_showList, 0, Qt::AlignVCenter);
    group->addWidget(m_builtIn, 0, Qt::AlignVCenter);
    m_builtInRow = new SettingsRow({}, QString(), QFont::Normal, controls);
    builtInCard->addWidget(m_builtInRow);
    builtInCard->addWidget(m_builtInListDivider);
    m_builtInList->setText(builtInListText());
    builtInCard->addWidget(m_builtInList);
    stack()->addWidget(m_warning);

    auto* userCard = addCard();
    m_add->setFixedHeight(30);
    m_userRow = new SettingsRow({}, QString(), QFont::Normal, m_add);
    userCard->addWidget(m_userRow);
    m_excludedLayout->setContentsMargins(0, 0, 0, 0);
    m_excludedLayout->setSpacing(0);
    userCard->addWidget(m_excluded);
    stack()->addWidget(m_footer);

    connect(m_pause, &QAbstractButton::toggled, this, [this](bool on) { m_settings.setMonitoringPaused(on); });
    connect(m_builtIn, &QAbstractButton::toggled, this,
            [this](bool on) { m_settings.setBuiltInExclusionsEnabled(on); });
    connect(m_showList, &QAbstractButton::clicked, this, [this] {
        m_showBuiltInList = !m_showBuiltInList;
        sync();
    });
    connect(m_add, &KVPillButton::clicked, this, &PrivacyTab::addApp);
    connect(&m_settings, &AppSettings::changed, this, &PrivacyTab::sync);
    // The rows look their applications up again when they are drawn.
    connect(&m_catalog, &AppCatalog::changed, this, [this] {
        // Only schedules a paint. m_rows must therefore hold live rows only, which
        // rebuildExcluded() sees to.
        for (ExcludedAppRow* row : std::as_const(m_rows))
            row->update();
    });
    connect(&m_l10n, &L10n::languageChanged, this, &PrivacyTab::relabel);
    // Comes after all widgets exist, since it sets their texts and, through sync(), builds the
    // excluded list for the first time.
    relabel();
    applyColours();
}

void PrivacyTab::changeEvent(QEvent* event)
{
    SettingsPane::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void PrivacyTab::applyColours()
{
    const QColor tertiary = Style::tertiaryLabel(isDark(palette()));
    Style::setTextColour(m_builtInList, tertiary);
    // This label exists only while the excluded list is empty.
    if (m_empty)
        Style::setTextColour(m_empty, tertiary);
}

QString PrivacyTab::builtInListText()
{
    return SecurityPolicy::builtInExcludedBundlePrefixes().join(QStringLiteral("  ·  "));
}

void PrivacyTab::addApp()
{
    if (!m_picker)
        return;
    // The picker runs an event loop of its own, in which this pane may go (the sign-in callback shows the
    // account pane): after it returns, only the settings, which outlive every pane, are touched.
    AppSettings& settings = m_settings;
    // A copy, because the member would be destroyed along with the pane while its function is
    // still running.
    const AppPicker picker = m_picker;
    const std::optional<QStringList> chosen = picker();
    if (!chosen)
        return;
    // With [a] stored and [b, a, b] chosen, the first b is appended, a is skipped, and the second
    // b is found in the list just written, which gives [a, b].
    for (const QString& id : *chosen) {
        // Read anew for each: an application chosen twice is added once.
        QStringList excluded = settings.excludedBundleIDs();
        if (id.isEmpty() || excluded.contains(id))
            continue;
        excluded.append(id);
        settings.setExcludedBundleIDs(excluded);
    }
}

void PrivacyTab::remove(const QString& bundleID)
{
    QStringList excluded = m_settings.excludedBundleIDs();
    // Drops all occurrences, so an ID stored twice disappears with one click on either of its
    // rows.
    excluded.removeAll(bundleID);
    m_settings.setExcludedBundleIDs(excluded);
}

void PrivacyTab::relabel()
{
    const auto text = [this](const char* key) { return KeyNames::string(m_l10n, QString::fromLatin1(key)); };
    m_pauseRow->setTitle(text("priv.pause"));
    m_pauseRow->setSubtitle(text("priv.pauseSub"));
    m_concealedRow->setTitle(text("priv.concealed"));
    m_concealedRow->setSubtitle(text("priv.concealedSub"));
    m_badge->setText(text("priv.concealedBadge"));
    m_builtInRow->setTitle(text("priv.builtIn"));
    m_builtInRow->setSubtitle(text("priv.builtInSub"));
    m_showList->setText(text("priv.builtInShow"));
    m_warning->setText(text("priv.builtInWarn"));
    m_userRow->setTitle(text("priv.userTitle"));
    m_userRow->setSubtitle(text("priv.userSub"));
    m_add->setTitle(text("priv.addApp"));
    m_footer->setText(text("priv.footer"));
    // A placeholder that differs from a normal list of IDs, so sync() rebuilds even if the IDs are
    // unchanged. It matters for an empty list too: m_shownIDs starts out empty, and without this
    // the two would compare equal and the "priv.empty" text would never be created.
    m_shownIDs = {QStringLiteral("\n")}; // the rows' texts are drawn anew
    sync();
}

void PrivacyTab::sync()
{
    m_pause->setValue(m_settings.monitoringPaused());
    m_builtIn->setValue(m_settings.builtInExclusionsEnabled());
    m_builtInListDivider->setVisible(m_showBuiltInList);
    m_builtInList->setVisible(m_showBuiltInList);
    m_warning->setVisible(!m_settings.builtInExclusionsEnabled());
    // The comparison includes the order, so [a, b] becoming [b, a] also rebuilds. Other settings
    // changes leave the rows alone.
    if (m_settings.excludedBundleIDs() != m_shownIDs)
        rebuildExcluded();
}

void PrivacyTab::rebuildExcluded()
{
    m_shownIDs = m_settings.excludedBundleIDs();
    // Later: a row's own remove button may be what is being handled now.
    const QList<QWidget*> old = m_excluded->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Deletion waits for the event loop, so the old widgets are taken out of the layout and hidden
    // now; otherwise they would show beside the new ones. Only direct children are listed, as a
    // row's labels and button go with the row.
    for (QWidget* widget : old) {
        m_excludedLayout->removeWidget(widget);
        widget->hide();
        widget->deleteLater();
    }
    // Drops the pointers at once, before the widgets they refer to are deleted, so neither the
    // catalogue handler nor applyColours() can reach an old one.
    m_rows.clear();
    m_empty = nullptr;
    if (m_shownIDs.isEmpty()) {
        m_excludedLayout->addWidget(new RowDivider(m_excluded));
        m_empty = smallText(Style::systemFont(11), QMargins(16, 12, 16, 12));
        m_empty->setParent(m_excluded);
        m_empty->setText(m_l10n.string(QStringLiteral("priv.empty")));
        m_excludedLayout->addWidget(m_empty);
        // The label is new and has had no palette event, so its colour has to be set here.
        applyColours();
        return;
    }
    for (const QString& id : std::as_const(m_shownIDs)) {
        m_excludedLayout->addWidget(new RowDivider(m_excluded));
        auto* row = new ExcludedAppRow(
            id,
            [this](const QString& bundleID) {
                // An application the catalogue cannot name is shown with its ID in place of the
                // name.
                return ExcludedAppRow::Shown{m_catalog.displayName(bundleID).value_or(bundleID),
                                             m_icons.icon(bundleID)};
            },
            m_excluded);
        // The ID is captured by value: remove() changes the settings, and the rebuild that follows
        // replaces m_shownIDs, which the loop's reference points into.
        connect(row, &ExcludedAppRow::removeRequested, this, [this, id] { remove(id); });
        m_excludedLayout->addWidget(row);
        m_rows.append(row);
    }
}
