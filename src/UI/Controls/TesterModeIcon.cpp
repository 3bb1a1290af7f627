/*
 * Counts left clicks on the application icon and flips the tester switch after a quick enough run.
 * A release inside the view goes to tap(), which times it against the previous one. The switch's
 * signal then repaints the view, so the frame follows the switch even when something else flips
 * it.
 */
#include "UI/Controls/TesterModeIcon.h"

#include "Core/TesterModeSwitch.h"
#include "Platform/Clock.h"
#include "UI/Controls/AppIconView.h"
#include "UI/Controls/Appearance.h"
#include "UI/Controls/Style.h"

#include <QMouseEvent>
#include <QPainter>

#include <limits>

namespace {
constexpr int frameOutset = 4;
constexpr qreal frameWidth = 2;
} // namespace

TesterModeIcon::TesterModeIcon(int size, TesterModeSwitch& tester, const Clock& clock, QWidget* parent)
    : QWidget(parent), m_size(size), m_tester(tester), m_clock(clock), m_icon(new AppIconView(size, this)),
      m_lastClick(-std::numeric_limits<double>::infinity())
{
    setFixedSize(size + 2 * frameOutset, size + 2 * frameOutset);
    m_icon->move(frameOutset, frameOutset);
    // Taps anywhere on the view count, the icon's own area included.
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&m_tester, &TesterModeSwitch::enabledChanged, this, [this] { update(); });
}

qreal TesterModeIcon::frameRadius() const
{
    // A size of 64 gives 64 × 0.225 + 3 = 17.4.
    return m_size * 0.225 + 3;
}

void TesterModeIcon::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
    QWidget::mouseReleaseEvent(event);
}

void TesterModeIcon::tap()
{
    const double now = m_clock.uptime();
    // The gap is measured from the previous tap, not the first of the run: eight taps 1.9 s apart
    // still toggle. The first tap ever is infinitely late, so it starts a fresh run.
    if (now - m_lastClick > maxTapGap)
        m_clicks = 0;
    m_lastClick = now;
    ++m_clicks;
    if (m_clicks >= tapsToToggle) {
        m_clicks = 0;
        m_tester.toggle();
    }
}

void TesterModeIcon::paintEvent(QPaintEvent*)
{
    if (!m_tester.enabled())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Stroked inside the frame's edge.
    const qreal inset = frameWidth / 2;
    painter.setPen(QPen(Style::systemRed(isDark(palette())), frameWidth));
    painter.setBrush(Qt::NoBrush);
    // The radius shrinks with the inset, so the corner's curve stays parallel to the outer edge.
    painter.drawPath(
        Style::continuousRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), frameRadius() - inset));
}
