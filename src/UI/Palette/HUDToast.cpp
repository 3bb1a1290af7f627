#include "UI/Palette/HUDToast.h"

#include "UI/Controls/MainScreen.h"
#include "UI/Palette/ToastView.h"

#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {
void fade(QWidget* window, qreal to, int ms)
{
    auto* animation = new QPropertyAnimation(window, "windowOpacity", window);
    animation->setDuration(ms);
    animation->setEndValue(to);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

HUDToast* g_shared = nullptr;
} // namespace

HUDToast::HUDToast(Scheduler& scheduler, QObject* parent) : QObject(parent), m_scheduler(scheduler) {}

HUDToast::~HUDToast()
{
    if (m_hideWork)
        m_scheduler.cancel(*m_hideWork);
    for (const Scheduler::TaskID id : std::as_const(m_fadeWork))
        m_scheduler.cancel(id);
    // The window has no parent widget, so nothing else deletes it here; the QPointer is null if it
    // has already gone.
    delete m_panel;
}

HUDToast& HUDToast::shared()
{
    if (!g_shared)
        qFatal("HUDToast::shared() before the application registered one");
    return *g_shared;
}

void HUDToast::setShared(HUDToast* toast)
{
    g_shared = toast;
}

QRect HUDToast::placement(const std::optional<QRect>& visibleFrame, const QSize& size)
{
    // Without a screen the toast goes to the origin. For a 1920 by 1080 frame at (0, 0) and a 200
    // by 40 toast, x is 860 and y is 1080 - 120 - 40 = 920.
    if (!visibleFrame)
        return {QPoint(0, 0), size};
    const QRect& v = *visibleFrame;
    const int x = v.x() + (v.width() - size.width()) / 2;
    const int y = v.y() + v.height() - kBottomMargin - size.height();
    return {QPoint(x, y), size};
}

void HUDToast::show(const QString& text)
{
    if (m_hideWork) {
        m_scheduler.cancel(*m_hideWork);
        m_hideWork.reset();
    }
    if (m_panel) {
        m_panel->hide();
        m_panel->deleteLater();
        m_panel = nullptr;
    }

    // A tool-tip window is left alone by the window manager: it never takes the focus and stays on top.
    auto* window = new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                            Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* view = new ToastView(text, window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);

    window->setGeometry(placement(MainScreen::focusedVisibleFrame(), view->sizeHint()));
    window->setWindowOpacity(0.0);
    window->show();
    fade(window, 1.0, kFadeInMs);

    m_panel = window;
    m_hideWork = m_scheduler.after(kVisibleMs, [this] {
        m_hideWork.reset();
        hide();
    });
}

void HUDToast::hide()
{
    if (!m_panel)
        return;
    QPointer<QWidget> fading = m_panel;
    fade(fading, 0.0, kFadeOutMs);
    // A newer toast may have replaced this one meanwhile; then only this one goes.
    const auto id = std::make_shared<Scheduler::TaskID>();
    *id = m_scheduler.after(kFadeOutMs, [this, fading, id] {
        m_fadeWork.removeOne(*id);
        // show() may have deleted this window during its fade.
        if (!fading)
            return;
        fading->hide();
        if (m_panel == fading)
            m_panel = nullptr;
        fading->deleteLater();
    });
    m_fadeWork.append(*id);
}
