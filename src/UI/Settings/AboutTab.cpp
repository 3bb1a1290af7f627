/*
 * Lays out a card about the application and a card of switches, and keeps the switches in step
 * with what is stored. A flipped switch writes straight to the settings or the updater; the
 * settings' change signal comes back through sync(), which reads the stored values again. Rows
 * start with empty titles because relabel() fills them in, once at the end of construction and
 * again after each language change. The updater may be null, and then its row, button and switch
 * stay null too.
 */
#include "UI/Settings/AboutTab.h"

#include "Core/AppSettings.h"
#include "Platform/AppInfo.h"
#include "Platform/UrlOpener.h"
#include "Support/L10n.h"
#include "Support/Placeholders.h"
#include "Support/Theme.h"
#include "UI/Controls/AppIconView.h"
#include "UI/Controls/Appearance.h"
#include "UI/Controls/KVPillButton.h"
#include "UI/Controls/PlainTextButton.h"
#include "UI/Controls/RowDivider.h"
#include "UI/Controls/SettingsCard.h"
#include "UI/Controls/SettingsRow.h"
#include "UI/Controls/Style.h"
#include "UI/Settings/SettingsSwitch.h"
#include "UI/Settings/UpdaterController.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The label is made without a parent; adding it to the header's layout gives it one, which then
// owns it. Plain text keeps markup in a string from being interpreted.
QLabel* centredText(const QFont& font)
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(font);
    return label;
}
} // namespace

// The pane keeps references to the settings, the language and the opener and a bare pointer to the
// updater, so the caller has to keep them all alive as long as the pane.
AboutTab::AboutTab(AppSettings& settings, L10n& l10n, UpdaterController* updater, UrlOpener& opener, QWidget* parent)
    : SettingsPane(parent), m_settings(settings), m_l10n(l10n), m_updater(updater), m_opener(opener),
      m_name(centredText(Style::systemFont(20, QFont::Bold))), m_tagline(centredText(Style::systemFont(12))),
      m_version(centredText(Style::systemFont(11))),
      m_page(new PlainTextButton(Theme::accent(), Style::systemFont(12))), m_crash(new SettingsSwitch),
      m_improve(new SettingsSwitch)
{
    auto* header = new QWidget;
    auto* lines = new QVBoxLayout(header);
    lines->setContentsMargins(16, 26, 16, 26);
    lines->setSpacing(10);
    lines->addWidget(new AppIconView(72), 0, Qt::AlignHCenter);
    m_name->setText(AppInfo::productName());
    lines->addWidget(m_name);
    lines->addWidget(m_tagline);
    lines->addWidget(m_version);
    // Only the label drops the scheme; a click opens the full address.
    m_page->setText(pageLabel(AppInfo::productPage()));
    lines->addWidget(m_page, 0, Qt::AlignHCenter);
    addCard()->addWidget(header);

    auto* card = addCard();
    m_settingsCard = card;
    // The divider is added inside this branch as well, so without an updater the card begins
    // directly with the crash report row.
    if (m_updater) {
        auto* controls = new QWidget;
        auto* group = new QHBoxLayout(controls);
        group->setContentsMargins(0, 0, 0, 0);
        group->setSpacing(8);
        m_checkNow = new KVPillButton({}, false);
        m_checkNow->setFixedHeight(26);
        // The switch gets its first value before toggled is connected below, so building the pane
        // does not write that value back to the updater.
        m_autoUpdate = new SettingsSwitch(m_updater->automaticallyChecksForUpdates());
        group->addWidget(m_checkNow, 0, Qt::AlignVCenter);
        group->addWidget(m_autoUpdate, 0, Qt::AlignVCenter);
        // The subtitle starts as an empty string, not as none, because relabel() sets its text
        // later.
        m_updateRow = new SettingsRow({}, QString(), QFont::Normal, controls);
        card->addWidget(m_updateRow);
        card->addWidget(new RowDivider);
        connect(m_checkNow, &KVPillButton::clicked, this, [this] { m_updater->checkForUpdates(); });
        connect(m_autoUpdate, &QAbstractButton::toggled, this,
                [this](bool on) { m_updater->setAutomaticallyChecksForUpdates(on); });
    }
    m_crashRow = new SettingsRow({}, QString(), QFont::Normal, m_crash);
    m_improveRow = new SettingsRow({}, QString(), QFont::Normal, m_improve);
    card->addWidget(m_crashRow);
    card->addWidget(new RowDivider);
    card->addWidget(m_improveRow);

    connect(m_page, &QAbstractButton::clicked, this, [this] {
        // Strict parsing makes a malformed address invalid instead of repairing it. Only https
        // goes on to the opener; with another scheme the click does nothing. QUrl keeps schemes in
        // lower case, so the comparison also accepts one written in capitals.
        const QUrl url(AppInfo::productPage(), QUrl::StrictMode);
        if (url.isValid() && url.scheme() == QLatin1String("https"))
            m_opener.open(url);
    });
    connect(m_crash, &QAbstractButton::toggled, this, [this](bool on) { m_settings.setCrashReportingEnabled(on); });
    connect(m_improve, &QAbstractButton::toggled, this, [this](bool on) { m_settings.setImproveDataSharing(on); });
    connect(&m_settings, &AppSettings::changed, this, &AboutTab::sync);
    connect(&m_l10n, &L10n::languageChanged, this, &AboutTab::relabel);
    // This has to come after the rows are made, since relabel() uses them without a test, except
    // for the update row. It ends in sync(), which also gives the two settings switches their
    // first values.
    relabel();
    applyColours();
}

