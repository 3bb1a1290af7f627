#pragma once

#include "Core/ClipItem.h"
#include "UI/Tray/ClearHistoryDialog.h"

#include <QImage>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <QUuid>
#include <QVariant>

#include <functional>
#include <optional>

class AppSettings;
class HistoryStore;
class L10n;
class QMenu;
class AboutPanel;

// The tray item, the application's one permanent presence: a plain left click toggles the palette, a right
// click or a Ctrl-click opens a menu that is built afresh on every opening.
class StatusItemController : public QObject {
    Q_OBJECT
public:
    // What the item asks of the palette.
    struct Palette {
        std::function<bool()> isVisible;
        std::function<void(const QString& trigger)> show;
        std::function<void()> close;
        std::function<void(const ClipItem& item, bool copyOverride, bool plainOverride)> confirm;
    };

    enum class MenuAction {
        openPalette,
        pasteRecent,
        togglePause,
        clearHistory,
        showSettings,
        showOnboarding,
        checkForUpdates,
        showAbout,
        quit,
    };

    // One row of the menu, as the menu is built from it.
    struct MenuItem {
        bool separator = false;
        MenuAction action = MenuAction::openPalette;
        QString title; // plain text, shown as it is
        QKeySequence shortcut;
        bool checked = false;
        std::optional<QUuid> entryID{}; // recent entries
        QImage image;                   // recent image entries: the thumbnail, at most 16 × 16
    };

    // Recent entries' titles are cut to this many characters, with no ellipsis.
    static constexpr int kRecentTitleLength = 40;
    static constexpr int kRecentCount = 5;

    StatusItemController(AppSettings& settings, HistoryStore& history, const L10n& l10n, Palette palette,
                         QObject* parent = nullptr);
    ~StatusItemController() override;

    // The menu offers the guide, settings and update items only once their targets are given.
    void setOnShowOnboarding(std::function<void()> onShowOnboarding);
    void setShowSettings(std::function<void()> showSettings);
    void setCheckForUpdates(std::function<void()> checkForUpdates);
    // Who answers the clear-history question; a modal message box unless told otherwise.
    void setClearHistoryPresenter(ClearHistoryDialog::Presenter presenter);

    QSystemTrayIcon* statusItem() const { return m_statusItem; }
    // Redraws the glyph and the tooltip from the current pause state.
    void refreshIcon();

    // Routes a click on the item.
    void clicked(QSystemTrayIcon::ActivationReason reason, Qt::KeyboardModifiers modifiers);

    // The rows of the menu for the history and settings as they are now.
    QList<MenuItem> menuItems() const;
    // The menu while it is open. A chosen item closes it and acts on a later turn of the event loop.
    QMenu* menu() const;

    void openPalette();
    void pasteRecent(const QVariant& representedObject);
    void togglePause();
    void clearHistory();
    void showSettings();
    void showOnboarding();
    void checkForUpdates();
    void showAbout();
    void quit();

    // An entry's title as one line of plain text: line breaks and tabs become spaces, and the first 40
    // characters are kept.
    static QString recentTitle(const QString& displayTitle);

private:
    void createStatusItem();
    void openMenu();
    QMenu* buildMenu();
    void perform(MenuAction action, const QVariant& representedObject);

    AppSettings& m_settings;
    HistoryStore& m_history;
    const L10n& m_l10n;
    Palette m_palette;
    std::function<void()> m_onShowOnboarding;
    std::function<void()> m_showSettings;
    std::function<void()> m_checkForUpdates;
    ClearHistoryDialog::Presenter m_clearPresenter;

    QSystemTrayIcon* m_statusItem = nullptr;
    QPointer<QMenu> m_menu;
    QPointer<AboutPanel> m_about;
};
