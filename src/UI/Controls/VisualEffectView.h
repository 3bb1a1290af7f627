#pragma once

#include <QPainterPath>
#include <QWidget>

#include <functional>

// The backdrop of the palette, the toast and the settings sidebar: a translucent fill of the material's
// colour for the current appearance. There is no blur without a compositor, so both blending modes draw
// the same fill; a window that wants the desktop to show through sets Qt::WA_TranslucentBackground itself.
class VisualEffectView : public QWidget {
public:
    enum class Material { hudWindow, popover, sidebar };
    enum class BlendingMode { behindWindow, withinWindow };
    // The outline to fill, given the view's bounds; a rectangle when none is set.
    using Shape = std::function<QPainterPath(const QRectF& bounds)>;

    VisualEffectView(Material material, BlendingMode blending, QWidget* parent = nullptr);

    Material material() const { return m_material; }
    BlendingMode blending() const { return m_blending; }
    void setMaterial(Material material);
    void setBlending(BlendingMode blending);
    void setShape(Shape shape);

    static QColor colour(Material material, bool dark);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Material m_material;
    BlendingMode m_blending;
    Shape m_shape;
};
