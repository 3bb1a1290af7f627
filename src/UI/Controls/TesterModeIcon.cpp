/*
 * Shows an icon that toggles a switch after a run of quick clicks, and outlines it in red while
 * the switch is on. The outline is a sibling widget in the icon's parent, so event() calls
 * placeFrame() whenever the icon's parent, geometry, visibility or stacking changes. Clicks go
 * from mouseReleaseEvent() to tap(), and the switch's signal repaints the outline.
 */
#include "UI/Controls/TesterModeIcon.h"

#include "Core/TesterModeSwitch.h"
#include "Platform/Clock.h"
#include "UI/Controls/AppIconView.h"
#include "UI/Controls/Appearance.h"
#include "UI/Controls/Style.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <limits>

namespace {
constexpr qreal frameWidth = 2;
} // namespace

// Drawn over the view's parent, beside the view: a widget paints only inside itself, and the frame reaches beyond
// the view. Clicks pass through it.
class TesterModeIcon::Frame : public QWidget {
public:
    // Keeps a reference to the icon, so the frame must not outlive it.
    Frame(const TesterModeIcon& icon, QWidget* parent) : QWidget(parent), m_icon(icon)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_icon.m_tester.enabled())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Stroked inside the frame's edge.
        const qreal inset = frameWidth / 2;
        painter.setPen(QPen(Style::systemRed(isDark(palette())), frameWidth));
        painter.setBrush(Qt::NoBrush);
        // The path runs half a stroke inside the edge, so its radius is smaller by the same
        // amount.
        painter.drawPath(Style::continuousRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                                                      m_icon.frameRadius() - inset));
    }

private:
    const TesterModeIcon& m_icon;
};

TesterModeIcon::TesterModeIcon(int size, TesterModeSwitch& tester, const Clock& clock, QWidget* parent)
    : QWidget(parent), m_size(size), m_tester(tester), m_clock(clock), m_icon(new AppIconView(size, this)),
      m_lastClick(-std::numeric_limits<double>::infinity())
{
    setFixedSize(size, size);
    // Taps anywhere on the view count, the icon's own area included.
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&m_tester, &TesterModeSwitch::enabledChanged, this, [this] {
        if (m_frame)
            m_frame->update();
    });
    placeFrame();
}

TesterModeIcon::~TesterModeIcon()
{
    // The frame is a child of the icon's parent, so destroying the icon would not remove it.
    delete m_frame.data();
}

qreal TesterModeIcon::frameRadius() const
{
    // A size of 64 gives 14.4 + 3 = 17.4.
    return m_size * 0.225 + 3;
}

QWidget* TesterModeIcon::frame() const
{
    return m_frame;
}

bool TesterModeIcon::event(QEvent* event)
{
    // The base class handles the event first, so placeFrame() works from its outcome.
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::ZOrderChange:
        placeFrame();
        break;
    default:
        break;
    }
    return handled;
}

void TesterModeIcon::placeFrame()
{
    QWidget* parent = parentWidget();
    // Without a parent there is nothing to draw the frame on; a later ParentChange makes a new
    // one.
    if (!parent) {
        delete m_frame.data();
        return;
    }
    if (!m_frame)
        m_frame = new Frame(*this, parent);
    else if (m_frame->parentWidget() != parent)
        m_frame->setParent(parent);
    // As siblings, the icon and the frame share the parent's coordinates, so the icon's geometry
    // only needs widening.
    m_frame->setGeometry(geometry().adjusted(-frameOutset, -frameOutset, frameOutset, frameOutset));
    // Comes after setParent(), which hides a widget. isHidden() is the icon's own state,
    // independent of whether its window is on screen.
    m_frame->setVisible(!isHidden());
    // Above the view; stacking it on top changes the view's order no further.
    m_frame->raise();
}

void TesterModeIcon::mouseReleaseEvent(QMouseEvent* event)
{
    // A press dragged off the icon before release does not count.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
    QWidget::mouseReleaseEvent(event);
}

void TesterModeIcon::tap()
{
    const double now = m_clock.uptime();
    // The limit applies between neighbouring taps, not to the whole series, and a gap of exactly
    // maxTapGap still counts. A late tap is itself the first of a new series, so the count becomes
    // 1.
    if (now - m_lastClick > maxTapGap)
        m_clicks = 0;
    m_lastClick = now;
    ++m_clicks;
    if (m_clicks >= tapsToToggle) {
        // Reset before toggling, so that switching back takes a full series again.
        m_clicks = 0;
        m_tester.toggle();
    }
}
