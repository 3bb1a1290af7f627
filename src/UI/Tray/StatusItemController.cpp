#include "UI/Tray/StatusItemController.h"

#include "Core/AppSettings.h"
#include "Core/Graphemes.h"
#include "Core/HistoryStore.h"
#include "Platform/AppInfo.h"
#include "Support/L10n.h"
#include "UI/Controls/Appearance.h"
#include "UI/Controls/Symbols.h"
#include "UI/Controls/WindowFront.h"
#include "UI/Tray/AboutPanel.h"
#include "UI/Tray/MenuBarIcon.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QRegularExpression>

namespace {
const QString monitoringPausedKey = QStringLiteral("monitoringPaused");

// Menu texts are shown as written: a single "&" would otherwise mark a mnemonic and vanish.
QString plainMenuText(const QString& text)
{
    // "Cut & paste" becomes "Cut && paste", which the menu shows with one "&".
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return escaped;
}

// The mark is rendered in two colours from the menu's palette, one for a row at rest and one for
// the highlighted row, where the normal text colour could be hard to see.
QIcon checkMark(const QPalette& palette)
{
    constexpr qreal pointSize = 11;
    QIcon icon;
    icon.addPixmap(
        Symbols::pixmap(QStringLiteral("checkmark"), pointSize, QFont::DemiBold, palette.color(QPalette::Text)),
        QIcon::Normal);
    // The row under the pointer.
    icon.addPixmap(Symbols::pixmap(QStringLiteral("checkmark"), pointSize, QFont::DemiBold,
                                   palette.color(QPalette::HighlightedText)),
                   QIcon::Active);
    return icon;
}
} // namespace

StatusItemController::StatusItemController(AppSettings& settings, HistoryStore& history, const L10n& l10n,
                                           Palette palette, QObject* parent)
    : QObject(parent), m_settings(settings), m_history(history), m_l10n(l10n), m_palette(std::move(palette)),
      m_clearPresenter(&ClearHistoryDialog::runMessageBox)
{
    // The glyph is the only sign that copies are not being recorded: it follows every change of the pause.
    connect(&m_settings, &AppSettings::changed, this, [this](const QString& key) {
        // Other settings do not affect the glyph, so their changes are ignored.
        if (key == monitoringPausedKey)
            refreshIcon();
    });
    connect(&Appearance::shared(), &Appearance::changed, this, &StatusItemController::refreshIcon);
    createStatusItem();
}

StatusItemController::~StatusItemController()
{
    // Neither has a parent that would delete it. If one has already deleted itself, its pointer is
    // null and the delete does nothing.
    delete m_menu;
    delete m_about;
}

void StatusItemController::setOnShowOnboarding(std::function<void()> onShowOnboarding)
{
    m_onShowOnboarding = std::move(onShowOnboarding);
}

void StatusItemController::setShowSettings(std::function<void()> showSettings)
{
    m_showSettings = std::move(showSettings);
}

void StatusItemController::setCheckForUpdates(std::function<void()> checkForUpdates)
{
    m_checkForUpdates = std::move(checkForUpdates);
}

void StatusItemController::setClearHistoryPresenter(ClearHistoryDialog::Presenter presenter)
{
    m_clearPresenter = std::move(presenter);
}

void StatusItemController::createStatusItem()
{
    // Must exist before refreshIcon() runs, which uses it without a check.
    m_statusItem = new QSystemTrayIcon(this);
    connect(m_statusItem, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // The signal does not carry the modifier keys, so they are read here. clicked() takes them
        // as an argument and so does not depend on the real keyboard.
        clicked(reason, QGuiApplication::keyboardModifiers());
    });
    refreshIcon();
    // Shown even while no tray runs: one that starts later in the session docks it.
    m_statusItem->show();
}

void StatusItemController::refreshIcon()
{
    const auto state = m_settings.monitoringPaused() ? MenuBarIcon::State::paused : MenuBarIcon::State::active;
    // Dark on a light desktop and light on a dark one, as a template image is tinted for its bar.
    const QColor ink = Appearance::shared().isDark() ? QColor(Qt::white) : QColor(Qt::black);
    // The icon is drawn again in full, as both the pause state and the desktop's colours are baked
    // into its pixels.
    m_statusItem->setIcon(MenuBarIcon::icon(state, ink));
    m_statusItem->setToolTip(AppInfo::productName());
}

