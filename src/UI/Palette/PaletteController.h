#pragma once

#include "Core/ClipItem.h"
#include "Platform/Scheduler.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class Clock;
class HUDToast;
class HistoryStore;
class L10n;
class PaletteModel;
class PalettePanel;
class QKeyEvent;
class QWidget;
class UsageSink;
class Workspace;

// Owns the palette window: opens it over the application in front with a fresh model state, handles
// its keys, closes it when it loses the keyboard, keeps the rows' ages current and samples one opening
// in ten as "palette.open". Every pick ends in confirm(). Main thread only.
class PaletteController : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        HistoryStore& history;
        AppSettings& settings;
        L10n& l10n;
        Workspace& workspace;
        Clock& clock;
        Scheduler& scheduler;
        HUDToast& toast;
        UsageSink& sink;
        // Writes the entry and types Ctrl+V; `done` gets whether the keys were posted (false: copied only).
        std::function<void(const ClipItem& item, bool plainText, std::function<void(bool pasted)> done)> paste;
        // Writes the entry without pasting.
        std::function<void(const ClipItem& item, bool plainText)> copy;
        // A uniform draw from 0 to 9; empty: the system's secure generator.
        std::function<int()> drawSample;
        // The visible frame of the screen the palette opens on; empty: the screen that holds the keyboard
        // focus (MainScreen::focusedVisibleFrame). None: no screen.
        std::function<std::optional<QRect>()> visibleFrame;
        // Builds the panel's content over the model, once; empty: the panel stays bare.
        std::function<QWidget*(PaletteModel& model)> makeContent;
    };

    static constexpr int kClockIntervalMs = 15000;

    explicit PaletteController(Dependencies dependencies, QObject* parent = nullptr);
    ~PaletteController() override;

    PaletteModel& model() { return *m_model; }
    // None before the first opening.
    PalettePanel* panel() const;
    bool isVisible() const;

    // trigger: "hotkey", "icon", "menu" or "notch".
    void show(const QString& trigger);
    void close();
    // Pastes (or only copies) an entry into the application in front, from any caller.
    void confirm(const ClipItem& item, bool copyOverride, bool plainOverride);

    // The palette's key table; true when the key was consumed. Used by the key monitor while open.
    bool handle(const QKeyEvent& event);

    // Centred horizontally, the centre at 62 % of the visible height counted from the bottom.
    static QRect placement(const QRect& visibleFrame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct OpenSample {
        QString trigger;
        int items = 0;
        int ms = 0;
    };

    PalettePanel& ensurePanel();
    void installKeyMonitor();
    void installResignObserver();
    void startClock();
    void tick();
    void confirmAt(int position, bool copyOverride, bool plainOverride);
    void recordPasteResult(const ClipItem& item, bool pasted, int index, bool viaSearch);
    UsageSink& sink() const;

    Dependencies m_deps;
    std::unique_ptr<PaletteModel> m_model;
    QPointer<PalettePanel> m_panel;
    bool m_keyMonitor = false;
    QMetaObject::Connection m_resignObserver;
    std::optional<Scheduler::TaskID> m_clockTimer;
    std::optional<OpenSample> m_pendingOpenSample;
    // The window that had the keyboard before the palette took it; it gets the keyboard back.
    std::optional<quint32> m_previousWindow;
};
