/*
 * Paints a 38 by 22 switch by hand on top of QAbstractButton, which supplies the checked state,
 * the clicks and the keyboard handling. Painting reads only the checked state, the palette and the
 * widget's size.
 */
#include "UI/Settings/SettingsSwitch.h"

#include "Support/Theme.h"
#include "UI/Controls/Appearance.h"
#include "UI/Controls/FocusRing.h"
#include "UI/Controls/Style.h"

#include <QPainter>
#include <QSignalBlocker>

SettingsSwitch::SettingsSwitch(bool on, QWidget* parent) : QAbstractButton(parent)
{
    // Comes before setChecked(), which Qt ignores on a button that is not checkable.
    setCheckable(true);
    setChecked(on);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SettingsSwitch::setValue(bool on)
{
    // Blocks the signals only until the function returns; the button is still repainted.
    const QSignalBlocker blocker(this);
    setChecked(on);
}

QSize SettingsSwitch::sizeHint() const
{
    return {38, 22};
}

void SettingsSwitch::paintEvent(QPaintEvent*)
{
    const bool dark = isDark(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = sizeHint();
    // Centres the track when a layout gives the widget more room than its hint.
    const QRectF track(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    const qreal radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? Theme::accent() : Style::primary(dark, dark ? 0.22 : 0.14));
    painter.drawRoundedRect(track, radius, radius);
    const qreal knob = track.height() - 4;
    // The knob is 22 - 4 = 18 wide, so it starts at x = 18 when on and at x = 2 when off, 2 from
    // the track's end either way.
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    // A faint shadow, half a unit lower than the knob that then covers the rest of it.
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(QRectF(x, track.top() + 2.5, knob, knob));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    FocusRing::paint(painter, *this, track, radius);
}
