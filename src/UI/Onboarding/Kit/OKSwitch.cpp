/*
 * Paints a checkable button as a capsule with a knob at the left or right end, reading the checked
 * state that QAbstractButton keeps.
 */
#include "UI/Onboarding/Kit/OKSwitch.h"

#include "UI/Onboarding/Kit/OKTheme.h"

#include <QPainter>

OKSwitch::OKSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Tab reaches the switch, but a click does not take the focus from another control.
    setFocusPolicy(Qt::TabFocus);
}

QSize OKSwitch::sizeHint() const
{
    return QSize(38, 22);
}

void OKSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? OKTheme::accent() : OKTheme::primary(*this, 0.15));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // At 38 by 22 the track is 37 by 21 and the knob 17 wide, starting at x 2.5 when off and 18.5
    // when on.
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}
