/*
 * Fills its bounds, or the outline of a given shape, with one translucent colour picked by
 * material and by whether the palette is dark. The setters store a value and ask for a repaint;
 * the colour is looked up at each paint, so a changed palette needs no extra state.
 */
#include "UI/Controls/VisualEffectView.h"

#include "UI/Controls/Appearance.h"

#include <QPainter>

VisualEffectView::VisualEffectView(Material material, BlendingMode blending, QWidget* parent)
    : QWidget(parent), m_material(material), m_blending(blending)
{
}

void VisualEffectView::setMaterial(Material material)
{
    m_material = material;
    update();
}

void VisualEffectView::setBlending(BlendingMode blending)
{
    m_blending = blending;
    update();
}

void VisualEffectView::setShape(Shape shape)
{
    m_shape = std::move(shape);
    update();
}

QColor VisualEffectView::colour(Material material, bool dark)
{
    switch (material) {
    case Material::hudWindow:
        return dark ? QColor(30, 30, 32, 224) : QColor(240, 240, 242, 224);
    case Material::popover:
        return dark ? QColor(40, 40, 43, 235) : QColor(246, 246, 248, 235);
    case Material::sidebar:
        return dark ? QColor(44, 44, 48, 214) : QColor(232, 232, 236, 214);
    }
    // Reached only by a value outside the enum, which gives an invalid colour.
    return {};
}

void VisualEffectView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = colour(m_material, isDark(palette()));
    // An empty function tests false, so setting an empty shape brings the rectangle back.
    if (m_shape)
        painter.fillPath(m_shape(QRectF(rect())), fill);
    else
        painter.fillRect(rect(), fill);
}
