#pragma once

#include "UI/Onboarding/Kit/OKStep.h"
#include "UI/Onboarding/Kit/OKStrings.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <functional>
#include <optional>

class OKRootView;
class QWidget;

// Builds, sizes, shows and closes the onboarding window: 360 points wide, as high as its content up to the
// screen's available height minus 40. Tells its owner whether the user finished the last page or closed
// the window in another way; exactly one of the two per window.
class OnboardingKitController : public QObject {
    Q_OBJECT
public:
    OnboardingKitController(std::function<QList<OKStep>()> makeSteps, std::function<OKStrings()> strings,
                            std::function<void()> onCompleted, std::function<void()> onClosedByUser,
                            QStringList legacyEnv, QObject* parent = nullptr);
    ~OnboardingKitController() override;

    // Builds the window when there is none (at the first page, the first permission page when asked, or
    // the page the environment pins) and brings it to the front with the keyboard focus. An open window
    // keeps its page.
    void show(bool startAtPermissions);
    // Fits the content height to a height the root view reported.
    void resize(qreal height);
    // Closes the window because the onboarding was completed, then reports it.
    void finish();
    // Draws the open window's page again with its texts looked up anew (the interface language changed).
    void redraw();

    QWidget* window() const;
    OKRootView* rootView() const;

    // The available area the window is fitted into; the primary screen's unless a test sets one. None
    // means no screen.
    void setVisibleFrame(std::function<std::optional<QRect>()> visibleFrame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void windowWillClose();
    std::optional<QRect> mainVisibleFrame() const;
    std::optional<QRect> windowVisibleFrame() const;
    qreal heightLimit() const;
    void dropWindow();

    std::function<QList<OKStep>()> m_makeSteps;
    std::function<OKStrings()> m_strings;
    std::function<void()> m_onCompleted;
    std::function<void()> m_onClosedByUser;
    QStringList m_legacyEnv;
    QPointer<QWidget> m_window;
    QPointer<OKRootView> m_root;
    bool m_finishing = false;
    // The application is quitting: its windows close, but the user closed nothing.
    bool m_quitting = false;
    std::function<std::optional<QRect>()> m_visibleFrame;
};
