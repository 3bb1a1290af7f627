/*
 * Creates the onboarding window on demand, keeps its height in step with its content and turns its
 * end into a callback. show builds the window around a root view, whose height reports lead to
 * resize and whose last page leads to finish. Other closes arrive through the event filter and
 * windowWillClose. Both ways end in dropWindow, after which the next show builds a new window. Two
 * flags, m_finishing and m_quitting, keep a completed run or an application quit from being
 * reported as a close by the user.
 */
#include "UI/Onboarding/Kit/OnboardingKitController.h"

#include "UI/Controls/WindowFront.h"
#include "UI/Onboarding/Kit/OKFocusRing.h"
#include "UI/Onboarding/Kit/OKRootView.h"
#include "UI/Onboarding/Kit/OnboardingKitEnv.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

OnboardingKitController::OnboardingKitController(std::function<QList<OKStep>()> makeSteps,
                                                 std::function<OKStrings()> strings, std::function<void()> onCompleted,
                                                 std::function<void()> onClosedByUser, QStringList legacyEnv,
                                                 QObject* parent)
    : QObject(parent), m_makeSteps(std::move(makeSteps)), m_strings(std::move(strings)),
      m_onCompleted(std::move(onCompleted)), m_onClosedByUser(std::move(onClosedByUser)),
      m_legacyEnv(std::move(legacyEnv))
{
    // Qt closes every window when the application quits; that close is not the user's.
    QCoreApplication::instance()->installEventFilter(this);
}

OnboardingKitController::~OnboardingKitController()
{
    // The window has no parent, so nothing else would delete it; the root view goes with it as its
    // child.
    delete m_window.data();
}

QWidget* OnboardingKitController::window() const
{
    return m_window;
}

OKRootView* OnboardingKitController::rootView() const
{
    return m_root;
}

void OnboardingKitController::setVisibleFrame(std::function<std::optional<QRect>()> visibleFrame)
{
    m_visibleFrame = std::move(visibleFrame);
}

std::optional<QRect> OnboardingKitController::mainVisibleFrame() const
{
    if (m_visibleFrame)
        return m_visibleFrame();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return std::nullopt;
}

std::optional<QRect> OnboardingKitController::windowVisibleFrame() const
{
    // A frame set through setVisibleFrame wins over the screen the window is on; without either,
    // the primary screen decides.
    if (!m_visibleFrame && m_window && m_window->screen())
        return m_window->screen()->availableGeometry();
    return mainVisibleFrame();
}

qreal OnboardingKitController::heightLimit() const
{
    const auto frame = mainVisibleFrame();
    // An available height of 800 gives a limit of 760; 860 applies when there is no screen.
    return frame ? frame->height() - 40 : 860;
}

