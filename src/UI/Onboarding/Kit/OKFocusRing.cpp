#include "UI/Onboarding/Kit/OKFocusRing.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

OKFocusRing::OKFocusRing(QWidget* window) : QWidget(window)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(window->rect());
    window->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
    raise();
    follow(QApplication::focusWidget());
}

QWidget* OKFocusRing::target() const
{
    QWidget* window = parentWidget();
    if (!m_focused || !window->isActiveWindow() || !m_focused->isVisible())
        return nullptr;
    return m_focused->visibleRegion().isEmpty() ? nullptr : m_focused.data();
}

QRect OKFocusRing::ringRect() const
{
    const QWidget* control = target();
    if (!control)
        return {};
    // Only the part that shows: a control scrolled half out of its area is not ringed over its neighbours.
    const QRect shown = control->visibleRegion().boundingRect();
    return QRect(control->mapTo(parentWidget(), shown.topLeft()), shown.size())
        .adjusted(-kOutset, -kOutset, kOutset, kOutset);
}

void OKFocusRing::follow(QWidget* focused)
{
    QWidget* window = parentWidget();
    if (focused && (focused == window || focused->window() != window))
        focused = nullptr;
    if (focused == m_focused)
        return;
    watch(false);
    m_focused = focused;
    watch(true);
    update();
}

// The control's own moves and those of every widget it lies in (a scrolled page moves its controls without
// telling them).
void OKFocusRing::watch(bool on)
{
    for (QWidget* w = m_focused; w && w != parentWidget(); w = w->parentWidget()) {
        if (on)
            w->installEventFilter(this);
        else
            w->removeEventFilter(this);
    }
}

bool OKFocusRing::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == parentWidget())
            setGeometry(parentWidget()->rect());
        update();
        break;
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        update();
        break;
    default:
        break;
    }
    return false;
}

void OKFocusRing::paintEvent(QPaintEvent*)
{
    const QRect ring = ringRect();
    if (ring.isEmpty())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(target());
    option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    option.rect = ring;
    option.backgroundColor = parentWidget()->palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, target());
}