void StatusItemController::clicked(QSystemTrayIcon::ActivationReason reason, Qt::KeyboardModifiers modifiers)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::DoubleClick:
        // Ctrl with a left click does the same as a right click.
        if (modifiers.testFlag(Qt::ControlModifier)) {
            openMenu();
            return;
        }
        // isVisible may be unset, and the palette then counts as hidden; show and close have to be
        // set. The word passed to show tells this way of opening from openPalette(), which passes
        // "menu".
        if (m_palette.isVisible && m_palette.isVisible())
            m_palette.close();
        else
            m_palette.show(QStringLiteral("icon"));
        return;
    case QSystemTrayIcon::Context:
        openMenu();
        return;
    case QSystemTrayIcon::MiddleClick:
    case QSystemTrayIcon::Unknown:
        return;
    }
}

QMenu* StatusItemController::menu() const
{
    return m_menu;
}

void StatusItemController::openMenu()
{
    // A menu that is still there is dropped first, so there is never more than one.
    delete m_menu;
    m_menu = buildMenu();
    // Gone once closed, so the next opening shows the history and settings of that moment.
    connect(m_menu, &QMenu::aboutToHide, m_menu, &QObject::deleteLater);
    // popup() returns at once, unlike exec(), so the choice arrives later through the actions'
    // triggered signals.
    m_menu->popup(QCursor::pos());
}

QString StatusItemController::recentTitle(const QString& displayTitle)
{
    // A whole run of breaks and tabs turns into one space: "a", CR, LF, tab, "b" becomes "a b".
    // The expression is static, so it is compiled only once.
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\t\\v\\f\\x{0085}\\x{2028}\\x{2029}]+"));
    QString flat = displayTitle;
    flat.replace(breaks, QStringLiteral(" "));
    // Cut after the flattening, so a long run of line breaks uses up one character of the limit
    // and not many.
    return Graphemes::left(flat, kRecentTitleLength);
}

QList<StatusItemController::MenuItem> StatusItemController::menuItems() const
{
    const auto text = [this](const char* key) { return m_l10n.string(QString::fromLatin1(key)); };
    const auto item = [](MenuAction action, QString title, QKeySequence shortcut = {}) {
        MenuItem row;
        row.action = action;
        row.title = std::move(title);
        row.shortcut = std::move(shortcut);
        return row;
    };
    MenuItem separator;
    separator.separator = true;

    QList<MenuItem> rows;
    rows.append(item(MenuAction::openPalette, text("menu.open"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)));
    const QList<ClipItem>& entries = m_history.items();
    // An empty history adds neither rows nor their separator, so two separators never meet.
    if (!entries.isEmpty()) {
        rows.append(separator);
        // Takes the entries from the front of the list: 7 entries give 5 rows, 2 give 2.
        for (qsizetype i = 0; i < entries.size() && i < kRecentCount; ++i) {
            const ClipItem& entry = entries[i];
            MenuItem row = item(MenuAction::pasteRecent, recentTitle(entry.displayTitle()));
            row.entryID = entry.id;
            if (entry.kind == ClipKind::image && entry.hasImage) {
                // Without a thumbnail the row simply shows its title. Scaling keeps the
                // proportions, so 64 × 32 becomes 16 × 8.
                if (const auto thumbnail = m_history.thumbnail(entry))
                    row.image = thumbnail->scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            }
            rows.append(row);
        }
    }
    rows.append(separator);
    const bool paused = m_settings.monitoringPaused();
    // The title names what a click will do, while the check mark shows the present state.
    MenuItem pause = item(MenuAction::togglePause, text(paused ? "menu.resume" : "menu.pause"));
    pause.checked = paused;
    rows.append(pause);
    rows.append(item(MenuAction::clearHistory, text("menu.clearAll")));
    rows.append(separator);
    // This row and the next two appear only when their callback is set, so no row leads nowhere.
    // As the rows are built for each opening, a callback set later shows up the next time.
    if (m_showSettings)
        rows.append(item(MenuAction::showSettings, text("menu.settings"), QKeySequence(Qt::CTRL | Qt::Key_Comma)));
    if (m_onShowOnboarding)
        rows.append(item(MenuAction::showOnboarding, text("menu.guide")));
    if (m_checkForUpdates)
        rows.append(item(MenuAction::checkForUpdates, text("menu.check_updates")));
    rows.append(item(MenuAction::showAbout, text("menu.about")));
    rows.append(separator);
    rows.append(item(MenuAction::quit, text("menu.quit"), QKeySequence(Qt::CTRL | Qt::Key_Q)));
    return rows;
}