QString AboutTab::version(const QString& shortVersion)
{
    return shortVersion.isEmpty() ? QStringLiteral("0.1.0 (dev)") : shortVersion;
}

QString AboutTab::pageLabel(const QString& page)
{
    // The index is that of the colon, and adding 3 skips the separator: after "https" it is 5, so
    // the label starts at character 8. Text without a separator is returned whole.
    const qsizetype scheme = page.indexOf(QStringLiteral("://"));
    return scheme < 0 ? page : page.mid(scheme + 3);
}

QList<QWidget*> AboutTab::settingsCardChildren() const
{
    QList<QWidget*> children;
    // The child list can also hold objects that are not widgets, such as a layout; the cast drops
    // them. Dividers are widgets and stay in, and only direct children are looked at.
    for (QObject* child : m_settingsCard->children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            children.append(widget);
    return children;
}

// sync() leaves out the update switch, and no updater signal is connected here, so its value is
// read again each time the pane is shown.
void AboutTab::showEvent(QShowEvent* event)
{
    SettingsPane::showEvent(event);
    // A change made elsewhere (the stored switch) shows when the pane comes on screen.
    if (m_updater)
        m_autoUpdate->setValue(m_updater->automaticallyChecksForUpdates());
}

void AboutTab::changeEvent(QEvent* event)
{
    SettingsPane::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void AboutTab::relabel()
{
    m_tagline->setText(m_l10n.string(QStringLiteral("about.tagline")));
    m_version->setText(
        Placeholders::fill(m_l10n.string(QStringLiteral("about.version")), version(AppInfo::shortVersion())));
    // The update row and its button are created together, so this one test covers both.
    if (m_updateRow) {
        m_updateRow->setTitle(m_l10n.string(QStringLiteral("gen.autoUpdate")));
        m_updateRow->setSubtitle(m_l10n.string(QStringLiteral("gen.autoUpdateSub")));
        m_checkNow->setTitle(m_l10n.string(QStringLiteral("common.checkNow")));
    }
    m_crashRow->setTitle(m_l10n.string(QStringLiteral("gen.crashReports")));
    m_crashRow->setSubtitle(m_l10n.string(QStringLiteral("gen.crashReportsSub")));
    m_improveRow->setTitle(m_l10n.string(QStringLiteral("priv.improve")));
    m_improveRow->setSubtitle(m_l10n.string(QStringLiteral("priv.improveSub")));
    sync();
}

// Reads both values whichever of them changed, so one slot can serve every change signal of the
// settings.
void AboutTab::sync()
{
    m_crash->setValue(m_settings.crashReportingEnabled());
    m_improve->setValue(m_settings.improveDataSharing());
}

// The labels are given explicit colours picked for light or dark, so they have to be set again
// when the palette changes.
void AboutTab::applyColours()
{
    const bool dark = isDark(palette());
    Style::setTextColour(m_name, Style::label(dark));
    Style::setTextColour(m_tagline, Style::secondaryLabel(dark));
    Style::setTextColour(m_version, Style::tertiaryLabel(dark));
}
