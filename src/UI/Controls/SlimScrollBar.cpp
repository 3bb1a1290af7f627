/*
 * Lays a separate scroll bar over a scroll area and keeps it in step with the area's own hidden
 * bar. Range changes arrive through follow(), values travel both ways through signals, and place()
 * fits the geometry to the viewport. SlimStyle supplies the thumb's geometry and drawing for all
 * the bars. With a scheduler, scrolling and pointer events lead to reveal() and hideLater(), which
 * flip m_revealed; the style reads that flag when it draws.
 */
#include "UI/Controls/SlimScrollBar.h"

#include "UI/Controls/Appearance.h"
#include "UI/Controls/Style.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace {

// Draws the bar as a rounded thumb on a clear track, with no arrow buttons. A proxy of the application's
// style rather than a style sheet: a sheet brings the whole style-sheet engine in with the first window that
// scrolls. One instance serves every bar.
class SlimStyle : public QProxyStyle {
public:
    // The application object must exist before the first call. setStyle() does not take ownership,
    // which is why the instance needs an owner of its own.
    static SlimStyle* shared()
    {
        // Owned by the application, which outlives every window.
        static SlimStyle* style = [] {
            auto* created = new SlimStyle;
            created->setParent(qApp);
            return created;
        }();
        return style;
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        switch (metric) {
        case PM_ScrollBarExtent:
            return SlimScrollBar::thickness;
        case PM_ScrollBarSliderMin:
            return minimumThumb;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override
    {
        const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !slider || slider->orientation != Qt::Vertical)
            return QProxyStyle::subControlRect(control, option, sub, widget);
        const QRect track = slider->rect;
        const qint64 range = qint64(slider->maximum) - slider->minimum;
        int length = track.height();
        if (range > 0) {
            // The thumb takes the share of the track that one page takes of the whole content.
            // With a track of 300, a page of 300 and a range of 900 it is 300 × 300 / 1200 = 75.
            // The product is computed in 64 bits so that long content cannot overflow it.
            const qint64 proportional = qint64(slider->pageStep) * length / (range + slider->pageStep);
            // A range of 9000 would give 9, which is raised to the minimum of 24. The lower bound
            // is itself capped by the track, since std::clamp needs it no greater than the upper
            // one: a track of 10 gets a thumb of 10.
            length = int(std::clamp<qint64>(proportional, qMin(minimumThumb, length), length));
        }
        // The thumb's top moves over what the thumb leaves free, 225 for a thumb of 75 in 300, so
        // at the maximum its end meets the track's end. sliderPosition is used because it follows
        // a drag.
        const int start = sliderPositionFromValue(slider->minimum, slider->maximum, slider->sliderPosition,
                                                  track.height() - length, slider->upsideDown);
        const QRect thumb(track.left(), track.top() + start, track.width(), length);
        switch (sub) {
        case SC_ScrollBarSlider:
            return thumb;
        case SC_ScrollBarGroove:
            return track;
        case SC_ScrollBarSubPage:
            // QRect includes its corner points, hence the - 1 here and the + 1 below. With the
            // thumb at an end of the track, the page area on that side has height 0.
            return QRect(track.topLeft(), QPoint(track.right(), thumb.top() - 1));
        case SC_ScrollBarAddPage:
            return QRect(QPoint(track.left(), thumb.bottom() + 1), track.bottomRight());
        default:
            // The arrow buttons come out empty and take no room.
            return {};
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !slider || slider->orientation != Qt::Vertical) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // Hidden: no thumb, and the track is clear anyway.
        if (const auto* bar = dynamic_cast<const SlimScrollBar*>(widget); bar && !bar->isRevealed())
            return;
        // The area's palette: its appearance reaches the area after this bar.
        const QWidget* area = widget ? widget->parentWidget() : nullptr;
        const bool dark = isDark(area ? area->palette() : option->palette);
        const bool active =
            (slider->activeSubControls & SC_ScrollBarSlider) && (slider->state & (State_MouseOver | State_Sunken));
        const QRectF thumb = subControlRect(control, option, SC_ScrollBarSlider, widget);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Style::primary(dark, active ? 0.45 : 0.25));
        const qreal radius = SlimScrollBar::thickness / 2;
        painter->drawRoundedRect(thumb, radius, radius);
        painter->restore();
    }

private:
    static constexpr int minimumThumb = 24;
};

} // namespace

