/*
 * Paints the application icon larger than the widget, so that the transparent margin falls outside
 * and is clipped. At size 64 the image side is about 79.5 and its origin about -7.8 on both axes.
 */
#include "UI/Controls/AppIconView.h"

#include "UI/Controls/Resources.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

AppIconView::AppIconView(int size, QWidget* parent) : QWidget(parent), m_size(size)
{
    setFixedSize(size, size);
}

qreal AppIconView::imageSide() const
{
    return m_size * 1024.0 / 824.0;
}

void AppIconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = imageSide();
    const QRectF target((m_size - side) / 2, (m_size - side) / 2, side, side);
    // The running application's icon; before one is set, the icon it ships with.
    const QIcon icon = QGuiApplication::windowIcon();
    if (!icon.isNull()) {
        // Asks for device pixels, rounded up, to keep the icon sharp on scaled screens. The empty
        // source rectangle in the draw call means the whole pixmap, whatever size the icon
        // returned.
        const int pixels = int(std::ceil(side * devicePixelRatioF()));
        painter.drawPixmap(target, icon.pixmap(QSize(pixels, pixels)), QRectF());
        return;
    }
    initUiResources();
    QSvgRenderer renderer(QStringLiteral(":/AppIcon.svg"));
    renderer.render(&painter, target);
}