void OnboardingKitController::show(bool startAtPermissions)
{
    if (!m_window) {
        QList<OKStep> steps = m_makeSteps();
        // At least one step is needed: the clamp below and the root view's current step both rely
        // on a valid index.
        Q_ASSERT(!steps.isEmpty());
        int start = 0;
        if (startAtPermissions) {
            const auto permission = std::find_if(steps.cbegin(), steps.cend(),
                                                 [](const OKStep& s) { return s.kind == OKStep::Kind::permissions; });
            if (permission != steps.cend())
                start = int(permission - steps.cbegin());
        }
        const auto pinned = OnboardingKitEnv::pinnedPage(m_legacyEnv);
        // Applied last, so a pinned page wins over startAtPermissions. With four steps, 9 becomes
        // 3 and -2 becomes 0. Clamping happens in 64 bits, before the narrowing to int, so a huge
        // value cannot wrap round.
        if (pinned)
            start = int(std::clamp<qint64>(*pinned, 0, steps.size() - 1));

        auto* window = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                Qt::WindowCloseButtonHint);
        // Closing must not free the window; dropWindow does that after detaching the filter.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->setObjectName(QStringLiteral("OnboardingWindow"));
        window->resize(OKRootView::kWidth, 500);
        window->installEventFilter(this);

        // The root view's callbacks hold a guarded pointer, so they do nothing once the controller
        // is gone.
        QPointer<OnboardingKitController> self(this);
        auto* root = new OKRootView({.steps = std::move(steps),
                                     .strings = m_strings(),
                                     .pinned = pinned.has_value(),
                                     .maxContentHeight = heightLimit(),
                                     .onHeight =
                                         [self](qreal height) {
                                             if (self)
                                                 self->resize(height);
                                         },
                                     .onFinish =
                                         [self] {
                                             if (self)
                                                 self->finish();
                                         },
                                     .index = start},
                                    window);
        auto* fill = new QVBoxLayout(window);
        fill->setContentsMargins(0, 0, 0, 0);
        // Without this the layout could force its own minimum size on the window and work against
        // the fixed size set here and in resize.
        fill->setSizeConstraint(QLayout::SetNoConstraint);
        fill->addWidget(root);
        new OKFocusRing(window);
        window->setFixedSize(OKRootView::kWidth, std::max(1, root->sizeHint().height()));
        if (const auto frame = mainVisibleFrame())
            window->move(frame->center() - QPoint(window->width() / 2, window->height() / 2));
        // Set only now, so a height the root view reports while it is being built finds no window
        // in resize and is ignored; the size hint above gives the first size instead.
        m_window = window;
        m_root = root;
    }
    // As the palette comes forward: mapped, raised, and given the keyboard, also out of the taskbar.
    WindowFront::bring(*m_window);
}

void OnboardingKitController::resize(qreal height)
{
    if (!m_window)
        return;
    // With a limit of 760, a reported 812.4 is rounded to 812 and then cut to 760.
    const qreal target = std::min(qreal(std::round(height)), heightLimit());
    const qreal current = m_window->height();
    // Written as a negated condition so that a NaN height is refused along with zero and negative
    // ones. Differences of half a point or less cause no resize.
    if (!(target > 0 && std::abs(target - current) > 0.5))
        return;
    const QRect before = m_window->frameGeometry();
    m_window->setFixedSize(OKRootView::kWidth, int(target));
    // The top edge stays where it was.
    m_window->move(before.x(), before.y());
    const auto frame = windowVisibleFrame();
    if (!frame)
        return;
    const QRect after = m_window->frameGeometry();
    // A window grown past the bottom moves up by just the overshoot: bottom 820 against a frame
    // bottom of 799 moves it up 21.
    if (after.bottom() > frame->bottom())
        m_window->move(after.x(), after.y() - (after.bottom() - frame->bottom()));
}

void OnboardingKitController::finish()
{
    // close delivers its event synchronously through eventFilter, so the flag must be up first or
    // windowWillClose would report a close by the user.
    m_finishing = true;
    if (m_window)
        m_window->close();
    dropWindow();
    m_finishing = false;
    // The owner may drop this controller from the callback.
    const auto completed = m_onCompleted;
    if (completed)
        completed();
}

void OnboardingKitController::redraw()
{
    if (m_root)
        m_root->redraw();
}

bool OnboardingKitController::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees Quit before the application handles it, so the flag is set before the
    // windows are closed. Returning false lets both kinds of event carry on to their receivers.
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance())
        m_quitting = true;
    else if (event->type() == QEvent::Close && watched == m_window && event->isAccepted())
        windowWillClose();
    return false;
}

void OnboardingKitController::windowWillClose()
{
    if (m_finishing)
        return;
    // The window is dropped before the callback runs, so a show called from there builds a fresh
    // one. On quit it is dropped without any report.
    dropWindow();
    if (m_quitting)
        return;
    // The callback is copied because the owner may delete this controller, and with it the member,
    // while the call is running. Nothing touches the controller afterwards.
    const auto closed = m_onClosedByUser;
    if (closed)
        closed();
}

void OnboardingKitController::dropWindow()
{
    if (!m_window)
        return;
    m_window->removeEventFilter(this);
    m_window->hide();
    // Deletion is deferred because this can run inside the window's own close event or a callback
    // of its root view.
    m_window->deleteLater();
    m_window = nullptr;
    m_root = nullptr;
}
