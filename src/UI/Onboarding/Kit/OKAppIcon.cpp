/*
 * Paints the application's icon centred in a fixed square, enlarged so that the canvas's margin
 * falls outside it. The icon set on the application comes first, then the bundled SVG; with
 * neither, nothing is drawn.
 */
#include "UI/Onboarding/Kit/OKAppIcon.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace {
// Where the application keeps its icon when it has not set one on the application object.
const QString kBundledIcon = QStringLiteral(":/AppIcon.svg");
} // namespace

OKAppIcon::OKAppIcon(qreal size, QWidget* parent) : QWidget(parent), m_size(size)
{
    setFixedSize(sizeHint());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize OKAppIcon::sizeHint() const
{
    return QSize(int(std::round(m_size)), int(std::round(m_size)));
}

void OKAppIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // A size of 64 gives a side of about 79.5, so the target starts near -7.8 on both axes.
    const qreal side = m_size * 1024.0 / 824.0;
    const QRectF target((width() - side) / 2, (height() - side) / 2, side, side);
    const QIcon icon = QGuiApplication::windowIcon();
    if (!icon.isNull()) {
        // Rounded up to whole device pixels: 79.5 at a ratio of 2 asks for 160.
        const int pixels = int(std::ceil(side * devicePixelRatioF()));
        // The null source rectangle stands for the whole pixmap.
        painter.drawPixmap(target, icon.pixmap(QSize(pixels, pixels)), QRectF());
    } else if (QFile::exists(kBundledIcon)) {
        QSvgRenderer(kBundledIcon).render(&painter, target);
    }
}
