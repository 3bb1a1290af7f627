#pragma once

#include "Platform/Scheduler.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <optional>

// A short message in a capsule near the bottom of the screen, over every window, that never takes the
// keyboard or the mouse. One toast at a time: a new one replaces the current one at once.
class HUDToast : public QObject {
    Q_OBJECT
public:
    static constexpr int kFadeInMs = 140;
    static constexpr int kVisibleMs = 1600;
    static constexpr int kFadeOutMs = 250;
    static constexpr int kBottomMargin = 120;

    explicit HUDToast(Scheduler& scheduler, QObject* parent = nullptr);
    ~HUDToast() override;
    // The run's toast, as the composition root registered it.
    static HUDToast& shared();
    // Registers the run's toast (not owned); nullptr unregisters it.
    static void setShared(HUDToast* toast);

    // text: already localized by the caller, its keys named (KeyNames).
    void show(const QString& text);

    // The toast window on screen or fading out; none when idle.
    QWidget* panel() const { return m_panel; }

    // Centred horizontally, its bottom edge kBottomMargin above the bottom of the visible frame.
    static QRect placement(const std::optional<QRect>& visibleFrame, const QSize& size);

private:
    void hide();

    Scheduler& m_scheduler;
    QPointer<QWidget> m_panel;
    std::optional<Scheduler::TaskID> m_hideWork;
    QList<Scheduler::TaskID> m_fadeWork; // the order-outs after fading
};
