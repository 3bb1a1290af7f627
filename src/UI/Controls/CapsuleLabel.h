#pragma once

#include <QColor>
#include <QLabel>

// A one-line plain-text label on a filled rounded rectangle, padded left and right: the palette's "esc" key
// and the preview's kind badge. Painted directly, so no style sheet (and its style engine) is needed.
class CapsuleLabel : public QLabel {
public:
    CapsuleLabel(qreal cornerRadius, int horizontalPadding, QWidget* parent = nullptr);

    void setFill(const QColor& fill);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_cornerRadius;
    QColor m_fill;
};
