#pragma once

#include <QWidget>

// The application's icon in a size × size square. A standard icon's artwork fills 824 of its 1024 units,
// so the image is drawn 1024/824 times larger, centred, and its artwork fills the square.
class AppIconView : public QWidget {
public:
    explicit AppIconView(int size, QWidget* parent = nullptr);

    int iconSize() const { return m_size; }
    // The icon image's side: size × 1024 / 824.
    qreal imageSide() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
};