QMenu* StatusItemController::buildMenu()
{
    // Brings the glyph in line with the same settings the rows are about to be read from.
    refreshIcon();
    // Has no parent: it is freed by the deleteLater() that openMenu() connects, or by the
    // destructor.
    auto* menu = new QMenu();
    for (const MenuItem& row : menuItems()) {
        if (row.separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(plainMenuText(row.title));
        action->setShortcut(row.shortcut);
        // A check mark while paused and nothing otherwise: a checkable item would show an empty box.
        if (row.checked)
            action->setIcon(checkMark(menu->palette()));
        // The id travels as text in the action's data, and pasteRecent() parses it back. Other
        // rows leave the data empty.
        if (row.entryID)
            action->setData(ClipItem::idString(*row.entryID));
        // Uses the same icon slot as the check mark. The two do not clash, as only the pause row
        // is checked and only recent entries have an image.
        if (!row.image.isNull())
            action->setIcon(QIcon(QPixmap::fromImage(row.image)));
        // A dialog's modal loop must never run inside the menu's own event handling: the menu deletes
        // itself when it hides, and its mouse-release code goes on once the loop returns. The menu closes
        // first (a key equivalent leaves it open) and the action runs on a later turn of the loop.
        connect(action, &QAction::triggered, this, [this, which = row.action, data = action->data()] {
            // Hiding sets off the deleteLater() connected in openMenu(). The pointer is null if
            // the menu has already gone.
            if (m_menu)
                m_menu->hide();
            // The lambda works on copies of the action kind and data, because the menu and its
            // actions may be deleted before it runs. With this as context, the call is dropped if
            // the controller is destroyed first.
            QMetaObject::invokeMethod(
                this, [this, which, data] { perform(which, data); }, Qt::QueuedConnection);
        });
    }
    return menu;
}

void StatusItemController::perform(MenuAction action, const QVariant& representedObject)
{
    // There is no default case, so the compiler can warn when a new MenuAction is not handled.
    switch (action) {
    case MenuAction::openPalette:
        openPalette();
        break;
    case MenuAction::pasteRecent:
        pasteRecent(representedObject);
        break;
    case MenuAction::togglePause:
        togglePause();
        break;
    case MenuAction::clearHistory:
        clearHistory();
        break;
    case MenuAction::showSettings:
        showSettings();
        break;
    case MenuAction::showOnboarding:
        showOnboarding();
        break;
    case MenuAction::checkForUpdates:
        checkForUpdates();
        break;
    case MenuAction::showAbout:
        showAbout();
        break;
    case MenuAction::quit:
        quit();
        break;
    }
}

void StatusItemController::openPalette()
{
    m_palette.show(QStringLiteral("menu"));
}

void StatusItemController::pasteRecent(const QVariant& representedObject)
{
    // Text that is not a UUID, including empty data, parses to a null id and ends here.
    const QUuid id = QUuid::fromString(representedObject.toString());
    if (id.isNull())
        return;
    // The entry may have gone since the menu was built.
    for (const ClipItem& entry : m_history.items()) {
        // Matched by id and not by position, since copies made while the menu was open may have
        // moved the entry.
        if (entry.id == id) {
            // Neither override is asked for. The return also ends the walk over the list, so it
            // does not go on after confirm() has run.
            m_palette.confirm(entry, false, false);
            return;
        }
    }
}

void StatusItemController::togglePause()
{
    m_settings.setMonitoringPaused(!m_settings.monitoringPaused());
    // Updates the glyph directly, whether or not the settings' change signal has already done so.
    refreshIcon();
}

void StatusItemController::clearHistory()
{
    // Answer 0 keeps the pinned entries, 1 clears everything, and any other leaves the history
    // alone.
    ClearHistoryDialog::present(m_history, m_l10n, m_clearPresenter);
}

void StatusItemController::showSettings()
{
    // This method is public and can be called without the menu's own check; calling an empty
    // std::function throws.
    if (m_showSettings)
        m_showSettings();
}

void StatusItemController::showOnboarding()
{
    if (m_onShowOnboarding)
        m_onShowOnboarding();
}

void StatusItemController::checkForUpdates()
{
    if (m_checkForUpdates)
        m_checkForUpdates();
}

void StatusItemController::showAbout()
{
    if (!m_about) {
        m_about = new AboutPanel(m_l10n);
        m_about->setAttribute(Qt::WA_DeleteOnClose);
    }
    WindowFront::bring(*m_about);
}

void StatusItemController::quit()
{
    QCoreApplication::quit();
}