SlimScrollBar* SlimScrollBar::attach(QAbstractScrollArea* area)
{
    return new SlimScrollBar(area, nullptr);
}

SlimScrollBar* SlimScrollBar::attachHiding(QAbstractScrollArea* area, Scheduler& scheduler)
{
    return new SlimScrollBar(area, &scheduler);
}

SlimScrollBar::SlimScrollBar(QAbstractScrollArea* area, Scheduler* scheduler)
    : QScrollBar(Qt::Vertical, area), m_area(area), m_scheduler(scheduler), m_revealed(!scheduler)
{
    // Hides the area's bar without stopping it: it still holds the range and value that are
    // mirrored here.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollBar* source = area->verticalScrollBar();
    connect(source, &QScrollBar::rangeChanged, this, &SlimScrollBar::follow);
    // The two connections do not chase each other, because setValue() emits valueChanged only when
    // the value really changes.
    connect(source, &QScrollBar::valueChanged, this, &QScrollBar::setValue);
    connect(this, &QScrollBar::valueChanged, source, &QScrollBar::setValue);
    area->installEventFilter(this);
    setCursor(Qt::ArrowCursor);
    setStyle(SlimStyle::shared());
    follow();
    place();
    if (m_scheduler)
        connect(this, &QScrollBar::valueChanged, this, &SlimScrollBar::reveal);
}

SlimScrollBar::~SlimScrollBar()
{
    // The pending task captures this and must not run once the bar is gone.
    if (m_scheduler && m_hiding)
        m_scheduler->cancel(m_hiding);
}

void SlimScrollBar::reveal()
{
    if (!m_revealed) {
        m_revealed = true;
        update();
    }
    hideLater();
}

// Restarts the countdown, keeping at most one task pending: scrolling at 0 ms and again at 400 ms
// hides the thumb at 1400 ms. Needs a scheduler, which its callers ensure. An m_hiding of 0 means
// nothing is pending.
void SlimScrollBar::hideLater()
{
    if (m_hiding)
        m_scheduler->cancel(m_hiding);
    m_hiding = 0;
    // While the pointer rests on the indicator or drags its thumb, it stays.
    if (m_pointerOver || isSliderDown())
        return;
    m_hiding = m_scheduler->after(hideDelayMs, [this] {
        // Cleared first, so that a finished task is not cancelled later.
        m_hiding = 0;
        m_revealed = false;
        update();
    });
}

void SlimScrollBar::enterEvent(QEnterEvent* event)
{
    QScrollBar::enterEvent(event);
    if (!m_scheduler)
        return;
    // Set before reveal(), whose hideLater() reads it and then starts no countdown.
    m_pointerOver = true;
    reveal();
}

void SlimScrollBar::leaveEvent(QEvent* event)
{
    QScrollBar::leaveEvent(event);
    if (!m_scheduler)
        return;
    m_pointerOver = false;
    hideLater();
}

void SlimScrollBar::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class ends the drag first; otherwise isSliderDown() would still be true and
    // hideLater() would start nothing.
    QScrollBar::mouseReleaseEvent(event);
    // A drag that ended away from the indicator.
    if (m_scheduler && m_revealed)
        hideLater();
}

bool SlimScrollBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        place();
    // The colours follow the area's appearance, which reaches the area after this bar.
    if (watched == m_area && event->type() == QEvent::PaletteChange)
        update();
    return QScrollBar::eventFilter(watched, event);
}

void SlimScrollBar::follow()
{
    const QScrollBar* source = m_area->verticalScrollBar();
    // The range goes before the value, because setValue() clamps to the range in force.
    setRange(source->minimum(), source->maximum());
    setPageStep(source->pageStep());
    setSingleStep(source->singleStep());
    setValue(source->value());
    setVisible(source->maximum() > source->minimum());
    place();
}

void SlimScrollBar::place()
{
    // Over the content's trailing edge, whatever margins the area keeps around its viewport.
    const QRect content = m_area->viewport()->geometry();
    // right() is the last pixel inside, so + 1 gives the edge. A viewport at 0, 0 of 300 × 200
    // puts the bar at x = 300 - 2 - 7 = 291, y = 2, with a height of 196.
    setGeometry(content.right() + 1 - inset - thickness, content.top() + inset, thickness,
                content.height() - 2 * inset);
    // Keeps the bar above the viewport, its sibling, which would otherwise be able to cover it.
    raise();
}
